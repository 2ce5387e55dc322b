/*
 * Shows, for one monthly wage table, each employee's net pay split into notes and coins, working
 * over the scratch rows that the wageputout functions keep. openTable fills the scratch copy and
 * the department box. Once openList has run, every reload first rewrites the counts of the rows
 * the current department lists and then refreshes the grid, so the counts follow the department
 * chosen. Until openList sets m_listOpen, changes to the department box do nothing.
 */
#include "cashdistribution.h"

#include "cashsplit.h"
#include "denominations.h"
#include "wagetablechooser.h"

#include "wagemonth.h"

#include "core/dataservices.h"
#include "core/dbgrid.h"
#include "core/gridexport.h"
#include "core/gridprint.h"
#include "core/session.h"
#include "core/windowplacement.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

using namespace wageputout;

namespace {

// The face value a count column is titled with.
QString faceValue(const Denomination &d) {
    // Works out fen whatever size a Money unit has. For example, 5 yuan gives 500 fen and "5元",
    // half a yuan gives 50 fen and "5角", and 2 fen stays "2分".
    const qint64 fen = d.value.units() / (Money::kUnitsPerYuan / 100);
    if (fen >= 100)
        return QStringLiteral("%1元").arg(fen / 100);
    if (fen >= 10)
        return QStringLiteral("%1角").arg(fen / 10);
    return QStringLiteral("%1分").arg(fen);
}

} // namespace

TFrmWagePutOutGl::TFrmWagePutOutGl(QWidget *parent)
    : TListWindow(QStringLiteral("工资发放分钱管理"), parent) {
    setObjectName(QStringLiteral("TFrmWagePutOutGl"));
    setGridLayoutKey(QStringLiteral("wageputout"));
    // New and Edit are hidden, so rows are neither added nor edited from the toolbar; only
    // listing, deleting, printing and exporting remain.
    for (Command c : {New, Edit, First, Prior, Next, Last, Design})
        setCommandVisible(c, false);
    setCommandText(Delete, QStringLiteral("删人员"));
    QAction *open = addCommand(QStringLiteral("打开"), QStringLiteral("document-open"), Delete);
    connect(open, &QAction::triggered, this, [this] {
        // An empty key means no table was chosen, and the table already open stays.
        const QString key = ChooseWageTable(this);
        if (!key.isEmpty())
            openTable(key);
    });

    grid()->addColumn({QStringLiteral("F_Name"), QStringLiteral("员工姓名"), 80});
    grid()->addColumn({QStringLiteral("F_Code"), QStringLiteral("员工编号"), 80});
    GridColumn pay(QStringLiteral("F_Price"), QStringLiteral("实发金额"), 90);
    pay.displayFormat = QStringLiteral("0.00");
    pay.footerType = FooterKind::Sum;
    grid()->addColumn(pay);
    // Adds one count column per denomination, in the order denominations() gives them. Each is
    // summed in the footer, so the totals show how many of each note or coin the listed rows need.
    for (const Denomination &d : denominations()) {
        GridColumn c(QString(d.column), faceValue(d), 48);
        c.footerType = FooterKind::Sum;
        grid()->addColumn(c);
    }

    auto *row = new QHBoxLayout(filterArea());
    row->setContentsMargins(6, 2, 6, 2);
    cbbDept = new QComboBox;
    cbbDept->setObjectName(QStringLiteral("cbbDept"));
    cbbDept->setMinimumContentsLength(10);
    lblTitle = new QLabel;
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lblTitle->setFont(f);
    row->addWidget(new QLabel(QStringLiteral("部    门：")));
    row->addWidget(cbbDept);
    row->addSpacing(24);
    row->addWidget(lblTitle, 1, Qt::AlignCenter);
    // Changing the department rewrites the counts and refreshes the list; before openList this
    // does nothing.
    connect(cbbDept, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    resize(1000, 560);
}

TFrmWagePutOutGl::~TFrmWagePutOutGl() = default;

void TFrmWagePutOutGl::execute(QWidget *owner) {
    // With no wage table at all, no window opens.
    const QString key = wagemonth::newestMonth();
    if (key.isEmpty())
        return;
    TFrmWagePutOutGl w(owner);
    DispFormPos(&w, PlaceDialog);
    w.openTable(key);
    w.exec();
}

bool TFrmWagePutOutGl::openTable(const QString &monthKey) {
    m_key = monthKey;
    lblTitle->setText(putOutTitle(monthKey));
    // When the scratch copy fails, the department box and the list are not touched.
    if (!fillPutOutTable(monthKey))
        return false;
    const SqlPart d = departmentsQuery(monthKey);
    // Blocks the box's signals while it is refilled, so filling it does not trigger a reload for
    // each item; the single reload comes explicitly at the end.
    const QSignalBlocker block(cbbDept);
    TdmData::FillCombo(d.sql, cbbDept, d.binds);
    // The blank first entry lists every department, because putOutRowsQuery adds no department
    // condition for blank text.
    cbbDept->insertItem(0, QString()); // all departments
    cbbDept->setCurrentIndex(0);
    reload();
    return true;
}

SqlPart TFrmWagePutOutGl::buildQuery() const {
    return putOutRowsQuery(cbbDept->currentText());
}

void TFrmWagePutOutGl::reload() {
    if (!m_listOpen)
        return;
    // Counts are written before refreshList, so the grid reads rows whose counts match the
    // department now chosen.
    writeCounts(buildQuery());
    refreshList();
}

void TFrmWagePutOutGl::openList() {
    // Set before anything else so that reloads from the department box work from now on.
    m_listOpen = true;
    writeCounts(buildQuery());
    TListWindow::openList();
    // The first column's footer shows the caption instead of a value.
    grid()->setColumnFooter(0, FooterKind::StaticText, QStringLiteral("合计"));
}

QString TFrmWagePutOutGl::deleteQuestion() const {
    return QStringLiteral("真的要删除员工%1的工资记录吗？")
        .arg(grid()->currentValue(QStringLiteral("F_Name")).toString());
}

bool TFrmWagePutOutGl::deleteRecord() {
    // the cash paid out for a closed month is its record: it stays as it is
    if (const DbError closed = wagemonth::refuseIfClosed(m_key, QStringLiteral("删除零币发放的人员"));
        closed.isError()) {
        // The refusal is shown and nothing is deleted.
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), closed);
        return false;
    }
    // Otherwise the base class deletes the current row from recordTable, which is the scratch
    // table, so the wage table itself is untouched.
    return TListWindow::deleteRecord();
}

QString TFrmWagePutOutGl::recordTable() const {
    return QStringLiteral("tempWagePutOut");
}

void TFrmWagePutOutGl::printList() {
    // Printing needs an opened table, while exporting needs at least one listed row.
    if (!m_key.isEmpty())
        PrintGrid(grid(), lblTitle->text(), 0, QStringLiteral("date"), QString(), this);
}

void TFrmWagePutOutGl::exportList() {
    if (recordCount() > 0)
        ExportGrid(grid(), lblTitle->text(), 1, this);
}
