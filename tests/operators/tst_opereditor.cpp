/*
 * Drives the operator editor (TFrmLimitGl) through OperatorEditor, which holds the dialog and the
 * controls it finds by object name. Each test starts from a fresh database with three roles, one
 * of them switched off. Results are read back through OperList rows, stored hashes, checkLogin and
 * loadSession. Some cases call loadOperator, saveOperator and changePassword directly to reach
 * paths the window cannot. Failures are produced with failWhen and with a password hash cost too
 * large to meet, which is restored before any comparison.
 */
#include "operfixtures.h"

#include "core/deptrestriction.h"
#include "core/notice.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "operators/checklistbox.h"
#include "operators/departmentchoice.h"
#include "operators/operatoreditor.h"
#include "operators/opermanager.h"
#include "operators/sessionload.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

using namespace operfixtures;

namespace {

// The editor on one operator, shown, with its controls at hand.
struct OperatorEditor {
    // The dialog is built in the initializer list; the control pointers are filled only after it
    // is shown.
    OperatorEditor(const QString &code, bool editing) : d(TFrmLimitGl::Kind::Operator, code, editing) {
        d.show();
        code_ = child<QLineEdit>(&d, "edtCode");
        name = child<QLineEdit>(&d, "edtName");
        password = child<QLineEdit>(&d, "edtPassWord");
        role = child<QComboBox>(&d, "cbbPart");
        mem = child<QPlainTextEdit>(&d, "memMem");
        flag = child<QCheckBox>(&d, "chkFlag");
        dept = child<QLineEdit>(&d, "edtDept");
        pick = child<QToolButton>(&d, "btnDept");
        save = child<QPushButton>(&d, "btnSave");
    }
    // Returns null when no such choice exists. Choice 0 sees every department; 1 and 2 are stored
    // as F_deptFlag 1 and 2, and only choice 2 shows the department box.
    QRadioButton *deptChoice(int i) { return d.findChild<QRadioButton *>(QStringLiteral("rbDept%1").arg(i)); }
    QCheckBox *right(const char *name) { return child<QCheckBox>(&d, name); }
    // findText gives -1 for a name not offered, including the empty one, so chooseRole("") leaves
    // no role selected.
    void chooseRole(const QString &roleName) { role->setCurrentIndex(role->findText(roleName)); }

    // Declared before the pointers, so it is fully constructed before the constructor body looks
    // up its children.
    TFrmLimitGl d;
    QLineEdit *code_, *name, *password, *dept;
    QComboBox *role;
    QPlainTextEdit *mem;
    QCheckBox *flag;
    QToolButton *pick;
    QPushButton *save;
};

// Clicks a tick box or choice on its box (a click beside its text does nothing).
void clickBox(QAbstractButton *b) {
    // The click lands 8 pixels from the left edge, halfway down, which is where the box sits.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

QStringList visibleEmployees() {
    // Uses the same fragment-in-query shape as the restriction tests, reading the restriction from
    // the current session.
    const SqlPart part = deptRestriction();
    return column(QStringLiteral("select F_code from t_employee where 1=1 ") + part.sql +
                      QStringLiteral("order by F_code"),
                  part.binds);
}

} // namespace

// The operator editor: new and edited operators, passwords, refusals and the department
// restriction as the operator meets it at the next login.
class TestOperatorEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    QStringList texts() const { return db->responder.texts(); }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        addRole("R1", "班组长", {"201"});
        // R2 is stored as disabled, so it is not offered to new operators.
        addRole("R2", "已停用", {"301"}, true);
        addRole("R3", "仓管", {"302"});
    }
    void cleanup() { db.reset(); }

    void newOperatorSaved() {
        OperatorEditor e(QString(), false);
        QCOMPARE(e.d.windowTitle(), QStringLiteral("用户权限"));
        QCOMPARE(e.flag->text(), QStringLiteral("用户禁用"));
        auto *tabs = child<QTabWidget>(&e.d, "tabs");
        // A new operator shows only the first tab.
        QVERIFY(tabs->isTabVisible(0) && !tabs->isTabVisible(1) && !tabs->isTabVisible(2));
        // a new operator starts with the five permissions, enabled, seeing every department
        for (const char *r : {"chkNew", "chkEdit", "chkDel", "chkCheck", "chkSet"})
            QVERIFY(e.right(r)->isChecked());
        QVERIFY(!e.flag->isChecked());
        QVERIFY(e.deptChoice(0)->isChecked());
        QVERIFY(!e.dept->isVisible());
        QCOMPARE(e.password->echoMode(), QLineEdit::Password);
        // switched-off roles are not offered
        QStringList offered;
        for (int i = 0; i < e.role->count(); ++i)
            offered << e.role->itemText(i);
        // Roles are offered in this order, with R2 left out and nothing selected at first.
        QCOMPARE(offered, (QStringList{"班组长", "仓管"}));
        QCOMPARE(e.role->currentIndex(), -1);

        // The code has surrounding spaces and the memo has them too; both are stored trimmed,
        // while the apostrophe in the name is kept.
        typeText(e.code_, QStringLiteral(" 001 "));
        typeText(e.name, QStringLiteral("O'Brien 张"));
        typeText(e.password, QStringLiteral("p1"));
        e.chooseRole(QStringLiteral("仓管"));
        e.mem->setPlainText(QStringLiteral(" 夜班 "));
        clickBox(e.right("chkDel"));
        clickBox(e.flag);
        clickBox(e.deptChoice(1));
        QVERIFY(!e.dept->isVisible());
        QTest::mouseClick(e.save, Qt::LeftButton);
        QCOMPARE(texts(), QStringList());

        // Worked row: code 001, role R3, memo trimmed, then F_Flag 1 from the ticked disable box
        // and permissions 11011 with delete cleared give "111011", then flag 1 from choice 1 with
        // an empty list.
        QCOMPARE(
            column("select F_Code || '/' || F_Name || '/' || F_PartCode || '/' || F_Mem || '/' || F_Flag || "
                   "F_new || F_edit || F_del || F_check || F_set || '/' || F_deptFlag || '/' || F_deptQX "
                   "from OperList where F_Code = '001'"),
            QStringList{"001/O'Brien 张/R3/夜班/111011/1/"});
        QVERIFY(CheckPass(storedPassword("001"), "p1"));
        QVERIFY(!CheckPass(storedPassword("001"), ""));
        // the disabled operator cannot log in
        QCOMPARE(checkLogin("001", "p1"), LoginVerdict::Disabled);
        // the form is emptied for the next operator
        QVERIFY(e.d.isVisible());
        // After a new save the form goes back to its defaults, with delete ticked and enabled
        // again, while savedCode still reports the operator just written.
        QCOMPARE(e.code_->text(), QString());
        QCOMPARE(e.password->text(), QString());
        QVERIFY(e.right("chkDel")->isChecked());
        QVERIFY(!e.flag->isChecked());
        QCOMPARE(e.d.savedCode(), QStringLiteral("001"));

        // a new operator without a password has the empty one
        typeText(e.code_, QStringLiteral("002"));
        e.chooseRole(QStringLiteral("班组长"));
        QTest::mouseClick(e.save, Qt::LeftButton);
        // With no password typed, the stored value is the empty string, not a hash, and login with
        // "" succeeds.
        QCOMPARE(storedPassword("002"), QString());
        QCOMPARE(checkLogin("002", ""), LoginVerdict::Ok);
    }

    void refusals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row must be refused before anything is written, with kind 0 and focus on the named
        // field.
        QTest::newRow("existing code") << "001"
                                       << "班组长"
                                       << "操作员编号重复!"
                                       << "edtCode";
        // The code is trimmed before the duplicate check.
        QTest::newRow("existing code with blanks") << " 001 "
                                                   << "班组长"
                                                   << "操作员编号重复!"
                                                   << "edtCode";
        // "abc" collides with the stored "ABC", so duplicates are found without regard to letter
        // case.
        QTest::newRow("existing code in other case") << "abc"
                                                     << "班组长"
                                                     << "操作员编号重复!"
                                                     << "edtCode";
        QTest::newRow("super user's code") << "000"
                                           << "班组长"
                                           << "操作员编号重复!"
                                           << "edtCode";
        // A code of spaces only counts as empty once trimmed.
        QTest::newRow("blank code") << "   "
                                    << "班组长"
                                    << "操作员编号不能为空！"
                                    << "edtCode";
        // An empty role name leaves the combo at -1, which is how the missing role is reached.
        QTest::newRow("no role") << "005"
                                 << ""
                                 << "角色类型不能为空，请选择角色！"
                                 << "cbbPart";
    }
    // A refused operator writes nothing and the editor stays on the faulty field.
    void refusals() {
        QFETCH(QString, code);
        QFETCH(QString, role);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        addOperator("001", "张三", "abc", "R1");
        addOperator("ABC", "李四", "", "R1");
        // Taken after the two seeded operators, so equality afterwards proves the refusal wrote
        // nothing.
        const QStringList before = tableRows("OperList");
        OperatorEditor e(QString(), false);
        // The window must be exposed before the focused field can be checked.
        QVERIFY(QTest::qWaitForWindowExposed(&e.d));
        typeText(e.code_, code);
        typeText(e.name, QStringLiteral("新人"));
        e.chooseRole(role);
        QTest::mouseClick(e.save, Qt::LeftButton);
        QCOMPARE(texts(), QStringList{message});
        QCOMPARE(db->responder.messages.first().kind, 0);
        QCOMPARE(tableRows("OperList"), before);
        QVERIFY(e.d.isVisible());
        QCOMPARE(e.name->text(), QStringLiteral("新人"));
        // Guards the dereference on the next line.
        QVERIFY(e.d.focusWidget());
        QCOMPARE(e.d.focusWidget()->objectName(), focus);
    }

    // Editing keeps the operator's own code (no duplicate) and shows no password; an empty
    // password box keeps the stored hash, a typed one (spaces too, never trimmed) replaces it.
    void editKeepsCodeAndPassword_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("box left empty") << "";
        QTest::newRow("spaces are a password") << "   ";
        QTest::newRow("new password") << "xyz";
    }
    void editKeepsCodeAndPassword() {
        QFETCH(QString, typed);
        // Stored with flag 2 and one department, so loading must select choice 2 and show the
        // list.
        addOperator("001", "张三", "abc", "R1", 2, "'一车间'");
        const QString hash = storedPassword("001");
        OperatorEditor e(QStringLiteral("001"), true);
        QVERIFY(e.d.loaded());
        QCOMPARE(e.code_->text(), QStringLiteral("001"));
        // The code box is disabled while editing, so the code cannot change and the operator is
        // not checked against itself as a duplicate.
        QVERIFY(!e.code_->isEnabled());
        QCOMPARE(e.password->text(), QString());
        QCOMPARE(e.role->currentText(), QStringLiteral("班组长"));
        QVERIFY(e.deptChoice(2)->isChecked());
        QVERIFY(e.dept->isVisible());
        QCOMPARE(e.dept->text(), QStringLiteral("'一车间'"));

        retype(e.name, QStringLiteral("张三丰"));
        typeText(e.password, typed);
        e.chooseRole(QStringLiteral("仓管"));
        QTest::mouseClick(e.save, Qt::LeftButton);
        QCOMPARE(texts(), QStringList());
        // Editing accepts and closes the dialog, whereas a new save keeps it open and emptied.
        QCOMPARE(e.d.result(), int(QDialog::Accepted));
        QCOMPARE(column("select F_Name || '/' || F_PartCode from OperList where F_Code = '001'"),
                 QStringList{"张三丰/R3"});
        // An empty box leaves the stored hash byte for byte; anything typed, spaces included,
        // replaces it and stops "abc" from fitting.
        if (typed.isEmpty()) {
            QCOMPARE(storedPassword("001"), hash);
        } else {
            QVERIFY(CheckPass(storedPassword("001"), typed));
            QVERIFY(!CheckPass(storedPassword("001"), "abc"));
            if (typed != typed.trimmed())
                QVERIFY(!CheckPass(storedPassword("001"), typed.trimmed()));
        }
    }

    // An operator whose role was switched off keeps it when edited.
    void switchedOffRoleKept() {
        addOperator("001", "张三", "abc", "R2");
        OperatorEditor e(QStringLiteral("001"), true);
        // The switched-off role is still shown for an operator who already holds it, although it
        // is not offered for new ones.
        QCOMPARE(e.role->currentText(), QStringLiteral("已停用"));
        // Saves without the button and must keep R2, not fall back to an offered role.
        QVERIFY(e.d.save());
        QCOMPARE(TestSql::lookupStr("select F_PartCode from OperList where F_Code = '001'"),
                 QStringLiteral("R2"));
    }

    // Restricted to two departments through the picker, the operator sees only their rows after
    // the next login; a later change waits for the login after it.
    void restrictedOperatorSeesOwnDepartments() {
        for (const auto &[code, dept] : QList<QPair<QString, QString>>{
                 {"E01", "一车间"}, {"E02", "二车间"}, {"E03", "三车间"}, {"E04", "车间"}})
            addEmployee(code, dept);
        // "车间" is added as a department and as E04's department. Since its name is part of the
        // others' names, matching by substring would wrongly let E04 through.
        QVERIFY(TestSql::exec("insert into t_code (F_type, F_Name) values ('dept', '车间')"));

        OperatorEditor e(QString(), false);
        typeText(e.code_, QStringLiteral("101"));
        typeText(e.name, QStringLiteral("王五"));
        e.chooseRole(QStringLiteral("班组长"));
        clickBox(e.deptChoice(2));
        QVERIFY(e.dept->isVisible());
        // The callback receives the picker once it opens modally, ticks two departments, and
        // closes it with 确定.
        ModalWatch watch1([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("部门选择 "));
            auto *list = child<CheckListBox>(d, "lstDept");
            QCOMPARE(list->checkedNames(), QStringList());
            QVERIFY(list->setChecked(QStringLiteral("二车间"), true));
            QVERIFY(list->setChecked(QStringLiteral("一车间"), true));
            QTest::mouseClick(static_cast<TDLGselectDeptSTR *>(d)->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(e.pick, Qt::LeftButton);
        QVERIFY(watch1.opened());
        // in the picker's pinyin order
        QCOMPARE(e.dept->text(), QStringLiteral("'二车间','一车间'"));
        QTest::mouseClick(e.save, Qt::LeftButton);
        QCOMPARE(texts(), QStringList());
        QCOMPARE(TestSql::lookupStr("select F_deptFlag || F_deptQX from OperList where F_Code = '101'"),
                 QStringLiteral("2'二车间','一车间'"));

        // Logging in as 101 loads flag 2 and the stored list into the session, which the employee
        // query then uses.
        QVERIFY(loadSession("101", "王五"));
        QCOMPARE(session().CurDeptFlag, 2);
        QCOMPARE(visibleEmployees(), (QStringList{"E01", "E02"}));

        // back to all departments: the running session keeps its restriction until the next login
        OperatorEditor again(QStringLiteral("101"), true);
        clickBox(again.deptChoice(0));
        QVERIFY(!again.dept->isVisible());
        QVERIFY(again.d.save());
        QCOMPARE(
            TestSql::lookupStr("select F_deptFlag || '/' || F_deptQX from OperList where F_Code = '101'"),
            QStringLiteral("0/"));
        // The stored flag is now 0, but the loaded session still holds flag 2 until loadSession
        // runs again.
        QCOMPARE(visibleEmployees(), (QStringList{"E01", "E02"}));
        QVERIFY(loadSession("101", "王五"));
        QCOMPARE(visibleEmployees(), (QStringList{"E01", "E02", "E03", "E04"}));
    }

    // "000" is never edited: not through the editor's entry, not through a save.
    void superUserNotEditable() {
        const QStringList before = tableRows("OperList");
        ModalWatch watch2([](QDialog *) {});
        // Asking to edit 000 returns an empty string and opens no dialog.
        QCOMPARE(ShowOperatorEditor(QStringLiteral("000"), true), QString());
        settleEvents();
        QVERIFY(!watch2.opened());
        QCOMPARE(texts(), QStringList{QStringLiteral("此用户为系统专用用户，不能被编辑！")});
        // This refusal is raised with kind 2, unlike the kind 0 used by the form refusals.
        QCOMPARE(db->responder.messages.first().kind, 2);

        // Going around the window: even a saveOperator call with a changed name, role and password
        // is refused with SuperUser and writes nothing.
        OperatorData d;
        QVERIFY(loadOperator(QStringLiteral("000"), &d));
        d.name = QStringLiteral("改名");
        d.roleName = QStringLiteral("班组长");
        d.password = QStringLiteral("x");
        Notice said;
        QCOMPARE(saveOperator(d, &said), SaveResult::SuperUser);
        QCOMPARE(said.text, QStringLiteral("此用户为系统专用用户，不能被编辑！"));
        QCOMPARE(tableRows("OperList"), before);
    }

    // A database failure leaves the operator as it was.
    void failedSaveRollsBack() {
        addOperator("001", "张三", "abc", "R1");
        const QStringList before = tableRows("OperList");
        // Makes updates of OperList fail, so the editor's save meets a database error.
        QVERIFY(failWhen("t_block", "before update", "OperList", "", "blocked"));
        OperatorEditor e(QStringLiteral("001"), true);
        retype(e.name, QStringLiteral("改名"));
        typeText(e.password, QStringLiteral("new"));
        QTest::mouseClick(e.save, Qt::LeftButton);
        QCOMPARE(texts(), QStringList{QStringLiteral("保存失败，请检测数据库连接！")});
        // Reported with kind 3; the snapshot comparison shows that neither the name nor the
        // password change was kept.
        QCOMPARE(db->responder.messages.first().kind, 3);
        QCOMPARE(tableRows("OperList"), before);
        QVERIFY(e.d.isVisible());
    }

    // A password that cannot be hashed (Argon2id without its memory) saves nothing: neither a new
    // operator nor a changed password, never an empty password that would let anybody in.
    void failedHashSavesNothing() {
        addOperator("001", "张三", "abc", "R1");
        const QStringList before = tableRows("OperList");
        // Set before any of the three saves and restored at the next step, before every
        // comparison, because a failing QCOMPARE returns early and would otherwise leave the cost
        // in place.
        setPasswordHashCostForTests(1, size_t(1) << 62); // more memory than Argon2id may take
        OperatorEditor e(QStringLiteral("001"), true);
        typeText(e.password, QStringLiteral("new"));
        QTest::mouseClick(e.save, Qt::LeftButton);
        OperatorData d;
        d.code = QStringLiteral("002");
        d.name = QStringLiteral("李四");
        d.roleName = QStringLiteral("班组长");
        d.password = QStringLiteral("pw");
        Notice addedSaid, changedSaid;
        const SaveResult added = saveOperator(d, &addedSaid);
        // Uses the correct old password, so the refusal can only come from the hash failure.
        const PasswordChange changed = changePassword("001", "abc", "xyz", "xyz", &changedSaid);
        setPasswordHashCostForTests(1, 8192);
        QCOMPARE(added, SaveResult::Failed);
        QCOMPARE(changed, PasswordChange::Failed);
        // Only the editor's save reports through the responder; the direct calls return their text
        // through their Notice arguments.
        QCOMPARE(texts(), QStringList{passHashFailedText()}); // the editor's save
        QCOMPARE(addedSaid.text, passHashFailedText());
        QCOMPARE(changedSaid.text, passHashFailedText());
        QCOMPARE(tableRows("OperList"), before);
        // Login with the empty password is still refused, showing that no empty value replaced the
        // stored hash.
        QCOMPARE(checkLogin("001", ""), LoginVerdict::WrongPassword);
        QVERIFY(e.d.isVisible());
    }

    // A record that cannot be read is not opened.
    void missingRecordNotOpened() {
        ModalWatch watch3([](QDialog *) {});
        // R9 is not among the seeded roles, so there is no record to load.
        QCOMPARE(ShowRoleEditor(QStringLiteral("R9"), true), QString());
        settleEvents();
        QVERIFY(!watch3.opened());
        QCOMPARE(texts(), QStringList{QStringLiteral("请选择要修改的行！")});
        QCOMPARE(db->responder.messages.first().kind, 3);
    }
};

REGISTER_TEST(TestOperatorEditor)
#include "tst_opereditor.moc"
