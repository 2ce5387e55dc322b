/*
 * Builds the two time-rate descriptions as function-local statics, each made once on its first
 * call and returned by reference. Both use the same filter list and the F_SCdate period column.
 * The detail description reads wg_ShengChanJSrec through baseSql. The totals description instead
 * selects those records through copyFill into its own column names, and each of its modes after
 * the first groups them by a fixed set of columns.
 */
#include "timestats.h"

namespace stats {

namespace {

using M = SqlPart::Match;

// The filters of both time-rate windows, in panel order.
QList<Filter> timeFilters() {
    // Each call builds a fresh list. Both windows show these filters in this order after the
    // period; 生产单号 and 工种 use StartsWith matching and 备注 uses Contains.
    return {
        employeeFilter(QStringLiteral("F_EmpCode"), QStringLiteral("F_empName")),
        deptFilter(QStringLiteral("F_Dept")),
        textFilter(QStringLiteral("edtSCcode"), QStringLiteral("生产单号"), QStringLiteral("F_shengchanCode"),
                   M::StartsWith),
        comboFilter(QStringLiteral("cbbGZtype"), QStringLiteral("工种"), QStringLiteral("F_GZtype"),
                    M::StartsWith,
                    QStringLiteral("select F_name from T_GZtype where F_name <> '' order by F_name")),
        textFilter(QStringLiteral("edtMemo1"), QStringLiteral("备注"), QStringLiteral("F_memo1"),
                   M::Contains),
    };
}

} // namespace

const StatDesc &timeDetailDesc() {
    // The lambda runs only once, on the first call, and C++ makes that static initialization
    // thread-safe.
    static const StatDesc d = [] {
        StatDesc s;
        s.caption = QStringLiteral("生产计时明细统计列表");
        s.objectName = QStringLiteral("TfrmSCJSdetailTJ");
        s.layoutKey = QStringLiteral("scjsdetailtj");
        s.baseSql = QStringLiteral("select * from wg_ShengChanJSrec where (1=1) ");
        s.periodColumn = QStringLiteral("F_SCdate");
        s.periodPrefix = QStringLiteral("生产");
        s.filters = timeFilters();
        s.orderBy = QStringLiteral("order by F_SCdate, F_EmpCode, F_ID");
        // Only the last three columns carry a number kind: 计时单价 is formatted as a price with no
        // footer, while 生产用时 and 计时金额 are summed in the footer.
        s.columns = {{QStringLiteral("F_SCdate"), QStringLiteral("生产日期"), 78},
                     {QStringLiteral("F_shengchanCode"), QStringLiteral("生产单号"), 80},
                     {QStringLiteral("F_EmpCode"), QStringLiteral("员工工号"), 62},
                     {QStringLiteral("F_empName"), QStringLiteral("员工姓名"), 62},
                     {QStringLiteral("F_Dept"), QStringLiteral("部门"), 80},
                     {QStringLiteral("F_GZtype"), QStringLiteral("工种"), 80},
                     {QStringLiteral("F_JSunit"), QStringLiteral("计时单位"), 56},
                     {QStringLiteral("F_JSprice"), QStringLiteral("计时单价"), 66, NumberKind::Price},
                     {QStringLiteral("F_amount"), QStringLiteral("生产用时"), 66, NumberKind::Amount},
                     {QStringLiteral("F_totalprice"), QStringLiteral("计时金额"), 80, NumberKind::Total},
                     {QStringLiteral("F_memo1"), QStringLiteral("备注"), 150}};
        s.reportTemplate = QStringLiteral("frSCJSdetailTj");
        s.exportTitle = QStringLiteral("生产计时明细统计列表");
        s.credit = QStringLiteral("澜禾软件  生产计时统计  ");
        return s;
    }();
    return d;
}

const TotalsDesc &timeTotalsDesc() {
    static const TotalsDesc d = [] {
        TotalsDesc t;
        StatDesc &s = t.stat;
        s.caption = QStringLiteral("生产计时汇总统计列表");
        s.objectName = QStringLiteral("TFrmSCJStotalTJ");
        s.layoutKey = QStringLiteral("scjstotaltj");
        s.periodColumn = QStringLiteral("F_SCdate");
        s.filters = timeFilters();
        s.orderBy = QStringLiteral("order by F_SCdate, F_EmpCode, F_ID");
        // These columns name the copied fields, so 生产日期 reads F_DateTime and 计时单价 reads F_Price,
        // where the detail description reads F_SCdate and F_JSprice.
        s.columns = {{QStringLiteral("F_DateTime"), QStringLiteral("生产日期"), 78},
                     {QStringLiteral("F_EmpCode"), QStringLiteral("员工工号"), 62},
                     {QStringLiteral("F_empName"), QStringLiteral("员工姓名"), 62},
                     {QStringLiteral("F_Dept"), QStringLiteral("部门"), 80},
                     {QStringLiteral("F_shengchanCode"), QStringLiteral("生产单号"), 80},
                     {QStringLiteral("F_GZtype"), QStringLiteral("工种"), 80},
                     {QStringLiteral("F_JSunit"), QStringLiteral("计时单位"), 56},
                     {QStringLiteral("F_Price"), QStringLiteral("计时单价"), 66, NumberKind::Price},
                     {QStringLiteral("F_amount"), QStringLiteral("生产用时"), 66, NumberKind::Amount},
                     {QStringLiteral("F_totalprice"), QStringLiteral("计时金额"), 90, NumberKind::Total}};
        s.reportTemplate = QStringLiteral("frSCJStotalTJ");
        s.variables = {QStringLiteral("memoCaption")};
        s.exportTitle = QStringLiteral("生产计时汇总统计列表");
        s.credit = QStringLiteral("制作：澜禾软件  ");
        // Each pair is a column and then an expression, which copySelect writes as "expression as
        // column". For example, the first pair becomes "substr(F_SCdate, 1, 10) as F_datetime",
        // which keeps the first ten characters of the date. F_flag is always the constant 0.
        t.copyFill = {{QStringLiteral("F_datetime"), QStringLiteral("substr(F_SCdate, 1, 10)")},
                      {QStringLiteral("F_shengchanCode"), QStringLiteral("F_shengchanCode")},
                      {QStringLiteral("F_empCode"), QStringLiteral("F_EmpCode")},
                      {QStringLiteral("F_empName"), QStringLiteral("F_empName")},
                      {QStringLiteral("F_dept"), QStringLiteral("F_Dept")},
                      {QStringLiteral("F_GZtype"), QStringLiteral("F_GZtype")},
                      {QStringLiteral("F_JSunit"), QStringLiteral("F_JSunit")},
                      {QStringLiteral("F_Amount"), QStringLiteral("F_amount")},
                      {QStringLiteral("F_Price"), QStringLiteral("F_JSprice")},
                      {QStringLiteral("F_totalprice"), QStringLiteral("F_totalprice")},
                      {QStringLiteral("F_mem"), QStringLiteral("F_memo1")},
                      {QStringLiteral("F_flag"), QStringLiteral("0")}};
        t.copyFrom = QStringLiteral("from wg_ShengChanJSrec where (1=1) ");
        // Every grouping mode includes F_GZtype and F_JSunit, which is why no total mixes work
        // types or time units.
        const QStringList kind{QStringLiteral("F_GZtype"), QStringLiteral("F_JSunit")};
        const QStringList order = QStringList{QStringLiteral("F_shengchanCode")} + kind;
        const QStringList employee =
            QStringList{QStringLiteral("F_shengchanCode"), QStringLiteral("F_empCode"),
                        QStringLiteral("F_empName"), QStringLiteral("F_dept")} +
            kind;
        const QStringList people{QStringLiteral("F_DateTime"), QStringLiteral("F_EmpCode"),
                                 QStringLiteral("F_empName"), QStringLiteral("F_Dept")};
        // Mode 0 (生产明细) has no grouping, and aggregate and read return nothing for it. Grouping on
        // F_datetime in mode 1 keeps the real day; the other modes get the fixed total date. The
        // third list names columns outside each grouping, such as F_DateTime for 员工编码. text()
        // strips the spaces, so "工    种" becomes 工种.
        t.modes = {
            {QStringLiteral("生产明细"), {}, {}},
            {QStringLiteral("生产日期"), QStringList{QStringLiteral("F_datetime")} + employee, {}},
            {QStringLiteral("员工编码"), employee, {QStringLiteral("F_DateTime")}},
            {QStringLiteral("生产单号"), order, people},
            {QStringLiteral("工    种"), kind, people + QStringList{QStringLiteral("F_shengchanCode")}},
        };
        t.printTitle = QStringLiteral("生产计时汇总统计列表");
        t.exportTitle = QStringLiteral("生产计时汇总统计列");
        return t;
    }();
    return d;
}

} // namespace stats
