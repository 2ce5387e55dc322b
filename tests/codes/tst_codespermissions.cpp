/*
 * Checks that the options window, the department tree window and the company window refuse add,
 * change and delete when the operator lacks the matching permission. Each data row names a window,
 * the command to try and the one permission taken away. The test grants every other permission,
 * records the written tables, drives the command by key, button or direct call, and then expects
 * exactly one permission message of kind 2 and identical tables. init seeds two codes and one
 * department node so that each command has a stored row to act on.
 */
#include "codes/codelist.h"
#include "codes/companyinfo.h"
#include "codes/departmenttree.h"
#include "codes/optionnames.h"
#include "core/dbgrid.h"
#include "core/session.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

// Every row of the tables these windows write, as text: compared before and after a refusal.
QStringList everything() {
    // Compared as one list, so a row added, removed or changed in any of the three tables makes
    // the before and after lists differ.
    return tableRows("t_code") + tableRows("t_treecode") + tableRows("SysInfo");
}

// Finds the tree's action that stands for a button by matching its text exactly; returns null when
// no action carries that text.
QAction *treeMenuAction(TFrmTreeCodeMan &w, QPushButton *button) {
    for (QAction *a : w.tvCodes->actions())
        if (a->text() == button->text())
            return a;
    return nullptr;
}

} // namespace

// The code windows' add, change and delete commands follow the operator's permissions: the
// command is disabled, its key (or a call) is refused with the message and nothing is written.
class TestCodesPermissions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        // The two names go into the first kind codeKinds() lists, so that Ctrl+E and Delete in the
        // options window find stored rows rather than the empty-table refusals.
        const QString kind = codeKinds().at(0).key;
        for (const char *n : {"经理", "主管"})
            QVERIFY(TestSql::exec("insert into t_code (F_type, F_Name) values (?, ?)", {kind, n}));
        // One department directly under the root, code 001, so the tree window has a node other
        // than the root to select.
        QVERIFY(TestSql::exec("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                              "values ('001', '生产部', '生产部', 'dept')"));
    }
    void cleanup() { db.reset(); }

    // window picks which of the three windows is built, command how the refused operation is
    // tried, missing which permission flag is cleared, and message the single text the responder
    // must record.
    void permissionsHold_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        const QString noNew = QStringLiteral("您没有新增记录的权限！");
        const QString noEdit = QStringLiteral("您没有修改记录的权限！");
        const QString noDelete = QStringLiteral("您没有删除记录的权限！");
        QTest::newRow("options: Ctrl+A") << "codeman"
                                         << "ctrl+a"
                                         << "new" << noNew;
        QTest::newRow("options: Ctrl+E") << "codeman"
                                         << "ctrl+e"
                                         << "edit" << noEdit;
        QTest::newRow("options: Delete") << "codeman"
                                         << "delete"
                                         << "delete" << noDelete;
        // Only the edit permission is missing here: adding a row is allowed, and the refusal must
        // come when the added row is renamed and saved.
        QTest::newRow("options: rename after 新增") << "codeman"
                                                    << "rename"
                                                    << "edit" << noEdit;
        QTest::newRow("departments: add sibling") << "tree"
                                                  << "sibling"
                                                  << "new" << noNew;
        QTest::newRow("departments: add child") << "tree"
                                                << "child"
                                                << "new" << noNew;
        QTest::newRow("departments: Ctrl+S") << "tree"
                                             << "ctrl+s"
                                             << "edit" << noEdit;
        QTest::newRow("departments: Delete") << "tree"
                                             << "delete"
                                             << "delete" << noDelete;
        QTest::newRow("company: 保存") << "userinfo"
                                       << "save"
                                       << "edit" << noEdit;
    }
    void permissionsHold() {
        QFETCH(QString, window);
        QFETCH(QString, command);
        QFETCH(QString, missing);
        QFETCH(QString, message);
        // All permissions are granted first and then exactly one is cleared, so the refusal can
        // only come from the flag named by missing.
        session().CurOperCode = QStringLiteral("001");
        session().setAllPermissions(true);
        session().CanNew = missing != "new";
        session().CanEdit = missing != "edit";
        session().CanDelete = missing != "delete";
        const QStringList before = everything();

        if (window == "codeman") {
            TFrmCodeMan w;
            w.show();
            // Chooses the action that belongs to the missing permission; only that one is expected
            // to be disabled.
            QAction *refused = missing == "new" ? w.actAdd : missing == "edit" ? w.actEdit : w.actDelete;
            QVERIFY(!refused->isEnabled());
            // The grid needs focus for the key clicks below to reach the window's shortcuts.
            w.DBGridEh1->setFocus();
            if (command == "ctrl+a")
                QTest::keyClick(w.DBGridEh1, Qt::Key_A, Qt::ControlModifier);
            else if (command == "ctrl+e")
                QTest::keyClick(w.DBGridEh1, Qt::Key_E, Qt::ControlModifier);
            else if (command == "delete")
                QTest::keyClick(w.DBGridEh1, Qt::Key_Delete);
            if (command == "rename") {
                // 新增 is allowed: the new row may be stored, a renamed stored one may not
                w.btnAddClick();
                QVERIFY(w.isEditing());
                // Renames row 0, the first stored row, and posts it into the grid, so the pending
                // changes hold an edit of a stored name.
                QVERIFY(w.DBGridEh1->setValue(0, QStringLiteral("F_Name"), QStringLiteral("总监")));
                QVERIFY(w.DBGridEh1->post());
                w.btnSaveClick();
                // The refused save leaves the window in editing mode with its changes still
                // pending.
                QVERIFY(w.isEditing());
            } else {
                // A refused key command never enters editing mode.
                QVERIFY(!w.isEditing());
            }
        } else if (window == "tree") {
            TFrmTreeCodeMan w;
            w.ShowTreeCodes(1);
            w.show();
            // The root's first child is the seeded node 001; selecting the root would trigger the
            // root's own refusals instead of the permission checks.
            QTreeWidgetItem *node = w.tvCodes->topLevelItem(0)->child(0);
            QVERIFY(node);
            w.tvCodes->setCurrentItem(node);
            QPushButton *button = command == "sibling"  ? w.btnAddSibling
                                  : command == "child"  ? w.btnAddChild
                                  : command == "ctrl+s" ? w.btnEdit
                                                        : w.btnDelete;
            QVERIFY(!button->isEnabled());
            // The command must be disabled both as a button and as the tree's matching action.
            QVERIFY(!treeMenuAction(w, button)->isEnabled());
            w.tvCodes->setFocus();
            if (command == "sibling")
                w.btnAddSiblingClick();
            else if (command == "child")
                w.btnAddChildClick();
            else if (command == "ctrl+s")
                QTest::keyClick(w.tvCodes, Qt::Key_S, Qt::ControlModifier);
            else
                QTest::keyClick(w.tvCodes, Qt::Key_Delete);
            // The window itself is still the active modal widget, so the refused command never
            // opened a name dialog.
            QCOMPARE(QApplication::activeModalWidget(), &w); // no name box came up
        } else {
            TFrmUserInfo w;
            w.show();
            QVERIFY(!w.btnSave->isEnabled());
            // The code field is changed before SaveInfo is called directly, so a save that got
            // through would alter SysInfo.
            w.edtCode->setText(QStringLiteral("别的公司"));
            QVERIFY(!w.SaveInfo());
        }
        // Every branch must end with exactly this one message, of kind 2, and with all three
        // tables unchanged.
        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(db->responder.messages.first().kind, 2);
        QCOMPARE(everything(), before);
    }
};

REGISTER_TEST(TestCodesPermissions)
#include "tst_codespermissions.moc"
