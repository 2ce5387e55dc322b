/*
 * Builds the statistics windows whose columns are the wage items, plus the wage calculation totals
 * and the annual reports, on top of the stats descriptions. A wage-column window rebuilds its grid
 * columns from the current "sys" wage items each time its list opens, and only then lays the
 * stored layout over them. A window that saves into the items reroutes the grid's save-layout
 * action to write into the items instead. The totals and annual report windows fill a scratch
 * table in prepareQuery, before buildQuery selects from it, so a failed fill stops the query. The
 * annual report window keeps the year and item of its last successful build for its status text
 * and for its window values.
 */
#include "wagestatswindow.h"

#include "payroll/monthwage.h"

#include "core/dataservices.h"
#include "core/dbgrid.h"
#include "core/emppicker.h"
#include "core/messages.h"
#include "core/periodpicker.h"
#include "core/session.h"
#include "core/waitcursor.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>

using namespace stats;

namespace {

// Shown together with the database error whenever a read or write fails: building the columns,
// saving into the items, or looking up an item's column.
const QString kConnectionFailed = QStringLiteral("操作失败，请检查数据连接... ");

} // namespace

// --- the wage-column windows ------------------------------------------------------------------

TWageColumnsWindow::TWageColumnsWindow(const WageColumnsDesc &desc, QWidget *parent)
    : TStatWindow(desc.stat, parent), m_wage(desc) {
    // Only windows whose description sets saveToItems take this path. The grid's own handler is
    // disconnected before askSaveToItems is connected, so one trigger runs the item save alone.
    if (m_wage.saveToItems) {
        DBGridEh *g = grid();
        disconnect(g->saveLayoutAction(), &QAction::triggered, g, &DBGridEh::askSaveLayout);
        connect(g->saveLayoutAction(), &QAction::triggered, this, &TWageColumnsWindow::askSaveToItems);
    }
}

// The columns must exist before a layout can dress them, so they are built first. A window with
// applyLayout false, or with no layoutKey, keeps the built columns as they are.
void TWageColumnsWindow::openList() {
    buildColumns();
    if (m_wage.applyLayout && !desc().layoutKey.isEmpty())
        grid()->applyLayout(desc().layoutKey);
}

// The request asks for the "sys" item set with the description's fixed columns first. Text items
// are included only when the description asks for them. Money uses the session's total format, and
// the footer reads 合计.
void TWageColumnsWindow::buildColumns() {
    monthwage::WageColumnRequest request;
    request.itemSet = QStringLiteral("sys");
    request.fixed = m_wage.fixed;
    request.textItems = m_wage.textItems;
    request.storedVisibility = false;
    request.moneyFormat = session().FmtTotal;
    request.footerText = QStringLiteral("合计");
    DbError error;
    const QList<GridColumn> columns = monthwage::wageItemColumns(request, &error);
    // On a read error the grid keeps whatever columns it already had.
    if (error.isError()) {
        ShowDbError(kConnectionFailed, error);
        return;
    }
    // without items in use the described columns stay
    if (!columns.isEmpty())
        grid()->setColumns(columns);
}

// Nothing is written unless the user answers yes. The grid's current columns are then written into
// the "sys" items.
void TWageColumnsWindow::askSaveToItems() {
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MsgQuestion) != MsgYes)
        return;
    DbError error;
    if (!monthwage::saveWageLayout(QStringLiteral("sys"), grid()->columns(), &error, true))
        ShowDbError(kConnectionFailed, error);
}

TfrmYGGZtotalTJ::TfrmYGGZtotalTJ(QWidget *parent) : TWageColumnsWindow(employeeWageTotalsDesc(), parent) {}

TfrmBMGZtotalTJ::TfrmBMGZtotalTJ(QWidget *parent) : TWageColumnsWindow(deptWageTotalsDesc(), parent) {}

// The period runs from the first of January of the current year up to today.
TfrmYGTZtotalTJ::TfrmYGTZtotalTJ(QWidget *parent) : TWageColumnsWindow(employeeLedgerDesc(), parent) {
    const QDate today = QDate::currentDate();
    period->setPeriod(QDate(today.year(), 1, 1), today, false);
    // the name comes from the picker only
    empPicker->edtEmpName->setReadOnly(true);
    empPicker->edtEmpName->setStyleSheet(QStringLiteral("QLineEdit { background-color: aqua; }"));
}

// The query is refused when the trimmed name box is empty. Focus then moves to the code box.
bool TfrmYGTZtotalTJ::prepareQuery() {
    if (empPicker->edtEmpName->text().trimmed().isEmpty()) {
        ShowMess(QStringLiteral("请选择需要统计台帐的员工姓名！"), MsgInfo);
        empPicker->edtEmpCode->setFocus();
        return false;
    }
    return true;
}

TfrmBMTZtotalTJ::TfrmBMTZtotalTJ(QWidget *parent) : TWageColumnsWindow(deptLedgerDesc(), parent) {
    const QDate today = QDate::currentDate();
    period->setPeriod(QDate(today.year(), 1, 1), today, false);
}

TFrmGZHSdetailTJ::TFrmGZHSdetailTJ(QWidget *parent) : TWageColumnsWindow(wageCalcDetailDesc(), parent) {}

// --- wage calculation totals ------------------------------------------------------------------

TfrmGZHStotalTJ::TfrmGZHStotalTJ(QWidget *parent) : TStatWindow(wageCalcTotalsDesc(), parent) {}

// The grid's query is closed before tempGZHS is rebuilt from the filter values. It returns true
// only after a successful build, so buildQuery reads a finished table. On failure the previous
// rows stay and no query runs.
bool TfrmGZHStotalTJ::prepareQuery() {
    grid()->closeQuery();
    const DbError error = WageCalcTotals::build(filterValues());
    if (!error.isError())
        return true;
    ShowDbError(QStringLiteral("工资核算汇总统计失败，没有得到统计结果。"), error);
    return false;
}

SqlPart TfrmGZHStotalTJ::buildQuery() const {
    return WageCalcTotals::result();
}

// --- annual reports ---------------------------------------------------------------------------

TAnnualReportWindow::TAnnualReportWindow(AnnualReport::Kind kind, QWidget *parent)
    : TStatWindow(AnnualReport::desc(kind), parent), m_kind(kind) {
    // The year spin box accepts 1900 to 3000 and starts at the current year.
    rseYear = new QSpinBox;
    rseYear->setObjectName(QStringLiteral("rseYear"));
    rseYear->setRange(1900, 3000);
    rseYear->setValue(QDate::currentDate().year());
    fillFilterSlot(QStringLiteral("rseYear"), rseYear);
    cbbItem = new QComboBox;
    cbbItem->setObjectName(QStringLiteral("cbbItem"));
    // The combo is editable with NoInsert, so typed text never becomes a list entry. The list is
    // refilled from itemList whenever the combo takes focus, and the box starts with 应发工资.
    cbbItem->setEditable(true);
    cbbItem->setInsertPolicy(QComboBox::NoInsert);
    cbbItem->setMinimumContentsLength(8);
    TdmData::FillComboOnFocus(cbbItem, [] { return AnnualReport::itemList(); });
    cbbItem->setEditText(QStringLiteral("应发工资"));
    fillFilterSlot(QStringLiteral("cbbItem"), cbbItem);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar's range 0 to 3 matches the three steps that prepareQuery marks. The bar stays hidden
    // except during a build.
    ProgressBar1->setRange(0, 3);
    ProgressBar1->hide();
    addFilterControl(QString(), ProgressBar1, 2);
    // After each refresh, showOutcome decides the status text.
    connect(this, &TListWindow::listRefreshed, this, &TAnnualReportWindow::showOutcome);
}

// The typed name is checked in this order: empty, then a read error, then a name that is not
// offered (itemColumn returns empty). Only a name that maps to a wage column reaches the build.
bool TAnnualReportWindow::prepareQuery() {
    const QString item = cbbItem->currentText().trimmed();
    if (item.isEmpty()) {
        ShowMess(QStringLiteral("请选择需要统计的项目名称！"), MsgInfo);
        cbbItem->setFocus();
        return false;
    }
    DbError error;
    const QString column = AnnualReport::itemColumn(item, &error);
    if (error.isError()) {
        ShowDbError(kConnectionFailed, error);
        return false;
    }
    if (column.isEmpty()) {
        ShowMess(QStringLiteral("“%1”不是可以统计年报的工资项目，请从列表中选择。").arg(item), MsgWarning);
        cbbItem->setFocus();
        return false;
    }
    // The bar steps through 1, 2 and 3 around closing the grid and building tempGZNB. It is hidden
    // again before any error message appears.
    WaitCursor wait;
    ProgressBar1->setValue(1);
    ProgressBar1->show();
    grid()->closeQuery();
    ProgressBar1->setValue(2);
    error = AnnualReport::build(m_kind, rseYear->value(), column, filterValues());
    ProgressBar1->setValue(3);
    ProgressBar1->hide();
    if (error.isError()) {
        ShowDbError(QStringLiteral("年报统计失败，没有得到统计结果。"), error);
        return false;
    }
    // These are set only after a successful build, so they describe the report on screen. A failed
    // build keeps the earlier values.
    m_year = rseYear->value();
    m_item = item;
    return true;
}

// The base openList runs first. The department report then gets its static footer in the first
// column, but only when the grid has at least one column.
void TAnnualReportWindow::openList() {
    TStatWindow::openList();
    if (m_kind == AnnualReport::Departments && grid()->gridColumnCount() > 0)
        grid()->setColumnFooter(0, FooterKind::StaticText, QStringLiteral("合  计"));
}

SqlPart TAnnualReportWindow::buildQuery() const {
    return AnnualReport::result(m_kind);
}

// Only an empty grid gets a message. yearHasTables separates a year with no wage table from one
// where no rows match. A non-empty result, or a read error, leaves the text empty and clears the
// panel.
void TAnnualReportWindow::showOutcome() {
    QString text;
    if (grid()->rowCount() == 0) {
        DbError error;
        const bool tables = AnnualReport::yearHasTables(m_year, &error);
        if (error.isError())
            ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
        else
            text = tables ? QStringLiteral("%1年没有符合条件的工资记录").arg(m_year)
                          : QStringLiteral("%1年没有工资表").arg(m_year);
    }
    statusPanel(0)->setText(text);
}

// Names are compared without case. Before any successful build m_year is 0, so the values come
// from the controls. Afterwards they come from the built report: with 2024 built and 2025 now in
// the spin box, memoDate still gives "年份：2024".
QVariant TAnnualReportWindow::windowValue(const QString &name) const {
    if (name.compare(QLatin1String("memoDate"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("年份：%1").arg(m_year ? m_year : rseYear->value());
    if (name.compare(QLatin1String("memoItem"), Qt::CaseInsensitive) == 0)
        return m_year ? m_item : cbbItem->currentText().trimmed();
    return TStatWindow::windowValue(name);
}

TfrmYGNBtotalTJ::TfrmYGNBtotalTJ(QWidget *parent) : TAnnualReportWindow(AnnualReport::Employees, parent) {}

TfrmBMNBtotalTJ::TfrmBMNBtotalTJ(QWidget *parent) : TAnnualReportWindow(AnnualReport::Departments, parent) {}
