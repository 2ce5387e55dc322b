#include "app/mainwindow.h"
#include "app/menucommands.h"
#include "connectformdriver.h"
#include "core/configini.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/session.h"
#include "operators/actions.h"
#include "support/files.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A company on the embedded file, to be moved to the test server: the program's connection is
// the file's, and target an empty database on the server.
struct EmbeddedCompany {
    QTemporaryDir dir;
    QString target = QStringLiteral("lanhe_copy_%1").arg(QCoreApplication::applicationPid());
    ScriptedResponder responder;
    bool ok = false;

    EmbeddedCompany() {
        setConfigIniPath(dir.filePath("config.ini"));
        session() = Session();
        session().CurOperCode = QStringLiteral("000");
        TestDb::serverAdmin(QStringLiteral("drop database if exists %1 with (force)").arg(target));
        ok = TestDb::serverAdmin(QStringLiteral("create database %1").arg(target)) &&
             Database::open(dir.filePath(Database::kFileName), true).ok() &&
             // money that the comparison afterwards has to find again
             TestSql::exec(
                 QStringLiteral("insert into T_employee (F_code, F_name, F_gongZI) values (?, ?, ?)"),
                 {"0001", QStringLiteral("王小明"), 3210.0125});
    }
    ~EmbeddedCompany() {
        Database::close();
        TestDb::serverAdmin(QStringLiteral("drop database if exists %1 with (force)").arg(target));
    }
    qint64 targetTables() const {
        return TestDb::serverCount(target, "select count(*) from information_schema.tables "
                                           "where table_schema = 'public'");
    }
};

// Fills the copy form with the target (a password that the trusting test server ignores) and
// presses 复制.
ConnectFormDriver::Step copyTo(const QString &database) {
    return [database](TDlgConnect *dlg) {
        Database::ServerSettings s = TestDb::server(database);
        s.password = QStringLiteral("copy-secret");
        ConnectFormDriver::typeServer(dlg, s);
        ConnectFormDriver::confirm(dlg);
    };
}

} // namespace

// 数据维护 → 复制到数据库服务器.
class TestServerCopy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    // Offered with the backup right while the embedded file is open, never on the server.
    void offeredWithTheBackupRightOnTheEmbeddedFile() {
        TestDb db;
        QVERIFY(db.ok());
        TFrmMain w;
        QAction *copy = w.copyToServerAction();
        QVERIFY(w.topMenu("数据维护")->actions().contains(copy));
        QVERIFY(!copy->isVisible()); // nobody has logged in yet
        w.applyActions({"501"});
        QCOMPARE(copy->isVisible(), !TestDb::onServer());
        w.applyActions({"502", "503", "504"});
        QVERIFY(!copy->isVisible());
        w.applyActions(permittedActions("000", ""));
        QCOMPARE(copy->isVisible(), !TestDb::onServer());
    }

    // A full copy reports the tables and rows and that counts and money sums agree, then offers
    // config.ini for the next start, without the password.
    void fullCopyReportsTheMatchAndOffersTheServer() {
        if (!TestDb::onServer())
            QSKIP("copies into the test database server");
        EmbeddedCompany company;
        QVERIFY(company.ok);
        TFrmMain w;
        w.applyActions(permittedActions("000", ""));
        ConnectFormDriver form;
        form.steps.enqueue(copyTo(company.target));
        company.responder.answers.enqueue(1); // yes, the next start opens the server
        w.copyToServerAction()->trigger();
        QCOMPARE(form.opened, 1);
        const QStringList said = company.responder.texts();
        QCOMPARE(said.size(), 3);
        QVERIFY2(said[0].startsWith("复制完成：") && said[0].endsWith("行；行数和金额合计核对一致。"),
                 qPrintable(said[0]));
        QCOMPARE(company.responder.messages[1].kind, int(MsgQuestion));
        QVERIFY2(said[1].contains("写入 config.ini"), qPrintable(said[1]));
        QVERIFY2(said[2].contains("请现在退出并重新启动程序"), qPrintable(said[2]));
        QCOMPARE(TestDb::serverCount(company.target, "select count(*) from Limits"), 57);
        QCOMPARE(TestDb::serverCount(company.target, "select count(*) from T_employee where F_code = '0001'"),
                 1);
        QCOMPARE(TestDb::serverCount(company.target, "select round(sum(F_gongZI) * 10000) from T_employee"),
                 32100125);
        QVERIFY(!Database::isServer()); // this run goes on with the file
        QVERIFY(Database::serverConfigured());
        QCOMPARE(configIni().readString("database", "name"), company.target);
        QVERIFY(!readFile(configIni().fileName()).contains("copy-secret"));
    }

    // Cancelling the progress window leaves the target empty and config.ini alone.
    void cancelLeavesTheTargetEmpty() {
        if (!TestDb::onServer())
            QSKIP("copies into the test database server");
        EmbeddedCompany company;
        QVERIFY(company.ok);
        TFrmMain w;
        w.applyActions(permittedActions("000", ""));
        ConnectFormDriver form;
        form.steps.enqueue(copyTo(company.target));
        ModalWatch<QProgressDialog> progress([](QProgressDialog *p) { p->cancel(); });
        w.copyToServerAction()->trigger();
        QVERIFY(progress.opened());
        QCOMPARE(company.responder.texts(), QStringList{"复制已取消，目标数据库保持为空。"});
        QCOMPARE(company.targetTables(), 0);
        QVERIFY(!QFile::exists(configIni().fileName()));
    }

    // A target that is not empty is refused before anything is copied, and the form comes back.
    void databaseInUseBringsTheFormBack() {
        if (!TestDb::onServer())
            QSKIP("copies into the test database server");
        TestDb inUse; // a database of the program on the server
        QVERIFY(inUse.ok());
        const QString name = Database::serverSettings().database;
        Database::close();
        EmbeddedCompany company;
        QVERIFY(company.ok);
        ConnectFormDriver form;
        form.steps.enqueue(copyTo(name));
        Database::ServerSettings shownAgain;
        form.steps.enqueue([&shownAgain](TDlgConnect *dlg) { shownAgain = dlg->server(); }); // cancelled
        ModalWatch<QProgressDialog> progress([](QProgressDialog *) {});
        RunCopyToServerCommand(nullptr);
        QCOMPARE(form.opened, 2);
        QCOMPARE(shownAgain.database, name);
        QCOMPARE(company.responder.texts().size(), 1);
        QVERIFY2(company.responder.texts()[0].contains("不是空的"), qPrintable(company.responder.texts()[0]));
        QVERIFY(!progress.opened());
        QCOMPARE(TestDb::serverCount(name, "select count(*) from T_employee where F_code = '0001'"), 0);
    }
};

REGISTER_TEST(TestServerCopy)
#include "tst_servercopy.moc"
