/*
 * Holds the shared benchmark plumbing: reading the command line, writing report lines, timing the
 * bare baseline statements and managing the server database. A run flows from startMonthBench
 * through parseBenchArgs and readBenchArgs into openMonthCompany or openPieceCompany, which share
 * openOrGenerate: it opens or generates the database file and then calls BenchServer::start. On
 * postgresql, start() copies that file into the server database and opens it as the program's
 * connection. BenchServer's destructor later closes that connection and drops a database that
 * start() made. The admin connection named by kAdmin is shared by adminExec and endAdmin, and each
 * piece of admin work is followed by endAdmin.
 */
#include "benchsetup.h"

#include "core/dbcopy.h"
#include "generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Connection name for the server admin statements, kept apart from the program's own connection;
// endAdmin closes and removes it by this name.
const char *const kAdmin = "bench-server-admin";

// The database a run makes for itself on the server when --pg-database names none.
QString ownDatabaseName() {
    // The process id keeps runs on one server apart, e.g. pid 4312 gives lanhe_bench_4312. start()
    // and engineText both call this, so within one process they name the same database. The name
    // is made of letters, digits and '_' only, which is why start() may paste it into a statement.
    return QStringLiteral("lanhe_bench_%1").arg(QCoreApplication::applicationPid());
}

// Option names without their dashes; each is used by addOptions, isSet and value, and the sqlite
// check loops over the five server ones.
const QString kEngine = QStringLiteral("engine");
const QString kHost = QStringLiteral("pg-host");
const QString kPort = QStringLiteral("pg-port");
const QString kUser = QStringLiteral("pg-user");
const QString kDatabase = QStringLiteral("pg-database");
const QString kReuse = QStringLiteral("pg-reuse");

// On failure the statement is appended to the trimmed driver text, e.g. "permission denied (create
// database lanhe_bench_4312)", so the report names what failed.
bool adminExec(const Database::ServerSettings &server, const QString &sql, QString *error) {
    const bool ok = Database::serverAdminExec(QLatin1String(kAdmin), server, sql, error);
    if (!ok)
        *error = QStringLiteral("%1 (%2)").arg(error->trimmed(), sql);
    return ok;
}

// The connection is looked up without opening it, so an admin connection that never opened is not
// opened just to close it; it is closed before it is removed.
void endAdmin() {
    QSqlDatabase::database(QLatin1String(kAdmin), false).close();
    QSqlDatabase::removeDatabase(QLatin1String(kAdmin));
}

} // namespace

// Flushed after every line so progress shows at once even when stdout is a pipe.
void benchSay(const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Checks run in order: parse errors, then --help, then stray positional arguments, the count, the
// engine and the server values. *out is written only at the very end, so on any failure the
// caller's value stays as it was. A count such as "5k", "0" or "-3" is refused.
bool readBenchArgs(QCommandLineParser &p, const QStringList &arguments, const BenchCommandLine &line,
                   BenchArgs *out, QString *error) {
    const Database::ServerSettings defaults;
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("db"), line.dbHelp, QStringLiteral("path")},
        {line.countOption, line.countHelp, QStringLiteral("N")},
        {kEngine,
         QStringLiteral("Database engine: sqlite (the file of --db, default) or postgresql (the company of "
                        "the file copied into an empty database on the server)."),
         QStringLiteral("sqlite|postgresql"), QStringLiteral("sqlite")},
        {kHost, QStringLiteral("PostgreSQL server (default %1).").arg(defaults.host), QStringLiteral("host"),
         defaults.host},
        {kPort, QStringLiteral("PostgreSQL port (default %1).").arg(defaults.port), QStringLiteral("port"),
         QString::number(defaults.port)},
        {kUser,
         QStringLiteral("PostgreSQL user (default postgres); a password comes from ~/.pgpass or "
                        "PGPASSWORD."),
         QStringLiteral("user"), QStringLiteral("postgres")},
        {kDatabase,
         QStringLiteral("An empty PostgreSQL database to copy the company into; without it a benchmark "
                        "makes a database of its own and drops it at the end."),
         QStringLiteral("name")},
        {kReuse, QStringLiteral("Use the company that an earlier run copied into --pg-database as it stands, "
                                "without copying it again.")},
    });
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return false;
    }
    // --help returns before any value is checked or filled.
    if (p.isSet(QStringLiteral("help")))
        return true;
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first());
        return false;
    }

    BenchArgs a;
    a.db = p.value(QStringLiteral("db"));
    a.count = line.defaultCount;
    if (p.isSet(line.countOption)) {
        bool ok = false;
        a.count = p.value(line.countOption).trimmed().toInt(&ok);
        if (!ok || a.count <= 0) {
            *error = QStringLiteral("--%1 needs a positive whole number, not \"%2\"")
                         .arg(line.countOption, p.value(line.countOption));
            return false;
        }
    }

    // Compared without case, so "PostgreSQL" is accepted as well.
    const QString engine = p.value(kEngine).trimmed();
    if (engine.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) {
        a.engine = BenchEngine::Sqlite;
        // server options without the server engine would run on the file unnoticed
        for (const QString &o : {kHost, kPort, kUser, kDatabase, kReuse})
            if (p.isSet(o)) {
                *error = QStringLiteral("--%1 needs --engine postgresql").arg(o);
                return false;
            }
    } else if (engine.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0) {
        a.engine = BenchEngine::Postgresql;
    } else {
        *error = QStringLiteral("--engine must be sqlite or postgresql, not \"%1\"").arg(p.value(kEngine));
        return false;
    }

    // Read on sqlite too; the defaults are non-empty, so only an explicit empty value such as
    // --pg-host "" is refused. A port of "0" or "70000" fails the range check.
    a.server.host = p.value(kHost).trimmed();
    bool portOk = false;
    a.server.port = p.value(kPort).trimmed().toInt(&portOk);
    a.server.user = p.value(kUser).trimmed();
    a.server.database = p.value(kDatabase).trimmed();
    if (a.server.host.isEmpty() || a.server.user.isEmpty()) {
        *error = QStringLiteral("--%1 needs a value").arg(a.server.host.isEmpty() ? kHost : kUser);
        return false;
    }
    if (!portOk || a.server.port < 1 || a.server.port > 65535) {
        *error = QStringLiteral("--pg-port needs a port from 1 to 65535, not \"%1\"").arg(p.value(kPort));
        return false;
    }
    // An explicitly empty name is refused here; otherwise start() would quietly make a database of
    // its own.
    if (p.isSet(kDatabase) && a.server.database.isEmpty()) {
        *error = QStringLiteral("--pg-database needs a name");
        return false;
    }
    a.reuse = p.isSet(kReuse);
    if (a.reuse && a.server.database.isEmpty()) {
        *error = QStringLiteral("--pg-reuse needs --pg-database");
        return false;
    }
    *out = a;
    return true;
}

// --help prints and ends the program with exit code 0. On error the message goes to stderr as
// "name: text", and a count of 0 is the only signal the callers test.
BenchArgs parseBenchArgs(QCommandLineParser &p, const BenchCommandLine &line) {
    BenchArgs a;
    QString error;
    const bool ok = readBenchArgs(p, QCoreApplication::arguments(), line, &a, &error);
    if (ok && p.isSet(QStringLiteral("help")))
        p.showHelp(0);
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(error));
        a.count = 0;
    }
    return a;
}

BenchArgs parseBenchArgs(const BenchCommandLine &line) {
    QCommandLineParser p;
    return parseBenchArgs(p, line);
}

// On the server without --pg-database this shows the same pid-based name that start() will create.
QString engineText(const BenchArgs &args) {
    if (!args.onServer())
        return QStringLiteral("engine sqlite");
    const QString db = args.server.database.isEmpty()
                           ? ownDatabaseName() + QStringLiteral(", made for this run")
                           : args.server.database;
    return QStringLiteral("engine postgresql (%1:%2/%3)").arg(args.server.host).arg(args.server.port).arg(db);
}

// An empty database name means start() never recorded settings (sqlite, or failed before then), so
// there is nothing to close or drop. The program connection is closed first so this process does
// not hold the database it drops. Only a database made by start() is dropped; one named by
// --pg-database is left alone. A failed drop is only reported.
BenchServer::~BenchServer() {
    if (m_settings.database.isEmpty())
        return;
    Database::close();
    if (m_own) {
        QString error;
        if (!adminExec(m_settings,
                       QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.database),
                       &error))
            benchSay(QStringLiteral("cannot drop the database %1: %2").arg(m_settings.database, error));
        endAdmin();
    }
}

// With no name given, a database is created first and the admin connection is ended straight away.
// With --pg-reuse the copy and analyze steps are skipped and the existing contents are opened as
// they stand.
bool BenchServer::start(const BenchArgs &args) {
    if (!args.onServer())
        return true;
    Database::ServerSettings target = args.server;
    if (target.database.isEmpty()) {
        target.database = ownDatabaseName();
        QString error;
        // a name is pasted here, not a value: it is made of letters, digits and '_' only
        const bool made =
            adminExec(target, QStringLiteral("create database %1").arg(target.database), &error);
        endAdmin();
        if (!made) {
            benchSay(
                QStringLiteral("cannot make the database %1 on the server: %2").arg(target.database, error));
            return false;
        }
        // Set only after the create statement succeeded, so the destructor never drops a database
        // this run did not make.
        m_own = true;
    }
    // Recorded before the copy, so a copy or open that fails later still leaves the made database
    // to be dropped by the destructor.
    m_settings = target;

    if (args.reuse) {
        const Database::OpenStatus st = Database::openServer(target);
        if (!st.ok())
            benchSay(QStringLiteral("cannot open %1 on the server: %2").arg(target.database, st.message));
        else
            benchSay(QStringLiteral("the company as an earlier run left it in %1").arg(target.database));
        return st.ok();
    }
    QElapsedTimer t;
    t.start();
    const DbCopy::Outcome copied = DbCopy::copyToServer(target);
    if (!copied.ok) {
        benchSay(QStringLiteral("cannot copy the company to the server: ") + copied.message);
        return false;
    }
    const Database::OpenStatus st = Database::openServer(target);
    if (!st.ok()) {
        benchSay(QStringLiteral("cannot open %1 on the server: %2").arg(target.database, st.message));
        return false;
    }
    // the statistics the server's autovacuum would gather soon after a copy, before any figure
    QSqlQuery analyze(Database::db());
    if (!analyze.exec(QStringLiteral("analyze"))) {
        benchSay(QStringLiteral("cannot analyze the copy: ") + analyze.lastError().text());
        return false;
    }
    benchSay(QStringLiteral("copied %1 rows of %2 tables to %3:%4/%5 in %6 s")
                 .arg(copied.rows)
                 .arg(copied.tables.size())
                 .arg(target.host)
                 .arg(target.port)
                 .arg(target.database)
                 .arg(t.elapsed() / 1000.0, 0, 'f', 1));
    return true;
}

// The timing covers prepare, execution and fetching. Reading each field of each row makes the
// baseline pay the same value conversions a window does. On failure it returns 0 and leaves *rows
// unchanged.
double bareQueryMs(const SqlPart &q, int *rows) {
    QElapsedTimer t;
    t.start();
    QSqlQuery query(Database::db());
    query.setForwardOnly(true);
    query.prepare(q.sql);
    for (const QVariant &v : q.binds)
        query.addBindValue(v);
    if (!query.exec()) {
        benchSay(QStringLiteral("the bare query failed: ") + q.sql);
        return 0;
    }
    const int fields = query.record().count();
    int n = 0;
    while (query.next()) {
        for (int i = 0; i < fields; ++i)
            query.value(i);
        ++n;
    }
    *rows = n;
    return t.nsecsElapsed() / 1e6;
}

// The first run warms the caches; *rows ends up holding the second run's count.
double bestBareQueryMs(const SqlPart &q, int *rows) {
    const double first = bareQueryMs(q, rows);
    return qMin(first, bareQueryMs(q, rows));
}

namespace {

// Opens the file of --db when it exists; otherwise generates the company of o there (in dir
// without --db) and says what was made. Then copies it to the server of a run on postgresql.
bool openOrGenerate(const BenchArgs &args, QTemporaryDir &dir, BenchServer &server, GenOptions o,
                    const std::function<QString(const GenStats &)> &made) {
    // An existing file is opened as it stands, even if it holds a different count than args.count.
    // Only a missing one is generated, and the made callback then turns the generator's stats into
    // the report line.
    if (!args.db.isEmpty() && QFileInfo::exists(args.db)) {
        const auto st = Database::open(args.db);
        if (!st.ok()) {
            benchSay(QStringLiteral("cannot open %1: %2").arg(args.db, st.message));
            return false;
        }
    } else {
        o.dbPath = args.db.isEmpty() ? dir.filePath(QStringLiteral("bench.mdb")) : args.db;
        QString error;
        GenStats stats;
        if (!generateCompany(o, &error, &stats)) {
            benchSay(QStringLiteral("cannot generate the data: ") + error);
            return false;
        }
        benchSay(made(stats));
    }
    return server.start(args);
}

} // namespace

bool openPieceCompany(const QString &benchName, const BenchArgs &args, int months, QTemporaryDir &dir,
                      BenchServer &server) {
    benchSay(QStringLiteral("%1: %2, %3 piece-rate records over %4 months")
                 .arg(benchName, engineText(args))
                 .arg(args.count)
                 .arg(months));
    GenOptions o;
    o.months = months;
    o.recordsPerDay = 2; // two records a working day (about 21.7 a month) for each employee in service
    // Two records on each of about 21.7 working days make 43.4 per month. For count 100000 and 3
    // months: perEmployee 130, 100000/130 = 769, plus 10000/130 = 76 for leavers, plus 20, giving
    // 865 employees.
    const qint64 perEmployee = qint64(43.4 * months);
    o.employees = int(args.count / perEmployee + args.count / 10 / perEmployee + 20); // leavers too
    o.progress = [](const QString &line) { benchSay(QStringLiteral("  ") + line); };
    return openOrGenerate(args, dir, server, o, [](const GenStats &stats) {
        return QStringLiteral("generated %1 employees and %2 piece-rate records in %3 s")
            .arg(stats.employees)
            .arg(stats.pieceRecords)
            .arg(stats.elapsedMs / 1000.0);
    });
}

bool openMonthCompany(const QString &benchName, const BenchArgs &args, QTemporaryDir &dir,
                      BenchServer &server) {
    benchSay(QStringLiteral("%1: %2, %3 employees").arg(benchName, engineText(args)).arg(args.count));
    // Always one month of records, one a day, starting January 2026, whatever the benchmark
    // measures later.
    GenOptions o;
    o.employees = args.count;
    o.months = 1;
    o.recordsPerDay = 1;
    o.start = QDate(2026, 1, 1);
    return openOrGenerate(args, dir, server, o, [](const GenStats &stats) {
        return QStringLiteral("generated %1 employees, %2 piece-rate, %3 time-rate, %4 deduction and %5 "
                              "allowance records in %6 s")
            .arg(stats.employees)
            .arg(stats.pieceRecords)
            .arg(stats.timeRecords)
            .arg(stats.deductions)
            .arg(stats.allowances)
            .arg(stats.elapsedMs / 1000.0);
    });
}

// Must run before the QApplication is made; a QT_QPA_PLATFORM set by the caller is left in force.
void renderOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Exit code 2 when the command line was refused (count 0), 1 when no company could be opened or
// copied, and 0 to go on.
int startMonthBench(const QString &name, int defaultCount, QTemporaryDir &dir, BenchServer &server,
                    BenchArgs *args) {
    *args = parseBenchArgs(employeesLine(defaultCount));
    if (args->count <= 0)
        return 2;
    return openMonthCompany(name, *args, dir, server) ? 0 : 1;
}
