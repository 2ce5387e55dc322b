/*
 * Tests how start-up picks its database: connectDatabase opening the embedded file from the
 * program folder or a server named in config.ini, the server form's ServerForm::testConnection and
 * connectServer, and the --copy-to-server command line. Each test makes a ProgramDir, which points
 * config.ini into a temporary folder, and a ScriptedResponder, which answers message boxes and
 * file dialogs from its queues and records what was said. The connect form is worked by steps
 * queued on ConnectFormDriver, one for each time it opens. Server cases skip unless
 * TestDb::onServer(); several of them create a TestDb, keep its database name and close it, so
 * that start-up has to connect by that name itself.
 */
#include "app/commandline.h"
#include "app/serverform.h"
#include "app/startup.h"
#include "connectformdriver.h"
#include "core/configini.h"
#include "core/database.h"
#include "core/messages.h"
#include "serverfixtures.h"
#include "support/files.h"
#include "support/scriptedresponder.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <memory>

namespace {

// A program folder with its own config.ini; the form "连接网络数据库" that start-up opens is
// worked by connectForm (by default: look for a file, cancel when none is chosen).
struct ProgramDir {
    // The program folder handed to connectDatabase; QTemporaryDir removes it when the struct goes.
    QTemporaryDir dir;
    // Tests queue steps here before calling connectDatabase; each time the form opens it takes the
    // next step, and with no step left the default described above applies.
    ConnectFormDriver connectForm;
    // Redirecting config.ini first means every read and write in the test touches only this file.
    // It does not exist until something writes it, which is why tests can use QFile::exists to
    // prove that nothing was written.
    ProgramDir() { setConfigIniPath(dir.filePath("config.ini")); }
    // Closing here keeps a database opened by connectDatabase from outliving the temporary folder
    // it may sit in, and leaves no open connection for the next test.
    ~ProgramDir() { Database::close(); }
    QString path() const { return dir.path(); }
    // Makes a database file named Database::kFileName in folder by opening it with true, as the
    // tests do for a fresh file, then closes it and returns its path so that start-up finds it on
    // its own.
    QString makeDatabase(const QString &folder) {
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(Database::kFileName);
        // QVERIFY returns from the function it is in, and makeDatabase returns a QString, so the
        // check sits in a void lambda. A failure is recorded and the close below still runs.
        [&] { QVERIFY(Database::open(file, true).ok()); }();
        Database::close();
        return file;
    }
};

// Records what start-up does with the splash (each text set, and how often it is shown and hidden)
// so tests can check the order.
class RecordingSplash : public SplashSink {
public:
    QStringList texts;
    // Both counts start at zero. The folder-picking test expects exactly one hide and one show
    // around the dialog.
    int hidden = 0, shown = 0;
    void setText(const QString &t) override { texts << t; }
    void showSplash() override { ++shown; }
    void hideSplash() override { ++hidden; }
};

} // namespace

// Each slot builds its own ProgramDir and responder, so no state carries over from one slot to the
// next except databases left on the server.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // config.ini can choose a database server; each way it fails is named and nothing opens.
    void serverFailuresAreNamed_data() {
        // case_ chooses how the settings are spoiled; said is a fragment that the single message
        // must contain.
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("said");
        QTest::newRow("nobody listens") << "unreachable"
                                        << "无法连接数据库服务器";
        QTest::newRow("no such database") << "missing"
                                          << "上没有名为";
        QTest::newRow("wrong password") << "password"
                                        << "拒绝了用户";
        QTest::newRow("another program's database") << "foreign"
                                                    << "不是本程序的数据库";
    }
    void serverFailuresAreNamed() {
        QFETCH(QString, case_);
        QFETCH(QString, said);
        // Only the unreachable row runs without a server, because it needs nothing to be
        // listening.
        if (case_ != "unreachable" && !TestDb::onServer())
            QSKIP("needs the test database server");
        std::unique_ptr<TestDb> other;
        QString otherName;
        // Dropping SchemaVersion from a fresh TestDb leaves the program's other tables but not its
        // version table. The name is kept and the connection closed, so that start-up must reach
        // this database by itself.
        if (case_ == "foreign") {
            // a database with tables, but not all of ours
            other = std::make_unique<TestDb>();
            QVERIFY(TestSql::exec("drop table SchemaVersion"));
            otherName = Database::serverSettings().database;
            Database::close();
        }
        ProgramDir p;
        // The missing row changes nothing and relies on this database name as it stands; the other
        // rows override the field they need.
        Database::ServerSettings s = TestDb::server("lanhe_startup_absent");
        if (case_ == "unreachable") {
            // The local address at port 1 is the "nobody listens" row.
            s.host = "127.0.0.1";
            s.port = 1;
        } else if (case_ == "password") {
            s.user = "lanhe_nobody";
        } else if (case_ == "foreign") {
            s.database = otherName;
        }
        // config.ini never holds a password: a wrong one comes from the password file
        PassFile passwords(case_ == "password" ? "*:*:*:lanhe_nobody:wrong\n" : "");
        // A non-empty engine key shows that config.ini now chooses the server, so connectDatabase
        // goes to the server and not to a file.
        QVERIFY(s.writeToConfig());
        QVERIFY(!configIni().readString("database", "engine").isEmpty());
        ScriptedResponder r;
        // With no splash (nullptr), start-up must fail, leave nothing open and say exactly one
        // thing.
        QVERIFY(!connectDatabase(p.path(), nullptr));
        QVERIFY(!Database::isOpen());
        QCOMPARE(r.messages.size(), 1);
        QVERIFY2(r.messages[0].text.contains(said), qPrintable(r.messages[0].text));
        QVERIFY(!configIni().readString("database", "password").size());
    }

    // The settings of the server form are tried before anything is written: each failure names
    // its cause and leaves config.ini alone; good settings go to config.ini without the password.
    void serverSettingsAreTriedBeforeAnythingIsWritten_data() {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("said");
        // The Attempt results are kept as int in the data table and cast back when compared.
        const int failed = ServerForm::Attempt::Failed;
        QTest::newRow("unreachable port") << "unreachable" << failed << "无法连接数据库服务器 127.0.0.1:1。";
        QTest::newRow("wrong password") << "wrong password" << failed << "拒绝了用户“lanhe_clerk_";
        QTest::newRow("no password") << "no password" << int(ServerForm::Attempt::NeedPassword)
                                     << "要求用户“lanhe_clerk_";
        QTest::newRow("missing database") << "missing" << failed << "上没有名为“lanhe_form_absent”的数据库";
        QTest::newRow("another program's database") << "foreign" << failed << "不是本程序的数据库";
        QTest::newRow("newer schema version") << "newer" << failed << "由更新版本的程序建立";
        QTest::newRow("good settings") << "good" << int(ServerForm::Attempt::Connected) << "";
    }
    void serverSettingsAreTriedBeforeAnythingIsWritten() {
        QFETCH(QString, case_);
        QFETCH(int, result);
        QFETCH(QString, said);
        if (case_ != "unreachable" && !TestDb::onServer())
            QSKIP("needs the test database server");
        // An empty password file, so that the password in the settings (or none at all) is the
        // only one the server receives.
        PassFile noPasswords; // the server gets the form's password or none
        std::unique_ptr<PasswordRole> role;
        std::unique_ptr<TestDb> db;
        Database::ServerSettings s = TestDb::server("lanhe_form_absent");
        if (case_ == "unreachable") {
            s.host = "127.0.0.1";
            s.port = 1;
        }
        // The three password rows log in as a fresh role: good uses its real password, wrong
        // password sends "wrong", and no password sends an empty string, which the server answers
        // with NeedPassword.
        if (case_ == "wrong password" || case_ == "no password" || case_ == "good") {
            role = std::make_unique<PasswordRole>();
            QVERIFY(role->ok);
            s.user = role->name;
            s.password = case_ == "good" ? role->password : case_ == "wrong password" ? "wrong" : "";
        }
        // These rows need a real program database. foreign loses its version table, newer gets a
        // version of 999, and good lets the role read it through grantReading, run while this
        // test's own connection is still open.
        if (case_ == "foreign" || case_ == "newer" || case_ == "good") {
            db = std::make_unique<TestDb>();
            QVERIFY(db->ok());
            const char *change = case_ == "foreign" ? "drop table SchemaVersion"
                                 : case_ == "newer" ? "update SchemaVersion set F_version = 999"
                                                    : nullptr;
            // role is dereferenced only when change is null. That happens only for good, and good
            // is one of the rows that created role above.
            QVERIFY(TestSql::exec(change ? QString(change) : role->grantReading()));
            s.database = Database::serverSettings().database;
            Database::close();
        }
        // ProgramDir is made after the server setup, so its config.ini, still unwritten, is the
        // file that connectServer must leave absent when it fails.
        ProgramDir p;
        ScriptedResponder r;

        // testConnection reports ok, needPassword and a text through a connection of its own,
        // without opening Database or writing anything; connectServer is then called on the same
        // settings.
        const ServerForm::TestResult tested = ServerForm::testConnection(s, ServerForm::Purpose::Connect);
        QCOMPARE(tested.ok, result == ServerForm::Attempt::Connected);
        QCOMPARE(tested.needPassword, result == ServerForm::Attempt::NeedPassword);
        QVERIFY2(tested.text.contains(tested.ok ? QString("连接成功：") : said), qPrintable(tested.text));
        QVERIFY(!Database::isOpen()); // the test used a connection of its own

        // connectServer returns its outcome in a.message and shows nothing, so the responder must
        // stay empty in every row.
        const ServerForm::Attempt a = ServerForm::connectServer(s, true);
        QCOMPARE(int(a.result), result);
        QVERIFY(r.messages.isEmpty()); // the caller shows what comes back
        if (result != ServerForm::Attempt::Connected) {
            QVERIFY2(a.message.contains(said), qPrintable(a.message));
            QVERIFY(!Database::isOpen());
            QVERIFY(!a.configWritten);
            QVERIFY(!QFile::exists(configIni().fileName()));
            // The failed attempt must leave the server's version untouched at 999.
            if (case_ == "newer")
                QCOMPARE(TestDb::serverCount(s.database, "select F_version from SchemaVersion"), 999);
            return;
        }
        QVERIFY(a.configWritten);
        QVERIFY(a.message.isEmpty());
        QVERIFY(Database::isServer());
        // The password stays in memory for this run; the checks below prove that config.ini has
        // neither its value nor, ignoring case, any password key.
        QCOMPARE(Database::serverSettings().password, role->password); // in memory for this run
        // This is the same Limits row count that every successful connection in this file checks,
        // and it shows that the program's data is reachable.
        QCOMPARE(TestSql::lookupInt("select count(*) from Limits"), 57);
        QCOMPARE(configIni().readString("database", "engine"), QString("postgresql"));
        QCOMPARE(configIni().readString("database", "host"), s.host);
        QCOMPARE(configIni().readInteger("database", "port", 0), s.port);
        QCOMPARE(configIni().readString("database", "name"), s.database);
        QCOMPARE(configIni().readString("database", "user"), role->name);
        const QByteArray ini = readFile(configIni().fileName());
        QVERIFY(!ini.contains(role->password.toUtf8()));
        QVERIFY(!ini.toLower().contains("password"));
    }

    // A server that fails at start-up is named, then the form opens on the server side filled
    // from config.ini; going back to the embedded file keeps the file as the engine.
    void serverFailureAtStartOffersTheFormThenTheFile() {
        // Server settings at port 1 are written to config.ini next to a file database in files/,
        // so start-up fails on the server and then falls back to the form.
        ProgramDir p;
        const QString folder = p.path() + "/files";
        p.makeDatabase(folder);
        Database::ServerSettings s;
        s.host = "127.0.0.1";
        s.port = 1;
        s.database = "lanhe_company";
        s.user = "clerk";
        QVERIFY(s.writeToConfig());
        ScriptedResponder r;
        // browseOrCancel takes this queued file name, so the form ends on the file in files/.
        r.fileNames.enqueue(folder + "/DodEdazod.mdb");
        bool serverSide = false;
        Database::ServerSettings shown;
        QStringList saidBefore;
        // The step records the state at the moment the form opens: which side is chosen, the
        // settings shown and what has been said so far. This proves the failure was said before
        // the form, and that the password is empty because config.ini holds none.
        p.connectForm.steps.enqueue([&](TDlgConnect *dlg) {
            serverSide = dlg->serverChosen();
            shown = dlg->server();
            saidBefore = r.texts();
            ConnectFormDriver::browseOrCancel(dlg);
        });
        QVERIFY(connectDatabase(p.path(), nullptr));
        QCOMPARE(p.connectForm.opened, 1);
        QCOMPARE(saidBefore.size(), 1);
        QVERIFY2(saidBefore[0].startsWith("无法连接数据库服务器 127.0.0.1:1。"), qPrintable(saidBefore[0]));
        QVERIFY(serverSide);
        QCOMPARE(shown.host, s.host);
        QCOMPARE(shown.port, s.port);
        QCOMPARE(shown.database, s.database);
        QCOMPARE(shown.user, s.user);
        QCOMPARE(shown.password, QString());
        QCOMPARE(r.dialogTitles, QStringList{"连接网络数据库"});
        QVERIFY(Database::isOpen());
        QVERIFY(!Database::isServer());
        // Database::filePath is absolute, so the expected path is made absolute as well; ds gets
        // the folder with a trailing separator.
        QCOMPARE(Database::filePath(), QFileInfo(folder + "/DodEdazod.mdb").absoluteFilePath());
        QCOMPARE(configIni().readString("config", "ds"), folder + "/");
        QVERIFY(!Database::serverConfigured());                           // the next start opens the file too
        // Going back to the file turns serverConfigured off, yet the database name stays in
        // config.ini so that the form can show it next time.
        QCOMPARE(configIni().readString("database", "name"), s.database); // kept for the form
    }

    // At start-up the form asks for the password that the server wants, then corrects a wrong
    // database name; connected, config.ini holds the corrected settings and never the password.
    void serverFormAsksForThePasswordAndCorrectsTheStart() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        PassFile noPasswords;
        // The role's password is known only to the test. With the empty password file, the first
        // server attempt has none and the server asks for one.
        PasswordRole role;
        QVERIFY(role.ok);
        TestDb db;
        QVERIFY(TestSql::exec(role.grantReading()));
        const QString good = Database::serverSettings().database;
        Database::close();
        ProgramDir p;
        Database::ServerSettings s = TestDb::server("lanhe_form_absent");
        s.user = role.name;
        QVERIFY(s.writeToConfig());
        ScriptedResponder r;
        bool passwordAsked = false;
        Database::ServerSettings shownAgain;
        // The first opening must be on the server side with focus on the masked password field.
        // Typing the password and confirming gets past the password, and then the wrong database
        // name fails.
        p.connectForm.steps.enqueue([&](TDlgConnect *dlg) {
            auto *password = child<QLineEdit>(dlg, "edPassword");
            passwordAsked = dlg->focusWidget() == password && dlg->serverChosen();
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            typeText(password, role.password);
            ConnectFormDriver::confirm(dlg);
        });
        // The second opening follows the missing-database message. It still shows
        // lanhe_form_absent and the typed password, and the name is retyped to the good database.
        p.connectForm.steps.enqueue([&](TDlgConnect *dlg) {
            shownAgain = dlg->server();
            retype(child<QLineEdit>(dlg, "edDatabase"), good);
            ConnectFormDriver::confirm(dlg);
        });
        QVERIFY(connectDatabase(p.path(), nullptr));
        QCOMPARE(p.connectForm.opened, 2);
        QVERIFY(passwordAsked);
        QCOMPARE(shownAgain.database, QString("lanhe_form_absent"));
        QCOMPARE(shownAgain.password, role.password); // kept in the form for the next try
        // The messages come in that order: first the request for the role's password, then the
        // missing database.
        QCOMPARE(r.messages.size(), 2);
        QVERIFY2(r.messages[0].text.contains("要求用户“" + role.name + "”的密码"),
                 qPrintable(r.messages[0].text));
        QVERIFY2(r.messages[1].text.contains("上没有名为“lanhe_form_absent”"),
                 qPrintable(r.messages[1].text));
        QVERIFY(Database::isServer());
        QCOMPARE(Database::serverSettings().database, good);
        QCOMPARE(configIni().readString("database", "name"), good);
        QCOMPARE(configIni().readString("database", "user"), role.name);
        QVERIFY(!readFile(configIni().fileName()).contains(role.password.toUtf8()));
        Database::close();
    }

    // Server settings that config.ini cannot keep are said, and hold for this run.
    void serverSettingsThatConfigCannotKeepHoldForThisRun() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        TestDb db;
        const QString good = Database::serverSettings().database;
        Database::close();
        ProgramDir p;
        // A folder is made where config.ini should be, so writing the file fails. This
        // setConfigIniPath call comes after ProgramDir's own, so it is the one that counts.
        const QString blocked = p.path() + "/blocked/config.ini";
        QVERIFY(QDir().mkpath(blocked)); // a folder where the file should be
        setConfigIniPath(blocked);
        ScriptedResponder r;
        // The data folder is empty, so start-up first offers a new database file; answering 2
        // declines it and the connect form opens next.
        r.answers.enqueue(2); // no new database file in data/
        p.connectForm.steps.enqueue([&](TDlgConnect *dlg) {
            ConnectFormDriver::typeServer(dlg, TestDb::server(good));
            ConnectFormDriver::confirm(dlg);
        });
        QVERIFY(connectDatabase(p.path(), nullptr));
        QVERIFY(Database::isServer());
        QCOMPARE(Database::serverSettings().database, good);
        // The first text is that offer; the second is the warning that the server settings could
        // not be saved and hold only for this run.
        QCOMPARE(r.texts().size(), 2);
        QVERIFY2(r.texts()[1].contains("无法写入配置文件 " + blocked) &&
                     r.texts()[1].contains("只在本次运行中使用"),
                 qPrintable(r.texts()[1]));
        QCOMPARE(r.messages[1].kind, int(MsgWarning));
        Database::close();
    }

    // An empty database on the server is given the program's data once the clerk agrees.
    void emptyServerDatabaseIsSetUpOnYes() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        // Dropping first clears a database left by an earlier run, so the test starts from an
        // empty one.
        TestDb::serverAdmin("drop database if exists lanhe_startup_empty with (force)");
        QVERIFY(TestDb::serverAdmin("create database lanhe_startup_empty"));
        {
            ProgramDir p;
            QVERIFY(TestDb::server("lanhe_startup_empty").writeToConfig());
            ScriptedResponder r;
            // The first call declines setup and must fail without writing anything. The second
            // call answers 1, sets up the database and connects.
            r.answers.enqueue(2); // no: nothing is written
            QVERIFY(!connectDatabase(p.path(), nullptr));
            r.answers.enqueue(1);
            QVERIFY(connectDatabase(p.path(), nullptr));
            QCOMPARE(TestSql::lookupInt("select count(*) from Limits"), 57);
            Database::close();
        }
        QVERIFY(TestDb::serverAdmin("drop database lanhe_startup_empty with (force)"));
    }

    // The command-line copy of the embedded file into the server database config.ini names: it
    // logs in and needs the backup right like every other command, and copies the file of --db.
    void copyToServerFromTheCommandLine() {
        ProgramDir p;
        // Runs --copy-to-server plus the extra arguments against the program folder, sends output
        // and errors into the given strings, and returns the exit code.
        const auto copy = [&p](const QStringList &more, QString *out, QString *err) {
            QTextStream o(out), e(err);
            return runCommandLine(QStringList{"--copy-to-server"} + more, p.path(), o, e);
        };
        QString out, err;
        // Exit code 2: config.ini has not been written yet, so no target is named, and the error
        // points to the [database] section.
        QCOMPARE(copy({}, &out, &err), 2); // no target named
        QVERIFY(err.contains("[database]"));
        // Two files: data/ is the folder default, and other gets a distinguishing t_code row and
        // operator 009 in role R9, which this test grants no rights.
        p.makeDatabase(p.path() + "/data");
        const QString other = p.path() + "/other";
        p.makeDatabase(other);
        QVERIFY(Database::open(other + "/" + Database::kFileName).ok());
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('dept', '另一个公司')"));
        QVERIFY(TestSql::exec("insert into PartList(F_Code, F_Name) values ('R9', '录入员')"));
        QVERIFY(TestSql::exec("insert into OperList(F_Code, F_Name, F_PassWord, F_PartCode) "
                              "values ('009', '录入员', '', 'R9')"));
        Database::close();
        // The target is created only on a server, but config.ini is written in every case, so the
        // refusal checks run without a server too.
        if (TestDb::onServer()) {
            TestDb::serverAdmin("drop database if exists lanhe_cli_copy with (force)");
            QVERIFY(TestDb::serverAdmin("create database lanhe_cli_copy"));
        }
        QVERIFY(TestDb::server("lanhe_cli_copy").writeToConfig());
        // refused: a wrong password, an operator without the backup right; nothing is copied
        qputenv("LANHE_PASSWORD", "guess");
        out.clear();
        err.clear();
        QCOMPARE(copy({"--db", other}, &out, &err), 1);
        QCOMPARE(err.trimmed(), QString("操作员“000”的密码不对（密码放在环境变量 LANHE_PASSWORD 中）。"));
        qunsetenv("LANHE_PASSWORD");
        err.clear();
        QCOMPARE(copy({"--db", other, "--operator", "009"}, &out, &err), 1);
        QCOMPARE(err.trimmed(), QString("操作员“009”没有执行此命令的权限。"));
        // The target still has no public tables, which proves the refusals copied nothing.
        if (!TestDb::onServer())
            QSKIP("the copy itself needs the test database server");
        QCOMPARE(TestDb::serverCount("lanhe_cli_copy", "select count(*) from information_schema.tables "
                                                       "where table_schema = 'public'"),
                 0);
        // the file of --db, not the one config.ini's folder holds
        out.clear();
        err.clear();
        // Exit code 0, progress reaching 100%, and the other file's t_code row now on the server
        // prove the copy read the --db file and not data/.
        QCOMPARE(copy({"--db", other}, &out, &err), 0);
        QVERIFY2(out.contains("复制完成"), qPrintable(out + err));
        QVERIFY(out.contains("100%"));
        QCOMPARE(
            TestDb::serverCount("lanhe_cli_copy", "select count(*) from t_code where F_name = '另一个公司'"),
            1);
        // config.ini has named the server since before the copy; now that it holds the program's
        // data, start-up connects to it.
        QVERIFY(connectDatabase(p.path(), nullptr)); // config.ini names the server now
        QVERIFY(Database::isServer());
        QCOMPARE(TestSql::lookupInt("select count(*) from Limits"), 57);
        Database::close();
        QVERIFY(TestDb::serverAdmin("drop database lanhe_cli_copy with (force)"));
    }

    // A server named in config.ini is connected without any dialog.
    void serverConnectsFromConfig() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        TestDb db; // a fresh database on the server
        const QString name = Database::serverSettings().database;
        Database::close();
        ProgramDir p;
        QVERIFY(TestDb::server(name).writeToConfig());
        ScriptedResponder r;
        QVERIFY(connectDatabase(p.path(), nullptr));
        QVERIFY(Database::isServer());
        QCOMPARE(TestSql::lookupInt("select count(*) from Limits"), 57);
        QVERIFY(r.messages.isEmpty());
    }

    // The program folder's data/ holds the file, so start-up needs no dialog and no message, and
    // the splash gets exactly these two texts in order.
    void defaultFolderConnectsWithoutDialog() {
        ProgramDir p;
        p.makeDatabase(p.path() + "/data");
        ScriptedResponder r;
        RecordingSplash splash;
        QVERIFY(connectDatabase(p.path(), &splash));
        QVERIFY(Database::isOpen());
        QVERIFY(r.messages.isEmpty());
        QVERIFY(r.dialogTitles.isEmpty());
        QCOMPARE(splash.texts, (QStringList{"正在连接数据库 .....", "连接成功，正在登录 ..."}));
    }

    // With an empty folder, answering 1 creates the file under data/.
    void emptyFolderOffersNewDatabase() {
        ProgramDir p;
        ScriptedResponder r;
        r.answers.enqueue(1);
        QVERIFY(connectDatabase(p.path(), nullptr));
        QCOMPARE(r.texts(), QStringList{"数据库文件不存在，是否创建新的数据库？"});
        QVERIFY(QFile::exists(p.path() + "/data/DodEdazod.mdb"));
    }

    // Declining the new file opens the connect form, whose default step cancels, so start-up fails
    // and creates nothing.
    void declinedNewDatabaseThenCancelEnds() {
        ProgramDir p;
        ScriptedResponder r;
        r.answers.enqueue(2);
        QVERIFY(!connectDatabase(p.path(), nullptr));
        QCOMPARE(r.dialogTitles, QStringList{"连接网络数据库"});
        QVERIFY(!Database::isOpen());
        QVERIFY(!QFile::exists(p.path() + "/data/DodEdazod.mdb"));
    }

    // The ds folder in config.ini lacks its trailing separator, so the file is not found and the
    // dialog opens with no message box. The picked file's folder is stored with the separator, and
    // the splash is hidden once for the dialog and shown once again.
    void folderWithoutSeparatorFailsThenPickedFolderIsStored() {
        ProgramDir p;
        const QString folder = p.path() + "/shared";
        p.makeDatabase(folder);
        configIni().writeString("config", "ds", folder); // no trailing separator
        ScriptedResponder r;
        r.fileNames.enqueue(folder + "/DodEdazod.mdb");
        RecordingSplash splash;
        QVERIFY(connectDatabase(p.path(), &splash));
        QVERIFY(r.messages.isEmpty()); // the dialog itself is the prompt
        QCOMPARE(r.dialogTitles, QStringList{"连接网络数据库"});
        QCOMPARE(configIni().readString("config", "ds"), folder + "/");
        QCOMPARE(splash.hidden, 1);
        QCOMPARE(splash.shown, 1);
    }

    // Picking anything.mdb makes start-up use its folder and open that folder's
    // Database::kFileName file, not the picked one.
    void pickingDifferentlyNamedFileUsesItsFolder() {
        ProgramDir p;
        const QString folder = p.path() + "/net";
        p.makeDatabase(folder);
        QFile other(folder + "/anything.mdb");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        configIni().writeString("config", "ds", p.path() + "/missing/");
        ScriptedResponder r;
        r.fileNames.enqueue(folder + "/anything.mdb");
        QVERIFY(connectDatabase(p.path(), nullptr));
        QCOMPARE(Database::filePath(), QFileInfo(folder + "/DodEdazod.mdb").absoluteFilePath());
        QCOMPARE(configIni().readString("config", "ds"), folder + "/");
    }

    // A file of 4096 bytes, all zero except the text "Standard Jet DB" at offset 4 (the Jet
    // signature), must be refused with a message naming Access and left byte for byte as it was.
    void accessFileIsRefusedAndKept() {
        ProgramDir p;
        QDir().mkpath(p.path() + "/data");
        QByteArray jet(4096, '\0');
        jet.replace(4, 15, "Standard Jet DB");
        const QString path = p.path() + "/data/DodEdazod.mdb";
        QVERIFY(writeFile(path, jet));
        ScriptedResponder r;
        QVERIFY(!connectDatabase(p.path(), nullptr)); // the dialog is cancelled
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(r.messages[0].text.contains("Access"));
        QCOMPARE(r.messages[0].kind, 3);
        QCOMPARE(readFile(path), jet);
    }
};

REGISTER_TEST(TestStartup)
#include "tst_startup.moc"
