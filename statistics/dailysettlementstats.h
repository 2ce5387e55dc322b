#pragma once
#include "statdesc.h"

#include "core/dberror.h"

#include <QDate>

// Daily settlement: the piece-rate and time-rate money of every employee, settled day by day
// before a month's wage table exists. Both windows build their result in the scratch table
// tempRiJie, one row per employee code, name and department.
namespace stats {

// 员工工资日结统计表 (command 413): the money of the period's last day and of the whole period.
const StatDesc &rijieDetailDesc();
// 员工工资日结汇总统计 (command 414): the money of the whole period, with the records beside it.
const StatDesc &rijieTotalDesc();

// The columns of the total window's record grids: piece-rate ("GZrijiTotalTJ1") and time-rate
// ("GZrijiTotalTJ2") records of the employee chosen in the employee grid.
const QList<Column> &rijiePieceColumns();
const QList<Column> &rijieTimeColumns();

// The period a settlement covers, both days included, and the department box's text.
struct RiJiePeriod {
    QDate start;
    QDate end;
    QString dept;
    // The first to the last day of the month of day.
    static RiJiePeriod ofMonth(const QDate &day, const QString &dept = QString());
    // "日期：自 2024-02-01 至2024-02-29", the report variable memoDate.
    QString caption() const;
};

// Builds tempRiJie set-wise in the database, inside one transaction: a build that fails leaves
// the previous rows as they were and returns the database's error.
class RiJieBuilder {
public:
    enum Kind {
        Day,   // the detail window: day money (F_JJprice, F_JSprice, F_HJprice) and F_LJprice
        Period // the total window: the period's money in F_JJprice, F_JSprice, F_HJprice
    };

    static DbError build(Kind kind, const RiJiePeriod &period);

    // The rows of tempRiJie in the windows' order (employee code, then department); the detail
    // rows carry their position as ID, from 1.
    static SqlPart result(Kind kind);
    // The piece-rate / time-rate records of the period under the window's department conditions,
    // of one employee (all employees when code is null), each with the employee code also as
    // F_code so that a report can nest them under the employee rows.
    static SqlPart pieceRecords(const RiJiePeriod &period, const QString &code = QString());
    static SqlPart timeRecords(const RiJiePeriod &period, const QString &code = QString());
};

} // namespace stats
