/*
 * Qt Test cases that drive the operator management window through its buttons, keys, pop-up menu
 * and double-clicks, then check both the widgets and the rows left in the database. Before each
 * test, init builds a fresh TestDb and seeds it with two roles and two operators, and cleanup
 * drops it. The database's responder records every message the window shows, and its queued
 * answers supply the replies to the window's questions. ModalWatch reports whether an editor
 * dialog opened. Tests set session() fields before building the window, because the window reads
 * the session when it is created and shown.
 */
#include "operfixtures.h"

#include "core/session.h"
#include "operators/operatoreditor.h"
#include "operators/operatorlist.h"
#include "operators/operatorscommands.h"
#include "operators/passwordchange.h"
#include "operators/sessionload.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>

using namespace operfixtures;

namespace {

// Builds one string per top-level row, in list order, by joining all of the row's cells with '|'.
// An empty last cell still leaves a trailing '|', as in "1|R1|班组长|". This lets a whole list be
// compared in a single QCOMPARE.
QStringList rowTexts(QTreeWidget *list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Looks up a pop-up menu action by its exact caption and returns nullptr when no action matches.
// Callers that call trigger() on the result count on the caption being present.
QAction *menuAction(TFrmOperGl &w, const QString &text) {
    for (QAction *a : w.popupMenu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// The operator management window: its lists, the super user's protection and deleting.
class TestOperGl : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // The texts of every message the window showed since the responder was created or last
    // cleared, in the order they were shown.
    QStringList texts() const { return db->responder.texts(); }

private slots:
    // Runs before each test. Operator 002 gets role code R9, which no role has, so its role column
    // stays empty in the list. The super user 000 is not added here; it comes with the fresh
    // database.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        addRole("R1", "班组长", {"201", "301"});
        addRole("R2", "仓管", {"302"}, true);
        addOperator("001", "张三", "abc", "R1");
        addOperator("002", "李四", "", "R9");
        // Flags 002 through F_Flag and gives it a memo that contains a line break. listsFilled
        // expects the list to show that break as a space.
        QVERIFY(TestSql::exec("update OperList set F_Flag = 1, F_Mem = ? where F_Code = '002'",
                              {QStringLiteral("第一行\n第二行")}));
    }
    void cleanup() { db.reset(); }

    void listsFilled() {
        TFrmOperGl w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("操作员管理"));
        QCOMPARE(w.tabs()->currentIndex(), 0);
        QCOMPARE(w.tabs()->tabText(0), QStringLiteral(" 用户列表 "));
        QCOMPARE(w.tabs()->tabText(1), QStringLiteral(" 角色列表 "));
        // Rows are numbered from 1 and 000 sorts first. The fourth cell is the role name, not the
        // role code. The memo's newline shows as a space.
        QCOMPARE(rowTexts(w.operList()), (QStringList{"1|000|系统管理员||系统超级用户", "2|001|张三|班组长|",
                                                      "3|002|李四||第一行 第二行"}));
        QCOMPARE(rowTexts(w.roleList()), (QStringList{"1|R1|班组长|", "2|R2|仓管|"}));
    }

    // Only the super user sees the 删除 button; the Delete key works for everyone.
    void deleteButtonForSuperUserOnly_data() {
        QTest::addColumn<QString>("operCode");
        QTest::addColumn<bool>("shown");
        QTest::newRow("super user") << "000" << true;
        QTest::newRow("other operator") << "001" << false;
    }
    void deleteButtonForSuperUserOnly() {
        QFETCH(QString, operCode);
        QFETCH(bool, shown);
        // The button's visibility follows the session operator. CanDelete is set for both data
        // rows, so the Delete key below is allowed in both cases.
        session().CurOperCode = operCode;
        session().CanDelete = true; // the operator holds "删  除"
        TFrmOperGl w;
        w.show();
        QCOMPARE(w.deleteButton()->isVisible(), shown);
        QVERIFY(w.selectCode("001"));
        // Answer 1 replies yes to the confirmation question; deleteAsks shows 2 as no.
        db->responder.answers.enqueue(1);
        w.operList()->setFocus();
        QTest::keyClick(w.operList(), Qt::Key_Delete);
        QCOMPARE(texts(), QStringList{QStringLiteral("真的要删除当前用户张三吗？")});
        // The confirmation question is recorded with kind 1, while the refusals in the tests below
        // are recorded with kind 2.
        QCOMPARE(db->responder.messages.first().kind, 1);
        // 001 is deleted in both rows, so the Delete key works whether or not the button is
        // visible.
        QCOMPARE(column("select F_Code from OperList order by F_Code"), (QStringList{"000", "002"}));
    }

    void superUserProtected_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("修改 button") << "edit-button"
                                     << "此用户为系统专用用户，不能被编辑！";
        QTest::newRow("Ctrl+E") << "edit-key"
                                << "此用户为系统专用用户，不能被编辑！";
        QTest::newRow("double-click") << "double-click"
                                      << "此用户为系统专用用户，不能被编辑！";
        QTest::newRow("删除 button") << "delete-button"
                                     << "此用户为系统专用用户，不能被删除！";
        QTest::newRow("Delete key") << "delete-key"
                                    << "此用户为系统专用用户，不能被删除！";
        QTest::newRow("pop-up 删除") << "delete-menu"
                                     << "此用户为系统专用用户，不能被删除！";
    }
    // "000" is neither edited nor deleted, whichever way the command comes.
    void superUserProtected() {
        QFETCH(QString, command);
        QFETCH(QString, message);
        // Snapshot of every OperList row, used to prove that no command wrote anything.
        const QStringList before = tableRows("OperList");
        TFrmOperGl w;
        w.show();
        // Waits until the window is on screen so the simulated clicks and keys below reach its
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.selectCode("000"));
        w.operList()->setFocus();
        // The handler does nothing; the watch is only asked afterwards whether any dialog opened.
        ModalWatch watch([](QDialog *) {});
        // Each data row sends the command by one route: a button click, Ctrl+E, the double-click
        // signal on column 1, the delete button, the Delete key, or the pop-up menu's 删除 action.
        if (command == "edit-button")
            QTest::mouseClick(w.editButton(), Qt::LeftButton);
        else if (command == "edit-key")
            QTest::keyClick(w.operList(), Qt::Key_E, Qt::ControlModifier);
        else if (command == "double-click")
            emit w.operList()->itemDoubleClicked(w.operList()->currentItem(), 1);
        else if (command == "delete-button")
            QTest::mouseClick(w.deleteButton(), Qt::LeftButton);
        else if (command == "delete-key")
            QTest::keyClick(w.operList(), Qt::Key_Delete);
        else
            menuAction(w, QStringLiteral("删除"))->trigger();
        settleEvents();
        QVERIFY(!watch.opened());
        QCOMPARE(texts(), QStringList{message});
        // Every refusal is recorded with kind 2, the same kind permissionsHold expects when a
        // permission is missing.
        QCOMPARE(db->responder.messages.first().kind, 2);
        QCOMPARE(tableRows("OperList"), before);
    }

    // Each command needs its permission: without it the button and the menu entry are disabled,
    // the key (also double-click for 修改) is refused with the message, no editor opens and
    // nothing is written. The other commands stay.
    void permissionsHold_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("enabled"); // 新增 修改 删除 buttons as "NED", dash when disabled
        // Each row gives the missing permission, the key that would run that command, its refusal
        // message and the expected button states. For example, without 修改 the states read "N-D".
        QTest::newRow("without 新增")
            << "new" << int(Qt::Key_A) << int(Qt::ControlModifier) << "您没有新增记录的权限！"
            << "-ED";
        QTest::newRow("without 修改")
            << "edit" << int(Qt::Key_E) << int(Qt::ControlModifier) << "您没有修改记录的权限！"
            << "N-D";
        QTest::newRow("without 删除")
            << "delete" << int(Qt::Key_Delete) << int(Qt::NoModifier) << "您没有删除记录的权限！"
            << "NE-";
    }
    void permissionsHold() {
        QFETCH(QString, missing);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, message);
        QFETCH(QString, enabled);
        // operator 001 holds every permission but the missing one (the 删除 button is shown to
        // the super user only, its enabled state still follows the permission)
        QVERIFY(TestSql::exec(QStringLiteral("update OperList set F_new = ?, F_edit = ?, F_del = ? "
                                             "where F_Code = '001'"),
                              {int(missing != "new"), int(missing != "edit"), int(missing != "delete")}));
        // Loads 001 into the session after the update, so the window sees the flags that were just
        // written.
        QVERIFY(loadSession("001", "张三"));
        const QStringList before = tableRows("OperList");
        // The role table is snapshotted too, because the same key is also tried on the role tab.
        const QStringList roles = tableRows("PartList");
        TFrmOperGl w;
        w.show();
        QString state;
        state += w.addButton()->isEnabled() ? 'N' : '-';
        state += w.editButton()->isEnabled() ? 'E' : '-';
        state += w.deleteButton()->isEnabled() ? 'D' : '-';
        QCOMPARE(state, enabled);
        // The caption of the pop-up entry for the missing command; that entry must be disabled.
        const QString caption = missing == "new" ? "新增" : missing == "edit" ? "修改" : "删除";
        QVERIFY(!menuAction(w, caption)->isEnabled());
        // Tab 0 tries operator 002 and tab 1 tries role R1, so the refusal is checked on both
        // lists.
        for (int tab : {0, 1}) {
            w.tabs()->setCurrentIndex(tab);
            QVERIFY(w.selectCode(tab == 0 ? "002" : "R1"));
            QTreeWidget *list = tab == 0 ? w.operList() : w.roleList();
            list->setFocus();
            // Clears the messages from the previous tab so each tab's count starts at zero.
            db->responder.clear();
            ModalWatch watch([](QDialog *) {});
            QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // For 修改, a double-click follows the Ctrl+E, so two identical refusals are expected.
            // The other commands expect one.
            if (missing == "edit")
                emit list->itemDoubleClicked(list->currentItem(), 1);
            settleEvents();
            QVERIFY(!watch.opened());
            QCOMPARE(texts(), QStringList(missing == "edit" ? 2 : 1, message));
            QCOMPARE(db->responder.messages.first().kind, 2);
        }
        QCOMPARE(tableRows("OperList"), before);
        QCOMPARE(tableRows("PartList"), roles);
    }

    void deleteAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // Answer 1 deletes 001 and leaves 000 and 002. Answer 2 keeps all three rows.
        QTest::newRow("yes") << 1 << QStringList{"000", "002"};
        QTest::newRow("no") << 2 << QStringList{"000", "001", "002"};
    }
    void deleteAsks() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        TFrmOperGl w;
        w.show();
        QVERIFY(w.selectCode("001"));
        db->responder.answers.enqueue(answer);
        menuAction(w, QStringLiteral("删除"))->trigger();
        QCOMPARE(texts(), QStringList{QStringLiteral("真的要删除当前用户张三吗？")});
        QCOMPARE(column("select F_Code from OperList order by F_Code"), left);
        // After the answer, the list holds exactly as many rows as the table.
        QCOMPARE(w.operList()->topLevelItemCount(), left.size());
        // the row now at the deleted one's place is selected
        QCOMPARE(w.currentCode(), answer == 1 ? QStringLiteral("002") : QStringLiteral("001"));
    }

    // A deleted role takes its rights with it; its operators keep the code.
    void deleteRole() {
        TFrmOperGl w;
        w.show();
        w.tabs()->setCurrentIndex(1);
        QVERIFY(w.selectCode("R1"));
        db->responder.answers.enqueue(1);
        w.roleList()->setFocus();
        QTest::keyClick(w.roleList(), Qt::Key_Delete);
        QCOMPARE(texts(), QStringList{QStringLiteral("真的要删除当前角色班组长吗？")});
        // Only R2 is left in the role table.
        QCOMPARE(column("select F_Code from PartList"), QStringList{"R2"});
        // R1's rows in the rights table are gone, while R2's right 302 is untouched.
        QCOMPARE(roleRights("R1"), QStringList());
        QCOMPARE(roleRights("R2"), QStringList{"302"});
        QCOMPARE(TestSql::lookupStr("select F_PartCode from OperList where F_Code = '001'"),
                 QStringLiteral("R1"));
        QCOMPARE(rowTexts(w.roleList()), QStringList{"1|R2|仓管|"});
    }

    // 修改 on an operator opens the editor on it and the list shows what was saved.
    void editFromList() {
        TFrmOperGl w;
        w.show();
        QVERIFY(w.selectCode("002"));
        // Runs while the modal editor is open. It checks the editor is an operator editor loaded
        // with 002, replaces the name, chooses the role by its shown name, and clicks save.
        ModalWatch watch([](QDialog *d) {
            auto *editor = qobject_cast<TFrmLimitGl *>(d);
            QVERIFY(editor);
            QCOMPARE(editor->kind(), TFrmLimitGl::Kind::Operator);
            QCOMPARE(child<QLineEdit>(d, "edtCode")->text(), QStringLiteral("002"));
            auto *name = child<QLineEdit>(d, "edtName");
            name->clear();
            typeText(name, QStringLiteral("李四四"));
            auto *role = child<QComboBox>(d, "cbbPart");
            role->setCurrentIndex(role->findText(QStringLiteral("班组长")));
            QTest::mouseClick(child<QPushButton>(d, "btnSave"), Qt::LeftButton);
        });
        QTest::keyClick(w.operList(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(watch.opened());
        // A successful save shows no message.
        QCOMPARE(texts(), QStringList());
        // The edited operator stays selected after the list is refilled.
        QCOMPARE(w.currentCode(), QStringLiteral("002"));
        // The third row shows the new name and role, and the memo is unchanged.
        QCOMPARE(rowTexts(w.operList()).at(2), QStringLiteral("3|002|李四四|班组长|第一行 第二行"));
    }

    // The main window reaches the password window with 102 and operator management with 103.
    void commandsOpenTheirWindows() {
        QHash<QString, operators::Opener> openers;
        // Collects each code's opener through the registration callback, so no main window is
        // needed.
        operators::registerCommands(
            [&](const QString &code, operators::Opener opener) { openers[code] = opener; });
        // Exactly two codes are registered.
        QCOMPARE(openers.size(), 2);
        QWidget owner;
        for (const QString &code : {QStringLiteral("102"), QStringLiteral("103")}) {
            QString opened;
            // Records the class name of the dialog the opener shows and checks that the dialog's
            // parent is the owner passed in.
            ModalWatch watch([&opened, &owner](QDialog *d) {
                opened = QString::fromLatin1(d->metaObject()->className());
                QCOMPARE(d->parentWidget(), &owner);
            });
            QVERIFY(openers.value(code));
            // Calls the opener with the owner widget, which is how the main window would call it.
            openers.value(code)(&owner);
            QCOMPARE(opened, code == "102" ? QStringLiteral("TfrmModPass") : QStringLiteral("TFrmOperGl"));
        }
    }
};

REGISTER_TEST(TestOperGl)
#include "tst_opergl.moc"
