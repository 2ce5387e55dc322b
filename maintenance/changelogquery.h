#pragma once
#include "core/dberror.h"
#include "core/sqlpart.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The change log (sys_ChangeLog) as the 变更记录 window reads it. Entries are only read here;
// clearing old ones belongs to the data clearing.
namespace changelog {

// What the window shows: entries of a period of days (their time by the database's clock), of an
// operator (by name), whose record names an employee (code or name, as typed), of a wage month
// (yyyyMM) and of a kind ("重新计算", "修改" …). Empty fields match every entry.
struct Filter {
    std::optional<QDate> from, to;
    QString oper;
    QString employee;
    QString month;
    QString kind;
};

// Why the filter cannot be used (a reversed period, a month that is not yyyyMM); empty when it
// can.
QString filterProblem(const Filter &filter);
// The entries of filter, newest first.
SqlPart listQuery(const Filter &filter);
// The operators, kinds and months the log holds, sorted, for the window's lists; empty with
// *error when the read fails.
QStringList operators(DbError *error);
QStringList kinds(DbError *error);
QStringList months(DbError *error);

} // namespace changelog
