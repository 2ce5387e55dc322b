#include "dbcopy.h"

#include "dberror.h"
#include "numberformat.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace DbCopy {

namespace {

const char *const kTarget = "copy-target";

// Rows inserted by one statement: few statements, and well under the server's limit of values.
int batchRows(int columns) {
    return qMax(1, qMin(500, 30000 / qMax(1, columns)));
}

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
        auto finish = [&](const QString &message) {
            out.message = message;
            dst.close();
        };
        if (!dst.open()) {
            finish(QStringLiteral("无法连接目标数据库：%1").arg(dst.lastError().text()));
        } else {
            QSqlQuery q(dst);
            const QStringList present = Database::tableNames(dst, &error);
            if (!error.isEmpty()) {
                finish(QStringLiteral("无法读取目标数据库：%1").arg(error));
            } else if (!present.isEmpty()) {
                finish(QStringLiteral("目标数据库 %1 不是空的，复制已取消：只能复制到一个空的数据库。")
                           .arg(st.database));
            } else {
                q.finish();
                qint64 done = 0;
                Transaction t(dst);
                bool ok = t.active() && Database::createSchema(dst, &error);
                if (!ok && error.isEmpty())
                    error = t.error().databaseText;
                // the delivered content of the new schema makes way for the company's own
                for (int i = 0; ok && i < tables.size(); ++i)
                    if (!q.exec(QStringLiteral("delete from %1").arg(tables.at(i).name))) {
                        ok = false;
                        error = q.lastError().text();
                    }
                for (int i = 0; ok && i < tables.size(); ++i) {
                    const TableInfo &ti = tables.at(i);
                    QSqlQuery read(src);
                    read.setForwardOnly(true);
                    if (!read.exec(QStringLiteral("select %1 from \"%2\"")
                                       .arg(ti.columns.join(QLatin1Char(',')), ti.name))) {
                        ok = false;
                        error = read.lastError().text();
                        break;
                    }
                    const int cols = ti.columns.size();
                    const int batch = batchRows(cols);
                    QString rowMarks = QStringLiteral("(") +
                                       QStringList(cols, QStringLiteral("?")).join(QLatin1Char(',')) +
                                       QLatin1Char(')');
                    QList<QVariant> values;
                    int inBatch = 0;
                    auto flush = [&]() {
                        if (inBatch == 0)
                            return true;
                        QStringList marks(inBatch, rowMarks);
                        QSqlQuery ins(dst);
                        ins.prepare(QStringLiteral("insert into %1 (%2) values %3")
                                        .arg(ti.name, ti.columns.join(QLatin1Char(',')),
                                             marks.join(QLatin1Char(','))));
                        for (const QVariant &v : std::as_const(values))
                            ins.addBindValue(v);
                        if (!ins.exec()) {
                            error = ins.lastError().text();
                            return false;
                        }
                        done += inBatch;
                        values.clear();
                        inBatch = 0;
                        return true;
                    };
                    while (ok && read.next()) {
                        for (int c = 0; c < cols; ++c)
                            values << read.value(c);
                        if (++inBatch >= batch) {
                            ok = flush();
                            if (ok && progress && !progress(done, total)) {
                                out.cancelled = true;
                                ok = false;
                            }
                        }
                    }
                    if (ok)
                        ok = flush();
                    if (ok && ti.hasKey &&
                        !q.exec(QStringLiteral("select setval(pg_get_serial_sequence('%1', 'f_id'), "
                                               "coalesce(max(F_ID), 0) + 1, false) from %1")
                                    .arg(ti.name.toLower()))) {
                        ok = false;
                        error = q.lastError().text();
                    }
                    if (ok)
                        out.tables << ti.name;
                }
                if (ok && progress && !progress(done, total)) {
                    out.cancelled = true;
                    ok = false;
                }
                if (ok && !t.commit()) {
                    ok = false;
                    error = t.error().databaseText;
                }
                if (!ok) {
                    t.rollback();
                    out.tables.clear();
                    finish(out.cancelled ? QStringLiteral("复制已取消，目标数据库保持为空。")
                                         : QStringLiteral("复制失败，目标数据库保持为空：%1").arg(error));
                } else {
                    out.rows = done;
                    // compare what arrived with what was sent
                    for (const TableInfo &ti : tables) {
                        QSqlQuery n(dst);
                        if (!n.exec(QStringLiteral("select count(*) from %1").arg(ti.name)) || !n.next() ||
                            n.value(0).toLongLong() != ti.rows)
                            out.mismatch << QStringLiteral("%1：行数 %2 ≠ %3")
                                                .arg(ti.name)
                                                .arg(ti.rows)
                                                .arg(n.value(0).toLongLong());
                        QList<qint64> a, b;
                        QString e1, e2;
                        if (!moneySums(src, ti, &a, &e1) || !moneySums(dst, ti, &b, &e2))
                            out.mismatch
                                << QStringLiteral("%1：金额合计无法比较（%2）").arg(ti.name, e1 + e2);
                        else
                            for (int c = 0; c < a.size(); ++c)
                                if (a.at(c) != b.at(c))
                                    out.mismatch << QStringLiteral("%1.%2：合计 %3 ≠ %4")
                                                        .arg(ti.name, ti.moneyColumns.at(c))
                                                        .arg(a.at(c) / 10000.0, 0, 'f', 4)
                                                        .arg(b.at(c) / 10000.0, 0, 'f', 4);
                    }
                    out.ok = out.mismatch.isEmpty();
                    if (!out.ok)
                        out.message =
                            QStringLiteral("复制完成，但有差异：\n") + out.mismatch.join(QLatin1Char('\n'));
                    dst.close();
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(QLatin1String(kTarget));
    return out;
}

} // namespace DbCopy
