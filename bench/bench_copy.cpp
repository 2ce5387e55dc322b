// bench_copy: moving a company from the embedded file to a database server (the program's copy,
// which also compares every table's row count and money sums before it commits) against the
// plainest way of the same work: in one transaction the same empty schema, then PostgreSQL's
// COPY of every table's rows read from the file, written in text format by a few lines of
// libpq below. Best of three runs of each side, taken in turn, each into a new empty database.
// Target: within 1.5 times.
//
//     bench_copy --engine postgresql [--pg-host H] [--pg-port P] [--pg-user U]
//         [--db <path>] [--employees N]   (default: a generated company, 5000 employees, one month)
#include "bench/benchsetup.h"
#include "core/database.h"
#include "core/dbcopy.h"
#include "core/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <libpq-fe.h>

namespace {

const char *const kAdmin = "bench-copy-admin";
const char *const kPlain = "bench-copy-plain";

bool admin(const Database::ServerSettings &s, const QString &sql) {
    QString error;
    if (Database::serverAdminExec(QLatin1String(kAdmin), s, sql, &error))
        return true;
    benchSay(QStringLiteral("%1: %2").arg(sql, error));
    return false;
}

// A new empty database of that name on the server.
bool freshDatabase(const Database::ServerSettings &s) {
    return admin(s, QStringLiteral("drop database if exists %1 with (force)").arg(s.database)) &&
           admin(s, QStringLiteral("create database %1").arg(s.database));
}

// One field in COPY's text format.
void appendField(QByteArray &line, const QVariant &v) {
    if (v.isNull()) {
        line += "\\N";
    } else if (v.typeId() == QMetaType::QByteArray) {
        line += "\\\\x" + v.toByteArray().toHex();
    } else {
        const QByteArray text = v.toString().toUtf8();
        for (const char c : text)
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
            }
    }
}

// The plain way: the schema, then COPY of each table, one row a call, in one transaction.
bool plainCopy(const Database::ServerSettings &s, qint64 *rows) {
    QSqlDatabase src = Database::db();
    QStringList tables = Database::tableNames(src);
    bool ok = false;
    {
        QSqlDatabase dst = Database::addServerConnection(QLatin1String(kPlain), s);
        QString error;
        ok = dst.open();
        // the schema's own statements join this transaction as savepoints
        Transaction transaction(dst);
        ok = ok && transaction.active() && Database::createSchema(dst, &error);
        PGconn *conn = ok ? *static_cast<PGconn *const *>(dst.driver()->handle().constData()) : nullptr;
        QSqlQuery q(dst);
        for (int i = 0; ok && i < tables.size(); ++i) {
            const QString &table = tables.at(i);
            ok = q.exec(QStringLiteral("delete from %1").arg(table));
            QSqlQuery read(src);
            read.setForwardOnly(true);
            ok = ok && read.exec(QStringLiteral("select * from \"%1\"").arg(table));
            if (!ok)
                break;
            const QSqlRecord record = read.record();
            QStringList columns;
            for (int c = 0; c < record.count(); ++c)
                columns << record.fieldName(c);
            PGresult *r = PQexec(
                conn,
                QStringLiteral("copy %1 (%2) from stdin").arg(table, columns.join(',')).toUtf8().constData());
            ok = PQresultStatus(r) == PGRES_COPY_IN;
            PQclear(r);
            QByteArray line;
            while (ok && read.next()) {
                line.clear();
                for (int c = 0; c < columns.size(); ++c) {
                    if (c)
                        line += '\t';
                    appendField(line, read.value(c));
                }
                line += '\n';
                ok = PQputCopyData(conn, line.constData(), int(line.size())) == 1;
                ++*rows;
            }
            ok = PQputCopyEnd(conn, ok ? nullptr : "failed") == 1 && ok;
            while (PGresult *res = PQgetResult(conn)) {
                ok = ok && PQresultStatus(res) == PGRES_COMMAND_OK;
                if (PQresultStatus(res) != PGRES_COMMAND_OK)
                    benchSay(
                        QStringLiteral("%1: %2").arg(table, QString::fromUtf8(PQresultErrorMessage(res))));
                PQclear(res);
            }
            ok = ok && q.exec(QStringLiteral("select setval(pg_get_serial_sequence('%1', 'f_id'), "
                                             "coalesce(max(F_ID), 0) + 1, false) from %1")
                                  .arg(table.toLower()));
        }
        q.finish();
        ok = ok && transaction.commit();
        if (!ok)
            transaction.rollback();
        if (!ok)
            benchSay(QStringLiteral("the plain copy failed: %1 %2").arg(error, q.lastError().text()));
        dst.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(kPlain));
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const BenchCommandLine line = employeesLine(5000);
    BenchArgs args = parseBenchArgs(line);
    if (args.count <= 0)
        return 2;
    if (!args.onServer()) {
        benchSay(QStringLiteral("bench_copy needs --engine postgresql and its server"));
        return 2;
    }
    Database::ServerSettings target = args.server;
    if (target.database.isEmpty())
        target.database = QStringLiteral("lanhe_bench_copy_%1").arg(QCoreApplication::applicationPid());
    // the company stays in the file: both sides copy it from there
    BenchArgs local = args;
    local.engine = BenchEngine::Sqlite;
    local.server = {};
    QTemporaryDir dir;
    BenchServer none;
    if (!openMonthCompany(QStringLiteral("bench_copy"), local, dir, none))
        return 1;
    benchSay(QStringLiteral("copied each time into a new empty database %1:%2/%3")
                 .arg(target.host)
                 .arg(target.port)
                 .arg(target.database));

    double best[2] = {1e12, 1e12}; // program, plain COPY
    qint64 copied = 0, plainRows = 0;
    for (int run = 0; run < 3; ++run)
        for (const bool plain : {false, true}) {
            if (!freshDatabase(target))
                return 1;
            QElapsedTimer t;
            t.start();
            bool ok = true;
            if (plain) {
                plainRows = 0;
                ok = plainCopy(target, &plainRows);
            } else {
                const DbCopy::Outcome out = DbCopy::copyToServer(target);
                ok = out.ok;
                copied = out.rows;
                if (!ok)
                    benchSay(QStringLiteral("the program's copy failed: ") + out.message);
            }
            const double ms = t.nsecsElapsed() / 1e6;
            if (!ok)
                return 1;
            best[plain] = qMin(best[plain], ms);
        }
    admin(target, QStringLiteral("drop database if exists %1 with (force)").arg(target.database));
    QSqlDatabase::database(QLatin1String(kAdmin), false).close();
    QSqlDatabase::removeDatabase(QLatin1String(kAdmin));

    const double ratio = best[0] / best[1];
    const bool ok = ratio <= 1.5 && copied == plainRows;
    benchSay(QStringLiteral("baseline: the same empty schema and COPY of every table's rows in text format, "
                            "one transaction, written plainly with libpq"));
    benchSay(
        QStringLiteral("copy to the server: %1 rows, program %2 ms (counts and sums compared), plain COPY "
                       "%3 ms (%4 rows), ratio %5 %6 (best of three each, in turn)")
            .arg(copied)
            .arg(best[0], 0, 'f', 0)
            .arg(best[1], 0, 'f', 0)
            .arg(plainRows)
            .arg(ratio, 0, 'f', 2)
            .arg(ok ? QStringLiteral("OK (target 1.5)") : QStringLiteral("OVER TARGET (1.5)")));
    return ok ? 0 : 1;
}
