/*
 * Builds the change log list window: a filter row above a read-only grid of sys_ChangeLog, whose
 * query is changelog::listQuery applied to the current filter widgets. A change of period, a pick
 * from one of the three combos, the 查询 button or Enter in a typed filter runs reload, which checks
 * the filter before refreshing. The combos are filled once from the values the log holds. 查看 and a
 * double click format the current row as text in a message box. New, Edit, Delete and Design are
 * hidden, so the window offers no command that changes an entry.
 */
#include "changelogwindow.h"

#include "core/dbgrid.h"
#include "core/gridprint.h"
#include "core/messages.h"
#include "core/periodpicker.h"
#include "core/schema.h"
#include "core/windowplacement.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Editable so a value can be typed, and NoInsert so typed text is never added as an item; width
// counts characters.
QComboBox *filterCombo(const QString &name, int width) {
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(width);
    return box;
}

// Refills box with an empty first entry (every value) and values, keeping what it showed.
void refill(QComboBox *box, const QStringList &values) {
    // Saved before clear empties the edit text; restoring it keeps a typed or chosen filter across
    // a refill.
    const QString shown = box->currentText();
    box->clear();
    box->addItem(QString());
    box->addItems(values);
    box->setEditText(shown);
}

} // namespace

TfrmChangeLog::TfrmChangeLog(QWidget *parent) : TListWindow(QStringLiteral("变更记录"), parent) {
    setObjectName(QStringLiteral("frmChangeLog"));
    setGridLayoutKey(QStringLiteral("changelog"));
    setExportFileName(QStringLiteral("变更记录"));
    for (const Command c : {New, Edit, Delete, Design})
        setCommandVisible(c, false);
    actView = addCommand(QStringLiteral("查看"), QStringLiteral("document-preview"), Print);
    actView->setObjectName(QStringLiteral("actView"));
    connect(actView, &QAction::triggered, this, [this] { showEntry(); });
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this] { showEntry(); });

    auto *row = new QHBoxLayout(filterArea());
    row->setContentsMargins(6, 2, 6, 2);
    period = new TPeriodPicker(QStringLiteral("时间"));
    period->setObjectName(QStringLiteral("period"));
    const QDate today = QDate::currentDate();
    // Opens on the first of the current month through today, so on the 18th it covers days 1 to
    // 18.
    period->setPeriod(QDate(today.year(), today.month(), 1), today, true);
    cbbOper = filterCombo(QStringLiteral("cbbOper"), 6);
    edtEmployee = new QLineEdit;
    edtEmployee->setObjectName(QStringLiteral("edtEmployee"));
    edtEmployee->setPlaceholderText(QStringLiteral("工号或姓名"));
    cbbMonth = filterCombo(QStringLiteral("cbbMonth"), 6);
    cbbKind = filterCombo(QStringLiteral("cbbKind"), 6);
    btnSearch = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询"));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    row->addWidget(period);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("操作员：")));
    row->addWidget(cbbOper);
    row->addWidget(new QLabel(QStringLiteral("员工：")));
    row->addWidget(edtEmployee, 1);
    row->addWidget(new QLabel(QStringLiteral("月份：")));
    row->addWidget(cbbMonth);
    row->addWidget(new QLabel(QStringLiteral("操作：")));
    row->addWidget(cbbKind);
    row->addWidget(btnSearch);
    connect(period, &TPeriodPicker::changed, this, [this] { reload(); });
    // Only activated reloads from a combo, so typing does not query on every key; typed values
    // take effect through Enter in enterKey or the 查询 button.
    for (QComboBox *box : {cbbOper, cbbMonth, cbbKind})
        connect(box, &QComboBox::activated, this, [this] { reload(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { reload(); });

    // Captions come from the schema's description of sys_ChangeLog. F_ID and F_OperCode are read
    // by the query but get no grid column.
    const TableDesc &t = Schema::table(QStringLiteral("sys_ChangeLog"));
    const auto column = [&](const char *name, int width) {
        grid()->addColumn(GridColumn(QLatin1String(name), t.caption(QLatin1String(name)), width));
    };
    column("F_Time", 130);
    column("F_OperName", 70);
    column("F_Host", 90);
    column("F_Kind", 80);
    column("F_RecName", 110);
    column("F_Month", 60);
    column("F_Field", 160);
    column("F_Old", 150);
    column("F_New", 150);
    column("F_Table", 100);
    column("F_RecKey", 60);
    grid()->setTableDesc(t);
    // Filled in the constructor, so the combos offer the log's values before the first list is
    // shown.
    fillLists();
    resize(1100, 600);
}

void TfrmChangeLog::execute(QWidget *owner) {
    TfrmChangeLog w(owner);
    DispFormPos(&w, PlaceList);
    w.exec();
}

// Returns the raw texts; trimming and validation are left to filterProblem and listQuery.
changelog::Filter TfrmChangeLog::filter() const {
    changelog::Filter f;
    f.from = period->from();
    f.to = period->to();
    f.oper = cbbOper->currentText();
    f.employee = edtEmployee->text();
    f.month = cbbMonth->currentText();
    f.kind = cbbKind->currentText();
    return f;
}

SqlPart TfrmChangeLog::buildQuery() const {
    return changelog::listQuery(filter());
}

// One DbError serves all three reads, and distinctOf sets it only on failure, so a failure in any
// read is kept. In that case no combo is refilled, and each keeps its earlier items.
void TfrmChangeLog::fillLists() {
    DbError error;
    const QStringList opers = changelog::operators(&error);
    const QStringList kinds = changelog::kinds(&error);
    const QStringList months = changelog::months(&error);
    if (error.isError())
        return; // the list's own read says what is wrong
    refill(cbbOper, opers);
    refill(cbbKind, kinds);
    refill(cbbMonth, months);
}

void TfrmChangeLog::reload() {
    // An unusable filter only shows a message and leaves the shown list as it was.
    if (const QString problem = changelog::filterProblem(filter()); !problem.isEmpty()) {
        ShowMess(problem, MsgInfo);
        return;
    }
    refreshList(currentId());
}

// Returns empty when there is no current row, and showEntry turns that into its own message. The
// 月份 and 项目 lines appear only when those fields hold a value.
QString TfrmChangeLog::currentEntryText() const {
    if (grid()->rowCount() == 0 || grid()->currentRow() < 0)
        return QString();
    const auto v = [this](const char *field) {
        return grid()->currentValue(QLatin1String(field)).toString().trimmed();
    };
    QStringList lines;
    lines << QStringLiteral("时间：%1").arg(v("F_Time"))
          << QStringLiteral("操作员：%1（%2），工作站：%3").arg(v("F_OperName"), v("F_OperCode"), v("F_Host"))
          << QStringLiteral("操作：%1").arg(v("F_Kind"))
          << QStringLiteral("记录：%1（%2 %3）").arg(v("F_RecName"), v("F_Table"), v("F_RecKey"));
    if (!v("F_Month").isEmpty())
        lines << QStringLiteral("月份：%1").arg(v("F_Month"));
    if (!v("F_Field").isEmpty())
        lines << QStringLiteral("项目：%1").arg(v("F_Field"));
    lines << QStringLiteral("原值：%1").arg(v("F_Old")) << QStringLiteral("新值：%1").arg(v("F_New"));
    return lines.join(QLatin1Char('\n'));
}

void TfrmChangeLog::showEntry() {
    const QString text = currentEntryText();
    if (text.isEmpty()) {
        ShowMess(QStringLiteral("没有选中的变更记录！"), MsgInfo);
        return;
    }
    ShowMess(text, MsgInfo);
}

// The caption states the chosen period, so a printed list shows which days it covers.
void TfrmChangeLog::printList() {
    PrintGrid(grid(), QStringLiteral("变更记录"), 0, QStringLiteral("date"),
              PeriodCaption(period->from(), period->to(), QStringLiteral("时间：")), this, true);
}

// Enter in any of the four typed filters reloads and is consumed by returning true; anywhere else,
// false leaves the key to the list window's own handling.
bool TfrmChangeLog::enterKey(QWidget *focus) {
    if (focus != edtEmployee && focus != cbbOper->lineEdit() && focus != cbbMonth->lineEdit() &&
        focus != cbbKind->lineEdit())
        return false;
    reload();
    return true;
}
