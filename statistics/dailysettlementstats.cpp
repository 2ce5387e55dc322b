/*
 * Fills the scratch table tempRiJie with each employee's piece-rate and time-rate money, and
 * describes the two windows that show it. build first empties the table and copies the money of
 * every matching piece-rate and time-rate record into it as F_flag 0 rows. It then sums those rows
 * into one F_flag 1 row per employee code, name and department and deletes the F_flag 0 rows, all
 * as one transaction; result reads the summed rows back. The money copies and the record queries
 * all add the same department conditions through deptTail, so totals and record grids cover the
 * same employees. The descriptions and column lists are built on first call and then shared.
 */
#include "dailysettlementstats.h"

#include "piecestats.h"
#include "timestats.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/sqldialect.h"

namespace stats {

namespace {

// The department conditions every statement on the records carries: the operator's restriction,
// then the department box (equals) when it is not empty.
SqlPart deptTail(const QString &dept) {
    SqlPart q;
    // The operator's restriction is always added; the department box adds a condition only when it
    // is not blank, and its trimmed text is compared, so " A1 " matches F_dept A1.
    q.add(deptRestriction(QStringLiteral("F_dept")));
    if (!dept.trimmed().isEmpty())
        q.andEquals(QStringLiteral("F_dept"), dept.trimmed());
    return q;
}

// Copies the money of the records of [from, to] into the column target of tempRiJie, as rows
// to be totalled (F_flag 0).
SqlPart copyMoney(const QString &table, const QString &dateColumn, const QString &target, const QDate &from,
                  const QDate &to, const QString &dept) {
    SqlPart q;
    // Each copied record fills only the money column named by target; the separate rows one
    // employee gets from several copies are merged later by the F_flag 1 insert in build. Table
    // and column names come only from the constants and literals of this file.
    q.add(QStringLiteral("insert into tempRiJie (F_code, F_name, F_dept, %1, F_flag) "
                         "select F_EmpCode, F_EmpName, F_dept, F_totalPrice, 0 from %2 where (1=1) ")
              .arg(target, table));
    // Both ends are included, so build passes the same day twice to copy one day's money.
    q.andPeriod(dateColumn, from, to);
    q.add(deptTail(dept));
    return q;
}

// The two record tables have different date columns, F_DateTime for piece-rate records and
// F_SCdate for time-rate records, and every use below pairs each table with its own column.
const QString kPiece = QStringLiteral("wg_ShengChanRec");
const QString kTime = QStringLiteral("wg_ShengChanJSrec");

// Both windows read tempRiJie rather than the record tables, so their department filter works on
// the built rows; memoDept is offered to the report as a variable.
StatDesc rijieBase() {
    StatDesc s;
    s.baseSql = QStringLiteral("select * from tempRiJie where (1=1) ");
    s.deptColumn = QStringLiteral("F_dept");
    s.filters = {deptFilter(QStringLiteral("F_dept"))};
    s.variables = {QStringLiteral("memoDept")};
    s.credit = QStringLiteral("澜禾软件  工资日结统计  ");
    return s;
}

// A null code means all employees, while an empty but non-null string still adds the condition and
// matches only records with an empty code. F_ID breaks ties so that records of the same employee
// and day keep a fixed order.
SqlPart records(const QString &table, const QString &dateColumn, const RiJiePeriod &period,
                const QString &code) {
    SqlPart q;
    q.add(QStringLiteral("select F_EmpCode as F_code, %1.* from %1 where (1=1) ").arg(table));
    if (!code.isNull())
        q.andEquals(QStringLiteral("F_EmpCode"), code);
    q.add(deptTail(period.dept));
    q.andPeriod(dateColumn, period.start, period.end);
    q.add(QStringLiteral("order by F_EmpCode, %1, F_ID").arg(dateColumn));
    return q;
}

} // namespace

// The detail window, built with RiJieBuilder::Day; its ID column is the row number result numbers
// the rows with.
const StatDesc &rijieDetailDesc() {
    static const StatDesc d = [] {
        StatDesc s = rijieBase();
        s.caption = QStringLiteral("员工工资日结统计表");
        s.objectName = QStringLiteral("TfrmGZrijieDetailTJ");
        s.layoutKey = QStringLiteral("GZrijiDetailtj");
        s.columns = {{QStringLiteral("ID"), QStringLiteral("序"), 40},
                     {QStringLiteral("F_code"), QStringLiteral("员工编号"), 80},
                     {QStringLiteral("F_name"), QStringLiteral("员工姓名"), 80},
                     {QStringLiteral("F_dept"), QStringLiteral("部门"), 100},
                     {QStringLiteral("F_JJprice"), QStringLiteral("计件工资"), 90, NumberKind::Total},
                     {QStringLiteral("F_JSprice"), QStringLiteral("计时工资"), 90, NumberKind::Total},
                     {QStringLiteral("F_HJprice"), QStringLiteral("当天工资合计"), 100, NumberKind::Total},
                     {QStringLiteral("F_LJprice"), QStringLiteral("本期累计"), 100, NumberKind::Total}};
        s.reportTemplate = QStringLiteral("frGZrijiDetailtj");
        s.exportTitle = QStringLiteral("员工工资日结明细表");
        return s;
    }();
    return d;
}

// The total window, built with RiJieBuilder::Period; result still returns F_code and F_dept, which
// this window's columns leave out.
const StatDesc &rijieTotalDesc() {
    static const StatDesc d = [] {
        StatDesc s = rijieBase();
        s.caption = QStringLiteral("员工工资日结汇总统计");
        s.objectName = QStringLiteral("TfrmGZrijieTotalTJ");
        s.layoutKey = QStringLiteral("GZrijiTotalTJ");
        s.columns = {{QStringLiteral("F_name"), QStringLiteral("姓名"), 70},
                     {QStringLiteral("F_JJprice"), QStringLiteral("计件工资"), 80, NumberKind::Total},
                     {QStringLiteral("F_JSprice"), QStringLiteral("计时工资"), 80, NumberKind::Total},
                     {QStringLiteral("F_HJprice"), QStringLiteral("工资合计"), 80, NumberKind::Total}};
        s.reportTemplate = QStringLiteral("frGZrijieTotalTJ");
        s.exportTitle = QStringLiteral("员工工资日结汇总表");
        return s;
    }();
    return d;
}

namespace {

// The columns of a detail window without those of the employee, whom the record grids of the
// daily settlement show one at a time.
QList<Column> withoutEmployee(const QList<Column> &columns) {
    // Field names are compared case-insensitively, so F_Dept also drops a column named F_dept; the
    // remaining columns keep their order.
    QList<Column> out;
    for (const Column &c : columns)
        if (c.field.compare(QLatin1String("F_EmpCode"), Qt::CaseInsensitive) != 0 &&
            c.field.compare(QLatin1String("F_EmpName"), Qt::CaseInsensitive) != 0 &&
            c.field.compare(QLatin1String("F_Dept"), Qt::CaseInsensitive) != 0)
            out << c;
    return out;
}

} // namespace

const QList<Column> &rijiePieceColumns() {
    static const QList<Column> c = withoutEmployee(pieceDetailDesc().columns);
    return c;
}

const QList<Column> &rijieTimeColumns() {
    static const QList<Column> c = withoutEmployee(timeDetailDesc().columns);
    return c;
}

RiJiePeriod RiJiePeriod::ofMonth(const QDate &day, const QString &dept) {
    // A day in January gives the 1st to the 31st; a day in a leap-year February gives the 1st to
    // the 29th, since the next month's first day minus one day is always the month's last.
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addMonths(1).addDays(-1), dept};
}

QString RiJiePeriod::caption() const {
    return QStringLiteral("日期：自 %1 至%2")
        .arg(start.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")));
}

DbError RiJieBuilder::build(Kind kind, const RiJiePeriod &period) {
    QList<SqlPart> steps;
    // Emptying is the first step so that rows of an earlier build, summed or not, never enter this
    // build's sums.
    steps << SqlPart().add(Database::dialect().emptyScratch(QStringLiteral("tempRiJie")));
    const QString d = period.dept;
    if (kind == Day) {
        // the last day's money, then the whole period's into the working columns
        steps << copyMoney(kPiece, QStringLiteral("F_DateTime"), QStringLiteral("F_JJprice"), period.end,
                           period.end, d)
              << copyMoney(kTime, QStringLiteral("F_SCdate"), QStringLiteral("F_JSprice"), period.end,
                           period.end, d)
              << copyMoney(kPiece, QStringLiteral("F_DateTime"), QStringLiteral("F_LJjjPrice"), period.start,
                           period.end, d)
              << copyMoney(kTime, QStringLiteral("F_SCdate"), QStringLiteral("F_LJjsPrice"), period.start,
                           period.end, d);
    } else {
        // In Period mode only the whole period's money is copied, into the same columns that hold
        // the day money in Day mode.
        steps << copyMoney(kPiece, QStringLiteral("F_DateTime"), QStringLiteral("F_JJprice"), period.start,
                           period.end, d)
              << copyMoney(kTime, QStringLiteral("F_SCdate"), QStringLiteral("F_JSprice"), period.start,
                           period.end, d);
    }
    // Reading only F_flag 0 rows keeps this insert from counting its own new rows. Example: two
    // piece-rate records of 30 and 45 on the day copied give two F_flag 0 rows and one F_flag 1
    // row with F_JJprice 75. Grouping also by name and department gives an employee whose records
    // carry two departments two rows.
    steps << SqlPart().add(
        QStringLiteral("insert into tempRiJie (F_code, F_name, F_dept, F_JJprice, F_JSprice, F_HJprice, "
                       "F_LJprice, F_flag) "
                       "select F_code, F_name, F_dept, sum(F_JJprice), sum(F_JSprice), "
                       "sum(F_JJprice + F_JSprice), sum(F_LJjjPrice + F_LJjsPrice), 1 "
                       "from tempRiJie where F_flag = 0 group by F_code, F_name, F_dept"));
    // Without this delete the copied rows would be listed beside the totals in the windows.
    steps << SqlPart().add(QStringLiteral("delete from tempRiJie where F_flag = 0"));

    return Db::execInTransaction(steps);
}

// In Day mode the row number uses the same ordering as the outer order by, so ID equals the row's
// position in the list. F_flag is 1 on every row left by a build that succeeded.
SqlPart RiJieBuilder::result(Kind kind) {
    SqlPart q;
    if (kind == Day)
        q.add(
            QStringLiteral("select row_number() over (order by F_code, F_dept, F_ID) as ID, F_code, F_name, "
                           "F_dept, F_JJprice, F_JSprice, F_HJprice, F_LJprice from tempRiJie "
                           "order by F_code, F_dept, F_ID"));
    else
        q.add(QStringLiteral("select F_code, F_name, F_dept, F_JJprice, F_JSprice, F_HJprice, F_flag "
                             "from tempRiJie order by F_code, F_dept, F_ID"));
    return q;
}

// The period condition and the ordering use the date column of each table, F_DateTime here and
// F_SCdate for time-rate records.
SqlPart RiJieBuilder::pieceRecords(const RiJiePeriod &period, const QString &code) {
    return records(kPiece, QStringLiteral("F_DateTime"), period, code);
}

SqlPart RiJieBuilder::timeRecords(const RiJiePeriod &period, const QString &code) {
    return records(kTime, QStringLiteral("F_SCdate"), period, code);
}

} // namespace stats
