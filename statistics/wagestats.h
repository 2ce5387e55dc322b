#pragma once
#include "statdesc.h"

#include "core/dberror.h"
#include "core/dbgridmodel.h"

// The wage statistics: the monthly wage rows (wg_salaryREC) summed per employee or department
// over a range of wage months, the ledgers month by month, the annual reports of one item
// (scratch table tempGZNB) and the wage calculation detail and totals (scratch table tempGZHS).
// Every sum of money is rounded once to four places, so the engine's binary sums of the
// embedded database come out as the exact amounts.
namespace stats {

// A window whose columns are the wage items: its description, the columns before the items and
// how it treats the items and its stored layout.
struct WageColumnsDesc {
    StatDesc stat;
    QList<GridColumn> fixed;  // before the items, as they stand
    bool textItems = false;   // descriptive text items in use get a column too
    bool applyLayout = true;  // the stored layout (stat.layoutKey) dresses the built columns
    bool saveToItems = false; // "保存当前设置" writes the layout into the current wage items
};

// 员工工资汇总统计列表 (407): every item summed per employee code and name.
const WageColumnsDesc &employeeWageTotalsDesc();
// 部门工资汇总统计列表 (408): every item summed per department, with the number of wage rows.
const WageColumnsDesc &deptWageTotalsDesc();
// 员工工资台帐统计列表 (411): every item per wage month of the employees whose code begins with
// the code picked.
const WageColumnsDesc &employeeLedgerDesc();
// 部门工资台帐统计列表 (412): every item per wage month and department.
const WageColumnsDesc &deptLedgerDesc();
// 工资核算明细统计列表 (405): the wage rows themselves, text items included.
const WageColumnsDesc &wageCalcDetailDesc();
// 工资核算汇总统计列表 (406): pay after deductions, net pay and their difference per employee,
// department and bank account, over tempGZHS.
const StatDesc &wageCalcTotalsDesc();

// "round(sum(F_gz100), 4) as F_gz100, …" over every numeric wage column.
QString wageSums();

// The annual reports (409 employees, 410 departments): one wage item month by month through a
// year, built in tempGZNB.
class AnnualReport {
public:
    enum Kind { Employees, Departments };

    static const StatDesc &desc(Kind kind);
    // The names of the items offered: the current items in use with a name that are payable or
    // deductions, and pay after deductions (f_gz116), by code.
    static SqlPart itemList();
    // The wage column of an offered item name; empty when no item in use of that name is
    // offered (or the read failed: *error says so).
    static QString itemColumn(const QString &itemName, DbError *error = nullptr);
    // The insert of the report rows: one row per employee code and name (department for the
    // department report) that has a wage row in the year, the item of each month in F_m1 to
    // F_m12 (0 for months without wage rows) and the year total in F_HJprice.
    static SqlPart fill(Kind kind, int year, const QString &column, const FilterValues &values);
    // Empties tempGZNB and fills it; one transaction, so a failure leaves the previous report.
    static DbError build(Kind kind, int year, const QString &column, const FilterValues &values);
    // The report rows in the window's order.
    static SqlPart result(Kind kind);
    // True when the year has a wage table; false with *error when the tables cannot be read.
    static bool yearHasTables(int year, DbError *error = nullptr);
};

// The wage calculation totals (406) in tempGZHS.
class WageCalcTotals {
public:
    // The insert of one row per employee code, name, department and bank account of the
    // matching wage rows.
    static SqlPart fill(const FilterValues &values);
    // Empties tempGZHS and fills it; one transaction, so a failure leaves the previous rows.
    static DbError build(const FilterValues &values);
    static SqlPart result();
};

} // namespace stats
