#pragma once
#include "core/sqlpart.h"

#include <QString>
#include <QStringList>

// The cash distribution of a monthly wage table: a scratch copy of the table's rows in
// tempWagePutOut (employee, department and net pay F_gz115) with the number of notes and coins
// of each denomination that pays each net pay (BreakIntoDenominations). The wage table itself
// is never changed.
namespace wageputout {

// "<yyyy>年<MM>月份工资发放零币兑换表" for a month key "yyyyMM".
QString putOutTitle(const QString &monthKey);

// Replaces the scratch rows with the rows of the wage table monthKey, counts all 0, in one
// transaction; false (rolled back, the old rows kept) when a statement failed.
bool fillPutOutTable(const QString &monthKey);

// The scratch rows the operator's department restriction lets him see, of dept when it is not
// blank, ordered by employee code.
SqlPart putOutRowsQuery(const QString &dept);

// Writes the thirteen counts of every row the statement lists from its net pay; false when a
// statement failed.
bool writeCounts(const SqlPart &rows);

// The non-empty departments of the wage table monthKey, each once.
SqlPart departmentsQuery(const QString &monthKey);

} // namespace wageputout
