/*
 * Lists the records of one allowance or deduction kind over a date period, with an optional query
 * by a chosen field, and opens TFrmEnterEdit to add or edit them. The grid captions, templates and
 * titles come from the EnterKind, and buildQuery turns filter() into listQuery. Each refresh also
 * counts the listed records flagged as unregistered. Filter changes take effect only after
 * openList sets m_listOpen: the period reloads at once, the query text only on 查询 or Enter.
 * Printing and designing share printTemplate, and designing needs the Design permission.
 */
#include "deductionlist.h"

#include "deductioneditor.h"
#include "payrolltables.h"
#include "wagemonth.h"

#include "core/dataservices.h"
#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/gridexport.h"
#include "core/periodpicker.h"
#include "core/permission.h"
#include "core/report.h"
#include "core/session.h"
#include "core/sqlpart.h"
#include "core/windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using namespace enterrecords;

TFrmEnterMan::TFrmEnterMan(const EnterKind &kind, QWidget *parent)
    : TListWindow(kind.listCaption, parent), m_kind(&kind) {
    setObjectName(kind.objectName);
    setGridLayoutKey(kind.layoutKey);
    setReportTemplate(kind.voucherTemplate);
    setExportFileName(kind.exportTitle);

    // the records' amounts are money: two decimals, as every amount
    const QString price = session().FmtTotal;
    const TableDesc &t = enterRecordTable();
    grid()->addColumn({QStringLiteral("F_Code"), t.caption(QStringLiteral("F_Code")), 80});
    grid()->addColumn({QStringLiteral("F_Name"), t.caption(QStringLiteral("F_Name")), 80});
    grid()->addColumn({QStringLiteral("F_ItemName"), kind.itemTitle, 100});
    grid()->addColumn({QStringLiteral("F_Type"), t.caption(QStringLiteral("F_Type")), 90});
    GridColumn amount(QStringLiteral("F_Price"), t.caption(QStringLiteral("F_Price")), 90);
    amount.displayFormat = price;
    amount.footerType = FooterKind::Sum;
    grid()->addColumn(amount);
    grid()->addColumn({QStringLiteral("F_Mem"), t.caption(QStringLiteral("F_Mem")), 160});
    grid()->addColumn({QStringLiteral("F_MakeDate"), kind.dateTitle, 90});
    grid()->addColumn({QStringLiteral("F_Maker"), t.caption(QStringLiteral("F_Maker")), 70});
    grid()->setTableDesc(t);
    // a record whose employee is no longer in the register is shown, in red, so that it is not lost
    DBGridEh *g = grid();
    g->setRowStyle([g](int row) {
        GridRowStyle style;
        // A row with 1 in F_Unregistered is drawn in red; any other value keeps the default style.
        if (g->value(row, QStringLiteral("F_Unregistered")).toInt() == 1)
            style.text = Qt::red;
        return style;
    });
    // Each refresh updates the status count of those red rows.
    connect(this, &TListWindow::listRefreshed, this, [this] { showUnregistered(); });

    // 打印 and 设置 with the voucher and the list; the buttons themselves take the voucher
    printMenu = new QMenu(this);
    setMenu = new QMenu(this);
    connect(printMenu->addAction(kind.printVoucherCaption), &QAction::triggered, this,
            [this] { printTemplate(m_kind->voucherTemplate, false); });
    connect(printMenu->addAction(kind.printListCaption), &QAction::triggered, this,
            [this] { printTemplate(m_kind->listTemplate, false); });
    QAction *setVoucher = setMenu->addAction(kind.designVoucherCaption);
    QAction *setList = setMenu->addAction(kind.designListCaption);
    connect(setVoucher, &QAction::triggered, this, [this] { printTemplate(m_kind->voucherTemplate, true); });
    connect(setList, &QAction::triggered, this, [this] { printTemplate(m_kind->listTemplate, true); });
    // The design entries are enabled only with the Design permission, and printTemplate checks it
    // again when they run.
    enableForPermission(setVoucher, Permission::Design);
    enableForPermission(setList, Permission::Design);
    setCommandMenu(Print, printMenu);
    setCommandMenu(Design, setMenu);

    buildFilterArea();
    resize(900, 560);
}

TFrmEnterMan::~TFrmEnterMan() = default;

void TFrmEnterMan::execute(const EnterKind &kind, QWidget *owner) {
    TFrmEnterMan w(kind, owner);
    DispFormPos(&w, PlaceDialog);
    w.exec();
}

void TFrmEnterMan::buildFilterArea() {
    auto *row = new QHBoxLayout(filterArea());
    row->setContentsMargins(6, 2, 6, 2);
    QDate from, to;
    // wagemonth::recordListPeriod supplies the period the list starts with, and the picker's two
    // date edits are kept as members.
    wagemonth::recordListPeriod(&from, &to);
    period = new TPeriodPicker(QStringLiteral("生产日期"));
    period->setObjectName(QStringLiteral("period"));
    period->setPeriod(from, to, true);
    dtpFrom = period->dtpFromDate;
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = period->dtpToDate;
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    cbbQueryType = new QComboBox;
    cbbQueryType->setObjectName(QStringLiteral("cbbQueryType"));
    cbbQueryType->addItems(queryTypeCaptions());
    // No query type is chosen at first, so the index is -1 until the operator picks one.
    cbbQueryType->setCurrentIndex(-1);
    cbbQueryType->setMinimumContentsLength(6);
    cbbQuery = new QComboBox;
    cbbQuery->setObjectName(QStringLiteral("cbbQuery"));
    cbbQuery->setEditable(true);
    cbbQuery->setInsertPolicy(QComboBox::NoInsert);
    cbbQuery->setMinimumContentsLength(12);
    // the recorded item names or types, read each time the box is entered
    TdmData::FillComboOnFocus(cbbQuery, [this] {
        const QueryType type = QueryType(cbbQueryType->currentIndex());
        // A query type without values of its own yields an empty SqlPart for the box.
        return queryTypeHasValues(type) ? queryValues(*m_kind, type) : SqlPart();
    });
    btnSearch = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询"));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);

    row->addWidget(period);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("查询类型：")));
    row->addWidget(cbbQueryType);
    row->addWidget(new QLabel(QStringLiteral("查询内容：")));
    row->addWidget(cbbQuery, 1);
    row->addWidget(btnSearch);
    row->addStretch();

    // A changed period reloads at once; the query text waits for 查询 or Enter.
    connect(period, &TPeriodPicker::changed, this, [this] { reload(); });
    // another query type starts with empty content
    connect(cbbQueryType, &QComboBox::currentIndexChanged, this, [this] {
        cbbQuery->clear();
        cbbQuery->setEditText(QString());
    });
    connect(btnSearch, &QPushButton::clicked, this, [this] { reload(); });
}

EnterFilter TFrmEnterMan::filter() const {
    EnterFilter f;
    // An open end of the period leaves that bound of the filter at its default.
    if (const auto from = period->from())
        f.from = *from;
    if (const auto to = period->to())
        f.to = *to;
    f.type = QueryType(cbbQueryType->currentIndex());
    f.text = cbbQuery->currentText();
    return f;
}

bool TFrmEnterMan::revealRecord(qint64 id) {
    TableRow row(enterRecordTable());
    // Widens the period to take in the record's date so the reload lists it. If the record cannot
    // be read, the period stays as it was and selectId may find nothing.
    if (enterrecords::loadRecord(id, &row))
        period->include(row.date(QStringLiteral("F_MakeDate")));
    reload();
    return selectId(id);
}

SqlPart TFrmEnterMan::buildQuery() const {
    return listQuery(*m_kind, filter());
}

void TFrmEnterMan::showUnregistered() {
    const SqlPart q = buildQuery();
    const Db::Lookup l = Db::lookup(
        QStringLiteral("select count(*) from (%1) r where F_Unregistered = 1").arg(selectWithoutOrder(q.sql)),
        q.binds);
    // A failed count shows as 0, which clears the status panel.
    const int n = l.found() ? l.value.toInt() : 0;
    statusPanel(3)->setText(n > 0 ? QStringLiteral("红色的%1条记录：员工工号已不在职工档案中").arg(n)
                                  : QString());
}

void TFrmEnterMan::reload() {
    // Nothing is refreshed before openList, so signals fired while the filter area is built run no
    // query.
    if (m_listOpen)
        refreshList();
}

void TFrmEnterMan::openList() {
    m_listOpen = true;
    TListWindow::openList();
    // The amount format is set after the base openList, on the field the grid now holds.
    grid()->setFieldFormat(QStringLiteral("F_Price"), session().FmtTotal);
}

void TFrmEnterMan::addRecord() {
    TFrmEnterEdit dlg(*m_kind, this);
    // Passing true opens the editor in add mode; editRecord passes false to open it on the current
    // record.
    runEditDialog(&dlg, true);
}

void TFrmEnterMan::editRecord() {
    TFrmEnterEdit dlg(*m_kind, this);
    runEditDialog(&dlg, false);
}

QString TFrmEnterMan::deleteQuestion() const {
    const QString name = grid()->currentValue(QStringLiteral("F_Name")).toString();
    return QStringLiteral("真的要删除当前员工\"%1\"的项目记录吗？").arg(name);
}

bool TFrmEnterMan::deleteRecord() {
    // a record of a closed month's period stays as it was paid
    const DbError e = wagemonth::deleteDatedRow(recordTable(), currentId(), QStringLiteral("F_MakeDate"),
                                                QStringLiteral("删除记录"));
    if (e.isError())
        ShowDbError(QStringLiteral("删除操作失败，请检查数据连接... "), e);
    // Returns true only when the row was deleted without error.
    return !e.isError();
}

QString TFrmEnterMan::recordTable() const {
    return enterRecordTable().table();
}

QVariant TFrmEnterMan::reportValue(const QString &name) const {
    // Only memoDate is answered, matched case-insensitively, with the caption of the filter's
    // period; every other name gets an invalid QVariant.
    if (name.compare(QLatin1String("memoDate"), Qt::CaseInsensitive) == 0) {
        const EnterFilter f = filter();
        return PeriodCaption(f.from, f.to, QStringLiteral("统计"));
    }
    return QVariant();
}

void TFrmEnterMan::printTemplate(const QString &name, bool design) {
    const ReportValues values = [this](const QString &n) { return reportValue(n); };
    // The report takes its rows as the grid model holds them, so it prints what the current filter
    // lists.
    const ReportDataSet rows = ReportDataSet::fromModel(*grid()->gridModel());
    if (!design) {
        PrintReport(name, rows, values, this);
        return;
    }
    // Designing checks the permission again, even though the menu entry was enabled by it.
    if (requirePermission(Permission::Design))
        DesignReport(name, rows, values, this);
}

void TFrmEnterMan::exportList() {
    ExportGrid(grid(), m_kind->exportTitle, 1, this);
}

bool TFrmEnterMan::enterKey(QWidget *focus) {
    // An editable combo box hands focus to its line edit, so both are checked. Enter there runs
    // the query and is consumed.
    if (focus == cbbQuery || focus == cbbQuery->lineEdit()) {
        reload();
        return true;
    }
    return false;
}
