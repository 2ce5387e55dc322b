/*
 * Tests how the benchmarks read their shared command line and the server database a benchmark run
 * sets up. The data-driven case passes each argument list to readBenchArgs with a default count of
 * 300. A rejected row only checks that the message contains the expected fragment. An accepted row
 * checks the engine, the server address and the row count. The second case generates a small
 * company in an embedded file, starts a BenchServer with no database name, checks the copied rows
 * while it lives, and after its scope checks that the connection is closed and its database is
 * gone.
 */
#include "bench/benchsetup.h"
#include "bench/generator.h"
#include "core/database.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTest>

// The command line the benchmarks share, and the server database a run on postgresql works on.
class TestBenchSetup : public QObject {
    Q_OBJECT
private slots:
    // Rejected rows carry false, an empty server and zero only as fillers, since the test returns
    // after checking the message; the error column is matched by containment, so a prefix such as
    // "--engine must be" is enough.
    void readsTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // part of the message; empty when accepted
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QString>("server"); // host:port user/database when accepted
        QTest::addColumn<int>("count");
        // The expected address when no server option is given: host localhost, port 5432, user
        // postgres and an empty database name, which leaves nothing after the slash.
        const QString local = QStringLiteral("localhost:5432 postgres/");
        QTest::newRow("defaults") << QStringList{} << "" << false << local << 300;
        QTest::newRow("file and count")
            << QStringList{"--db", "/tmp/x.mdb", "--rows", "25"} << "" << false << local << 25;
        QTest::newRow("server with every option")
            << QStringList{"--engine", "postgresql", "--pg-host", "10.0.0.5",      "--pg-port",
                           "6543",     "--pg-user",  "lanhe",     "--pg-database", "bench"}
            << "" << true << "10.0.0.5:6543 lanhe/bench" << 300;
        // The engine name is accepted whatever its case.
        QTest::newRow("server by default, engine in capitals")
            << QStringList{"--engine", "PostgreSQL"} << "" << true << local << 300;
        QTest::newRow("explicit sqlite") << QStringList{"--engine", "sqlite"} << "" << false << local << 300;
        QTest::newRow("unknown engine")
            << QStringList{"--engine", "mysql"} << "--engine must be sqlite or postgresql, not \"mysql\""
            << false << "" << 0;
        QTest::newRow("empty engine")
            << QStringList{"--engine", ""} << "--engine must be" << false << "" << 0;
        // A server option is rejected unless the engine is postgresql, even if its value is valid.
        QTest::newRow("server option on the file")
            << QStringList{"--pg-database", "bench"} << "--pg-database needs --engine postgresql" << false
            << "" << 0;
        QTest::newRow("port not a number") << QStringList{"--engine", "postgresql", "--pg-port", "54x"}
                                           << "--pg-port needs a port" << false << "" << 0;
        // 70000 is a whole number but lies above 65535, the largest TCP port, so it must give the
        // same message as text that is not a number.
        QTest::newRow("port out of range") << QStringList{"--engine", "postgresql", "--pg-port", "70000"}
                                           << "--pg-port needs a port" << false << "" << 0;
        // A name made only of a space must be rejected like an empty one.
        QTest::newRow("empty database name") << QStringList{"--engine", "postgresql", "--pg-database", " "}
                                             << "--pg-database needs a name" << false << "" << 0;
        QTest::newRow("reuse without a database") << QStringList{"--engine", "postgresql", "--pg-reuse"}
                                                  << "--pg-reuse needs --pg-database" << false << "" << 0;
        QTest::newRow("reuse on the file")
            << QStringList{"--pg-reuse"} << "--pg-reuse needs --engine postgresql" << false << "" << 0;
        QTest::newRow("reuse") << QStringList{"--engine", "postgresql", "--pg-database", "bench",
                                              "--pg-reuse"}
                               << "" << true << "localhost:5432 postgres/bench" << 300;
        QTest::newRow("count not a number")
            << QStringList{"--rows", "12k"} << "--rows needs a positive whole number" << false << "" << 0;
        QTest::newRow("count zero") << QStringList{"--rows", "0"} << "--rows needs a positive" << false << ""
                                    << 0;
        QTest::newRow("stray argument")
            << QStringList{"postgresql"} << "unexpected argument" << false << "" << 0;
        // Only the unknown name "engin" has to appear in the message.
        QTest::newRow("misspelt option")
            << QStringList{"--engin", "postgresql"} << "engin" << false << "" << 0;
    }

    void readsTheCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(bool, onServer);
        QFETCH(QString, server);
        QFETCH(int, count);
        QCommandLineParser p;
        BenchArgs a;
        QString message;
        // The leading "bench" fills the place QCommandLineParser reserves for the program name;
        // the braced value supplies the default count of 300 that accepted rows without --rows
        // expect.
        const bool ok = readBenchArgs(p, QStringList{QStringLiteral("bench")} + arguments,
                                      {300, QStringLiteral("Rows."), QStringLiteral("rows")}, &a, &message);
        // The call must succeed exactly when the row expects no error fragment.
        QCOMPARE(ok, error.isEmpty());
        if (!ok) {
            QVERIFY2(message.contains(error), qPrintable(message));
            return;
        }
        QCOMPARE(a.onServer(), onServer);
        // Builds the address in the row's "host:port user/database" form, so the defaults compare
        // as "localhost:5432 postgres/".
        QCOMPARE(QStringLiteral("%1:%2 %3/%4")
                     .arg(a.server.host)
                     .arg(a.server.port)
                     .arg(a.server.user, a.server.database),
                 server);
        QCOMPARE(a.count, count);
    }

    // Without a database name the run copies the company into a database of its own and drops
    // it at the end.
    void ownServerDatabaseIsDroppedAtTheEnd() {
        // Needs a live server, so it is skipped without one.
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        QTemporaryDir dir;
        GenOptions o;
        o.dbPath = dir.filePath(QStringLiteral("bench.mdb"));
        o.employees = 30;
        o.months = 1;
        QString error;
        QVERIFY2(generateCompany(o, &error), qPrintable(error));
        // Counted through the embedded file that generateCompany leaves open, to compare with the
        // copy later.
        const int pieces = TestSql::lookupInt(QStringLiteral("select count(*) from wg_ShengChanRec"));
        QVERIFY(pieces > 0);

        BenchArgs args;
        args.engine = BenchEngine::Postgresql;
        // An empty database name makes the run create a database of its own.
        args.server = TestDb::server(QString());
        QString name;
        {
            BenchServer server;
            QVERIFY(server.start(args));
            name = server.database();
            QVERIFY(!name.isEmpty());
            QVERIFY(Database::isServer());
            // While the run is alive, the program's connection points at the database the run
            // created.
            QCOMPARE(Database::serverSettings().database, name);
            QCOMPARE(TestSql::lookupInt(QStringLiteral("select count(*) from t_employee")), 30);
            QCOMPARE(TestSql::lookupInt(QStringLiteral("select count(*) from wg_ShengChanRec")), pieces);
        }
        // After the run ends, the connection is closed and the server admin database lists no
        // database with the run's name.
        QVERIFY(!Database::isOpen());
        QCOMPARE(TestDb::serverCount(
                     QStringLiteral("postgres"),
                     QStringLiteral("select count(*) from pg_database where datname = '%1'").arg(name)),
                 0);
    }
};

// Registers the class with the shared test runner.
REGISTER_TEST(TestBenchSetup)
#include "tst_benchsetup.moc"
