/*
 * Implements the two daily settlement windows. TRiJieWindow adds a period panel to TStatWindow,
 * picked either as a date range or as a single month. prepareQuery checks that period, lets go of
 * any grids reading the result, rebuilds tempRiJie through RiJieBuilder for the window's kind and
 * remembers the period. buildQuery then returns RiJieBuilder's read of that result. The totals
 * window adds two record grids, filled for the employee on the current row, and four reports.
 * Their data come from the grids or from fresh reads over the period of the last query.
 */
#include "dailysettlement.h"

#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/messages.h"
#include "core/periodpicker.h"
#include "core/report.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>

using namespace stats;

namespace {

// A calendar popup is given only to formats containing "dd". The month picker, "yyyy年MM月", gets a
// plain spin edit.
QDateEdit *dateEdit(const char *name, const QString &format, const QDate &date) {
    auto *e = new QDateEdit(date);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(format);
    e->setCalendarPopup(format.contains(QLatin1String("dd")));
    return e;
}

// A read's rows as a report data set.
ReportDataSet dataSet(const QString &name, const SqlPart &q) {
    QList<QVariantList> rows;
    QStringList fields;
    // The field names come from the read itself, so the data set's columns follow the query's
    // select list.
    Db::readAll(q.sql, q.binds, &rows, &fields);
    return ReportDataSet(name, fields, rows);
}

} // namespace

// --- both windows ----------------------------------------------------------------------------

TRiJieWindow::TRiJieWindow(const StatDesc &desc, RiJieBuilder::Kind kind, QWidget *parent)
    : TStatWindow(desc, parent), m_kind(kind) {
    // By default the range runs from the 1st of the current month to today, and the month picker
    // shows the current month.
    const QDate today = QDate::currentDate();
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    rbDate = new QRadioButton(QStringLiteral("日 期"));
    rbDate->setObjectName(QStringLiteral("rbDate"));
    rbMonth = new QRadioButton(QStringLiteral("月 份"));
    rbMonth->setObjectName(QStringLiteral("rbMonth"));
    rbDate->setChecked(true);

    pDate = new QWidget;
    pDate->setObjectName(QStringLiteral("pDate"));
    auto *dates = new QHBoxLayout(pDate);
    dates->setContentsMargins(0, 0, 0, 0);
    const QString dayFormat = QStringLiteral("yyyy年MM月dd日");
    dtpFromDate = dateEdit("dtpFromDate", dayFormat, QDate(today.year(), today.month(), 1));
    dtpToDate = dateEdit("dtpToDate", dayFormat, today);
    dates->addWidget(new QLabel(QStringLiteral("自")));
    dates->addWidget(dtpFromDate);
    dates->addWidget(new QLabel(QStringLiteral("至")));
    dates->addWidget(dtpToDate);

    pMonth = new QWidget;
    pMonth->setObjectName(QStringLiteral("pMonth"));
    auto *months = new QHBoxLayout(pMonth);
    months->setContentsMargins(0, 0, 0, 0);
    dtpMonth = dateEdit("dtpMonth", QStringLiteral("yyyy年MM月"), today);
    months->addWidget(dtpMonth);
    // The month panel starts hidden because rbDate starts checked.
    pMonth->hide();
    for (QWidget *panel : {pDate, pMonth})
        panel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    row->addWidget(rbDate);
    row->addWidget(rbMonth);
    row->addWidget(pDate);
    row->addWidget(pMonth);
    row->addStretch();
    // Only rbMonth is connected. The two radios share one parent and are exclusive, so its toggled
    // signal fires on a switch in either direction.
    connect(rbMonth, &QRadioButton::toggled, this, [this](bool byMonth) {
        pMonth->setVisible(byMonth);
        pDate->setVisible(!byMonth);
    });
    addFilterControl(QStringLiteral("统计期间"), box, 3);
}

RiJiePeriod TRiJieWindow::settlementPeriod() const {
    // With no department box the department is an empty string.
    const QString dept = cbbDept ? cbbDept->currentText().trimmed() : QString();
    // In month mode the date range is ignored and the period comes from RiJiePeriod::ofMonth on
    // the picked month.
    if (rbMonth->isChecked())
        return RiJiePeriod::ofMonth(dtpMonth->date(), dept);
    return {dtpFromDate->date(), dtpToDate->date(), dept};
}

bool TRiJieWindow::prepareQuery() {
    const RiJiePeriod p = settlementPeriod();
    // A range from the 20th back to the 5th is refused with a warning, before any grid is closed
    // or the table is rebuilt.
    if (p.end < p.start) {
        ShowMess(TPeriodPicker::reversedMessage(), MsgWarning);
        return false;
    }
    // the grids let go of tempRiJie and the records before the table is built again
    grid()->closeQuery();
    releaseRows();
    // On a build error m_lastPeriod and m_queried are left as they were, so shownPeriod still
    // reports the last successful query.
    const DbError error = RiJieBuilder::build(m_kind, p);
    if (error.isError()) {
        ShowDbError(QStringLiteral("日结统计失败，未能生成统计结果。"), error);
        return false;
    }
    m_lastPeriod = p;
    m_queried = true;
    // The status panel shows the period's last day, not the date the query ran.
    statusPanel(0)->setText(QStringLiteral("当天日期：") + p.end.toString(QStringLiteral("yyyy-MM-dd")));
    return true;
}

SqlPart TRiJieWindow::buildQuery() const {
    return RiJieBuilder::result(m_kind);
}

// Names are matched without regard to case. memoDate uses shownPeriod, so the caption describes
// the result on screen even after the panel has changed. Any other name gives an invalid QVariant.
QVariant TRiJieWindow::windowValue(const QString &name) const {
    if (name.compare(QLatin1String("memoDate"), Qt::CaseInsensitive) == 0)
        return shownPeriod().caption();
    if (name.compare(QLatin1String("memoDept"), Qt::CaseInsensitive) == 0)
        return cbbDept ? cbbDept->currentText().trimmed() : QString();
    return QVariant();
}

// --- 员工工资日结统计表 --------------------------------------------------------------------------

TfrmGZrijieDetailTJ::TfrmGZrijieDetailTJ(QWidget *parent)
    : TRiJieWindow(rijieDetailDesc(), RiJieBuilder::Day, parent) {}

// --- 员工工资日结汇总统计 -------------------------------------------------------------------------

TfrmGZrijieTotalTJ::TfrmGZrijieTotalTJ(QWidget *parent)
    : TRiJieWindow(rijieTotalDesc(), RiJieBuilder::Period, parent) {
    setCommandText(Export, QStringLiteral("输出"));
    DBGridEh2 = new DBGridEh;
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh3 = new DBGridEh;
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    for (DBGridEh *g : {DBGridEh2, DBGridEh3}) {
        g->setTitleSorting(true);
        g->setUpMarkerAscending(false);
        // Columns whose field name contains "mem", in any case, are never sorted by a title click.
        g->setNeverSortRule(
            [](const QString &field) { return field.contains(QLatin1String("mem"), Qt::CaseInsensitive); });
    }
    DBGridEh2->setColumns(gridColumns(rijiePieceColumns()));
    DBGridEh3->setColumns(gridColumns(rijieTimeColumns()));
    auto *right = new QSplitter(Qt::Vertical);
    right->addWidget(DBGridEh2);
    right->addWidget(DBGridEh3);
    splitter()->addWidget(right);
    // the employee grid wide enough for its four columns, the records taking the rest
    QList<int> sizes(splitter()->count(), 0);
    sizes[splitter()->indexOf(grid())] = 340;
    sizes[splitter()->indexOf(right)] = 676;
    splitter()->setSizes(sizes);
    splitter()->setStretchFactor(splitter()->indexOf(right), 1);
    // The record grids follow the current employee and are read again after every list refresh.
    connect(grid(), &DBGridEh::currentRowChanged, this, [this] { showRecords(); });
    connect(this, &TListWindow::listRefreshed, this, [this] { showRecords(); });

    // 打印 and 设置 take the first report; their menus offer all four
    const QStringList entries{QStringLiteral("日结汇总详细表格"), QStringLiteral("日结汇总统计列表"),
                              QStringLiteral("日结生产计件明细"), QStringLiteral("日结生产计时明细")};
    // Two menus are built, the first for print and the second for design. Each action turns its
    // index into a Report, so the entries must stay in enum order.
    for (const bool design : {false, true}) {
        auto *menu = new QMenu(this);
        for (int i = 0; i < entries.size(); ++i)
            connect(menu->addAction(entries.at(i)), &QAction::triggered, this,
                    [this, i, design] { runReport(Report(i), design); });
        setCommandMenu(design ? Design : Print, menu);
    }
}

// Saved layouts are loaded first. Then each column with a number kind gets its number format
// applied on top of the loaded layout.
void TfrmGZrijieTotalTJ::openList() {
    TRiJieWindow::openList();
    DBGridEh2->loadLayout(QStringLiteral("GZrijiTotalTJ1"));
    DBGridEh3->loadLayout(QStringLiteral("GZrijiTotalTJ2"));
    const auto formats = [](DBGridEh *g, const QList<Column> &columns) {
        for (const Column &c : columns)
            if (c.kind != NumberKind::None)
                g->setFieldFormat(c.field, numberFormat(c.kind));
    };
    formats(DBGridEh2, rijiePieceColumns());
    formats(DBGridEh3, rijieTimeColumns());
}

// Called by prepareQuery before tempRiJie is rebuilt, and by showRecords when there is no employee
// row.
void TfrmGZrijieTotalTJ::releaseRows() {
    DBGridEh2->closeQuery();
    DBGridEh3->closeQuery();
}

void TfrmGZrijieTotalTJ::showRecords() {
    // The record grids are emptied when the employee grid is closed, has no rows or has no current
    // row.
    if (!grid()->isOpen() || grid()->rowCount() == 0 || grid()->currentRow() < 0) {
        releaseRows();
        return;
    }
    const QString code = grid()->currentValue(QStringLiteral("F_code")).toString();
    // Records are read for the period of the last query, not for values since changed on the
    // panel.
    const RiJiePeriod p = shownPeriod();
    const SqlPart piece = RiJieBuilder::pieceRecords(p, code);
    const SqlPart time = RiJieBuilder::timeRecords(p, code);
    DBGridEh2->setQuery(piece.sql, piece.binds);
    DBGridEh3->setQuery(time.sql, time.binds);
}

QString TfrmGZrijieTotalTJ::reportTemplate(Report report) {
    // Indexed by the Report value, so this array must keep the enum's order.
    static const char *const names[] = {"frGZrijieTotalTJ", "frGZrijieTotalTJ1", "frGZrijieTotalTJ2",
                                        "frGZrijieTotalTJ3"};
    return QLatin1String(names[report]);
}

ReportData TfrmGZrijieTotalTJ::reportData(Report report) const {
    switch (report) {
    // Holds the employee grid's rows plus fresh reads of every employee's piece and time records
    // for the period, with no code filter. Each of the two is linked to frxDM on F_code.
    case Detailed: {
        ReportData data(ReportDataSet::fromModel(*grid()->gridModel()));
        const RiJiePeriod p = shownPeriod();
        data.add(dataSet(QStringLiteral("frxDetail1"), RiJieBuilder::pieceRecords(p)));
        data.add(dataSet(QStringLiteral("frxDetail2"), RiJieBuilder::timeRecords(p)));
        data.link(QStringLiteral("frxDetail1"), QStringLiteral("frxDM"), QStringLiteral("F_code"));
        data.link(QStringLiteral("frxDetail2"), QStringLiteral("frxDM"), QStringLiteral("F_code"));
        return data;
    }
    case List:
        return ReportData(ReportDataSet::fromModel(*grid()->gridModel()));
    case PieceRecords:
        return ReportData(ReportDataSet::fromModel(*DBGridEh2->gridModel()));
    case TimeRecords:
        return ReportData(ReportDataSet::fromModel(*DBGridEh3->gridModel()));
    }
    // Reached only for a value outside the enum, and gives empty data.
    return ReportData();
}

void TfrmGZrijieTotalTJ::runReport(Report report, bool design) {
    const ReportValues values = [this](const QString &name) { return reportValue(name); };
    // Design opens even without a result. Printing needs hasResult.
    if (design) {
        DesignReport(reportTemplate(report), reportData(report), values, this, desc().variables);
    } else if (hasResult()) {
        PrintReport(reportTemplate(report), reportData(report), values, this);
    }
}

// The toolbar's print and design commands both take the first menu entry, the detailed report.
void TfrmGZrijieTotalTJ::printList() {
    runReport(Detailed, false);
}

void TfrmGZrijieTotalTJ::designReport() {
    runReport(Detailed, true);
}
