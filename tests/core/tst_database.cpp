/*
 * Tests the database layer, mostly against a fresh TestDb per test: the schema and delivered rows
 * of a new database, bound values, Transaction guards that nest as savepoints, and the sorting of
 * driver errors into DbError kinds and their messages. It also tests how opening refuses,
 * upgrades, backs up and compacts a database file. Some tests run only on the server engine, as
 * TestDb::onServer decides, and others only on the embedded file. The Tmpfs helper mounts a small
 * file system so read-only and full-disk cases are real. Messages go to TestDb's responder or a
 * ScriptedResponder, where a test reads what a user would see and supplies answers.
 */
#include "core/appfolders.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/dbgrid.h"
#include "core/dbmaint.h"
#include "core/messages.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "support/files.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
// A small memory file system mounted at dir for the scope; ok() false where this machine does
// not allow mounting.
struct Tmpfs {
    QString dir;
    bool mounted = false;
    // Creates the folder first, then runs mount. mounted stays false when the process fails to
    // start, crashes or exits nonzero, as it does without the right to mount.
    Tmpfs(const QString &d, const QString &size) : dir(d) {
        QDir().mkpath(dir);
        QProcess p;
        p.start("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", dir});
        mounted = p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    ~Tmpfs() {
        // Closes the program's connection before unmounting, since an open database file keeps the
        // mount busy and umount would fail.
        Database::close();
        // Unmounts only what it mounted, so a skipped test leaves the folder alone.
        if (mounted)
            QProcess::execute("umount", {dir});
    }
    bool ok() const { return mounted; }
};
} // namespace

class TestDatabase : public QObject {
    Q_OBJECT

    // Runs sql; when it fails, shows the failure as a window shows a refused statement. True when
    // it failed.
    static bool failsAndSays(const QString &sql) {
        // Goes through the quiet Db layer, so nothing is shown on success; on failure ShowDbError
        // shows the headline and cause that tests then read from the responder.
        const Db::Result r = Db::exec(sql);
        if (!r.ok)
            ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), r.error);
        return !r.ok;
    }
private slots:
    void newDatabaseHasSchemaAndContent() {
        TestDb db;
        QVERIFY(db.ok());
        // The stored version equals the version the code builds, so a new database is never left
        // at an older one.
        QCOMPARE(TestSql::lookupInt(Database::dialect().readVersion()), Database::schemaVersion());
        // Fixed counts of delivered rows; changing the delivered content means changing these
        // numbers too.
        QCOMPARE(TestSql::lookupInt("select count(*) from Limits"), 57);
        QCOMPARE(TestSql::lookupInt("select count(*) from Sys_wgcols where F_tblName = 'sys'"), 70);
        QCOMPARE(TestSql::lookupInt("select count(*) from SysInfo"), 1);
        // the insurance kinds and the 2019 bracket table, 5,000 a month
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_Insure"), 4);
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_TaxRate"), 7);
        QCOMPARE(TestSql::lookupStr("select cast(F_BasicDeduct as integer) from SysInfo"), QString("5000"));
        QCOMPARE(TestSql::lookupStr("select cast(F_Quick as integer) from sys_TaxRate where F_Order = 7"),
                 QString("181920"));
        // The operator with code 000 starts without a password.
        QCOMPARE(TestSql::lookupStr("select F_PassWord from OperList where F_Code = '000'"), QString());
        QVERIFY(TestSql::lookupInt("select count(*) from t_code where F_type = 'dept'") >= 2);
        // scratch tables belong to the connection
        QVERIFY(TestSql::exec("insert into tempWageItem(F_code) values (?)", {"f_gz100"}));
        // Creating and opening the new database showed no message.
        QVERIFY(db.responder.messages.isEmpty());
    }

    void scratchTablesAreRecreatedOnReopen() {
        TestDb db;
        QVERIFY(TestSql::exec("insert into tempWageItem(F_code) values ('x')"));
        Database::close();
        QVERIFY(db.reopen());
        // The scratch table is empty after reopen, so rows put into it do not outlive the
        // connection.
        QCOMPARE(TestSql::lookupInt("select count(*) from tempWageItem"), 0);
    }

    void apostrophesAndBackslashesRoundTrip() {
        TestDb db;
        // Quote, backslash, double quotes and statement text must all be stored exactly as typed
        // through bound values.
        const QString name = QString("O'Brien \\ 车间 \"A\"; drop table t_code;--");
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values (?, ?)", {"dept", name}));
        QCOMPARE(
            TestSql::lookupStr("select F_name from t_code where F_type = ? and F_name = ?", {"dept", name}),
            name);
        // The table still holds its other rows, so the statement text inside the name was never
        // run.
        QVERIFY(TestSql::lookupInt("select count(*) from t_code") > 1);
        // text compares without regard to case
        QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_name = ?", {name.toUpper()}), name);
        QVERIFY(db.responder.messages.isEmpty());
    }

    // The rows of a select into a table, the engine's quickest way: the values arrive as typed
    // (on the server they travel as the driver's literals), a "?" inside quotes is no
    // placeholder, and a failed insert leaves nothing behind that stops the next one.
    void insertSelectTakesValuesAsTyped_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("quotes and a statement") << QString("O'Brien \\ 车间 \"A\"; drop table t_code;--");
        QTest::newRow("question mark") << QString("?");
        QTest::newRow("empty") << QString("");
        QTest::newRow("like signs") << QString("%_\\'");
        QTest::newRow("server placeholder") << QString("$1");
    }
    void insertSelectTakesValuesAsTyped() {
        QFETCH(QString, suffix);
        TestDb db;
        // Two source rows, one of them a literal question mark. The where clause's quoted '?' must
        // stay text, so only the row 'a' is copied.
        QVERIFY(Db::exec("insert into t_code(F_type, F_name) values ('src', 'a'), ('src', '?')").ok);
        // Three placeholders bound in order: the new kind, the suffix appended to each name, and
        // the source kind.
        const SqlPart select{
            "select ? as F_type, F_name || ? as F_name from t_code where F_type = ? and F_name <> '?'",
            {"copy", suffix, "src"}};
        {
            Transaction t(Database::db());
            QVERIFY(t.active());
            QVERIFY2(Db::insertSelect("t_code (F_type, F_name)", select).ok,
                     qPrintable(Db::lastError().databaseText));
            // a second one in the same transaction
            QVERIFY(Db::insertSelect("t_code (F_type, F_name)", select).ok);
            QVERIFY(t.commit());
        }
        // Two copies of 'a' plus the suffix and no other copy rows: the quoted '?' was excluded,
        // and the suffix, even $1 or ?, was taken as a value rather than SQL.
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'copy' and F_name = ?",
                                    {"a" + suffix}),
                 2);
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'copy'"), 2);
        {
            Transaction t(Database::db());
            QVERIFY(t.active());
            // F_nothing is no column, so the insert fails; the guard ends without commit and rolls
            // back.
            QVERIFY(!Db::insertSelect("t_code (F_type, F_name)",
                                      SqlPart{"select ? as F_type, F_nothing as F_name from t_code", {"bad"}})
                         .ok);
        }
        {
            Transaction t(Database::db());
            QVERIFY(t.active());
            // Succeeds right after the failed one, so the failure left no state behind; the count
            // of copies becomes three.
            QVERIFY(Db::insertSelect("t_code (F_type, F_name)", select).ok);
            QVERIFY(t.commit());
        }
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'copy'"), 3);
        // Nothing of the failed insert remained.
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'bad'"), 0);
    }

    void failingStatementReportsAndReturnsFalse() {
        TestDb db;
        const Db::Result r = Db::exec("insert into no_such_table values (1)");
        QVERIFY(!r.ok);
        QVERIFY(db.responder.messages.isEmpty()); // the quiet layer says nothing itself
        ShowDbError("操作失败，请检查数据连接... ", r.error);
        // one message: the headline, then the cause; the statement only in the details
        QCOMPARE(db.responder.messages.size(), 1);
        QCOMPARE(db.responder.texts().at(0), QString("操作失败，请检查数据连接... "));
        QVERIFY(db.responder.messages[0].text.contains("原因：数据库报告："));
        QVERIFY(db.responder.messages[0].text.contains("no_such_table"));
        // The main text holds the database's reason but not the failing statement.
        QVERIFY2(!db.responder.messages[0].text.contains("values (1)"),
                 qPrintable(db.responder.messages[0].text));
        QVERIFY(db.responder.messages[0].details.contains("insert into no_such_table values (1)"));
        QCOMPARE(db.responder.messages[0].kind, 3);
        // A lookup that cannot run counts as failed, while a valid one that matches nothing gives
        // NoRow, a separate status.
        QVERIFY(Db::lookup("select nothing from nowhere").failed());
        QCOMPARE(Db::lookup("select F_ID from OperList where F_Code = ?", {"none"}).status,
                 Db::Lookup::NoRow);
    }

    void transactionRollsBackUnlessCommitted() {
        TestDb db;
        const int before = TestSql::lookupInt("select count(*) from t_code");
        {
            Transaction t(Database::db());
            QVERIFY(t.active());
            // The guard ends without commit, so this insert is undone and the count stays at
            // before.
            QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('dept', 'X')"));
        }
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code"), before);
        {
            Transaction t(Database::db());
            QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('dept', 'X')"));
            QVERIFY(t.commit());
        }
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code"), before + 1);
        // With both guards gone, the depth is back to zero, so no transaction is left open on the
        // connection.
        QCOMPARE(Transaction::depth(Database::db()), 0);
    }

    // An inner guard is a savepoint: it commits into the outer transaction or rolls back only
    // its own rows; nothing is stored before the outer guard commits.
    void nestedTransactions_data() {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("both commit") << true << true << QStringList{"inner", "outer"};
        QTest::newRow("inner rolls back") << false << true << QStringList{"outer"};
        QTest::newRow("outer rolls back") << true << false << QStringList{};
        QTest::newRow("both roll back") << false << false << QStringList{};
    }
    void nestedTransactions() {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QStringList, stored);
        TestDb db;
        {
            Transaction outer(Database::db());
            QVERIFY(outer.active());
            // The first guard on a connection starts a real transaction; nested is true only for a
            // guard opened inside another.
            QVERIFY(!outer.nested());
            QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('nest', 'outer')"));
            {
                Transaction inner(Database::db());
                QVERIFY(inner.active());
                QVERIFY(inner.nested());
                // depth counts the guards open on the connection: two here, one again after the
                // inner guard ends.
                QCOMPARE(Transaction::depth(Database::db()), 2);
                QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('nest', 'inner')"));
                if (innerCommits)
                    QVERIFY(inner.commit());
            }
            QCOMPARE(Transaction::depth(Database::db()), 1);
            // the outer transaction goes on after the inner one ended either way
            QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'nest'"),
                     innerCommits ? 2 : 1);
            if (outerCommits)
                QVERIFY2(outer.commit(), qPrintable(outer.error().databaseText));
        }
        QCOMPARE(Transaction::depth(Database::db()), 0);
        QSqlQuery q(Database::db());
        // Ordered by name, so the expected list reads inner before outer.
        QVERIFY(q.exec("select F_name from t_code where F_type = 'nest' order by F_name"));
        QStringList got;
        while (q.next())
            got << q.value(0).toString();
        QCOMPARE(got, stored);
    }

    // A store function that fails inside a window's transaction takes back only its own rows
    // and reports false; the window then rolls back everything it wrote.
    void storeFailingInsideAWindowsTransaction() {
        TestDb db;
        QVERIFY(failWhen("no_bad", "before insert", "t_code", "new.F_name = 'bad'", "refused by trigger"));
        // Each store opens its own guard, which is nested inside the window's, and either early
        // return ends it without commit.
        auto store = [](const QString &name) {
            Transaction t(Database::db());
            if (!TestSql::exec("insert into t_code(F_type, F_name) values ('store', 'first')"))
                return false;
            if (!TestSql::exec("insert into t_code(F_type, F_name) values ('store', ?)", {name}))
                return false;
            return t.commit();
        };
        {
            Transaction window(Database::db());
            QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('store', 'window')"));
            QVERIFY(store("good")); // joins the window's transaction
            // Its first row goes in, its second is refused, and the guard's end removes that first
            // row again.
            QVERIFY(!store("bad"));
            // the failed store's first row is gone, the window's rows are still there
            QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'store'"), 3);
            QVERIFY(window.commit());
        }
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'store'"), 3);
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_name = 'bad'"), 0);
    }

    // A transaction that reads before it writes waits for another workstation's write like any
    // other instead of failing at once with "database is locked".
    void writerThatReadsFirstWaits() {
        SQLITE_FILE_ONLY();
        TestDb db;
        std::atomic<int> stage{0};
        // The other thread opens its own connection with a five-second busy timeout. It takes the
        // write lock with begin immediate and inserts, sets stage 1, holds the lock for 400 ms,
        // then commits.
        std::thread other([&] {
            {
                QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "other-writer");
                c.setDatabaseName(db.path());
                c.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
                if (c.open()) {
                    QSqlQuery q(c);
                    q.exec("begin immediate");
                    q.exec("insert into t_code(F_type, F_name) values ('race', 'other')");
                    stage = 1;
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    q.exec("commit");
                    q.finish();
                    c.close();
                }
            }
            // The connection is removed only after its handles have gone out of scope; stage 2
            // then marks the thread done.
            QSqlDatabase::removeDatabase("other-writer");
            stage = 2;
        });
        // Waits until the other writer holds the lock, so this transaction starts while the lock
        // is held.
        while (stage == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bool ok = false;
        {
            Transaction t(Database::db());
            // Reads first, then writes; ok is true only if the transaction waited out the other
            // commit instead of failing with a lock error.
            const Db::Lookup n = Db::lookup("select count(*) from t_code where F_type = 'race'");
            ok = t.active() && n.found() &&
                 Db::exec("insert into t_code(F_type, F_name) values ('race', ?)", {n.value.toString()}).ok &&
                 t.commit();
        }
        other.join();
        QVERIFY(ok);
        // it began after the other writer committed, so it counted that row
        QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_type = 'race' and F_name <> 'other'"),
                 QString("1"));
    }

    // A commit that fails reports the database's own error, not that of the rollback after it.
    void failedCommitReportsTheDatabasesError() {
        TestDb db;
        if (!TestDb::onServer())
            QVERIFY(TestSql::exec("PRAGMA foreign_keys = ON"));
        QVERIFY(TestSql::exec("create table parent (id integer primary key)"));
        QVERIFY(TestSql::exec("create table child (pid integer references parent(id) "
                              "deferrable initially deferred)"));
        Transaction t(Database::db());
        QVERIFY(TestSql::exec("insert into child(pid) values (7)"));
        QVERIFY(!t.commit());
        QVERIFY2(t.error().databaseText.contains("FOREIGN KEY", Qt::CaseInsensitive),
                 qPrintable(t.error().databaseText));
        // A foreign key refused at commit is sorted as Conflict.
        QCOMPARE(int(t.error().kind), int(DbError::Conflict));
        // After the failed commit, the guard is inactive, the row is gone and no transaction is
        // left.
        QVERIFY(!t.active());
        QCOMPARE(TestSql::lookupInt("select count(*) from child"), 0);
        QCOMPARE(Transaction::depth(Database::db()), 0);
    }

    // Driver errors of both engines are sorted into the causes a clerk can act on.
    void errorClasses_data() {
        QTest::addColumn<QString>("native");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cause");
        // Every row is a statement error except the lost server connection, which is a connection
        // error.
        const int stmt = int(QSqlError::StatementError);
        QTest::newRow("sqlite busy") << "5" << stmt << "database is locked" << int(DbError::Busy)
                                     << "其他工作站";
        QTest::newRow("sqlite busy snapshot")
            << "517" << stmt << "database is locked" << int(DbError::Busy) << "其他工作站";
        QTest::newRow("sqlite read-only")
            << "8" << stmt << "attempt to write a readonly database" << int(DbError::ReadOnly) << "只读";
        QTest::newRow("sqlite full") << "13" << stmt << "database or disk is full" << int(DbError::DiskFull)
                                     << "磁盘空间已满";
        QTest::newRow("sqlite corrupt")
            << "11" << stmt << "database disk image is malformed" << int(DbError::Damaged) << "压缩修复";
        // The same text as the shared-memory row below but another native code and kind, so the
        // kind follows the code, not the text.
        QTest::newRow("sqlite io") << "1290" << stmt << "disk I/O error" << int(DbError::ConnectionLost)
                                   << "连接已中断";
        // the shared-memory file cannot grow: a disk without room
        QTest::newRow("sqlite shm size")
            << "4874" << stmt << "disk I/O error" << int(DbError::DiskFull) << "磁盘空间已满";
        QTest::newRow("sqlite unique")
            << "2067" << stmt << "UNIQUE constraint failed" << int(DbError::Conflict) << "冲突";
        QTest::newRow("pg connection")
            << "08006" << int(QSqlError::ConnectionError) << "server closed the connection"
            << int(DbError::ConnectionLost) << "连接已中断";
        QTest::newRow("pg disk full")
            << "53100" << stmt << "could not extend file" << int(DbError::DiskFull) << "磁盘空间已满";
        QTest::newRow("pg lock") << "55P03" << stmt << "could not obtain lock" << int(DbError::Busy)
                                 << "其他工作站";
        QTest::newRow("pg read-only")
            << "25006" << stmt << "read-only transaction" << int(DbError::ReadOnly) << "只读";
        QTest::newRow("pg unique") << "23505" << stmt << "duplicate key" << int(DbError::Conflict) << "冲突";
        // A code with no class of its own is Other, and its cause quotes the database's text.
        QTest::newRow("other") << "1" << stmt << "no such table: x" << int(DbError::Other)
                               << "数据库报告：no such table: x";
    }
    void errorClasses() {
        QFETCH(QString, native);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, cause);
        // Builds the error as the driver would, with the native code and the statement that
        // failed.
        const DbError e =
            DbError::fromSql(QSqlError("driver", text, QSqlError::ErrorType(type), native), "select 1");
        QCOMPARE(int(e.kind), kind);
        QVERIFY2(e.cause().contains(cause), qPrintable(e.cause()));
        const QString shown = dbErrorText("保存失败，请检测数据库连接！", e);
        // The shown text is the headline, a blank line and then the cause; the statement appears
        // only in the details.
        QVERIFY(shown.startsWith("保存失败，请检测数据库连接！\n\n原因："));
        QVERIFY(!shown.contains("select 1"));
        QVERIFY(e.details().contains("select 1"));
    }

    // A server that ends the connection in the middle of work: the failure names the lost
    // connection, the unfinished change is gone, and the message offers to connect again; after
    // reconnecting the program works on (scratch tables included), declined it stays cut off.
    void lostServerConnectionOffersReconnect_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("reconnect") << int(MsgYes);
        QTest::newRow("declined") << int(MsgNo);
    }
    void lostServerConnectionOffersReconnect() {
        QFETCH(int, answer);
        if (!TestDb::onServer())
            QSKIP("only a server ends a connection on its own; the file engine has no such event");
        TestDb db;
        QVERIFY(db.ok());
        // The server process serving this connection, which is ended from an admin connection
        // below.
        const qint64 pid = TestSql::lookupInt("select pg_backend_pid()");
        QVERIFY(pid > 0);
        DbError why;
        {
            Transaction t(Database::db());
            QVERIFY(t.active());
            QVERIFY(Db::exec("insert into t_code(F_type, F_name) values ('lost', 'half')").ok);
            QVERIFY(TestDb::serverAdmin(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
            // Waits until the server no longer lists that process, so the commit meets a closed
            // connection.
            QTRY_VERIFY_WITH_TIMEOUT(
                TestDb::serverCount("postgres", QStringLiteral("select count(*) from "
                                                               "pg_stat_activity where pid = %1")
                                                    .arg(pid)) == 0,
                5000);
            QVERIFY(!t.commit());
            why = t.error();
        }
        QCOMPARE(int(why.kind), int(DbError::ConnectionLost));
        // The failed commit leaves no transaction open.
        QCOMPARE(Transaction::depth(Database::db()), 0);

        // The reconnect question is answered with this row's answer.
        db.responder.answers << answer;
        ShowDbError(QStringLiteral("保存失败，请检测数据库连接！"), why);
        QVERIFY(!db.responder.messages.isEmpty());
        const QString first = db.responder.messages.first().text;
        QVERIFY2(first.startsWith(QStringLiteral("保存失败，请检测数据库连接！")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("连接已中断")), qPrintable(first));
        QVERIFY2(first.endsWith(QStringLiteral("是否重新连接数据库？")), qPrintable(first));
        if (answer == MsgNo) {
            // Declined: no second message, and the connection stays unusable, failing with
            // ConnectionLost.
            QCOMPARE(db.responder.messages.size(), 1);
            const Db::Lookup n = Db::lookup("select count(*) from t_code");
            QVERIFY(n.failed());
            QCOMPARE(int(n.error.kind), int(DbError::ConnectionLost));
            return;
        }
        // Accepted: a second message says the connection was made again.
        QCOMPARE(db.responder.texts().value(1),
                 QStringLiteral("已重新连接数据库。请重新执行刚才没有完成的操作。"));
        // nothing of the unfinished transaction was written; the connection works with its scratch tables
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'lost'"), 0);
        // The scratch tables exist again on the new connection.
        QVERIFY(Db::exec("insert into tempShengchanRec(F_EmpCode) values ('001')").ok);
        Transaction t(Database::db());
        QVERIFY(t.active() && !t.nested());
        QVERIFY(Db::exec("insert into t_code(F_type, F_name) values ('lost', 'whole')").ok);
        QVERIFY(t.commit());
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'lost'"), 1);
    }

    // Another workstation holding the write lock: the message says so.
    void busyDatabaseSaysAnotherWorkstation() {
        SQLITE_FILE_ONLY();
        TestDb db;
        // A short wait, so the blocked insert fails quickly instead of waiting.
        QVERIFY(TestSql::exec("PRAGMA busy_timeout = 100"));
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
        other.setDatabaseName(db.path());
        QVERIFY(other.open());
        {
            QSqlQuery q(other);
            // The second connection takes the write lock and holds it while this connection's
            // insert is tried.
            QVERIFY(q.exec("begin immediate"));
            QVERIFY(q.exec("insert into t_code(F_type, F_name) values ('held', 'x')"));
            const Db::Result r = Db::exec("insert into t_code(F_type, F_name) values ('mine', 'y')");
            QVERIFY(!r.ok);
            ShowDbError("操作失败，请检查数据连接... ", r.error);
            QVERIFY(q.exec("rollback"));
        }
        other.close();
        // The handle is dropped before removeDatabase, which otherwise warns that the connection
        // is still in use.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        QCOMPARE(db.responder.texts(), QStringList{"操作失败，请检查数据连接... "});
        QVERIFY(db.responder.messages[0].text.contains("其他工作站"));
    }

    // A damaged page: the failure names the damage and the way out.
    void damagedFileSaysHowToRecover() {
        SQLITE_FILE_ONLY();
        QTemporaryDir dir;
        const QString path = dir.filePath("DodEdazod.mdb");
        {
            TestDb db;
            // Rollback journal mode, so the copied file holds every page without a separate WAL
            // file.
            QVERIFY(TestSql::exec("PRAGMA journal_mode = delete"));
            QVERIFY(TestSql::exec("create table filler (x text)"));
            // Two thousand rows of 500-digit text make the file large enough for the damage to
            // fall within the table's pages.
            QVERIFY(TestSql::exec("insert into filler with recursive c(n) as (select 1 union all "
                                  "select n + 1 from c where n < 2000) select printf('%0500d', n) from c"));
            // Closed before copying, so the copy is complete.
            Database::close();
            QVERIFY(QFile::copy(db.path(), path));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // Overwrites 32 pages of 4096 bytes, starting 64 pages before the end: inside the table's
        // data and well clear of the header.
        QVERIFY(f.seek(size - 64 * 4096));
        f.write(QByteArray(32 * 4096, '\x5a'));
        f.close();
        ScriptedResponder responder;
        const Database::OpenStatus st = Database::open(path);
        // The damage may be found at open or only when the table is read; either way, the message
        // must name the same way out.
        if (st.ok()) {
            QVERIFY(failsAndSays("select count(*), sum(length(x)) from filler"));
            QVERIFY2(responder.messages.value(0).text.contains("压缩修复"),
                     qPrintable(responder.messages.value(0).text));
            Database::close();
        } else {
            QVERIFY2(st.message.contains("压缩修复"), qPrintable(st.message));
        }
    }

    // Control characters typed into a text are not stored; tab and line breaks are.
    void controlCharactersAreRemoved() {
        TestDb db;
        // NUL, 0x01 and DEL are dropped, while tab, carriage return and line feed are kept.
        const QString typed = QString("甲") + QChar(0) + "乙" + QChar(1) + QChar(0x7f) + "\t丙\r\n丁";
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('ctl', ?)", {typed}));
        QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_type = 'ctl'"),
                 QString("甲乙\t丙\r\n丁"));
    }

    // A new database holds the same delivered content on both engines, table by table and row
    // by row.
    void deliveredContentIsTheSameOnBothEngines() {
        if (!TestDb::onServer())
            QSKIP("compares the server's new database with an embedded one");
        TestDb db;
        QVERIFY(db.ok());
        QTemporaryDir dir;
        {
            QSqlDatabase lite = QSqlDatabase::addDatabase("QSQLITE", "delivered-lite");
            lite.setDatabaseName(dir.filePath("lite.mdb"));
            QVERIFY(lite.open());
            QString error;
            // Builds the embedded schema in a separate SQLite file, which the server's new
            // database is compared against.
            QVERIFY2(Database::createSchema(lite, &error), qPrintable(error));
            QSqlQuery tables(lite);
            QVERIFY(tables.exec(
                "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' "
                "order by name"));
            int compared = 0;
            while (tables.next()) {
                const QString table = tables.value(0).toString();
                QSqlQuery cols(lite);
                // Column names from the SQLite table drive the select on both engines.
                QVERIFY(cols.exec(QString("PRAGMA table_info(%1)").arg(table)));
                QStringList names;
                while (cols.next())
                    names << cols.value(1).toString();
                // Ordered by F_ID where the table has one, else by all its columns, so both
                // engines return rows in the same order.
                const QString sql =
                    QString("select %1 from %2 order by %3")
                        .arg(names.join(','), table,
                             names.contains("F_ID", Qt::CaseInsensitive) ? QString("F_ID") : names.join(','));
                QSqlQuery a(lite);
                QSqlQuery b(Database::db());
                QVERIFY2(a.exec(sql), qPrintable(a.lastError().text()));
                QVERIFY2(b.exec(sql), qPrintable(b.lastError().text()));
                int row = 0;
                while (a.next()) {
                    QVERIFY2(b.next(), qPrintable(QString("%1: the server has fewer rows").arg(table)));
                    for (int c = 0; c < names.size(); ++c) {
                        const QVariant x = a.value(c);
                        const QVariant y = b.value(c);
                        bool nx = false, ny = false;
                        const double dx = x.toDouble(&nx), dy = y.toDouble(&ny);
                        // Numbers are compared to four decimal places, so 1.00001 and 1.00002 both
                        // round to 10000 and count as the same; a string on the SQLite side is
                        // compared as text.
                        const bool same = (nx && ny && x.typeId() != QMetaType::QString)
                                              ? qRound64(dx * 10000) == qRound64(dy * 10000)
                                              : x.toString() == y.toString();
                        QVERIFY2(same, qPrintable(QString("%1 row %2 %3: %4 / %5")
                                                      .arg(table)
                                                      .arg(row)
                                                      .arg(names.at(c), x.toString(), y.toString())));
                    }
                    ++row;
                }
                QVERIFY2(!b.next(), qPrintable(QString("%1: the server has more rows").arg(table)));
                ++compared;
            }
            // At least 27 tables must be compared, so an empty table list cannot pass.
            QVERIFY(compared >= 27);
            lite.close();
        }
        QSqlDatabase::removeDatabase("delivered-lite");
    }

    // A lookup tells "no row" from "failed".
    void lookupStatuses() {
        TestDb db;
        QCOMPARE(int(Db::lookup("select F_Name from OperList where F_Code = ?", {"000"}).status),
                 int(Db::Lookup::Found));
        QCOMPARE(int(Db::lookup("select F_Name from OperList where F_Code = ?", {"none"}).status),
                 int(Db::Lookup::NoRow));
        const Db::Lookup failed = Db::lookup("select F_x from nowhere");
        QCOMPARE(int(failed.status), int(Db::Lookup::Failed));
        QVERIFY2(failed.error.databaseText.contains("nowhere"), qPrintable(failed.error.databaseText));
        QVERIFY(db.responder.messages.isEmpty()); // the quiet layer shows nothing
    }

    // Typed %, _ and \ match only themselves in a like search.
    void likeText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "5%" << QStringList{"5%折"};
        QTest::newRow("underscore") << "a_b" << QStringList{"a_b"};
        QTest::newRow("backslash") << "c\\d" << QStringList{"c\\d"};
        QTest::newRow("plain") << "车" << QStringList{"一车间"};
    }
    void likeText() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TestDb db;
        // Each name containing a wildcard has a neighbour a wildcard would also match: 50折 for 5%,
        // axb for a_b, cxd for c\d.
        for (const char *n : {"5%折", "50折", "a_b", "axb", "c\\d", "cxd", "一车间"})
            QVERIFY(
                TestSql::exec("insert into t_code(F_type, F_name) values ('lk', ?)", {QString::fromUtf8(n)}));
        QSqlQuery q;
        // likeEscape is appended to the statement and likeText is applied to the typed text only,
        // so the surrounding % signs still act as wildcards.
        QVERIFY(Db::run(q,
                        "select F_name from t_code where F_type = 'lk' and F_name like ?" + Db::likeEscape(),
                        {"%" + Db::likeText(typed) + "%"})
                    .ok);
        QStringList got;
        while (q.next())
            got << q.value(0).toString();
        QCOMPARE(got, found);
    }

    void refusedFilesAreLeftUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        QByteArray jet(2048, '\0');
        // A 2048-byte zero block with marker text at offset 4; both variants are expected to come
        // back as AccessFile.
        jet.replace(4, 15, "Standard Jet DB");
        QByteArray ace(2048, '\0');
        ace.replace(4, 15, "Standard ACE DB");
        // A valid SQLite header followed by filler bytes, which is still refused as NotDatabase.
        QByteArray damaged("SQLite format 3", 16);
        damaged += QByteArray(4000, '\x5a');
        QTest::newRow("access jet") << jet << int(Database::OpenResult::AccessFile);
        QTest::newRow("access ace") << ace << int(Database::OpenResult::AccessFile);
        QTest::newRow("text file") << QByteArray("just some text\n")
                                   << int(Database::OpenResult::NotDatabase);
        // a creation that never got going leaves an empty file: it counts as no database
        QTest::newRow("empty file") << QByteArray() << int(Database::OpenResult::Missing);
        QTest::newRow("damaged") << damaged << int(Database::OpenResult::NotDatabase);
    }
    void refusedFilesAreLeftUntouched() {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        QTemporaryDir dir;
        const QString path = dir.filePath("DodEdazod.mdb");
        QVERIFY(writeFile(path, content));
        const Database::OpenStatus st = Database::open(path);
        QCOMPARE(int(st.result), result);
        QVERIFY(!st.message.isEmpty());
        // A refused file leaves no connection open and its bytes unchanged.
        QVERIFY(!Database::isOpen());
        QCOMPARE(readFile(path), content);
    }

    // An SQLite file without this program's tables is refused and never filled.
    void foreignSqliteDatabaseIsRefused_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("other tables") << QStringList{"create table notes(x text)"};
        // Creating and dropping a table leaves a real SQLite file that holds no tables.
        QTest::newRow("no tables") << QStringList{"PRAGMA user_version = 0", "create table t(x)",
                                                  "drop table t"};
        // A user_version of 1 alone does not make the file this program's database.
        QTest::newRow("our version, other tables")
            << QStringList{"create table notes(x text)", "PRAGMA user_version = 1"};
    }
    void foreignSqliteDatabaseIsRefused() {
        QFETCH(QStringList, statements);
        QTemporaryDir dir;
        const QString path = dir.filePath("DodEdazod.mdb");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            for (const QString &st : statements)
                QVERIFY(QSqlQuery(other).exec(st));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        const QByteArray before = readFile(path);
        QVERIFY(!before.isEmpty());
        // Refused both when only opening and when asked to create, and left byte for byte as it
        // was.
        for (bool create : {false, true}) {
            const Database::OpenStatus st = Database::open(path, create);
            QCOMPARE(int(st.result), int(Database::OpenResult::NotDatabase));
            QVERIFY(st.message.contains("不是本程序的数据库"));
            QCOMPARE(readFile(path), before);
        }
    }

    // A new database is built under a temporary name and renamed when complete: an empty file
    // or the leftovers of an interrupted creation never stop the next start.
    void creationSurvivesEarlierFailures() {
        QTemporaryDir dir;
        const QString path = dir.filePath("DodEdazod.mdb");
        QVERIFY(writeFile(path, QByteArray()));
        QVERIFY(writeFile(path + ".creating", "half made"));
        // The empty file counts as Missing both to probe and to open without create.
        QCOMPARE(int(Database::probe(path).result), int(Database::OpenResult::Missing));
        QCOMPARE(int(Database::open(path).result), int(Database::OpenResult::Missing));
        // Opening with create builds the database and removes the leftover .creating file.
        QVERIFY(Database::open(path, true).ok());
        QVERIFY(!QFile::exists(path + ".creating"));
        QCOMPARE(TestSql::lookupInt("select count(*) from Limits"), 57);
        // A newly created database uses write-ahead logging.
        QCOMPARE(TestSql::lookupStr("PRAGMA journal_mode"), QString("wal"));
        Database::close();
    }

    // A read-only database folder is said when the database opens, before the first save
    // fails; reading works, a save says why it failed.
    void readOnlyDatabase() {
        QTemporaryDir dir;
        const QString mnt = dir.filePath("mnt");
        Tmpfs fs(mnt, "16m");
        if (!fs.ok())
            QSKIP("this machine does not allow mounting a small file system");
        const QString path = mnt + "/DodEdazod.mdb";
        {
            ScriptedResponder responder;
            QVERIFY(Database::open(path, true).ok());
            QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('ro', '只读车间')"));
            Database::close();
        }
        // Remounts the file system read-only, so the database folder can no longer be written.
        QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", mnt}), 0);
        {
            ScriptedResponder responder;
            const Database::OpenStatus st = Database::open(path);
            QVERIFY2(st.ok(), qPrintable(st.message));
            // Opening succeeds but carries a warning about the read-only state.
            QVERIFY(st.warning.contains("只读"));
            QVERIFY(Database::isReadOnly());
            QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_type = 'ro'"),
                     QString("只读车间"));
            // The refused write's message also names the read-only state.
            QVERIFY(failsAndSays("insert into t_code(F_type, F_name) values ('ro', 'x')"));
            QVERIFY2(responder.messages.value(0).text.contains("只读"),
                     qPrintable(responder.messages.value(0).text));
            Database::close();
        }
    }

    // A full disk fails the save with its own message and keeps everything committed before.
    void fullDiskKeepsCommittedData() {
        QTemporaryDir dir;
        const QString mnt = dir.filePath("mnt");
        Tmpfs fs(mnt, "3m");
        if (!fs.ok())
            QSKIP("this machine does not allow mounting a small file system");
        const QString path = mnt + "/DodEdazod.mdb";
        {
            ScriptedResponder responder;
            QVERIFY(Database::open(path, true).ok());
            QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('full', '保留')"));
            QVERIFY(TestSql::exec("create table filler (x blob)"));
            bool failed = false;
            // Up to 100 blobs of 200,000 bytes, about 20 MB, far past the 3 MB file system, so an
            // insert must fail; the loop stops at the first failure.
            for (int i = 0; i < 100 && !failed; ++i)
                failed = failsAndSays("insert into filler values (randomblob(200000))");
            QVERIFY(failed);
            QVERIFY2(responder.messages.value(0).text.contains("磁盘空间已满"),
                     qPrintable(responder.messages.value(0).text));
            // The file is still intact, and the row committed earlier is still there.
            QCOMPARE(TestSql::lookupStr("PRAGMA integrity_check"), QString("ok"));
            QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_type = 'full'"), QString("保留"));
            Database::close();
        }
    }

    // A disk with no room, or a few kilobytes: opening the database, or writing, says the disk is
    // full, not that the connection was lost (SQLite reports an I/O error there).
    void nearlyFullDiskIsNamed() {
        QTemporaryDir dir;
        const QString mnt = dir.filePath("mnt");
        Tmpfs fs(mnt, "3m");
        if (!fs.ok())
            QSKIP("this machine does not allow mounting a small file system");
        const QString path = mnt + "/DodEdazod.mdb";
        QVERIFY(Database::open(path, true).ok());
        Database::close();
        {
            QFile rest(mnt + "/rest");
            QVERIFY(rest.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'x');
            // Fills the file system with 1 KB blocks until a write or flush falls short.
            while (rest.write(block) == block.size() && rest.flush()) {
            }
        }
        // Each pass shrinks the filler further, so the free room grows to 0, 4096 and then 16384
        // bytes in turn.
        for (const qint64 room : {0, 4096, 12288}) {
            QVERIFY(QFile::resize(mnt + "/rest", qMax<qint64>(0, QFileInfo(mnt + "/rest").size() - room)));
            const Database::OpenStatus st = Database::open(path);
            QString message = st.message;
            // If opening succeeds, the write must fail instead; the message of whichever step
            // failed is checked.
            if (st.ok()) {
                ScriptedResponder responder;
                TestSql::exec("insert into t_code(F_type, F_name) values ('full', 'x')");
                message = responder.messages.value(0).text;
                Database::close();
            }
            QVERIFY2(message.contains("磁盘空间已满") && !message.contains("连接已中断"),
                     qPrintable(QString("%1 free, opened %2: %3")
                                    .arg(QStorageInfo(mnt).bytesAvailable())
                                    .arg(st.ok())
                                    .arg(message)));
        }
    }

    // A database of the first version is brought up to date when it is opened: the layouts and
    // indexes added since are there afterwards, and nothing it held is lost.
    void olderSchemaIsBroughtUpToDate() {
        TestDb db;
        QVERIFY(db.ok());
        // Removes delivered layouts and rebuilds an index so the database looks like a
        // first-version one.
        QVERIFY(TestSql::exec("delete from cfg_Grid where F_name in ('goodman', 'scjjcountgl', 'dlggxxz')"));
        QVERIFY(TestSql::exec("drop index idx_wg_ShengChanRec_date"));
        QVERIFY(TestSql::exec("create index idx_wg_ShengChanRec_date on wg_ShengChanRec (F_DateTime)"));
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('kept', '旧数据')"));
        // Marks the database as version 1, so the reopen runs every migration since.
        QVERIFY(TestSql::exec(Database::dialect().writeVersion(1)));
        Database::close();
        QVERIFY(db.reopen());
        QCOMPARE(TestSql::lookupInt(Database::dialect().readVersion()), qint64(Database::schemaVersion()));
        QCOMPARE(TestSql::lookupInt("select count(*) from cfg_Grid where F_name = 'goodman'"), 7);
        QCOMPARE(TestSql::lookupInt("select count(*) from cfg_Grid where F_name = 'scjjcountgl'"), 16);
        QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_type = 'kept'"), QString("旧数据"));
        // the same content as a database made new
        const qint64 rows = TestSql::lookupInt("select count(*) from cfg_Grid");
        // A second TestDb makes a new database, and its cfg_Grid count must equal the upgraded
        // one.
        TestDb fresh;
        QCOMPARE(TestSql::lookupInt("select count(*) from cfg_Grid"), rows);
    }

    // A database of version 5 gets the tax month column as described, and its wage tables are
    // taken as paid in the month after; a database set back to version 5 that has the column
    // keeps the tax months it holds.
    void olderWageTablesGetTheirTaxMonth() {
        TestDb db;
        QVERIFY(db.ok());
        // Drops the column, so the version-5 migration has to add it again.
        QVERIFY(TestSql::exec("alter table wg_Month drop column F_TaxMonth"));
        QVERIFY(TestSql::exec("insert into wg_Month(F_Year, F_Month, F_TableName) values "
                              "(2024, 3, '202403'), (2024, 12, '202412')"));
        QVERIFY(TestSql::exec(Database::dialect().writeVersion(5)));
        Database::close();
        QVERIFY(db.reopen());
        const QString sql = QStringLiteral("select F_TaxMonth from wg_Month where F_TableName = ?");
        // The tax month is the month after the table's own month, and a December table moves into
        // January of the next year.
        QCOMPARE(TestSql::lookupStr(sql, {"202403"}), QString("202404"));
        QCOMPARE(TestSql::lookupStr(sql, {"202412"}), QString("202501"));
        // the column as a new database has it: text without regard to case, never without a value
        QVERIFY(!Db::exec("insert into wg_Month(F_TableName, F_TaxMonth) values ('202406', null)").ok);
        QVERIFY(
            TestSql::exec("insert into wg_Month(F_Year, F_Month, F_TableName) values (2024, 7, '202407')"));
        // A row added without a tax month gets an empty string.
        QCOMPARE(TestSql::lookupStr("select count(*) from wg_Month where F_TaxMonth = ''"), QString("1"));

        // The column now exists with a value of its own, and the reopen at version 5 must keep it
        // rather than recompute it.
        QVERIFY(TestSql::exec("update wg_Month set F_TaxMonth = '202405' where F_TableName = '202403'"));
        QVERIFY(TestSql::exec(Database::dialect().writeVersion(5)));
        Database::close();
        QVERIFY(db.reopen());
        QCOMPARE(TestSql::lookupStr(sql, {"202403"}), QString("202405"));
        // The row that had the empty default is filled with the month after its own.
        QCOMPARE(TestSql::lookupStr(sql, {"202407"}), QString("202408"));
    }

    // Before a migration the embedded database is copied into the backup folder under a name
    // that says what it is; a migration that fails leaves the database as it was, says so and
    // names the backup; once the cause is gone the same database is brought up to date.
    void migrationIsBackedUpAndUndoneWhenItFails() {
        TestDb db;
        QVERIFY(db.ok());
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('kept', '旧数据')"));
        // Removes two rights the migration adds back, so the migration has to insert into Limits.
        QVERIFY(TestSql::exec("delete from Limits where F_Code in ('108', '509')"));
        QVERIFY(TestSql::exec(Database::dialect().writeVersion(9)));
        // With this refusal on inserts into Limits in place, the migration fails part way.
        QVERIFY(failWhen("no_new_rights", "before insert", "Limits", "", "refused"));
        // The server database's name is read before close, so reopen connects to the same
        // database.
        const QString onServer = Database::serverSettings().database;
        Database::close();
        const auto reopen = [&] {
            return TestDb::onServer() ? Database::openServer(TestDb::server(onServer))
                                      : Database::open(db.path());
        };
        const Database::OpenStatus failed = reopen();
        QVERIFY(!failed.ok());
        QVERIFY2(failed.message.contains("升级失败") && failed.message.contains("refused") &&
                     (TestDb::onServer() || failed.message.contains("升级前的备份在")),
                 qPrintable(failed.message));
        const QDir backups(appfolders::folders().backup);
        const QStringList made = backups.entryList({"*_升级前_第9版_*.mdb"}, QDir::Files);
        QCOMPARE(made.size(), TestDb::onServer() ? 0 : 1);
        {
            // the database is as it was: version 9, its rows, no new right
            QSqlDatabase other = db.otherWorkstation("repair");
            QSqlQuery q(other);
            QVERIFY(q.exec(SqlDialect::of(other).readVersion()) && q.next());
            QCOMPARE(q.value(0).toInt(), 9);
            QVERIFY(q.exec("select count(*) from Limits where F_Code = '509'") && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            QVERIFY(q.exec(TestDb::onServer() ? "drop trigger no_new_rights on Limits"
                                              : "drop trigger no_new_rights"));
        }
        TestDb::closeWorkstation("repair");
        QVERIFY(reopen().ok());
        QCOMPARE(TestSql::lookupInt(Database::dialect().readVersion()), qint64(Database::schemaVersion()));
        QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_type = 'kept'"), QString("旧数据"));
        QCOMPARE(TestSql::lookupInt("select count(*) from Limits where F_Code in ('108', '509')"), 2);
        if (!TestDb::onServer()) {
            // the backup is the database as it was before: version 9 with its rows
            QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "backup-copy");
            copy.setDatabaseName(backups.filePath(made.first()));
            QVERIFY(copy.open());
            {
                QSqlQuery q(copy);
                QVERIFY(q.exec("PRAGMA user_version") && q.next());
                QCOMPARE(q.value(0).toInt(), 9);
                QVERIFY(q.exec("select F_name from t_code where F_type = 'kept'") && q.next());
                QCOMPARE(q.value(0).toString(), QString("旧数据"));
            }
            copy.close();
            copy = QSqlDatabase();
            QSqlDatabase::removeDatabase("backup-copy");
            // The successful second open made its own backup as well, so there are two.
            QCOMPARE(backups.entryList({"*_升级前_第9版_*.mdb"}, QDir::Files).size(),
                     2); // and the second try's
        }
    }

    void newerSchemaIsRefused() {
        TestDb db;
        // One above the version this code knows.
        QVERIFY(TestSql::exec(Database::dialect().writeVersion(Database::schemaVersion() + 1)));
        const QString onServer = Database::serverSettings().database;
        Database::close();
        const Database::OpenStatus st =
            TestDb::onServer() ? Database::openServer(TestDb::server(onServer)) : Database::open(db.path());
        QCOMPARE(int(st.result), int(Database::OpenResult::TooNew));
    }

    void lockedFileIsReported() {
        SQLITE_FILE_ONLY();
        TestDb db;
        Database::close();
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
        other.setDatabaseName(db.path());
        QVERIFY(other.open());
        QSqlQuery q(other);
        // Exclusive locking mode plus BEGIN EXCLUSIVE keeps every other connection from even
        // reading the file.
        QVERIFY(q.exec("PRAGMA locking_mode = EXCLUSIVE"));
        QVERIFY(q.exec("BEGIN EXCLUSIVE"));
        const Database::OpenStatus st = Database::open(db.path());
        QCOMPARE(int(st.result), int(Database::OpenResult::Locked));
        q.exec("ROLLBACK");
        q.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("locker");
        // Once the lock is released, opening works again.
        QVERIFY(Database::open(db.path()).ok());
    }

    void backupIsAConsistentDatabase() {
        SQLITE_FILE_ONLY();
        TestDb db;
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('dept', '备份车间')"));
        const QString target = db.dir() + "/copy.back";
        QString error;
        QVERIFY2(Database::backupTo(target, &error), qPrintable(error));
        // No .part file is left after a backup that succeeded.
        QVERIFY(!QFile::exists(target + ".part"));
        Database::close();
        // The copy opens as a database and holds the row added before the backup.
        QVERIFY(Database::open(target).ok());
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_name = ?", {"备份车间"}), 1);
    }

    void backupWhileAGridIsStillReading() {
        SQLITE_FILE_ONLY();
        TestDb db;
        // 600 rows, so the grid reads them in parts and a read is still open during the backup.
        for (int i = 0; i < 600; ++i)
            QVERIFY(
                TestSql::exec("insert into t_code(F_type, F_name) values ('dept', ?)", {QString::number(i)}));
        DBGridEh grid;
        QVERIFY(grid.setQuery("select F_ID, F_name from t_code order by F_ID"));
        QVERIFY(grid.rowCount() < grid.totalRowCount()); // rows still to read
        QString error;
        QVERIFY2(Database::backupTo(db.dir() + "/busy.back", &error), qPrintable(error));
        // After the backup, the grid can still read the rest.
        grid.fetchAll();
        QCOMPARE(grid.rowCount(), grid.totalRowCount());
    }

    void backupToUnwritableFolderFails() {
        TestDb db;
        QString error;
        // A folder under /proc cannot be created, so the backup fails and fills error.
        QVERIFY(!Database::backupTo("/proc/no-such-dir/x.back", &error));
        QVERIFY(!error.isEmpty());
    }

    // A database in a folder that cannot be written is backed up into a folder that can: the
    // backup reads the database, it writes nothing beside it.
    void backupFromAReadOnlyFolder() {
        SQLITE_FILE_ONLY();
        QTemporaryDir dir;
        const QString mnt = dir.filePath("mnt");
        Tmpfs fs(mnt, "4m");
        if (!fs.ok())
            QSKIP("this machine does not allow mounting a small file system");
        const QString path = mnt + "/DodEdazod.mdb";
        QVERIFY(Database::open(path, true).ok());
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('ro', '只读文件夹中的')"));
        Database::close();
        QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", mnt}), 0);
        QVERIFY(Database::open(path).ok());
        QVERIFY(Database::isReadOnly());
        const QString target = dir.filePath("dp20261213.back");
        QString error;
        QVERIFY2(Database::backupTo(target, &error), qPrintable(error));
        Database::close();
        // checkBackup accepts the copy before it is opened as a database.
        QCOMPARE(int(DbMaint::checkBackup(target)), int(DbMaint::BackupCheck::Ok));
        QVERIFY(Database::open(target).ok());
        QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_type = 'ro'"),
                 QString("只读文件夹中的"));
        Database::close();
    }

    void compactDatabase() {
        SQLITE_FILE_ONLY();
        TestDb db;
        const QString path = db.path();
        Database::close();
        QString error;
        QVERIFY2(CompactDatabase(path, &error), qPrintable(error));
        // A missing file makes compacting fail instead of creating one.
        QVERIFY(!CompactDatabase(db.dir() + "/missing.mdb", &error));
        QVERIFY(Database::open(path).ok());
    }

    void splitStatements() {
        const QStringList s =
            Database::splitStatements("-- title; with semicolon\ncreate table a(x text default ';');\n"
                                      "insert into a values ('it''s; fine');\n\n");
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[1], QString("insert into a values ('it''s; fine')"));
    }
};

REGISTER_TEST(TestDatabase)
#include "tst_database.moc"
