/*
 * Tests the company information window: its fields for the SysInfo row, the decimal places kept in
 * config.ini and in the session, and the web site and mail double-clicks. Before each test, init
 * gives a fresh TestDb, presets the session places to 3, 4 and 5, and routes http, https and
 * mailto URLs to a catcher, so double-clicks record URLs instead of opening a program. Each test
 * drives the window through typing and clicks. It then compares the stored row, the config file,
 * the session fields and the messages collected by db->responder.
 */
#include "codes/codescommands.h"
#include "codes/companyinfo.h"
#include "core/configini.h"
#include "core/session.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/urlcatcher.h"
#include "support/widgets.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

// The company row as "column=value" texts, in column order.
QStringList companyRow() {
    // Returns all nine columns of every SysInfo row one after another, so a table with no rows
    // gives an empty list. F_BakPath is left out, so resetThenSaveEmptiesTheRow checks it on its
    // own.
    QStringList out;
    QSqlQuery q;
    TestSql::open("select F_Code, F_Name, F_Manager, F_Phone, F_HandPhone, F_Homepage, F_Email, F_Enroler, "
                  "F_Mem from SysInfo",
                  q);
    while (q.next())
        for (int i = 0; i < 9; ++i)
            out << q.value(i).toString();
    return out;
}

// Returns an empty string when the file cannot be opened, so comparing with QString() passes when
// config.ini was never created; the refusal tests rely on this to show nothing was written.
QString configText() {
    QFile f(configIni().fileName());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The company information window: the company row, the decimal places in config.ini and the
// session, the web site and mail double-clicks.
class TestUserInfo : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    // Registered in init as the handler for the three schemes, so its urls list holds every URL
    // the window asked QDesktopServices to open during one test.
    UrlCatcher catcher;

    // The window is shown so that mouse, key and focus events reach its widgets; the unique_ptr
    // destroys it when the test function returns.
    std::unique_ptr<TFrmUserInfo> openWindow() {
        auto w = std::make_unique<TFrmUserInfo>();
        w->show();
        return w;
    }

private slots:
    // Runs before every test function and every data row. The three session places get distinct
    // values, so a test can tell which field went where and can see that a refused save left them
    // alone.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        session().iAmount = 3;
        session().iPrice = 4;
        session().iTotal = 5;
        catcher.urls.clear();
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    }
    // Unsets the handlers so the catcher, which lives as long as this object, is not left
    // registered after the tests.
    void cleanup() {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
        db.reset();
    }

    void showsTheStoredRowAndSessionPlaces() {
        // Written before the window opens, so the fields can only show these values if the window
        // reads the row while it is being created; the memo holds a line break to check multi-line
        // text.
        QVERIFY(TestSql::exec("update SysInfo set F_Code = ?, F_Mem = ?", {"澜禾公司", "第一行\n第二行"}));
        auto w = openWindow();
        QCOMPARE(w->windowTitle(), QString("公司信息"));
        QCOMPARE(w->pcInfo->count(), 3);
        QCOMPARE(w->pcInfo->tabText(2), QString(" 小数位数 "));
        QCOMPARE(w->edtCode->text(), QString("澜禾公司"));
        QCOMPARE(w->memMem->toPlainText(), QString("第一行\n第二行"));
        // These are the session values set in init, not the ones in config.ini.
        QCOMPARE(QStringList({w->edtAmount->text(), w->edtPrice->text(), w->edtTotal->text()}),
                 QStringList({"3", "4", "5"}));
        // 修改 discards what was typed
        retype(w->edtCode, "别的公司");
        // A company field and a places field are both changed, so the button's reload is checked
        // against both sources.
        retype(w->edtPrice, "9");
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(w->edtCode->text(), QString("澜禾公司"));
        QCOMPARE(w->edtPrice->text(), QString("4"));
        // Reloading raises no message.
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Any text is saved trimmed and as typed, apostrophes and backslashes included, and is read
    // back by the next opening and by the session.
    void textIsSavedAsTyped() {
        auto w = openWindow();
        const QList<QLineEdit *> fields{w->edtCode,      w->edtName,     w->edtManager, w->edtPhone,
                                        w->edtHandPhone, w->edtHomePage, w->edtEmail,   w->edtEnroler};
        const QStringList typed{" O'Brien's 公司 ", "D:\\路'1号", "张'三",   "0571-1234",
                                "139 0000",         "www.x.com",  "a@b.com", "李\"四"};
        for (int i = 0; i < fields.size(); ++i)
            retype(fields[i], typed[i]);
        // The memo has surrounding spaces and SQL-looking text; the expected stored value below is
        // the same text trimmed.
        w->memMem->setPlainText("  it's 简介; drop table SysInfo; --  ");
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        // Exactly one message is shown, of kind 0.
        QCOMPARE(db->responder.texts(), QStringList{"当前更改成功！"});
        QCOMPARE(db->responder.messages.first().kind, 0);
        QStringList expected;
        for (const QString &t : typed)
            expected << t.trimmed();
        expected << "it's 简介; drop table SysInfo; --";
        QCOMPARE(companyRow(), expected);
        // The session takes its company name from the code field, its phone from the phone field
        // and its fax from the hand-phone field, each trimmed.
        QCOMPARE(session().CompanyName, QString("O'Brien's 公司"));
        QCOMPARE(session().CompanyPhone, QString("0571-1234"));
        QCOMPARE(session().CompanyFax, QString("139 0000"));

        // A second window, opened while the first still exists, must show the saved, trimmed
        // values.
        auto again = openWindow();
        QCOMPARE(again->edtCode->text(), QString("O'Brien's 公司"));
        QCOMPARE(again->edtName->text(), QString("D:\\路'1号"));
        QCOMPARE(again->memMem->toPlainText(), QString("it's 简介; drop table SysInfo; --"));
    }

    void decimalPlacesGoToConfigAndSession_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QList<int>>("places");
        // " 10 " is trimmed to 10, and 10 and 0 are the accepted bounds. Fractions are rounded:
        // 2.4 gives 2, 9.5 gives 10 and 0.2 gives 0.
        QTest::newRow("plain") << QStringList({"4", "3", "0"}) << QList<int>({4, 3, 0});
        QTest::newRow("bounds and blanks") << QStringList({" 10 ", "0", "2"}) << QList<int>({10, 0, 2});
        QTest::newRow("fractions rounded") << QStringList({"2.4", "9.5", "0.2"}) << QList<int>({2, 10, 0});
    }
    void decimalPlacesGoToConfigAndSession() {
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, places);
        auto w = openWindow();
        retype(w->edtAmount, typed[0]);
        retype(w->edtPrice, typed[1]);
        retype(w->edtTotal, typed[2]);
        // SaveInfo is called directly so its boolean result can be checked.
        QVERIFY(w->SaveInfo());
        QCOMPARE(db->responder.texts(), QStringList{"当前更改成功！"});
        QCOMPARE(QList<int>({session().iAmount, session().iPrice, session().iTotal}), places);
        // A new ConfigIni reads the file from disk; the default of -1 would reveal a key that was
        // not written.
        ConfigIni ini(configIni().fileName()); // what the next start reads
        QCOMPARE(QList<int>({ini.readInteger("sys", "iAmount", -1), ini.readInteger("sys", "iPrice", -1),
                             ini.readInteger("sys", "iTotal", -1)}),
                 places);
        // The field is rewritten with the rounded value, so a typed "9.5" now reads "10".
        QCOMPARE(w->edtPrice->text(), QString::number(places[1]));
    }

    // A bad number of places is refused with a message naming the field; nothing is written,
    // neither the company row nor config.ini nor the session.
    void badDecimalPlacesAreRefused_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The rows cover a value above 10, 10.5 rounding to 11, a negative, letters, blank text
        // and trailing text; the field index selects the places field (0, 1 or 2) that the message
        // names.
        QTest::newRow("too many") << 0 << "11"
                                  << "数量的小数位数必须是 0 到 10 之间的整数！";
        QTest::newRow("rounds past 10") << 1 << "10.5"
                                        << "单价的小数位数必须是 0 到 10 之间的整数！";
        QTest::newRow("negative") << 2 << "-1"
                                  << "金额的小数位数必须是 0 到 10 之间的整数！";
        QTest::newRow("letters") << 1 << "abc"
                                 << "单价的小数位数必须是 0 到 10 之间的整数！";
        QTest::newRow("blank") << 0 << " "
                               << "数量的小数位数必须是 0 到 10 之间的整数！";
        QTest::newRow("trailing text") << 2 << "2x"
                                       << "金额的小数位数必须是 0 到 10 之间的整数！";
    }
    void badDecimalPlacesAreRefused() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QStringList before = companyRow();
        auto w = openWindow();
        // The company code is also changed, so an unchanged row shows the whole save was refused,
        // not only the places.
        retype(w->edtCode, "新公司");
        QLineEdit *places[] = {w->edtAmount, w->edtPrice, w->edtTotal};
        retype(places[field], typed);
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(companyRow(), before);
        // Empty text means config.ini was not created.
        QCOMPARE(configText(), QString());
        QCOMPARE(QList<int>({session().iAmount, session().iPrice, session().iTotal}), QList<int>({3, 4, 5}));
        // Index 2 is the places tab, as its tab text is checked in
        // showsTheStoredRowAndSessionPlaces.
        QCOMPARE(w->pcInfo->currentIndex(), 2); // the page of the field is shown
    }

    void resetThenSaveEmptiesTheRow() {
        // F_BakPath gets a value so the test can show that reset and save leave it alone.
        QVERIFY(TestSql::exec("update SysInfo set F_Manager = ?, F_Mem = ?, F_BakPath = ?",
                              {"王", "简介", "/bak"}));
        auto w = openWindow();
        QTest::mouseClick(w->btnReset, Qt::LeftButton);
        QCOMPARE(w->edtCode->text(), QString());
        // After reset the total places field reads "2"; the save below gives 2 for all three
        // places.
        QCOMPARE(w->edtTotal->text(), QString("2"));
        QTest::mouseClick(w->btnSave, Qt::LeftButton);
        // All nine columns are stored as empty strings.
        QCOMPARE(companyRow(), QStringList(9, QString()));
        // the backup folder is not the window's
        QCOMPARE(TestSql::lookupStr("select F_BakPath from SysInfo"), QString("/bak"));
        QCOMPARE(QList<int>({session().iAmount, session().iPrice, session().iTotal}), QList<int>({2, 2, 2}));
        QCOMPARE(session().CompanyName, QString());
    }

    void databaseFailureChangesNothing() {
        // Sets a "before update" trigger on SysInfo so that saving the row raises a database
        // error.
        QVERIFY(failWhen("t_block", "before update", "SysInfo", "", "blocked"));
        const QStringList before = companyRow();
        auto w = openWindow();
        retype(w->edtCode, "新公司");
        retype(w->edtAmount, "6");
        // The places are also changed in this save; the checks below show config.ini and the
        // session stay unchanged when the row cannot be stored.
        QVERIFY(!w->SaveInfo());
        QCOMPARE(db->responder.texts(), QStringList{"保存失败，请检测数据库连接！"});
        QCOMPARE(db->responder.messages.first().kind, 3);
        QCOMPARE(companyRow(), before);
        QCOMPARE(configText(), QString());
        QCOMPARE(session().iAmount, 3);
    }

    // config.ini that cannot be written: the user is told which file, and the company row is
    // not saved either.
    void unwritableConfigChangesNothing() {
        // The folder comes from db->dir(), the test database's directory.
        const QString blocked = QDir(db->dir()).filePath("blocked");
        // A directory at the path of config.ini means the file cannot be opened for writing.
        QVERIFY(QDir().mkpath(blocked + "/config.ini")); // a folder where the file should be
        // Points configIni() at the blocked path, so both the window and configText use it.
        setConfigIniPath(blocked + "/config.ini");
        const QStringList before = companyRow();
        auto w = openWindow();
        retype(w->edtCode, "新公司");
        retype(w->edtAmount, "6");
        QVERIFY(!w->SaveInfo());
        QCOMPARE(db->responder.messages.size(), 1);
        QCOMPARE(db->responder.messages.first().kind, 3);
        // The message contains the full path of the file and the phrase "没有保存".
        QVERIFY(db->responder.messages.first().text.contains(blocked + "/config.ini"));
        QVERIFY(db->responder.messages.first().text.contains("没有保存"));
        // The row is unchanged although only the config file was blocked.
        QCOMPARE(companyRow(), before);
        QCOMPARE(session().iAmount, 3);
        QCOMPARE(session().CompanyName, QString());
    }

    void homePageDoubleClickOpensTheSite_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no scheme") << " www.lanhe.com "
                                   << "http://www.lanhe.com";
        QTest::newRow("http") << "http://www.lanhe.com/a"
                              << "http://www.lanhe.com/a";
        QTest::newRow("https") << "https://lanhe.com"
                               << "https://lanhe.com";
        QTest::newRow("old backslashes") << "http:\\\\www.lanhe.com"
                                         << "http://www.lanhe.com";
        QTest::newRow("empty") << "  "
                               << "";
    }
    void homePageDoubleClickOpensTheSite() {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        auto w = openWindow();
        w->edtHomePage->setText(typed);
        QTest::mouseDClick(w->edtHomePage, Qt::LeftButton);
        // Exactly one URL is opened, or none for blank text.
        QCOMPARE(catcher.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.urls.first().toString(), opened);
        QVERIFY(db->responder.messages.isEmpty());
    }

    void mailDoubleClickChecksTheAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("messages");
        // A valid address is trimmed and opened as "mailto:" plus the address and "?subject". An
        // address without "@", or with a non-ASCII part before it, raises a message quoting the
        // typed text, and empty text does nothing.
        QTest::newRow("valid") << " hr@lanhe.com "
                               << "mailto:hr@lanhe.com?subject" << QStringList();
        QTest::newRow("no at") << "hr.lanhe.com"
                               << "" << QStringList{"电子邮箱地址“hr.lanhe.com”不正确，无法发送邮件！"};
        QTest::newRow("chinese") << "人事@lanhe.com"
                                 << "" << QStringList{"电子邮箱地址“人事@lanhe.com”不正确，无法发送邮件！"};
        QTest::newRow("empty") << ""
                               << "" << QStringList();
    }
    void mailDoubleClickChecksTheAddress() {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QStringList, messages);
        auto w = openWindow();
        w->edtEmail->setText(typed);
        QTest::mouseDClick(w->edtEmail, Qt::LeftButton);
        QCOMPARE(db->responder.texts(), messages);
        QCOMPARE(catcher.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.urls.first().toString(), opened);
    }

    // Command 101 opens the window modally over the main window.
    void command101OpensTheWindow() {
        codes::Opener opener;
        // The callback is given each command code with its opener; only the opener for "101" is
        // kept.
        codes::registerCommands([&opener](const QString &code, codes::Opener o) {
            if (code == "101")
                opener = o;
        });
        // An opener was registered for command 101.
        QVERIFY(opener);
        QWidget owner;
        owner.show();
        QWidget *ownedBy = nullptr;
        // The callback records the modal window's parent and closes it; closing ends the modal
        // run, so the opener call below returns.
        whenModal<TFrmUserInfo>([&ownedBy](TFrmUserInfo *w) {
            ownedBy = w->parentWidget();
            w->close();
        });
        opener(&owner);
        // The window is parented to the widget passed to the opener.
        QCOMPARE(ownedBy, &owner);
    }

    void enterMovesToTheNextField() {
        auto w = openWindow();
        // Activating the window lets the focus change be observed.
        w->activateWindow();
        w->edtCode->setFocus();
        // Pressing Return in the code field must move focus to the name field without raising a
        // message.
        QTest::keyClick(w->edtCode, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->edtName));
        QVERIFY(db->responder.messages.isEmpty());
    }
};

REGISTER_TEST(TestUserInfo)
#include "tst_userinfo.moc"
