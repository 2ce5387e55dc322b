#include "dbcopy.h"

#include "dberror.h"
#include "numberformat.h"
#include "pgcopy.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace DbCopy {

namespace {

const char *const kTarget = "copy-target";

struct TableInfo {
    QString name;
    QStringList columns;
    QStringList moneyColumns; // declared REAL: exact numeric(19,4) on the server
    bool hasKey = false;
    qint64 rows = 0;
};

QList<TableInfo> sourceTables(QSqlDatabase &src, QString *error) {
    QList<TableInfo> out;
    const QStringList names = Database::tableNames(src, error);
    if (!error->isEmpty())
        return {};
    const SqlDialect &d = Database::dialect();
    for (const QString &name : names) {
        TableInfo t;
        t.name = name;
        QSqlQuery c(src);
        if (!c.exec(d.tableColumns(name))) {
            *error = c.lastError().text();
            return {};
        }
        while (c.next()) {
            const QString col = c.value(0).toString();
            t.columns << col;
            if (c.value(1).toString().compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0)
                t.moneyColumns << col;
            if (col.compare(QLatin1String("F_ID"), Qt::CaseInsensitive) == 0 && c.value(2).toInt() > 0)
                t.hasKey = true;
        }
        QSqlQuery n(src);
        if (!n.exec(QStringLiteral("select count(*) from \"%1\"").arg(name)) || !n.next()) {
            *error = n.lastError().text();
            return {};
        }
        t.rows = n.value(0).toLongLong();
        out << t;
    }
    return out;
}

// The sums of a table's money columns, rounded to four places as money is stored.
bool moneySums(QSqlDatabase &db, const TableInfo &t, QList<qint64> *tenThousandths, QString *error) {
    tenThousandths->clear();
    if (t.moneyColumns.isEmpty())
        return true;
    QStringList parts;
    for (const QString &c : t.moneyColumns)
        parts << QStringLiteral("coalesce(sum(%1), 0)").arg(c);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select %1 from %2").arg(parts.join(QLatin1Char(',')), t.name)) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    for (int i = 0; i < t.moneyColumns.size(); ++i)
        tenThousandths->append(Money::fromVariant(q.value(i)).value_or(Money()).units());
    return true;
}

// The target's indexes that are no constraint (keys stay), with the statements that make them
// again: a table is filled faster without them and they are built once afterwards.
bool looseIndexes(QSqlDatabase &db, QStringList *names, QStringList *definitions, QString *error) {
    QSqlQuery q(db);
    if (!q.exec(SqlDialect::of(db).plainIndexes())) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        *names << q.value(0).toString();
        *definitions << q.value(1).toString();
    }
    return true;
}

// What differs between the copy and its source: row counts and the sums of the money columns.
QStringList differences(QSqlDatabase &src, QSqlDatabase &dst, const QList<TableInfo> &tables) {
    QStringList out;
    for (const TableInfo &ti : tables) {
        QSqlQuery n(dst);
        if (!n.exec(QStringLiteral("select count(*) from %1").arg(ti.name)) || !n.next() ||
            n.value(0).toLongLong() != ti.rows)
            out << QStringLiteral("%1：行数 %2 ≠ %3").arg(ti.name).arg(ti.rows).arg(n.value(0).toLongLong());
        QList<qint64> a, b;
        QString e1, e2;
        if (!moneySums(src, ti, &a, &e1) || !moneySums(dst, ti, &b, &e2))
            out << QStringLiteral("%1：金额合计无法比较（%2）").arg(ti.name, e1 + e2);
        else
            for (int c = 0; c < a.size(); ++c)
                if (a.at(c) != b.at(c))
                    out << QStringLiteral("%1.%2：合计 %3 ≠ %4")
                               .arg(ti.name, ti.moneyColumns.at(c))
                               .arg(a.at(c) / 10000.0, 0, 'f', 4)
                               .arg(b.at(c) / 10000.0, 0, 'f', 4);
    }
    return out;
}

// Rows between two calls of the progress.
constexpr int kProgressRows = 5000;

// Fills the new schema of dst with the rows of tables; false with *error, or *cancelled.
bool copyRows(QSqlDatabase &src, QSqlDatabase &dst, const QList<TableInfo> &tables, qint64 total,
              const Progress &progress, qint64 *done, bool *cancelled, QString *error) {
    QSqlQuery q(dst);
    // the delivered content of the new schema makes way for the company's own
    for (const TableInfo &ti : tables)
        if (!q.exec(QStringLiteral("delete from %1").arg(ti.name))) {
            *error = q.lastError().text();
            return false;
        }
    QStringList indexes, definitions;
    if (!looseIndexes(dst, &indexes, &definitions, error))
        return false;
    for (const QString &name : std::as_const(indexes))
        if (!q.exec(QStringLiteral("drop index %1").arg(name))) {
            *error = q.lastError().text();
            return false;
        }
    for (const TableInfo &ti : tables) {
        QSqlQuery read(src);
        read.setForwardOnly(true);
        if (!read.exec(
                QStringLiteral("select %1 from \"%2\"").arg(ti.columns.join(QLatin1Char(',')), ti.name))) {
            *error = read.lastError().text();
            return false;
        }
        PgCopyIn copy(dst);
        if (!copy.begin(ti.name, ti.columns)) {
            *error = copy.error();
            return false;
        }
        const int cols = ti.columns.size();
        int sinceProgress = 0;
        while (read.next()) {
            for (int c = 0; c < cols; ++c)
                copy.add(read.value(c));
            if (!copy.endRow()) {
                *error = copy.error();
                return false;
            }
            ++*done;
            if (++sinceProgress == kProgressRows) {
                sinceProgress = 0;
                if (progress && !progress(*done, total)) {
                    *cancelled = true;
                    return false;
                }
            }
        }
        if (read.lastError().isValid()) {
            *error = read.lastError().text();
            return false;
        }
        if (!copy.finish()) {
            *error = QStringLiteral("%1：%2").arg(ti.name, copy.error());
            return false;
        }
        const QString continueKeys = SqlDialect::of(dst).continueKeys(ti.name);
        if (ti.hasKey && !continueKeys.isEmpty() && !q.exec(continueKeys)) {
            *error = q.lastError().text();
            return false;
        }
    }
    for (const QString &definition : std::as_const(definitions))
        if (!q.exec(definition)) {
            *error = q.lastError().text();
            return false;
        }
    if (progress && !progress(*done, total)) {
        *cancelled = true;
        return false;
    }
    return true;
}

} // namespace

Outcome copyToServer(const Database::ServerSettings &st, const Progress &progress) {
    Outcome out;
    QSqlDatabase src = Database::db();
    if (!Database::isOpen() || Database::isServer()) {
        out.message = QStringLiteral("只能从本机的数据库文件复制到数据库服务器。");
        return out;
    }
    QString error;
    const QList<TableInfo> tables = sourceTables(src, &error);
    if (!error.isEmpty()) {
        out.message = QStringLiteral("无法读取本机数据库：%1").arg(error);
        return out;
    }
    qint64 total = 0;
    for (const TableInfo &t : tables)
        total += t.rows;

    {
        QSqlDatabase dst = Database::addServerConnection(QLatin1String(kTarget), st);
        if (!dst.open()) {
            out.message = QStringLiteral("无法连接目标数据库：%1").arg(dst.lastError().text());
        } else {
            const QStringList present = Database::tableNames(dst, &error);
            if (!error.isEmpty()) {
                out.message = QStringLiteral("无法读取目标数据库：%1").arg(error);
            } else if (!present.isEmpty()) {
                out.message = QStringLiteral("目标数据库 %1 不是空的，复制已取消：只能复制到一个空的数据库。")
                                  .arg(st.database);
            } else {
                qint64 done = 0;
                Transaction t(dst);
                bool ok = t.active() && Database::createSchema(dst, &error);
                if (!ok && error.isEmpty())
                    error = t.error().databaseText;
                ok = ok && copyRows(src, dst, tables, total, progress, &done, &out.cancelled, &error);
                // what arrived is compared with what was sent before anything is kept
                if (ok)
                    out.mismatch = differences(src, dst, tables);
                if (ok && out.mismatch.isEmpty() && !t.commit()) {
                    ok = false;
                    error = t.error().databaseText;
                }
                if (ok && out.mismatch.isEmpty()) {
                    out.ok = true;
                    out.rows = done;
                    for (const TableInfo &ti : tables)
                        out.tables << ti.name;
                } else {
                    t.rollback();
                    if (out.cancelled)
                        out.message = QStringLiteral("复制已取消，目标数据库保持为空。");
                    else if (!out.mismatch.isEmpty())
                        out.message = QStringLiteral("复制后核对有差异，复制已撤销，目标数据库保持为空：\n") +
                                      out.mismatch.join(QLatin1Char('\n'));
                    else
                        out.message = QStringLiteral("复制失败，目标数据库保持为空：%1").arg(error);
                }
            }
        }
        dst.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(kTarget));
    return out;
}

} // namespace DbCopy
