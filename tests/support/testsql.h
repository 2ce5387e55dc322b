#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Statements a test runs to arrange its data and to look at what the program stored, on the
// program's connection, through the quiet data layer. They show no message: a failure is
// written to the test's log with the database's cause, and the result says it failed.
namespace TestSql {

// Runs one statement; false when it fails.
bool exec(const QString &sql, const QVariantList &binds = {});
// Prepares and runs a read on query; false when it fails.
bool open(const QString &sql, QSqlQuery &query, const QVariantList &binds = {});
// The first field of the first row: as text (empty when there is no row), as a whole number or
// as a number (0 when there is no row).
QString lookupStr(const QString &sql, const QVariantList &binds = {});
int lookupInt(const QString &sql, const QVariantList &binds = {});
double lookupFloat(const QString &sql, const QVariantList &binds = {});

} // namespace TestSql
