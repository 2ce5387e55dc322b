#pragma once
#include "dberror.h"
#include "sqlpart.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

// The quiet data layer: statements on the program's connection that return their outcome with
// the database's error and never show a message. The data module's services, the windows and
// batch work (recalculation, import, command line) are built on it; whoever shows messages
// decides how to report an error.
namespace Db {

// The outcome of a statement.
struct Result {
    bool ok = false;
    DbError error;
    int rowsAffected = -1;
    QVariant lastInsertId;
    explicit operator bool() const { return ok; }
};

// The outcome of a single-value read: a row was found, there was none, or the read failed.
struct Lookup {
    enum Status { Found, NoRow, Failed };
    Status status = Failed;
    QVariant value; // the first field of the first row (null unless found)
    DbError error;
    bool found() const { return status == Found; }
    bool failed() const { return status == Failed; }
};

// The value a parameter is bound as. The one rule for every statement of the program: a null
// text binds as empty text (text columns never hold NULL), and control characters other than
// tab, line feed and carriage return are removed from text (typed NUL and the like).
QVariant bindValue(const QVariant &value);
// Text without the control characters bindValue removes.
QString cleanText(const QString &text);
// Binds values to the "?" placeholders of a prepared query, in order, by the rule above.
void bindAll(QSqlQuery &query, const QVariantList &binds);

// Prepares sql on query (on the program's connection), binds the values and runs it. A read
// leaves the rows in query; read them and let the query go before the next user action.
Result run(QSqlQuery &query, const QString &sql, const QVariantList &binds = {});
// Runs one statement.
Result exec(const QString &sql, const QVariantList &binds = {});
// Runs an insert and hands back the new row's key in lastInsertId (keyColumn names the table's
// counter key; engines that do not tell the key by themselves are asked for it).
Result insert(const QString &sql, const QVariantList &binds = {},
              const QString &keyColumn = QStringLiteral("F_ID"));
// Runs the statements in one transaction (a savepoint inside a caller's); the first failure
// rolls them all back and is returned.
DbError execInTransaction(const QList<SqlPart> &steps);
// Inserts the rows of a select into a table ("name (columns)"; the select names each of its
// columns, in the order of the table's list), the select's values bound. The engine's quickest
// way (SqlDialect::insertSelect): run it inside a transaction.
Result insertSelect(const QString &into, const SqlPart &select);
// The first field of the first row.
Lookup lookup(const QString &sql, const QVariantList &binds = {});
// The database's own clock as "yyyy-MM-dd hh:mm:ss" (the same for every workstation).
Lookup now();
// Every row of a read, each as its field values in result order.
Result readAll(const QString &sql, const QVariantList &binds, QList<QVariantList> *rows,
               QStringList *fields = nullptr);
// readAll, each row handed to shape(row) as it is read, while it is at hand, and kept as shape
// leaves it. An error from shape ends the read and is returned; the rows are then emptied.
Result readAll(const QString &sql, const QVariantList &binds, QList<QVariantList> *rows, QStringList *fields,
               const std::function<DbError(QVariantList &row)> &shape);

// The error of the last statement that failed through this layer (kept until the next failure
// or clearLastError()): a caller that learns only "failed" from a store can still say why.
const DbError &lastError();
void clearLastError();
// Records an error found outside this layer (a transaction's begin or commit).
void setLastError(const DbError &error);

// The field names of a result as the statement and the schema write them. An engine that folds
// unquoted names to lower case (PostgreSQL) reports "f_code" for F_code: the name is restored
// from the statement's own words, else from the schema's, so that every grid, report and
// lookup by name sees the same names on both engines.
QStringList fieldNames(const QSqlQuery &query);

// Text for a "like ? escape '\'" pattern that finds value as typed: %, _ and \ lose their
// special meaning. Add the wildcards around the result as the search needs.
QString likeText(const QString &value);
// The escape clause that goes with likeText, with a leading space.
inline QString likeEscape() {
    return QStringLiteral(" escape '\\'");
}

} // namespace Db
