/*
 * Sets up the list window of special deductions on TListWindow. It builds a filter row (period,
 * department, search text) and grid columns titled with wg_Special's captions. It overrides the
 * hooks the base window calls to query, add, edit, delete and print. Every filter change goes
 * through reload, which refuses a reversed period before refreshing. buildQuery passes the current
 * filter() to special::listQuery, so the grid shows what the widgets hold at refresh time.
 */
#include "itemizeddeductionlist.h"

#include "itemizeddeductioneditor.h"

#include "core/dbgrid.h"
#include "core/deptrestriction.h"
#include "core/gridprint.h"
#include "core/messages.h"
#include "core/periodpicker.h"
#include "core/session.h"
#include "core/windowplacement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmSpecialDeductions::TfrmSpecialDeductions(QWidget *parent)
    : TListWindow(QStringLiteral("专项附加扣除"), parent) {
    setObjectName(QStringLiteral("frmSpecialDeductions"));
    setGridLayoutKey(QStringLiteral("itemizeddeductions"));
    setExportFileName(QStringLiteral("专项附加扣除"));
    // The Design command is hidden in this window.
    setCommandVisible(Design, false);

    auto *row = new QHBoxLayout(filterArea());
    row->setContentsMargins(6, 2, 6, 2);
    period = new TPeriodPicker(QStringLiteral("税款所属期"));
    period->setObjectName(QStringLiteral("period"));
    const QDate today = QDate::currentDate();
    // Opens on the whole current calendar year, January 1 to December 31.
    period->setPeriod(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31), true);
    cbbDept = new QComboBox;
    cbbDept->setObjectName(QStringLiteral("cbbDept"));
    cbbDept->setMinimumContentsLength(10);
    cbbDept->setEditable(true);
    cbbDept->setInsertPolicy(QComboBox::NoInsert);
    fillDeptCombo(cbbDept);
    // When the combo is enabled no entry is selected, so currentText is empty and listQuery adds
    // no department condition; a disabled combo keeps the entry fillDeptCombo left selected.
    if (cbbDept->isEnabled()) // every department the operator may see
        cbbDept->setCurrentIndex(-1);
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("工号或姓名"));
    btnSearch = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询"));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    row->addWidget(period);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("部门：")));
    row->addWidget(cbbDept);
    row->addWidget(new QLabel(QStringLiteral("查询：")));
    row->addWidget(edtSearch, 1);
    row->addWidget(btnSearch);
    connect(period, &TPeriodPicker::changed, this, [this] { reload(); });
    // activated fires only on a choice from the list; text typed into the editable box is used at
    // the next reload, such as from 查询.
    connect(cbbDept, &QComboBox::activated, this, [this] { reload(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { reload(); });

    const TableDesc &t = special::table();
    // Money columns get the total display format and a sum in the footer; other columns keep the
    // defaults.
    const auto column = [&](const char *name, int width) {
        GridColumn c(QLatin1String(name), t.caption(QLatin1String(name)), width);
        if (t.column(t.indexOf(QLatin1String(name))).type == ColumnType::Money) {
            c.displayFormat = session().FmtTotal;
            c.footerType = FooterKind::Sum;
        }
        grid()->addColumn(c);
    };
    column("F_Month", 90);
    column("F_Code", 80);
    column("F_Name", 80);
    column("F_Dept", 100);
    // One column for each of the seven amounts, in amountColumns order.
    for (const char *amount : special::amountColumns())
        column(amount, 110);
    column("F_Mem", 150);
    grid()->setTableDesc(t);
    resize(1000, 560);
}

void TfrmSpecialDeductions::execute(QWidget *owner) {
    TfrmSpecialDeductions w(owner);
    // Runs modally; the window lives only for the duration of exec.
    DispFormPos(&w, PlaceDialog);
    w.exec();
}

special::Filter TfrmSpecialDeductions::filter() const {
    special::Filter f;
    f.from = period->from();
    f.to = period->to();
    f.dept = cbbDept->currentText();
    f.text = edtSearch->text();
    return f;
}

SqlPart TfrmSpecialDeductions::buildQuery() const {
    return special::listQuery(filter());
}

void TfrmSpecialDeductions::reload() {
    // A period whose start is after its end is refused with a message, and the list is left as it
    // was.
    if (period->isReversed()) {
        ShowMess(TPeriodPicker::reversedMessage(), MsgInfo);
        return;
    }
    // Passes the id of the current row to the refresh.
    refreshList(currentId());
}

void TfrmSpecialDeductions::addRecord() {
    TfrmSpecialEdit dlg(this);
    // true opens the editor in add mode; editRecord passes false for the current record.
    runEditDialog(&dlg, true);
}

void TfrmSpecialDeductions::editRecord() {
    TfrmSpecialEdit dlg(this);
    runEditDialog(&dlg, false);
}

QString TfrmSpecialDeductions::deleteQuestion() const {
    // F_Month is yyyyMM and is split for the question, e.g. "202503" becomes 2025年03月.
    const QString month = grid()->currentValue(QStringLiteral("F_Month")).toString();
    return QStringLiteral("真的要删除员工“%1”%2年%3月的专项附加扣除吗？")
        .arg(grid()->currentValue(QStringLiteral("F_Name")).toString(), month.left(4), month.mid(4, 2));
}

QString TfrmSpecialDeductions::recordTable() const {
    return special::table().table();
}

void TfrmSpecialDeductions::printList() {
    PrintGrid(grid(), QStringLiteral("员工专项附加扣除"), 0, QStringLiteral("date"), QString(), this);
}

bool TfrmSpecialDeductions::enterKey(QWidget *focus) {
    // Enter in the search box reloads and is consumed; in any other field it is left to the base
    // window.
    if (focus != edtSearch)
        return false;
    reload();
    return true;
}
