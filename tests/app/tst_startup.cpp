#include "app/startup.h"
#include "core/configini.h"
#include "core/database.h"
#include "core/datadm.h"
#include "support/files.h"
#include "support/scriptedresponder.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <memory>

namespace {

// A program folder with its own config.ini.
struct ProgramDir {
    QTemporaryDir dir;
    ProgramDir() { setConfigIniPath(dir.filePath("config.ini")); }
    ~ProgramDir() { Database::close(); }
    QString path() const { return dir.path(); }
    QString makeDatabase(const QString &folder) {
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(Database::kFileName);
        [&] { QVERIFY(Database::open(file, true).ok()); }();
        Database::close();
        return file;
    }
};

class RecordingSplash : public SplashSink {
public:
    QStringList texts;
    int hidden = 0, shown = 0;
    void setText(const QString &t) override { texts << t; }
    void showSplash() override { ++shown; }
    void hideSplash() override { ++hidden; }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // config.ini can choose a database server; each way it fails is named and nothing opens.
    void serverFailuresAreNamed_data() {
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
        if (case_ != "unreachable" && !TestDb::onServer())
            QSKIP("needs the test database server");
        std::unique_ptr<TestDb> other;
        QString otherName;
        if (case_ == "foreign") {
            // a database with tables, but not all of ours
            other = std::make_unique<TestDb>();
            QVERIFY(TdmData::ExecSql("drop table SchemaVersion"));
            otherName = Database::serverSettings().database;
            Database::close();
        }
        ProgramDir p;
        Database::ServerSettings s = TestDb::server("lanhe_startup_absent");
        if (case_ == "unreachable") {
            s.host = "127.0.0.1";
            s.port = 1;
        } else if (case_ == "password") {
            s.user = "lanhe_nobody";
        } else if (case_ == "foreign") {
            s.database = otherName;
        }
        QVERIFY(s.writeToConfig());
        QVERIFY(!configIni().readString("database", "engine").isEmpty());
        ScriptedResponder r;
        QVERIFY(!connectDatabase(p.path(), nullptr));
        QVERIFY(!Database::isOpen());
        QCOMPARE(r.messages.size(), 1);
        QVERIFY2(r.messages[0].text.contains(said), qPrintable(r.messages[0].text));
        QVERIFY(!configIni().readString("database", "password").size());
    }

    // An empty database on the server is given the program's data once the clerk agrees.
    void emptyServerDatabaseIsSetUpOnYes() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        TestDb::serverAdmin("drop database if exists lanhe_startup_empty with (force)");
        QVERIFY(TestDb::serverAdmin("create database lanhe_startup_empty"));
        {
            ProgramDir p;
            QVERIFY(TestDb::server("lanhe_startup_empty").writeToConfig());
            ScriptedResponder r;
            r.answers.enqueue(2); // no: nothing is written
            QVERIFY(!connectDatabase(p.path(), nullptr));
            r.answers.enqueue(1);
            QVERIFY(connectDatabase(p.path(), nullptr));
            QCOMPARE(TdmData::LookupInt("select count(*) from Limits"), 51);
            Database::close();
        }
        QVERIFY(TestDb::serverAdmin("drop database lanhe_startup_empty with (force)"));
    }

    // The command-line copy of the embedded file into the server database config.ini names.
    void copyToServerFromTheCommandLine() {
        ProgramDir p;
        QString text;
        {
            QTextStream out(&text);
            QCOMPARE(runCopyToServer(p.path(), out), 2); // no target named
        }
        QVERIFY(text.contains("[database]"));
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        p.makeDatabase(p.path() + "/data");
        TestDb::serverAdmin("drop database if exists lanhe_cli_copy with (force)");
        QVERIFY(TestDb::serverAdmin("create database lanhe_cli_copy"));
        QVERIFY(TestDb::server("lanhe_cli_copy").writeToConfig());
        text.clear();
        {
            QTextStream out(&text);
            QCOMPARE(runCopyToServer(p.path(), out), 0);
        }
        QVERIFY2(text.contains("复制完成"), qPrintable(text));
        QVERIFY(text.contains("100%"));
        QVERIFY(connectDatabase(p.path(), nullptr)); // config.ini names the server now
        QVERIFY(Database::isServer());
        QCOMPARE(TdmData::LookupInt("select count(*) from Limits"), 51);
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
        QCOMPARE(TdmData::LookupInt("select count(*) from Limits"), 51);
        QVERIFY(r.messages.isEmpty());
    }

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

    void emptyFolderOffersNewDatabase() {
        ProgramDir p;
        ScriptedResponder r;
        r.answers.enqueue(1);
        QVERIFY(connectDatabase(p.path(), nullptr));
        QCOMPARE(r.texts(), QStringList{"数据库文件不存在，是否创建新的数据库？"});
        QVERIFY(QFile::exists(p.path() + "/data/DodEdazod.mdb"));
    }

    void declinedNewDatabaseThenCancelEnds() {
        ProgramDir p;
        ScriptedResponder r;
        r.answers.enqueue(2);
        QVERIFY(!connectDatabase(p.path(), nullptr));
        QCOMPARE(r.dialogTitles, QStringList{"连接网络数据库"});
        QVERIFY(!Database::isOpen());
        QVERIFY(!QFile::exists(p.path() + "/data/DodEdazod.mdb"));
    }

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
