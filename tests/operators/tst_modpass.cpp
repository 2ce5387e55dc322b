/*
 * Seeds two operators with the same name, logs in as 001, then types the old, new and repeated
 * passwords into the window and presses 确定. Each case checks the single message and its kind,
 * whether the stored hash fits the expected password, that operator 002's stored value is
 * unchanged, and that the window has closed. A second case walks the boxes with Enter.
 */
#include "operfixtures.h"

#include "core/session.h"
#include "operators/passwordchange.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace operfixtures;

// The password window of the logged-in operator.
class TestModPass : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        addOperator("001", "张三", "old");
        // another operator of the same name must never be touched
        addOperator("002", "张三", "other");
        // The window works on the session's current operator. Only the code tells the two
        // operators apart, since both share the name.
        session().CurOperCode = QStringLiteral("001");
        session().CurOperName = QStringLiteral("张三");
    }
    void cleanup() { db.reset(); }

    void change_data() {
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("password"); // the password that fits afterwards
        // A wrong old password is reported with kind 2; a mismatched repetition and success both
        // use kind 0.
        QTest::newRow("wrong old password") << "bad"
                                            << "new"
                                            << "new"
                                            << "旧口令输入错误，不能更改！" << 2 << "old";
        // Typing 002's password must fail, so the check is made against 001's own row, not against
        // any operator with that name.
        QTest::newRow("old password of the other 张三") << "other"
                                                        << "new"
                                                        << "new"
                                                        << "旧口令输入错误，不能更改！" << 2 << "old";
        QTest::newRow("repetition differs") << "old"
                                            << "new"
                                            << "neu"
                                            << "新口令错误，不能更改！" << 0 << "old";
        QTest::newRow("changed") << "old"
                                 << "new"
                                 << "new"
                                 << "更改口令成功！" << 0 << "new";
        // passwords are taken exactly as typed
        QTest::newRow("spaces around the old password") << " old "
                                                        << "new"
                                                        << "new"
                                                        << "旧口令输入错误，不能更改！" << 2 << "old";
        // A trailing space in the repetition alone counts as a mismatch, because nothing is
        // trimmed.
        QTest::newRow("repetition differs in a space") << "old"
                                                       << "new"
                                                       << "new "
                                                       << "新口令错误，不能更改！" << 0 << "old";
        QTest::newRow("spaces belong to the new password") << "old"
                                                           << " new "
                                                           << " new "
                                                           << "更改口令成功！" << 0 << " new ";
        // The empty password is accepted as a new password.
        QTest::newRow("changed to the empty password") << "old"
                                                       << ""
                                                       << ""
                                                       << "更改口令成功！" << 0 << "";
    }
    void change() {
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, repeated);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(QString, password);
        // Taken before the window opens, so any write to 002 during the change shows up at the
        // final comparison.
        const QString otherHash = storedPassword("002");
        TfrmModPass w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("更改当前用户密码"));
        // The label text ends with a space after the name.
        QCOMPARE(w.operatorLabel()->text(), QStringLiteral("当前操作员：张三 "));
        for (QLineEdit *e : {w.oldEdit(), w.newEdit(), w.repeatEdit()})
            QCOMPARE(e->echoMode(), QLineEdit::Password);
        typeText(w.oldEdit(), oldTyped);
        typeText(w.newEdit(), newTyped);
        typeText(w.repeatEdit(), repeated);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);

        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(db->responder.messages.first().kind, kind);
        // The expected password must fit afterwards; any other value than "old" must also have
        // replaced the old one.
        QVERIFY(CheckPass(storedPassword("001"), password));
        if (password != "old")
            QVERIFY(!CheckPass(storedPassword("001"), "old"));
        // For " new " this proves that "new" does not fit, so the spaces were stored as part of
        // the password.
        if (password != password.trimmed())
            QVERIFY(!CheckPass(storedPassword("001"), password.trimmed()));
        // Only a non-empty password is required to be stored as an Argon2id hash. The empty case
        // is not checked for a hash prefix.
        if (!password.isEmpty())
            QVERIFY(storedPassword("001").startsWith("$argon2id$"));
        QCOMPARE(storedPassword("002"), otherHash);
        // the window closes whatever the outcome
        QVERIFY(!w.isVisible());
    }

    // Enter moves from box to box; on 确定 it presses it.
    void enterWalksTheBoxes() {
        TfrmModPass w;
        w.show();
        // The window must be exposed before focus moves can be checked.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.oldEdit()->setFocus();
        typeText(w.oldEdit(), QStringLiteral("old"));
        QTest::keyClick(w.oldEdit(), Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.newEdit());
        typeText(w.newEdit(), QStringLiteral("x1"));
        QTest::keyClick(w.newEdit(), Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.repeatEdit());
        typeText(w.repeatEdit(), QStringLiteral("x1"));
        QTest::keyClick(w.repeatEdit(), Qt::Key_Return);
        // After the third box, Enter moves focus to 确定 instead of submitting.
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.okButton()));
        // Still open, so the Enter presses on the boxes did not submit the form.
        QVERIFY(w.isVisible());
        // Enter on the focused 确定 button performs the change, and the message and new hash confirm
        // it.
        QTest::keyClick(w.okButton(), Qt::Key_Return);
        QCOMPARE(db->responder.texts(), QStringList{QStringLiteral("更改口令成功！")});
        QVERIFY(CheckPass(storedPassword("001"), "x1"));
    }
};

REGISTER_TEST(TestModPass)
#include "tst_modpass.moc"
