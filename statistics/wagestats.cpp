/*
 * Builds the descriptions of the wage statistics windows and the statements behind the annual and
 * wage-calculation reports. Each description is made once in a function-local static and returned
 * by reference; the wage-column windows sum every wage slot through wageSums and carry their group
 * by in orderBy, after the filter conditions. The annual and calculation totals instead empty a
 * scratch table and refill it in one transaction with an insert … select that reuses the
 * description's filter conditions, then read it back with result().
 */
#include "wagestats.h"

#include "payroll/wageitems.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/sqldialect.h"

namespace stats {

namespace {

using M = SqlPart::Match;

// A fixed column of a wage-column window: centred title, read-only.
GridColumn fixedColumn(const char *field, const char *caption, int width, bool visible = true) {
    // Callers may hide a column, but every fixed column is read-only.
    GridColumn c(QLatin1String(field), QString::fromUtf8(caption), width);
    c.visible = visible;
    c.readOnly = true;
    return c;
}

// The period of the wage-column windows: 工资月份 自 … 至 … over the month key.
StatDesc wageBase(const char *caption, const char *objectName, const char *layoutKey) {
    // Every wage-column window filters on F_Dept and picks its period by month on F_Month; callers
    // change the label or caption afterwards.
    StatDesc s;
    s.caption = QString::fromUtf8(caption);
    s.objectName = QLatin1String(objectName);
    s.layoutKey = QLatin1String(layoutKey);
    s.deptColumn = QStringLiteral("F_Dept");
    s.periodColumn = QStringLiteral("F_Month");
    s.periodLabel = QStringLiteral("工资月份");
    s.periodByMonth = true;
    s.credit = QStringLiteral("澜禾软件  工资统计  ");
    return s;
}

// The fixed columns of a wage-column window as the description's columns too (field list
// before the first query).
QList<Column> describedColumns(const QList<GridColumn> &fixed) {
    QList<Column> out;
    // Fixed columns are described with NumberKind::None, unlike the Total columns of the annual
    // and calculation descriptions.
    for (const GridColumn &g : fixed)
        out << Column{g.field, g.caption, g.width, NumberKind::None};
    return out;
}

WageColumnsDesc wageColumns(StatDesc stat, const QList<GridColumn> &fixed) {
    WageColumnsDesc d;
    d.stat = std::move(stat);
    d.fixed = fixed;
    // Any columns already set on the StatDesc are replaced by the fixed ones.
    d.stat.columns = describedColumns(fixed);
    return d;
}

} // namespace

QString wageSums() {
    QStringList out;
    // One term per slot from 0 to kWageSlots-1, in slot order; with two slots coded a and b the
    // result is "round(sum(a), 4) as a, round(sum(b), 4) as b".
    for (int slot = 0; slot < kWageSlots; ++slot) {
        const QString c = wageSlotCode(slot);
        out << QStringLiteral("round(sum(%1), 4) as %1").arg(c);
    }
    return out.join(QStringLiteral(", "));
}

const WageColumnsDesc &employeeWageTotalsDesc() {
    // The lambda runs once, on the first call, and later calls return the same object.
    static const WageColumnsDesc d = [] {
        StatDesc s = wageBase("员工工资汇总统计列表", "TfrmYGGZtotalTJ", "yggztotaltj");
        // The statement ends in "where (1=1) " so the filter conditions are appended after it.
        s.baseSql =
            QStringLiteral("select F_code, F_name, %1 from wg_salaryREC where (1=1) ").arg(wageSums());
        s.filters = {deptFilter(QStringLiteral("F_Dept")),
                     employeeFilter(QStringLiteral("F_code"), QStringLiteral("F_Name"))};
        // The group by sits in orderBy so it follows the filter conditions instead of preceding
        // them.
        s.orderBy = QStringLiteral("group by F_code, F_name order by F_code, F_name");
        s.exportTitle = QStringLiteral("员工工资汇总统计列表");
        return wageColumns(s, {fixedColumn("F_Code", "员工编码", 60), fixedColumn("F_Name", "员工姓名", 60)});
    }();
    return d;
}

const WageColumnsDesc &deptWageTotalsDesc() {
    static const WageColumnsDesc d = [] {
        StatDesc s = wageBase("部门工资汇总统计列表", "TfrmBMGZtotalTJ", "bmgztotaltj");
        // count(*) gives the number of salary rows of each department as F_num.
        s.baseSql = QStringLiteral("select F_dept, count(*) as F_num, %1 from wg_salaryREC where (1=1) ")
                        .arg(wageSums());
        s.filters = {deptFilter(QStringLiteral("F_Dept")),
                     employeeFilter(QStringLiteral("F_code"), QStringLiteral("F_Name"))};
        s.orderBy = QStringLiteral("group by F_dept order by F_dept");
        s.exportTitle = QStringLiteral("部门工资汇总统计列表");
        WageColumnsDesc w =
            wageColumns(s, {fixedColumn("F_Dept", "所属部门", 100), fixedColumn("F_num", "人数", 60)});
        w.saveToItems = true;
        return w;
    }();
    return d;
}

const WageColumnsDesc &employeeLedgerDesc() {
    static const WageColumnsDesc d = [] {
        StatDesc s = wageBase("员工工资台帐统计列表", "TfrmYGTZtotalTJ", "ygtztotaltj");
        s.periodLabel = QStringLiteral("台帐年月");
        // The month column is selected and grouped too, so each employee gets one row per month in
        // the period.
        s.baseSql = QStringLiteral("select F_month, F_code, F_name, %1 from wg_salaryREC where (1=1) ")
                        .arg(wageSums());
        // the code picked matches codes that begin with it; the name box only shows the name
        Filter employee = employeeFilter(QStringLiteral("F_code"), QString());
        s.filters = {employee};
        s.orderBy = QStringLiteral("group by F_month, F_code, F_name order by F_month, F_code, F_name");
        s.exportTitle = QStringLiteral("员工工资台帐汇总统计列表");
        return wageColumns(s, {fixedColumn("F_month", "月份", 80), fixedColumn("F_Code", "员工编码", 60),
                               fixedColumn("F_Name", "员工姓名", 60)});
    }();
    return d;
}

const WageColumnsDesc &deptLedgerDesc() {
    static const WageColumnsDesc d = [] {
        StatDesc s = wageBase("部门工资台帐统计列表", "TfrmBMTZtotalTJ", "bmtztotaltj");
        s.periodLabel = QStringLiteral("台帐年月");
        s.baseSql =
            QStringLiteral("select F_month, F_dept, %1 from wg_salaryREC where (1=1) ").arg(wageSums());
        // Only the department filter applies; this window has no employee filter.
        s.filters = {deptFilter(QStringLiteral("F_Dept"))};
        s.orderBy = QStringLiteral("group by F_month, F_dept order by F_month, F_dept");
        s.exportTitle = QStringLiteral("部门工资台帐汇总统计列表");
        // The department column is built hidden.
        return wageColumns(
            s, {fixedColumn("F_month", "月份", 80), fixedColumn("F_Dept", "所属部门", 60, false)});
    }();
    return d;
}

namespace {

// The filters of the wage calculation windows. 扣款事由 and 签名 look in the text items of these
// names (f_gzt01 and f_gzt09 of the delivered items).
QList<Filter> wageCalcFilters() {
    return {deptFilter(QStringLiteral("F_Dept")),
            employeeFilter(QStringLiteral("F_code"), QStringLiteral("F_Name")),
            textFilter(QStringLiteral("edtGzt1"), QStringLiteral("扣款事由"), QStringLiteral("F_gzt01"),
                       M::Contains),
            textFilter(QStringLiteral("edtGzt5"), QStringLiteral("签名"), QStringLiteral("F_gzt09"),
                       M::Contains)};
}

} // namespace

const WageColumnsDesc &wageCalcDetailDesc() {
    static const WageColumnsDesc d = [] {
        StatDesc s = wageBase("工资核算明细统计列表", "TFrmGZHSdetailTJ", "");
        // Every column of the salary rows is selected, ungrouped, and ordered by month, employee
        // code and F_ID.
        s.baseSql = QStringLiteral("select * from wg_salaryREC where (1=1) ");
        s.filters = wageCalcFilters();
        s.orderBy = QStringLiteral("order by F_Month, F_code, F_ID");
        s.exportTitle = QStringLiteral("工资核算明细统计列表");
        WageColumnsDesc w =
            wageColumns(s, {fixedColumn("F_Code", "员工编码", 60), fixedColumn("F_Name", "员工姓名", 60),
                            fixedColumn("F_Dept", "所属部门", 60, false)});
        w.textItems = true;
        w.applyLayout = false;
        w.saveToItems = true;
        return w;
    }();
    return d;
}

// No baseSql is set: WageCalcTotals fills tempGZHS itself and only borrows these filters for its
// conditions, and the columns name that table's fields.
const StatDesc &wageCalcTotalsDesc() {
    static const StatDesc d = [] {
        StatDesc s = wageBase("工资核算汇总统计列表", "TfrmGZHStotalTJ", "gzhstotaltj");
        s.filters = wageCalcFilters();
        s.columns = {{QStringLiteral("F_code"), QStringLiteral("员工编号"), 70},
                     {QStringLiteral("F_name"), QStringLiteral("员工名称"), 80},
                     {QStringLiteral("F_dept"), QStringLiteral("部  门"), 100},
                     {QStringLiteral("F_yfPrice"), QStringLiteral("应发工资"), 100, NumberKind::Total},
                     {QStringLiteral("F_sfPrice"), QStringLiteral("实发工资"), 100, NumberKind::Total},
                     {QStringLiteral("F_wfPrice"), QStringLiteral("余额"), 100, NumberKind::Total},
                     {QStringLiteral("F_bank"), QStringLiteral("员工帐号"), 160}};
        s.reportTemplate = QStringLiteral("frGZHStotalTj");
        s.exportTitle = QStringLiteral("工资核算汇总统计列表");
        return s;
    }();
    return d;
}

// --- annual reports ---------------------------------------------------------------------------

const StatDesc &AnnualReport::desc(Kind kind) {
    // Both descriptions come from this one lambda; people chooses the captions, keys, templates
    // and leading columns.
    auto make = [](Kind k) {
        StatDesc s;
        const bool people = k == Employees;
        s.caption =
            people ? QStringLiteral("员工工资年报汇总统计列表") : QStringLiteral("部门工资年报汇总统计列表");
        s.objectName = people ? QStringLiteral("TfrmYGNBtotalTJ") : QStringLiteral("TfrmBMNBtotalTJ");
        s.layoutKey = people ? QStringLiteral("ygnbtotaltj") : QStringLiteral("BMNBtotalTJ");
        s.deptColumn = QStringLiteral("F_Dept");
        // 工资年份 and 年报项目 first: the window's own controls
        s.filters = {slotFilter(QStringLiteral("rseYear"), QStringLiteral("工资年份")),
                     slotFilter(QStringLiteral("cbbItem"), QStringLiteral("年报项目")),
                     employeeFilter(QStringLiteral("F_code"), QStringLiteral("F_Name")),
                     deptFilter(QStringLiteral("F_Dept"))};
        if (people)
            s.columns = {{QStringLiteral("F_code"), QStringLiteral("编号"), 70},
                         {QStringLiteral("F_name"), QStringLiteral("姓名"), 70}};
        else
            s.columns = {{QStringLiteral("F_dept"), QStringLiteral("部门"), 110}};
        const char *const months[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                      "七月", "八月", "九月", "十月", "十一月", "十二月"};
        // F_m1 to F_m12 take the month captions in order, each a Total column 64 wide, and 总计
        // follows as F_HJprice.
        for (int m = 1; m <= 12; ++m)
            s.columns << Column{QStringLiteral("F_m%1").arg(m), QString::fromUtf8(months[m - 1]), 64,
                                NumberKind::Total};
        s.columns << Column{QStringLiteral("F_HJprice"), QStringLiteral("总计"), 84, NumberKind::Total};
        s.reportTemplate = people ? QStringLiteral("frYGNBtotalTj") : QStringLiteral("frBMNBtotalTj");
        s.variables = {QStringLiteral("memoItem")};
        s.exportTitle =
            people ? QStringLiteral("员工工资年报汇总统计列表") : QStringLiteral("部门工资年报汇总统计列表");
        s.credit = QStringLiteral("澜禾软件  工资年报  ");
        return s;
    };
    // Both statics are built on the first call, whichever kind it asks for.
    static const StatDesc employees = make(Employees);
    static const StatDesc departments = make(Departments);
    return kind == Employees ? employees : departments;
}

SqlPart AnnualReport::itemList() {
    SqlPart q;
    // Lists item names by the same conditions itemColumn uses to map a name back to its column.
    q.add(QStringLiteral(
        "select F_name from Sys_wgcols where F_tblName = 'sys' and F_flag = 1 and F_name <> '' "
        "and (F_i = 2 or F_i = 3 or F_code = 'f_gz116') order by F_code"));
    return q;
}

QString AnnualReport::itemColumn(const QString &itemName, DbError *error) {
    QList<QVariantList> rows;
    // The name is trimmed before matching, and candidates come in F_code order.
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_code from Sys_wgcols where F_tblName = 'sys' and F_flag = 1 and F_name = ? "
                       "and (F_i = 2 or F_i = 3 or F_code = 'f_gz116') order by F_code"),
        {itemName.trimmed()}, &rows);
    // A failed read sets *error when one is given and returns an empty string.
    if (!r) {
        if (error)
            *error = r.error;
        return QString();
    }
    // The first F_code that wageSlot maps to a slot wins; if none does, the result is empty with
    // no error set.
    for (const QVariantList &row : std::as_const(rows)) {
        // only a numeric wage column goes into the statement
        const int slot = wageSlot(row.value(0).toString());
        if (slot >= 0)
            return wageSlotCode(slot);
    }
    return QString();
}

SqlPart AnnualReport::fill(Kind kind, int year, const QString &column, const FilterValues &values) {
    const int slot = wageSlot(column);
    Q_ASSERT(slot >= 0);
    // Q_ASSERT only checks in debug builds; otherwise a column with no slot uses the code of slot
    // 0.
    const QString item = wageSlotCode(qMax(0, slot));
    // The year is padded to four digits: year 5 gives "0005", and its third month key is "000503".
    const QString y = QString::number(year).rightJustified(4, QLatin1Char('0'));
    const bool people = kind == Employees;
    SqlPart q;
    q.add(QStringLiteral("insert into tempGZNB (F_code, F_name, F_dept, F_m1, F_m2, F_m3, F_m4, F_m5, F_m6, "
                         "F_m7, F_m8, F_m9, F_m10, F_m11, F_m12, F_HJprice, F_flag) select "));
    // Employee rows leave F_dept empty and department rows leave F_code and F_name empty, so one
    // insert column list fits both.
    q.add(people ? QStringLiteral("F_code, F_name, '', ") : QStringLiteral("'', '', F_dept, "));
    // Each month is a conditional sum with its own bound key, twelve binds in all, so a row
    // carries one column per month.
    for (int m = 1; m <= 12; ++m)
        q.add(QStringLiteral("round(sum(case when F_Month = ? then %1 else 0 end), 4), ").arg(item),
              {y + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))});
    // The overall sum covers the keys from yyyy01 to yyyy12, and every inserted row gets F_flag 1.
    q.add(QStringLiteral("round(sum(%1), 4), 1 from wg_salaryREC where F_Month >= ? and F_Month <= ? ")
              .arg(item),
          {y + QStringLiteral("01"), y + QStringLiteral("12")});
    // The description's filter conditions follow the month range, before the group by.
    q.add(StatQuery(desc(kind)).conditions(values));
    q.add(people ? QStringLiteral("group by F_code, F_name") : QStringLiteral("group by F_dept"));
    return q;
}

DbError AnnualReport::build(Kind kind, int year, const QString &column, const FilterValues &values) {
    // The scratch table is emptied and then refilled through one execInTransaction call.
    return Db::execInTransaction({SqlPart().add(Database::dialect().emptyScratch(QStringLiteral("tempGZNB"))),
                                  fill(kind, year, column, values)});
}

SqlPart AnnualReport::result(Kind kind) {
    SqlPart q;
    // Employees order by code and name, departments by department, both then by F_ID.
    q.add(kind == Employees ? QStringLiteral("select * from tempGZNB order by F_code, F_name, F_ID")
                            : QStringLiteral("select * from tempGZNB order by F_dept, F_ID"));
    return q;
}

bool AnnualReport::yearHasTables(int year, DbError *error) {
    const QString y = QString::number(year).rightJustified(4, QLatin1Char('0'));
    // Counts wg_Month rows whose F_TableName lies between yyyy01 and yyyy12 as text.
    const Db::Lookup l = Db::lookup(QStringLiteral("select count(*) from wg_Month where F_TableName >= ? and "
                                                   "F_TableName <= ?"),
                                    {y + QStringLiteral("01"), y + QStringLiteral("12")});
    // A failed lookup sets *error when one is given; true needs a found count above 0.
    if (l.failed() && error)
        *error = l.error;
    return l.found() && l.value.toInt() > 0;
}

// --- wage calculation totals ------------------------------------------------------------------

SqlPart WageCalcTotals::fill(const FilterValues &values) {
    SqlPart q;
    // F_wfPrice is the rounded sum of F_gz116 minus F_gz115 per group, beside their own rounded
    // sums.
    q.add(QStringLiteral(
        "insert into tempGZHS (F_code, F_name, F_dept, F_bank, F_yfPrice, F_sfPrice, F_wfPrice) "
        "select F_code, F_name, F_dept, F_bank, round(sum(F_gz116), 4), round(sum(F_gz115), 4), "
        "round(sum(F_gz116 - F_gz115), 4) from wg_salaryREC where (1=1) "));
    q.add(StatQuery(wageCalcTotalsDesc()).conditions(values));
    // Rows that differ in department or account form separate groups, so one employee can fill
    // several rows.
    q.add(QStringLiteral("group by F_code, F_name, F_dept, F_bank"));
    return q;
}

DbError WageCalcTotals::build(const FilterValues &values) {
    // As in the annual build, tempGZHS is emptied and then filled through one call.
    return Db::execInTransaction(
        {SqlPart().add(Database::dialect().emptyScratch(QStringLiteral("tempGZHS"))), fill(values)});
}

SqlPart WageCalcTotals::result() {
    SqlPart q;
    q.add(QStringLiteral("select * from tempGZHS order by F_code, F_dept, F_bank, F_ID"));
    return q;
}

} // namespace stats
