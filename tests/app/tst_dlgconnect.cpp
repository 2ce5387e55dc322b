/*
 * Drives TDlgConnect offscreen the way a user would: it types server settings through
 * ConnectFormDriver, clicks the form's buttons, and reads the result label, the focus and the
 * settings the form returns. Each test gets a fresh TestDb in init and drops it in cleanup, so the
 * program's own connection exists before any form is built. The data-driven test checks that the
 * test button probes a separate connection and reports according to the mode, while the program's
 * connection stays as it was. The other tests cover the rules for confirming and the CopyTarget
 * layout.
 */
#include "app/connectdialog.h"
#include "connectformdriver.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

// The server form, worked offscreen as its user works it.
class TestDlgConnect : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db; // the program's own connection, which the form must leave alone

private slots:
    void init() {
        // A new TestDb for each test gives each case its own database and message responder, whose
        // recorded texts the confirm test reads.
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    // Resetting here tears down the database after each test, before the next init builds a new
    // one.
    void cleanup() { db.reset(); }

    // "测试连接" tries the typed settings on a connection of their own and says what it found,
    // for connecting the program or as the empty target of a copy.
    void testButtonSaysWhatItFound_data() {
        // Each row names a dialog mode, a target kind that the test body turns into settings,
        // whether the probe should report success, and a fragment the result label must contain.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("said");
        // Modes are stored as int in the data table and cast back to TDlgConnect::Mode in the test
        // body.
        const int connect = TDlgConnect::Recovery, copy = TDlgConnect::CopyTarget;
        QTest::newRow("nobody listens")
            << connect << "unreachable" << false << "无法连接数据库服务器 127.0.0.1:1。";
        QTest::newRow("copy: nobody listens")
            << copy << "unreachable" << false << "无法连接数据库服务器 127.0.0.1:1。";
        QTest::newRow("the program's database") << connect << "ours" << true << "连接成功：";
        QTest::newRow("an empty database") << connect << "empty" << true << "是空的，连接时将询问";
        QTest::newRow("copy: an empty database") << copy << "empty" << true << "是空的，可以复制到其中";
        // A copy needs an empty target, so the program's own database, which has tables, is
        // reported as a failure in CopyTarget mode although it connects in Recovery mode.
        QTest::newRow("copy: the program's database") << copy << "ours" << false << "不是空的";
        // This row keeps the default database name set in the test body, which no row ever
        // creates.
        QTest::newRow("no such database") << connect << "absent" << false << "上没有名为“lanhe_form_absent”";
    }
    void testButtonSaysWhatItFound() {
        QFETCH(int, mode);
        QFETCH(QString, target);
        QFETCH(bool, ok);
        QFETCH(QString, said);
        // The unreachable rows point at port 1 on the loopback address and need no server; every
        // other row needs the test server.
        if (target != "unreachable" && !TestDb::onServer())
            QSKIP("needs the test database server");
        // Starts from the test server's settings with a database name that nothing creates, then
        // changes host, port or database according to the target.
        Database::ServerSettings s = TestDb::server("lanhe_form_absent");
        if (target == "unreachable") {
            s.host = "127.0.0.1";
            s.port = 1;
        } else if (target == "ours") {
            // Uses the same database name as the program's current server connection.
            s.database = Database::serverSettings().database;
        } else if (target == "empty") {
            s.database = "lanhe_form_empty";
            // Dropping first clears any leftover from an earlier run, so the create that follows
            // does not fail on an existing database.
            TestDb::serverAdmin("drop database if exists lanhe_form_empty with (force)");
            QVERIFY(TestDb::serverAdmin("create database lanhe_form_empty"));
        }
        // Records the database the program is on, either the server database name or the file
        // path, to prove afterwards that testing in the form did not switch it.
        const QString before =
            Database::isServer() ? Database::serverSettings().database : Database::filePath();
        {
            TDlgConnect dlg{TDlgConnect::Mode(mode)};
            dlg.show();
            ConnectFormDriver::typeServer(&dlg, s);
            QVERIFY(dlg.serverChosen()); // typing into the server side chose it
            QTest::mouseClick(child<QPushButton>(&dlg, "btnTest"), Qt::LeftButton);
            QVERIFY2(child<QLabel>(&dlg, "lbResult")->text().contains(said),
                     qPrintable(child<QLabel>(&dlg, "lbResult")->text()));
            // The colour is the only success signal checked here: it must appear exactly when the
            // row expects ok.
            QCOMPARE(child<QLabel>(&dlg, "lbResult")->styleSheet().contains("#1a7f37"), ok); // green when ok
            // Testing must leave the form open; only confirming may close it.
            QVERIFY(dlg.isVisible());
        }
        // the program's connection is the one it was, and works
        QCOMPARE(Database::isServer() ? Database::serverSettings().database : Database::filePath(), before);
        // A query on the program's connection must still succeed and return the count the test
        // database starts with.
        QCOMPARE(TestSql::lookupInt("select count(*) from Limits"), 57);
        if (target == "empty") {
            // The empty target must still have no public tables, so the probe left it unchanged;
            // it is then dropped so later runs start clean.
            QCOMPARE(TestDb::serverCount(s.database, "select count(*) from information_schema.tables "
                                                     "where table_schema = 'public'"),
                     0);
            QVERIFY(TestDb::serverAdmin("drop database lanhe_form_empty with (force)"));
        }
    }

    // 连接 closes the form only when the chosen side is complete; the password is kept as typed.
    void confirmWantsTheChosenSideComplete() {
        TDlgConnect dlg(TDlgConnect::Recovery);
        dlg.show();
        QVERIFY(!dlg.serverChosen()); // the file side first
        auto *ok = child<QDialogButtonBox>(&dlg, "buttons")->button(QDialogButtonBox::Ok);
        QCOMPARE(ok->text(), QString("连接"));
        // With the file side chosen and no file typed, confirming keeps the form open and reports
        // through the responder instead.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QCOMPARE(db->responder.texts(), QStringList{"请选择数据库文件。"});

        // Typing into a server field switches the chosen side; the padded host checks trimming
        // once the form is accepted.
        retype(child<QLineEdit>(&dlg, "edHost"), "  db.example  ");
        QVERIFY(dlg.serverChosen());
        // Host and user are filled but the database is not, so confirming names the missing field
        // and moves focus to it.
        retype(child<QLineEdit>(&dlg, "edUser"), "clerk");
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QCOMPARE(db->responder.texts().last(), QString("请填写数据库名称。"));
        QCOMPARE(dlg.focusWidget(), child<QLineEdit>(&dlg, "edDatabase"));

        typeText(child<QLineEdit>(&dlg, "edDatabase"), "lanhehr");
        auto *password = child<QLineEdit>(&dlg, "edPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The password is padded like the host, to contrast what each keeps.
        typeText(password, " pass word ");
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const Database::ServerSettings s = dlg.server();
        QCOMPARE(s.host, QString("db.example"));
        // No port was typed, so this is the form's default port.
        QCOMPARE(s.port, 5432);
        QCOMPARE(s.database, QString("lanhehr"));
        QCOMPARE(s.user, QString("clerk"));
        QCOMPARE(s.password, QString(" pass word ")); // never trimmed
    }

    // As the target of a copy the form shows the server side only.
    void copyTargetShowsTheServerOnly() {
        TDlgConnect dlg(TDlgConnect::CopyTarget);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("复制到数据库服务器"));
        // In CopyTarget mode the server side is chosen as soon as the form shows, without any
        // typing.
        QVERIFY(dlg.serverChosen());
        QVERIFY(!child<QRadioButton>(&dlg, "rbFile")->isVisible());
        QVERIFY(!child<QLineEdit>(&dlg, "edFile")->isVisible());
        QVERIFY(child<QLineEdit>(&dlg, "edDatabase")->isVisible());
        QCOMPARE(child<QDialogButtonBox>(&dlg, "buttons")->button(QDialogButtonBox::Ok)->text(),
                 QString("复制"));
    }
};

REGISTER_TEST(TestDlgConnect)
#include "tst_dlgconnect.moc"
