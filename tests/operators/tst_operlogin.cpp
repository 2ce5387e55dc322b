/*
 * Qt Test cases for operator login: the login dialog, the session loaded at login, the rights
 * handed to a host, the department restriction, decimal places from config.ini, and password
 * hashing. The data rows show mode 0 as start-up and mode 1 as change of operator. Each test runs
 * on a fresh TestDb and inserts operators with SavePass. Outcomes are read from the responder's
 * message texts and kinds, from the global session(), and from config.ini. LoginWindow wraps a
 * TfrmOperLogin and reaches its fields by object name, while FakeHost records what SetLimits and
 * RunLogin pass to the host. Failed attempts share one counter, and the fourth closes the dialog
 * without changing the session or config.ini.
 */
#include "core/configini.h"
#include "core/database.h"
#include "core/dberror.h"
#include "core/deptrestriction.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "operators/actions.h"
#include "operators/login.h"
#include "operators/loginwindow.h"
#include "operators/passwordchange.h"
#include "operators/sessionload.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Inserts an operator whose password goes through SavePass, so logins are checked against the
// stored form rather than plain text. disabled fills F_Flag, and the last two arguments fill
// F_deptFlag and F_deptQX.
void addOperator(const QString &code, const QString &name, const QString &password, const QString &part = {},
                 int disabled = 0, int deptFlag = 0, const QString &deptQX = {}) {
    QVERIFY(
        TestSql::exec(QStringLiteral("insert into OperList (F_Code, F_Name, F_PassWord, F_PartCode, F_Flag, "
                                     "F_deptFlag, F_deptQX) values (?, ?, ?, ?, ?, ?, ?)"),
                      {code, name, SavePass(password), part, disabled, deptFlag, deptQX}));
}

// A session that no login would produce, to see whether a login replaced or kept it.
Session previousSession() {
    // Every field differs from what a login sets for 000 (for example, the company name and the
    // decimal places). A partial overwrite therefore shows up in a fields() comparison.
    Session s;
    s.CurOperCode = QStringLiteral("prev");
    s.CurOperName = QStringLiteral("前任");
    s.CurPartCode = QStringLiteral("R9");
    s.CurDeptFlag = 2;
    s.CurDeptScope = QStringLiteral("'五车间'");
    s.CompanyName = QStringLiteral("旧公司");
    s.CompanyPhone = QStringLiteral("1");
    s.CompanyFax = QStringLiteral("2");
    s.iAmount = 5;
    s.iPrice = 6;
    s.iTotal = 7;
    s.FmtAmount = QStringLiteral("a");
    s.FmtPrice = QStringLiteral("p");
    s.FmtTotal = QStringLiteral("t");
    return s;
}

// Turns the session's fields into strings, in a fixed order, so two sessions compare in one
// QCOMPARE that shows which field differs. Permissions are not among these fields.
QStringList fields(const Session &s) {
    return {s.CurOperCode,
            s.CurOperName,
            s.CurPartCode,
            QString::number(s.CurDeptFlag),
            s.CurDeptScope,
            s.CompanyName,
            s.CompanyPhone,
            s.CompanyFax,
            QString::number(s.iAmount),
            QString::number(s.iPrice),
            QString::number(s.iTotal),
            s.FmtAmount,
            s.FmtPrice,
            s.FmtTotal};
}

// "abc" stored by the older PBKDF2 scheme (60000 rounds of SHA-256, salt "0123456789abcdef").
const QString kOldHashOfAbc = QStringLiteral(
    "pbkdf2-sha256$60000$MDEyMzQ1Njc4OWFiY2RlZg==$9QXPhRxyNKUO9UNlaA5Gka1fcw0lg0Yl7eY9UOrAekE=");

// The raw F_PassWord value for a code, read with a bound parameter.
QString storedPassword(const QString &code) {
    return TestSql::lookupStr("select F_PassWord from OperList where F_Code = ?", {code});
}

// Records each applyActions call as one set and each name shown, in call order, so tests can count
// the calls as well as check their contents.
class FakeHost : public LoginHost {
public:
    QList<QSet<QString>> applied;
    QStringList shown;
    void applyActions(const QSet<QString> &visibleActions) override { applied << visibleActions; }
    void showOperator(const QString &operName) override { shown << operName; }
};

// Shows a login dialog in the given mode and finds its fields and buttons by object name.
// findChild leaves a pointer null if no child has that name.
struct LoginWindow {
    explicit LoginWindow(int mode) : dlg(mode) {
        dlg.show();
        code = dlg.findChild<QLineEdit *>(QStringLiteral("edtOperCode"));
        name = dlg.findChild<QLineEdit *>(QStringLiteral("edtOperName"));
        pass = dlg.findChild<QLineEdit *>(QStringLiteral("edtPassWord"));
        ok = dlg.findChild<QPushButton *>(QStringLiteral("btnOk"));
        cancel = dlg.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    }
    // Types code and password into the fields (replacing their text) and clicks 确定.
    void attempt(const QString &c, const QString &p) {
        // Clears the field first because keyClicks appends to any text already there, such as a
        // code the dialog pre-filled.
        code->clear();
        QTest::keyClicks(code, c);
        pass->clear();
        QTest::keyClicks(pass, p);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    TfrmOperLogin dlg;
    QLineEdit *code = nullptr, *name = nullptr, *pass = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr;
};

// The question asked after a login with an empty password. The RunLogin tests expect it; a bare
// login dialog does not ask it.
const QString kEmptyPasswordQuestion =
    QStringLiteral("您的登录密码为空，任何人都可以用您的编号登录。\n是否现在设置密码？");

} // namespace

// Login writes the global session() and config.ini. Many tests therefore set session() =
// previousSession() first and compare afterwards to see whether a login replaced or kept it.
class TestOperLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    QStringList texts() const { return db->responder.texts(); }
    // The kind of each recorded message, in the same order as texts().
    QList<int> kinds() const {
        QList<int> out;
        for (const auto &m : db->responder.messages)
            out << m.kind;
        return out;
    }

private slots:
    // Each test gets a fresh database. In it, 000 exists with an empty password, as the first test
    // shows.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    void superUserLogsInOnFreshDatabase() {
        // Set first so every value checked below must come from the login and not from an earlier
        // test.
        session() = previousSession();
        LoginWindow w(0);
        QCOMPARE(w.dlg.windowTitle(), QStringLiteral("登录窗口"));
        QCOMPARE(w.code->text(), QString());
        QCOMPARE(w.pass->echoMode(), QLineEdit::Password);
        QVERIFY(w.name->isReadOnly());
        w.attempt(QStringLiteral("000"), QString());
        // The dialog alone asks nothing about the empty password; that question comes from
        // RunLogin.
        QCOMPARE(texts(), QStringList());
        QCOMPARE(w.dlg.result(), int(QDialog::Accepted));
        QVERIFY(!w.dlg.isVisible());

        const Session &s = session();
        QCOMPARE(s.CurOperCode, QStringLiteral("000"));
        QCOMPARE(s.CurOperName, QStringLiteral("系统管理员"));
        QCOMPARE(s.CurPartCode, QString());
        QCOMPARE(s.CurDeptFlag, 0);
        QCOMPARE(s.CurDeptScope, QString());
        QCOMPARE(s.CompanyName, QStringLiteral("我的公司"));
        QCOMPARE(s.iAmount, 2);
        QCOMPARE(s.FmtAmount, QStringLiteral("0.##"));
        QCOMPARE(s.FmtPrice, QStringLiteral(",0.00##")); // a price shows the decimals it holds
        // The code of the operator who logged in is stored under Config/CurOperCode, which the
        // dialog offers at its next start.
        QCOMPARE(configIni().readString("Config", "CurOperCode"), QStringLiteral("000"));
        // The count of actions permitted to the super user, with no role.
        QCOMPARE(permittedActions(s.CurOperCode, s.CurPartCode).size(), 57);
    }

    void lastOperatorIsOfferedWithName() {
        addOperator("001", "张三", "abc");
        // Written under lower-case section and key names, unlike the "Config"/"CurOperCode" used
        // elsewhere. The dialog still offers the code and its name.
        QVERIFY(configIni().writeString("config", "curopercode", "001"));
        LoginWindow w(0);
        QCOMPARE(w.code->text(), QStringLiteral("001"));
        QCOMPARE(w.name->text(), QStringLiteral("张三"));
    }

    // Every lookup uses the trimmed code: the same operator, its own password.
    void codeWithSpacesIsTheSameOperator() {
        addOperator("001", "张三", "abc");
        addOperator(" 001", "冒名", "");
        LoginWindow w(1);
        // untrimmed, this would be the other row with its empty password
        w.attempt(QStringLiteral(" 001"), QString());
        // The empty password is checked against 001's own row and fails. The name shown becomes
        // 001's.
        QCOMPARE(texts(), QStringList{QStringLiteral("用户名或密码不正确，请重新输入！")});
        QCOMPARE(w.name->text(), QStringLiteral("张三"));
        QVERIFY(w.dlg.isVisible());
        w.attempt(QStringLiteral("  001  "), QStringLiteral("abc"));
        QCOMPARE(w.dlg.result(), int(QDialog::Accepted));
        QCOMPARE(session().CurOperCode, QStringLiteral("001"));
        QCOMPARE(session().CurOperName, QStringLiteral("张三"));
        QCOMPARE(configIni().readString("Config", "CurOperCode"), QStringLiteral("001"));
    }

    void nameFollowsCodeWhenLeavingField() {
        addOperator("001", "张三", "abc");
        LoginWindow w(0);
        w.dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.dlg));
        w.code->setFocus();
        // Typing alone does not look up the name. Leaving the field with Tab does, and the leading
        // space is trimmed before the lookup.
        QTest::keyClicks(w.code, " 001");
        QCOMPARE(w.name->text(), QString());
        QTest::keyClick(w.code, Qt::Key_Tab);
        QCOMPARE(w.name->text(), QStringLiteral("张三"));
    }

    // A code changed without leaving the field is checked against its own operator, not the
    // name still shown.
    void codeIsLookedUpAgainOnOk() {
        addOperator("001", "张三", "abc");
        addOperator("002", "李四", "xyz");
        QVERIFY(configIni().writeString("Config", "CurOperCode", "001"));
        LoginWindow w(1);
        QCOMPARE(w.name->text(), QStringLiteral("张三"));
        // setText does not leave the field, so the name still shown belongs to 001 until 确定 looks
        // up the code again.
        w.code->setText(QStringLiteral("002"));
        w.pass->setText(QStringLiteral("abc"));
        w.ok->click();
        QCOMPARE(texts(), QStringList{QStringLiteral("用户名或密码不正确，请重新输入！")});
        // The failed attempt also refreshes the name to match the code that was checked.
        QCOMPARE(w.name->text(), QStringLiteral("李四"));
        w.code->setText(QStringLiteral("002"));
        w.pass->setText(QStringLiteral("xyz"));
        w.ok->click();
        QCOMPARE(w.dlg.result(), int(QDialog::Accepted));
        QCOMPARE(session().CurOperName, QStringLiteral("李四"));
    }

    // Neither an empty code nor an unknown one counts as a failed attempt.
    void emptyAndUnknownCodesAreNotCounted() {
        LoginWindow w(0);
        // Eight attempts in total. If these counted, the fourth would have closed the dialog, as
        // fourFailures shows.
        for (int i = 0; i < 4; ++i)
            w.attempt(QStringLiteral("   "), QString());
        for (int i = 0; i < 4; ++i)
            w.attempt(QStringLiteral("999"), QString());
        QStringList expect;
        for (int i = 0; i < 4; ++i)
            expect << QStringLiteral("请选择用户！");
        for (int i = 0; i < 4; ++i)
            expect << QStringLiteral("此操作员并不存在，请重新选择操作员！");
        QCOMPARE(texts(), expect);
        // All eight messages are recorded with kind 0.
        QCOMPARE(kinds(), QList<int>(8, 0));
        QVERIFY(w.dlg.isVisible());
        QCOMPARE(w.name->text(), QString());
    }

    void fourFailures_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("expectTexts");
        QTest::addColumn<QList<int>>("expectKinds");
        const QString wrong = QStringLiteral("用户名或密码不正确，请重新输入！");
        const QString off = QStringLiteral("此操作员已被禁用！");
        const QString illegal = QStringLiteral("非法操作员!");
        const QString change = QStringLiteral("更换操作员失败!");
        // For a wrong password, the fourth attempt shows only the closing message, so there are
        // four texts. For a disabled operator or role, the fourth attempt still shows the disabled
        // message before the closing one, so those rows list five. The closing text depends on the
        // mode.
        QTest::newRow("wrong password at start-up")
            << 0 << "001"
            << "bad" << QStringList{wrong, wrong, wrong, illegal} << QList<int>{0, 0, 0, 3};
        QTest::newRow("wrong password on change")
            << 1 << "001"
            << "bad" << QStringList{wrong, wrong, wrong, change} << QList<int>{0, 0, 0, 3};
        QTest::newRow("super user wrong password")
            << 1 << "000"
            << "x" << QStringList{wrong, wrong, wrong, change} << QList<int>{0, 0, 0, 3};
        // 003 is disabled by its own F_Flag. 004 is disabled through its role R2, whose F_Flag is
        // set in the test.
        QTest::newRow("disabled at start-up")
            << 0 << "003"
            << "pw" << QStringList{off, off, off, off, illegal} << QList<int>{2, 2, 2, 2, 3};
        QTest::newRow("disabled on change")
            << 1 << "003"
            << "pw" << QStringList{off, off, off, off, change} << QList<int>{2, 2, 2, 2, 3};
        QTest::newRow("disabled role at start-up")
            << 0 << "004"
            << "pw" << QStringList{off, off, off, off, illegal} << QList<int>{2, 2, 2, 2, 3};
        QTest::newRow("disabled role on change")
            << 1 << "004"
            << "pw" << QStringList{off, off, off, off, change} << QList<int>{2, 2, 2, 2, 3};
    }
    void fourFailures() {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QStringList, expectTexts);
        QFETCH(QList<int>, expectKinds);
        addOperator("001", "张三", "abc");
        addOperator("003", "王五", "pw", "R1", 1);
        addOperator("004", "赵六", "pw", "R2");
        QVERIFY(TestSql::exec("insert into PartList (F_Code, F_Name, F_Flag) values ('R2', '停用', 1)"));
        // Both config.ini and the session hold values no login would write, so the test can see
        // that the rejected dialog left them alone.
        QVERIFY(configIni().writeString("Config", "CurOperCode", "prev"));
        session() = previousSession();

        LoginWindow w(mode);
        // The first three counted failures keep the dialog open.
        for (int i = 0; i < 3; ++i) {
            w.attempt(code, password);
            QVERIFY(w.dlg.isVisible());
        }
        w.attempt(code, password);
        QCOMPARE(texts(), expectTexts);
        QCOMPARE(kinds(), expectKinds);
        QVERIFY(!w.dlg.isVisible());
        QCOMPARE(w.dlg.result(), int(QDialog::Rejected));
        // The whole session is unchanged after the rejection.
        QCOMPARE(fields(session()), fields(previousSession()));
        QCOMPARE(configIni().readString("Config", "CurOperCode"), QStringLiteral("prev"));
    }

    // Failures of both kinds share one counter.
    void disabledAndWrongShareTheCounter() {
        addOperator("001", "张三", "abc");
        addOperator("003", "王五", "pw", QString(), 1);
        LoginWindow w(1);
        w.attempt("003", "pw");
        w.attempt("001", "bad");
        w.attempt("003", "pw");
        // Three failures of mixed kinds still leave the dialog open; the fourth attempt closes it.
        QVERIFY(w.dlg.isVisible());
        w.attempt("001", "bad");
        // The fourth attempt is a wrong password, so only the closing message follows the earlier
        // ones.
        QCOMPARE(texts(), (QStringList{"此操作员已被禁用！", "用户名或密码不正确，请重新输入！",
                                       "此操作员已被禁用！", "更换操作员失败!"}));
        QCOMPARE(w.dlg.result(), int(QDialog::Rejected));
    }

    // A disabled operator with a wrong password is told only that the password is wrong.
    void disabledOperatorWithWrongPassword() {
        addOperator("003", "王五", "pw", QString(), 1);
        LoginWindow w(0);
        w.attempt("003", "nope");
        QCOMPARE(texts(), QStringList{"用户名或密码不正确，请重新输入！"});
    }

    void cancelKeepsSession_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("start-up") << 0;
        QTest::newRow("change") << 1;
    }
    void cancelKeepsSession() {
        QFETCH(int, mode);
        session() = previousSession();
        LoginWindow w(mode);
        // A code is typed, but the dialog is cancelled before any check.
        QTest::keyClicks(w.code, "000");
        QTest::mouseClick(w.cancel, Qt::LeftButton);
        QCOMPARE(w.dlg.result(), int(QDialog::Rejected));
        QVERIFY(!w.dlg.isVisible());
        QCOMPARE(texts(), QStringList());
        QCOMPARE(fields(session()), fields(previousSession()));
    }

    void escapeAndCloseDoNothing() {
        LoginWindow w(0);
        // Escape closes the dialog neither from the dialog itself nor from the code field.
        QTest::keyClick(&w.dlg, Qt::Key_Escape);
        QVERIFY(w.dlg.isVisible());
        QTest::keyClick(w.code, Qt::Key_Escape);
        QVERIFY(w.dlg.isVisible());
        // close() returns false, so the close is refused and the window stays.
        QVERIFY(!w.dlg.close());
        QVERIFY(w.dlg.isVisible());
        // The window uses customised decorations without a close button.
        QVERIFY(w.dlg.windowFlags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!w.dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    // Enter walks from the code to the password; Enter on the password logs in at once.
    void enterMovesThroughTheFields() {
        addOperator("001", "张三", "abc");
        LoginWindow w(0);
        w.dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.dlg));
        // Focus starts in the code field when the dialog becomes active.
        QCOMPARE(QApplication::focusWidget(), w.code);
        QTest::keyClicks(w.code, "001");
        QTest::keyClick(w.code, Qt::Key_Return);
        // Return moves focus to the password and also looks up the name for the code.
        QCOMPARE(QApplication::focusWidget(), w.pass);
        QCOMPARE(w.name->text(), QStringLiteral("张三"));
        QTest::keyClicks(w.pass, "abc");
        // The keypad Enter on the password submits the dialog the way 确定 does.
        QTest::keyClick(w.pass, Qt::Key_Enter);
        QCOMPARE(w.dlg.result(), int(QDialog::Accepted));
        QVERIFY(!w.dlg.isVisible());
        QCOMPARE(session().CurOperCode, QStringLiteral("001"));
    }

    void roleGivesExactlyItsRights() {
        addOperator("001", "张三", "", "R1");
        addOperator("002", "李四", "", "R2");
        // R1 gets three rights. R3's right belongs to a role no operator holds, so it must not
        // appear in any set applied below.
        for (const auto &[part, code] : {std::pair{"R1", "201"}, {"R1", "305"}, {"R1", "507"}, {"R3", "101"}})
            QVERIFY(
                TestSql::exec("insert into PartLimit (F_PartCode, F_LmtCode) values (?, ?)", {part, code}));

        LoginWindow w(1);
        w.attempt("001", "");
        QCOMPARE(w.dlg.result(), int(QDialog::Accepted));
        QCOMPARE(session().CurPartCode, QStringLiteral("R1"));
        FakeHost host;
        // SetLimits hands the operator's rights to the host in one call and shows the operator's
        // name once.
        SetLimits(&host);
        QCOMPARE(host.applied, (QList<QSet<QString>>{{"201", "305", "507"}}));
        QCOMPARE(host.shown, QStringList{"张三"});
        // Those three rights make exactly three menus visible.
        QCOMPARE(visibleMenus(host.applied.first()), (QSet<QString>{"人事管理", "工资管理", "数据维护"}));

        // 002's role R2 has no rights, so the host gets one empty set, no menu becomes visible and
        // no message is shown.
        QVERIFY(loadSession("002", "李四"));
        FakeHost none;
        SetLimits(&none);
        QCOMPARE(none.applied, QList<QSet<QString>>{QSet<QString>()});
        QVERIFY(visibleMenus(none.applied.first()).isEmpty());
        QCOMPARE(texts(), QStringList());
    }

    void rightsQueryFailureIsReported() {
        addOperator("001", "张三", "", "R1");
        QVERIFY(loadSession("001", "张三"));
        // Dropping the rights table makes the rights query fail.
        QVERIFY(TestSql::exec("drop table PartLimit"));
        DbError unread;
        // The query fails quietly: it returns an empty set and reports the failure only through
        // the DbError.
        QVERIFY(permittedActions("001", "R1", &unread).isEmpty());
        QVERIFY(unread.isError());
        QCOMPARE(texts(), QStringList()); // the query itself says nothing
        FakeHost host;
        // SetLimits still applies one empty set, then shows one data-connection message of kind 3.
        SetLimits(&host);
        QCOMPARE(host.applied, QList<QSet<QString>>{QSet<QString>()});
        QCOMPARE(texts(), QStringList{"操作失败，请检查数据连接... "});
        QCOMPARE(kinds(), QList<int>{3});
    }

    void departmentOfOperator_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("deptQX");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("visible");
        // Flag 0 means no restriction. With flag 1, the scope is the department of the employee
        // whose code matches the operator code, ignoring case; deptQX is ignored, and an operator
        // with no matching employee sees nobody. With flag 2, the scope is deptQX exactly as
        // stored.
        QTest::newRow("all departments") << "E01" << 0 << ""
                                         << "" << QStringList{"E01", "E02", "E03"};
        QTest::newRow("own department") << "E01" << 1 << "'二车间'"
                                        << "一车间" << QStringList{"E01", "E03"};
        QTest::newRow("own department, other case") << "e02" << 1 << ""
                                                    << "二车间" << QStringList{"E02"};
        QTest::newRow("own department, not an employee") << "X09" << 1 << ""
                                                         << "" << QStringList{};
        QTest::newRow("listed departments") << "X09" << 2 << "'二车间'"
                                            << "'二车间'" << QStringList{"E02"};
        QTest::newRow("super user") << "000" << 0 << ""
                                    << "" << QStringList{"E01", "E02", "E03"};
    }
    void departmentOfOperator() {
        QFETCH(QString, code);
        QFETCH(int, flag);
        QFETCH(QString, deptQX);
        QFETCH(QString, scope);
        QFETCH(QStringList, visible);
        // Three employees, where E01 and E03 share a department. The employee code is also used as
        // the name.
        for (const auto &[c, d] : {std::pair{"E01", "一车间"}, {"E02", "二车间"}, {"E03", "一车间"}})
            QVERIFY(
                TestSql::exec("insert into t_employee (F_code, F_name, F_dept) values (?, ?, ?)", {c, c, d}));
        // 000 is already in the database. Other codes are added with the row's flag and deptQX.
        if (code != "000")
            addOperator(code, "某人", "", "R1", 0, flag, deptQX);
        session() = previousSession();
        QVERIFY(loadSession(code, "某人"));
        QCOMPARE(session().CurDeptFlag, flag);
        QCOMPARE(session().CurDeptScope, scope);

        // The fragment goes between "where 1=1 " and "order by" with its values bound in order.
        // When it is not empty, it must start with its own connective and end with a space, or the
        // prepare fails.
        const SqlPart part = deptRestriction();
        QSqlQuery q(Database::db());
        QVERIFY(q.prepare("select F_code from t_employee where 1=1 " + part.sql + "order by F_code"));
        for (const QVariant &v : part.binds)
            q.addBindValue(v);
        QVERIFY(q.exec());
        QStringList got;
        while (q.next())
            got << q.value(0).toString();
        QCOMPARE(got, visible);
    }

    void companyAndDecimalPlaces_data() {
        QTest::addColumn<QStringList>("written"); // iAmount, iPrice, iTotal in config.ini ("" = missing)
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<QStringList>("formats"); // empty: not checked
        // Traced from the rows: amount 2 gives "0.##" and 3 gives "0.###", so every decimal is
        // optional. Price 2 gives ",0.00##" and 4 gives ",0.0000". Total 2 gives ",0.00" and 3
        // gives ",0.00#", so two decimals are fixed and the rest optional.
        QTest::newRow("missing keys")
            << QStringList{"", "", ""} << QList<int>{2, 2, 2} << QStringList{"0.##", ",0.00##", ",0.00"};
        QTest::newRow("3 and 4") << QStringList{"3", "4", "3"} << QList<int>{3, 4, 3}
                                 << QStringList{"0.###", ",0.0000", ",0.00#"};
        // 0 and 10 are both accepted, so the range is inclusive at both ends. Formats are not
        // checked for this row.
        QTest::newRow("range ends") << QStringList{"0", "10", "1"} << QList<int>{0, 10, 1} << QStringList{};
        // 11, -1 and a non-number each fall back to 2 places.
        QTest::newRow("out of range and junk") << QStringList{"11", "-1", "abc"} << QList<int>{2, 2, 2}
                                               << QStringList{"0.##", ",0.00##", ",0.00"};
    }
    void companyAndDecimalPlaces() {
        QFETCH(QStringList, written);
        QFETCH(QList<int>, places);
        QFETCH(QStringList, formats);
        const QStringList keys{"iAmount", "iPrice", "iTotal"};
        // Only non-empty entries are written, so "" leaves that key missing from the SYS section.
        for (int i = 0; i < 3; ++i)
            if (!written[i].isEmpty())
                QVERIFY(configIni().writeString("SYS", keys[i], written[i]));
        // F_Code, F_Phone and F_HandPhone are read into the company name, phone and fax. The name
        // contains an apostrophe to show it survives the round trip.
        QVERIFY(TestSql::exec("update SysInfo set F_Code = ?, F_Phone = ?, F_HandPhone = ?",
                              {"澜禾's 公司", "0571-1", "0571-2"}));
        session() = previousSession();
        QVERIFY(loadSession("000", "系统管理员"));
        const Session &s = session();
        QCOMPARE((QList<int>{s.iAmount, s.iPrice, s.iTotal}), places);
        if (!formats.isEmpty())
            QCOMPARE((QStringList{s.FmtAmount, s.FmtPrice, s.FmtTotal}), formats);
        QCOMPARE(s.CompanyName, QStringLiteral("澜禾's 公司"));
        QCOMPARE(s.CompanyPhone, QStringLiteral("0571-1"));
        QCOMPARE(s.CompanyFax, QStringLiteral("0571-2"));
    }

    // Operators that cannot be read: one message with the cause, not a missing operator, and the
    // window stays.
    void unreadableOperatorsAreSaidOnce() {
        QVERIFY(TestSql::exec("drop table OperList"));
        LoginWindow w(1);
        // The operator lookup fails because OperList is gone.
        w.attempt("001", "");
        QCOMPARE(texts(), QStringList{"操作失败，请检查数据连接... "});
        // One message of kind 3 about the connection, not the unknown-operator message, and the
        // dialog stays open.
        QCOMPARE(kinds(), QList<int>{3});
        QVERIFY(w.dlg.isVisible());
    }

    // A load that cannot read everything changes nothing: not the session, not config.ini.
    void failedLoadKeepsEverything() {
        addOperator("001", "张三", "");
        QVERIFY(configIni().writeString("Config", "CurOperCode", "prev"));
        // With SysInfo gone, the operator check passes but the session load cannot read the
        // company data.
        QVERIFY(TestSql::exec("drop table SysInfo"));
        session() = previousSession();
        LoginWindow w(1);
        w.attempt("001", "");
        QCOMPARE(texts(), QStringList{"操作失败，请检查数据连接... "});
        QVERIFY(w.dlg.isVisible());
        QCOMPARE(fields(session()), fields(previousSession()));
        QCOMPARE(configIni().readString("Config", "CurOperCode"), QStringLiteral("prev"));
    }

    void runLoginAppliesRights() {
        FakeHost host;
        db->responder.answers.enqueue(2); // no password now
        bool seen = false;
        // The handler types 000 and clicks 确定 in the modal login dialog, and seen records that it
        // ran. The queued answer 2 declines setting a password.
        whenModal<TfrmOperLogin>(
            [](TfrmOperLogin *dlg) {
                QTest::keyClicks(child<QLineEdit>(dlg, "edtOperCode"), "000");
                child<QPushButton>(dlg, "btnOk")->click();
            },
            &seen);
        // RunLogin returns true after a successful login and applies the rights and the operator's
        // name to the host once.
        QVERIFY(RunLogin(1, &host));
        QVERIFY(seen);
        QCOMPARE(host.applied.size(), 1);
        // The same 57 actions that the first test counts for the super user.
        QCOMPARE(host.applied.first().size(), 57);
        QCOMPARE(host.shown, QStringList{"系统管理员"});
        QCOMPARE(texts(), QStringList{kEmptyPasswordQuestion});
    }

    // A login with the empty password asks at once whether to set one; yes opens the password
    // window, where the new password is set.
    void emptyPasswordOffersPasswordWindow_data() {
        QTest::addColumn<QString>("password"); // the operator's password
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("windows");        // password windows opened
        QTest::addColumn<QString>("afterwards"); // the password that fits afterwards
        // Yes opens the password window once. That window sets " n3w " with its spaces, and
        // afterwards the stored password matches exactly that string.
        QTest::newRow("yes") << "" << 1 << QStringList{kEmptyPasswordQuestion, "更改口令成功！"} << 1
                             << " n3w ";
        QTest::newRow("no") << "" << 2 << QStringList{kEmptyPasswordQuestion} << 0 << "";
        QTest::newRow("not empty: not asked") << "abc" << 1 << QStringList{} << 0 << "abc";
        // A password of one space is not empty, so no question is asked.
        QTest::newRow("spaces: not asked") << " " << 1 << QStringList{} << 0 << " ";
    }
    void emptyPasswordOffersPasswordWindow() {
        QFETCH(QString, password);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, windows);
        QFETCH(QString, afterwards);
        addOperator("001", "张三", password);
        db->responder.answers.enqueue(answer);
        bool seen = false;
        whenModal<TfrmOperLogin>(
            [password](TfrmOperLogin *dlg) {
                child<QLineEdit>(dlg, "edtOperCode")->setText("001");
                child<QLineEdit>(dlg, "edtPassWord")->setText(password);
                child<QPushButton>(dlg, "btnOk")->click();
            },
            &seen);
        // Runs in the password window: checks the operator label, fills both new-password fields
        // with the same text, and confirms.
        ModalWatch<TfrmModPass> change([](TfrmModPass *w) {
            QCOMPARE(w->operatorLabel()->text(), QStringLiteral("当前操作员：张三 "));
            w->newEdit()->setText(" n3w ");
            w->repeatEdit()->setText(" n3w ");
            w->okButton()->click();
        });
        FakeHost host;
        QVERIFY(RunLogin(0, &host));
        QVERIFY(seen);
        QCOMPARE(session().CurOperCode, QStringLiteral("001"));
        QCOMPARE(texts(), messages);
        QCOMPARE(int(change.opened()), windows);
        // The stored hash matches the password expected for this row.
        QVERIFY(CheckPass(storedPassword("001"), afterwards));
    }

    // The role's "角色禁用" refuses the login like the operator's own flag; "000" has no role.
    void roleDecidesLogin_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("roleFlag");
        QTest::addColumn<int>("verdict");
        // 002's role R9 does not exist, so the login is allowed. 000 is allowed even when given
        // the disabled role R1.
        QTest::newRow("role in use") << "001" << 0 << int(LoginVerdict::Ok);
        QTest::newRow("role disabled") << "001" << 1 << int(LoginVerdict::Disabled);
        QTest::newRow("role unknown") << "002" << 1 << int(LoginVerdict::Ok);
        QTest::newRow("super user given the disabled role") << "000" << 1 << int(LoginVerdict::Ok);
    }
    void roleDecidesLogin() {
        QFETCH(QString, code);
        QFETCH(int, roleFlag);
        QFETCH(int, verdict);
        QVERIFY(TestSql::exec("insert into PartList (F_Code, F_Name, F_Flag) values ('R1', '班组长', ?)",
                              {roleFlag}));
        addOperator("001", "张三", "pw", "R1");
        addOperator("002", "李四", "pw", "R9");
        QVERIFY(TestSql::exec("update OperList set F_PartCode = 'R1', F_PassWord = ? where F_Code = '000'",
                              {SavePass("pw")}));
        QCOMPARE(int(checkLogin(code, "pw")), verdict);
        // A wrong password gives WrongPassword in every row, including the disabled role, so the
        // password is judged before the disabled state.
        QCOMPARE(int(checkLogin(code, "px")), int(LoginVerdict::WrongPassword));
    }

    // The permissions are read into the session at login; "000" holds them all.
    void permissionsLoaded_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("flags"); // F_new, F_edit, F_del, F_check, F_set
        QTest::addColumn<QList<bool>>("may");  // New, Edit, Delete, Check, Design
        QTest::newRow("all") << "001" << QList<int>{1, 1, 1, 1, 1}
                             << QList<bool>{true, true, true, true, true};
        QTest::newRow("none") << "001" << QList<int>{0, 0, 0, 0, 0}
                              << QList<bool>{false, false, false, false, false};
        QTest::newRow("delete and design")
            << "001" << QList<int>{0, 0, 1, 0, 1} << QList<bool>{false, false, true, false, true};
        QTest::newRow("new and edit")
            << "001" << QList<int>{1, 1, 0, 0, 0} << QList<bool>{true, true, false, false, false};
        // 000 gets every permission, whatever its own flags say.
        QTest::newRow("super user without flags")
            << "000" << QList<int>{0, 0, 0, 0, 0} << QList<bool>{true, true, true, true, true};
    }
    void permissionsLoaded() {
        QFETCH(QString, code);
        QFETCH(QList<int>, flags);
        QFETCH(QList<bool>, may);
        addOperator("001", "张三", "");
        QVERIFY(TestSql::exec("update OperList set F_new = ?, F_edit = ?, F_del = ?, F_check = ?, F_set = ? "
                              "where F_Code = ?",
                              {flags[0], flags[1], flags[2], flags[3], flags[4], code}));
        session() = previousSession();
        session().setAllPermissions(!may[0]); // the opposite of what the login must leave
        QVERIFY(loadSession(code, "某人"));
        const Session &s = session();
        QCOMPARE((QList<bool>{s.may(Permission::New), s.may(Permission::Edit), s.may(Permission::Delete),
                              s.may(Permission::Check), s.may(Permission::Design)}),
                 may);
    }

    // An older PBKDF2 hash lets its operator in once and is replaced by an Argon2id hash; a
    // failure to replace it does not keep the operator out.
    void oldHashReplacedAtLogin_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("blockRewrite");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("replaced") << "abc" << false << true << true;
        QTest::newRow("rewrite fails") << "abc" << true << true << false;
        QTest::newRow("wrong password") << "abd" << false << false << false;
        QTest::newRow("spaces around") << " abc" << false << false << false;
    }
    void oldHashReplacedAtLogin() {
        QFETCH(QString, typed);
        QFETCH(bool, blockRewrite);
        QFETCH(bool, loggedIn);
        QFETCH(bool, replaced);
        QVERIFY(TestSql::exec("insert into OperList (F_Code, F_Name, F_PassWord) values ('001', '张三', ?)",
                              {kOldHashOfAbc}));
        // Makes every update of F_PassWord in OperList fail, so the rewrite fails while the login
        // goes on.
        if (blockRewrite)
            QVERIFY(failWhen("keep_pw", "before update of F_PassWord", "OperList", "", "read-only"));
        LoginWindow w(1);
        w.attempt("001", typed);
        QCOMPARE(w.dlg.result() == QDialog::Accepted, loggedIn);
        QCOMPARE(texts(), loggedIn ? QStringList() : QStringList{"用户名或密码不正确，请重新输入！"});
        const QString stored = storedPassword("001");
        if (!replaced) {
            QCOMPARE(stored, kOldHashOfAbc);
            return;
        }
        // The replacement hash carries the $argon2id$ prefix, accepts the exact password, and
        // rejects it with a leading space.
        QVERIFY2(stored.startsWith("$argon2id$"), qPrintable(stored));
        QVERIFY(CheckPass(stored, "abc"));
        QVERIFY(!CheckPass(stored, " abc"));
        // the next login goes through the new hash and leaves it as it is
        LoginWindow again(1);
        again.attempt("001", "abc");
        QCOMPARE(again.dlg.result(), int(QDialog::Accepted));
        QCOMPARE(storedPassword("001"), stored);
    }

    // The password is compared exactly as typed; only the code is trimmed.
    void passwordNotTrimmed_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << " pw "
                              << " pw " << true;
        QTest::newRow("trimmed typed") << " pw "
                                       << "pw" << false;
        QTest::newRow("spaces typed") << "pw"
                                      << " pw " << false;
        // An empty stored password does not accept a single typed space.
        QTest::newRow("empty password, space typed") << ""
                                                     << " " << false;
    }
    void passwordNotTrimmed() {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        addOperator("001", "张三", password);
        LoginWindow w(1);
        // The code has spaces around it to show that the code is trimmed while the password is
        // not.
        w.attempt(" 001 ", typed);
        QCOMPARE(w.dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(texts(), accepted ? QStringList() : QStringList{"用户名或密码不正确，请重新输入！"});
    }

    void runLoginCancelled() {
        FakeHost host;
        session() = previousSession();
        bool seen = false;
        whenModal<TfrmOperLogin>([](TfrmOperLogin *dlg) { child<QPushButton>(dlg, "btnCancel")->click(); },
                                 &seen);
        // Cancelling makes RunLogin return false, and it calls nothing on the host and leaves the
        // session as it was.
        QVERIFY(!RunLogin(0, &host));
        QVERIFY(seen);
        QVERIFY(host.applied.isEmpty());
        QVERIFY(host.shown.isEmpty());
        QCOMPARE(fields(session()), fields(previousSession()));
    }
};

REGISTER_TEST(TestOperLogin)
#include "tst_operlogin.moc"
