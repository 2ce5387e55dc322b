/*
 * Runs statements on the program's connection and reports each failure both in the returned Result
 * or Lookup and in one shared last error, which the next failure overwrites. run, exec, insert,
 * lookup and readAll all go through runQuery, which builds a fresh query on Database::db() and
 * binds every value through bindValue. insert and insertSelect ask the open engine's SqlDialect
 * how to return a new key or copy rows, because the engines differ there. fieldNames gives column
 * names back in the schema's own spelling when the server has folded them to lower case.
 */
#include "dbaccess.h"

#include "database.h"
#include "schema.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace Db {

namespace {
// The shared last error lives in a function-local static, so it exists before first use. Every
// failure recorded through remember replaces it.
DbError &lastErrorRef() {
    static DbError e;
    return e;
}
const DbError &remember(const DbError &e) {
    lastErrorRef() = e;
    return e;
}
} // namespace

const DbError &lastError() {
    return lastErrorRef();
}

void clearLastError() {
    lastErrorRef() = DbError();
}

void setLastError(const DbError &error) {
    lastErrorRef() = error;
}

// Drops the C0 control characters other than tab, line feed and carriage return, and also DEL. The
// first loop only looks for the first character to drop. For example, "ab\x01c" stops at i=2,
// copies "ab", then appends "c", which gives "abc".
QString cleanText(const QString &text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDropped = [](QChar c) {
        const ushort u = c.unicode();
        return (u < 0x20 && u != 0x09 && u != 0x0a && u != 0x0d) || u == 0x7f;
    };
    while (i < n && !isDropped(text.at(i)))
        ++i;
    if (i == n)
        return text; // the usual case: nothing to remove, no copy
    QString out = text.left(i);
    for (; i < n; ++i)
        if (!isDropped(text.at(i)))
            out += text.at(i);
    return out;
}

// Values that are not strings pass through as they are. A null QString is bound as an empty string
// built from a literal, so the statement receives text and not a null.
QVariant bindValue(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString s = value.toString();
    if (s.isNull())
        return QVariant(QString(QLatin1String("")));
    return QVariant(cleanText(s));
}

void bindAll(QSqlQuery &query, const QVariantList &binds) {
    for (const QVariant &v : binds)
        query.addBindValue(bindValue(v));
}

namespace {

// run(), the rows read forward only when asked (nothing kept for going back).
Result runQuery(QSqlQuery &query, const QString &sql, const QVariantList &binds, bool forwardOnly) {
    // The caller's query is replaced by a new one on the program's connection, so whatever it held
    // before is dropped.
    Result r;
    query = QSqlQuery(Database::db());
    query.setForwardOnly(forwardOnly);
    // When the driver's error carries no error, the failure is still reported as ConnectionLost.
    // This way ok is never false with an empty error.
    auto failed = [&]() {
        r.error = DbError::fromSql(query.lastError(), sql);
        if (!r.error.isError())
            r.error = DbError::make(DbError::ConnectionLost, QStringLiteral("数据库未连接"), sql);
        remember(r.error);
        return r;
    };
    if (binds.isEmpty()) {
        // a statement without values runs as it is (a server cannot prepare table definitions)
        if (!query.exec(sql))
            return failed();
    } else {
        if (!query.prepare(sql))
            return failed();
        bindAll(query, binds);
        if (!query.exec())
            return failed();
    }
    r.ok = true;
    r.rowsAffected = query.numRowsAffected();
    // a server's driver asks for the key with a statement of its own, which would fail and
    // abort the transaction: there the key comes from insert() instead
    if (Database::dialect().engine() == SqlDialect::SQLite)
        r.lastInsertId = query.lastInsertId();
    return r;
}

} // namespace

Result run(QSqlQuery &query, const QString &sql, const QVariantList &binds) {
    return runQuery(query, sql, binds, false);
}

Result exec(const QString &sql, const QVariantList &binds) {
    QSqlQuery q;
    return run(q, sql, binds);
}

Result insert(const QString &sql, const QVariantList &binds, const QString &keyColumn) {
    // With a non-empty clause, the key column comes back as a result row. With an empty one, exec
    // runs, and lastInsertId is only what runQuery set on SQLite.
    const QString returning = Database::dialect().returningKey(keyColumn);
    if (returning.isEmpty())
        return exec(sql, binds);
    QSqlQuery q;
    Result r = run(q, sql + returning, binds);
    // The key is the first field of the first returned row. If no row comes back, ok stays true
    // and lastInsertId stays empty.
    if (r.ok && q.next())
        r.lastInsertId = q.value(0);
    return r;
}

DbError execInTransaction(const QList<SqlPart> &steps) {
    // Steps run in order, and the first failing one stops the rest and returns its error. An empty
    // DbError means every step ran and the commit succeeded.
    Transaction t(Database::db());
    if (!t.active())
        return t.error();
    for (const SqlPart &step : steps) {
        const Result r = exec(step.sql, step.binds);
        if (!r.ok)
            return r.error; // the guard rolls back
    }
    if (!t.commit())
        return t.error();
    return DbError();
}

Result insertSelect(const QString &into, const SqlPart &select) {
    // The counter only grows, so each call hands the dialect a new name of the form
    // lanhe_insert_N.
    static int serial = 0;
    const SqlDialect::InsertSteps steps =
        Database::dialect().insertSelect(into, select.sql, QStringLiteral("lanhe_insert_%1").arg(++serial));
    Result r;
    r.ok = true;
    for (int i = 0; i < steps.statements.size(); ++i) {
        QString sql = steps.statements.at(i);
        QVariantList binds;
        // With literals, each bound value is first cleaned by bindValue and then formatted by the
        // driver. The list replaces %VALUES%, so two values give "(a, b)" and none give an empty
        // text. Otherwise only statement valuesAt receives the binds.
        if (i == steps.valuesAt && steps.literals) {
            // the values as the driver writes them into its own execute of a prepared statement
            QStringList literals;
            const QSqlDriver *driver = Database::db().driver();
            for (const QVariant &v : select.binds) {
                const QVariant value = bindValue(v);
                QSqlField field(QString(), value.metaType());
                field.setValue(value);
                literals << driver->formatValue(field);
            }
            sql.replace(QStringLiteral("%VALUES%"),
                        literals.isEmpty()
                            ? QString()
                            : QLatin1Char('(') + literals.join(QStringLiteral(", ")) + QLatin1Char(')'));
        } else if (i == steps.valuesAt) {
            binds = select.binds;
        }
        r = exec(sql, binds);
        // The first failing statement ends the copy with its Result. On success the Result of the
        // last statement is returned.
        if (!r)
            return r;
    }
    return r;
}

Lookup lookup(const QString &sql, const QVariantList &binds) {
    Lookup l;
    QSqlQuery q;
    const Result r = run(q, sql, binds);
    if (!r.ok) {
        l.error = r.error;
        return l;
    }
    // There are three outcomes: Found with the first field of the first row; an error, when next()
    // stopped on a driver error; or NoRow.
    if (q.next()) {
        l.status = Lookup::Found;
        l.value = q.value(0);
    } else if (q.lastError().type() != QSqlError::NoError) {
        l.error = remember(DbError::fromSql(q.lastError(), sql));
    } else {
        l.status = Lookup::NoRow;
    }
    return l;
}

Lookup now() {
    // The query is "select " followed by the dialect's expression for the current time, so the
    // value comes from the engine's clock.
    return lookup(QStringLiteral("select %1").arg(Database::dialect().now()));
}

Result readAll(const QString &sql, const QVariantList &binds, QList<QVariantList> *rows,
               QStringList *fields) {
    return readAll(sql, binds, rows, fields, {});
}

Result readAll(const QString &sql, const QVariantList &binds, QList<QVariantList> *rows, QStringList *fields,
               const std::function<DbError(QVariantList &row)> &shape) {
    QSqlQuery q;
    // The rows are read forward only, since each row is visited once.
    Result r = runQuery(q, sql, binds, true);
    if (!r.ok)
        return r;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    if (fields)
        *fields = fieldNames(q);
    if (rows)
        rows->clear();
    while (q.next()) {
        // Without rows the loop still steps to the end, so an error while fetching shows up in
        // lastError below.
        if (!rows)
            continue;
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        // shape may change the row in place. If it returns an error, every row read so far is
        // discarded and that error is returned with ok false.
        if (shape) {
            const DbError e = shape(row);
            if (e.isError()) {
                rows->clear();
                r.ok = false;
                r.error = remember(e);
                return r;
            }
        }
        rows->append(std::move(row));
    }
    // next() returning false can mean a fetch error rather than the end of the rows.
    if (q.lastError().type() != QSqlError::NoError) {
        r.ok = false;
        r.error = remember(DbError::fromSql(q.lastError(), sql));
    }
    return r;
}

namespace {

// Every name a statement text uses, by its lower-case form.
void collectNames(const QString &text, QHash<QString, QString> *names) {
    // The first spelling of a name wins: for "select Name, NAME", the key "name" maps to "Name".
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        const QString key = w.toLower();
        if (!names->contains(key))
            names->insert(key, w);
    }
}

struct SchemaNames {
    QHash<QString, QString> all;                     // every name of the schema
    QHash<QString, QHash<QString, QString>> columns; // per table (lower case): its columns
};

const SchemaNames &schemaNames() {
    // The schema and scratch tables are read once, on first use. Where spellings clash, the first
    // one met is kept.
    static const SchemaNames names = [] {
        SchemaNames n;
        const auto add = [](QHash<QString, QString> *to, const QString &name) {
            if (!to->contains(name.toLower()))
                to->insert(name.toLower(), name);
        };
        for (const QVector<TableDesc> *list : {&Schema::tables(), &Schema::scratchTables()}) {
            for (const TableDesc &t : *list) {
                QHash<QString, QString> &columns = n.columns[t.table().toLower()];
                add(&n.all, t.table());
                for (const QString &c : QStringList{t.key()} + t.names()) {
                    add(&n.all, c);
                    add(&columns, c);
                }
                for (const IndexDesc &i : t.indexes())
                    add(&n.all, t.indexName(i));
            }
        }
        return n;
    }();
    return names;
}

} // namespace

QStringList fieldNames(const QSqlQuery &query) {
    const QSqlRecord rec = query.record();
    QStringList out;
    out.reserve(rec.count());
    // Only PostgreSQL folds unquoted names to lower case, so names are respelled only on that
    // engine.
    const bool folded = Database::dialect().engine() == SqlDialect::PostgreSQL;
    QHash<QString, QString> own;
    QList<const QHash<QString, QString> *> tables; // the schema tables the statement names
    if (folded) {
        collectNames(query.lastQuery(), &own);
        const SchemaNames &schema = schemaNames();
        for (auto it = own.cbegin(); it != own.cend(); ++it) {
            const auto t = schema.columns.constFind(it.key());
            if (t != schema.columns.cend())
                tables << &t.value();
        }
    }
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        // A name that holds any upper-case letter is kept exactly as the driver gave it.
        if (!folded || name != name.toLower()) {
            out << name;
            continue;
        }
        // the statement's own spelling, else that of a table it reads, else any in the schema
        QString spelled = own.value(name);
        // The lookup order is as follows. The statement's own text comes first. Next come the
        // columns of each schema table the statement names, in hash order. Then comes any schema
        // name, and failing all of those, the folded name itself.
        for (int t = 0; spelled.isEmpty() && t < tables.size(); ++t)
            spelled = tables.at(t)->value(name);
        if (spelled.isEmpty())
            spelled = schemaNames().all.value(name, name);
        out << spelled;
    }
    return out;
}

// Puts a backslash before each %, _ and backslash, so a LIKE pattern that uses backslash as its
// escape matches the value literally. For example, "5%_a" becomes "5\%\_a".
QString likeText(const QString &value) {
    QString out;
    out.reserve(value.size() + 4);
    for (const QChar c : value) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace Db
