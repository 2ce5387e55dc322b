/*
 * Qt Test cases for the role editor, TFrmLimitGl in its Role kind. It is opened either from the
 * operator window TFrmOperGl or constructed directly, and each test checks what lands in the
 * PartList and PartLimit tables. init gives every test a fresh TestDb, cleanup drops it, and
 * db->responder collects every message shown so texts() can compare them. Dialogs opened by a
 * click are handled inside ModalWatch callbacks, and opened() tells whether that callback ran.
 */
#include "operfixtures.h"

#include "core/session.h"
#include "operators/actions.h"
#include "operators/checklistbox.h"
#include "operators/operatoreditor.h"
#include "operators/operatorlist.h"
#include "operators/sessionload.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>

using namespace operfixtures;

// Roles and their rights, edited through the operator management window and the editor.
class TestRoleEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Texts of all captured messages in order; an empty list means the action showed nothing.
    QStringList texts() const { return db->responder.texts(); }

    // Ticks a right the way a user does: moves to its cell and presses Space.
    static void tickByKey(CheckListBox *list, const QString &name) {
        QTableWidgetItem *item = list->itemOf(name);
        // A QVERIFY failure here returns only from this helper, so the calling test goes on after
        // the failure is recorded.
        QVERIFY(item);
        list->setFocus();
        list->setCurrentItem(item);
        // Space toggles the check, so calling this on a ticked right unticks it.
        QTest::keyClick(list, Qt::Key_Space);
    }

private slots:
    void init() {
        // A new database per test, so every case starts from the same catalogue and empty role
        // tables.
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // Each save replaces all of the role's rights with exactly the ticked ones.
    void rightsRewrittenOnEachSave() {
        TFrmOperGl w;
        w.show();
        // With this tab current, the add button opens the dialog that the title check below
        // identifies as the role editor.
        w.tabs()->setCurrentIndex(1);

        ModalWatch watch1([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("角色权限"));
            auto *tabs = child<QTabWidget>(d, "tabs");
            // In role mode the first tab is hidden and only tabs 1 and 2 are shown.
            QVERIFY(!tabs->isTabVisible(0));
            QVERIFY(tabs->isTabVisible(1) && tabs->isTabVisible(2));
            QCOMPARE(child<QCheckBox>(d, "chkFlag")->text(), QStringLiteral("角色禁用"));
            typeText(child<QLineEdit>(d, "edtPartCode"), QStringLiteral("R1"));
            typeText(child<QLineEdit>(d, "edtPartName"), QStringLiteral("班组长"));
            tabs->setCurrentIndex(2);
            auto *list = child<CheckListBox>(d, "lstLimits");
            // At this point all 57 catalogue rights are listed; after 507 is switched off below,
            // only 56 are.
            QCOMPARE(list->names().size(), 57);
            QCOMPARE(list->columnCount(), 3);
            tickByKey(list, QStringLiteral("员工档案"));
            tickByKey(list, QStringLiteral("用户密码"));
            tickByKey(list, QStringLiteral("生产计件"));
            QTest::mouseClick(child<QPushButton>(d, "btnSave"), Qt::LeftButton);
            // a new role's form is emptied for the next one
            QVERIFY(d->isVisible());
            QCOMPARE(child<QLineEdit>(d, "edtPartCode")->text(), QString());
            QCOMPARE(list->checkedNames(), QStringList());
            QTest::mouseClick(child<QPushButton>(d, "btnExit"), Qt::LeftButton);
        });
        QTest::mouseClick(w.addButton(), Qt::LeftButton);
        QVERIFY(watch1.opened());
        QCOMPARE(texts(), QStringList());
        // The three ticked names are stored as their codes, and nothing was shown on the way.
        QCOMPARE(roleRights("R1"), (QStringList{"102", "201", "301"}));
        QCOMPARE(w.currentCode(), QStringLiteral("R1"));
        QCOMPARE(w.roleList()->currentItem()->text(2), QStringLiteral("班组长"));

        // a stale right and one of a switched-off catalogue entry go with the next save
        QVERIFY(TestSql::exec("update Limits set F_Flag = 0 where F_Code = '507'"));
        QVERIFY(TestSql::exec(
            "insert into PartLimit (F_PartCode, F_LmtCode) values ('R1', '507'), ('R1', '999')"));

        ModalWatch watch2([](QDialog *d) {
            QVERIFY(!child<QLineEdit>(d, "edtPartCode")->isEnabled());
            auto *list = child<CheckListBox>(d, "lstLimits");
            // One fewer entry than before, because the switched-off 507 is no longer offered.
            QCOMPARE(list->names().size(), 56);
            // Ticked names come back in the list's own order, not the order they were ticked in.
            QCOMPARE(list->checkedNames(), (QStringList{"用户密码", "员工档案", "生产计件"}));
            // Space on an already ticked right unticks it, so 102 is dropped.
            tickByKey(list, QStringLiteral("用户密码"));
            list->setChecked(QStringLiteral("生产计件"), false);
            list->setChecked(QStringLiteral("生产计件明细统计"), true);
            QTest::mouseClick(child<QPushButton>(d, "btnSave"), Qt::LeftButton);
            // Saving an edited role closes the dialog as accepted, unlike a new role.
            QCOMPARE(d->result(), int(QDialog::Accepted));
            QVERIFY(!d->isVisible());
        });
        QTest::mouseClick(w.editButton(), Qt::LeftButton);
        QVERIFY(watch2.opened());
        QCOMPARE(texts(), QStringList());
        // Only 201 (still ticked) and 401 (newly ticked) remain; 102, 301 and the hidden 507 and
        // 999 are gone, because the save rewrites the whole set.
        QCOMPARE(roleRights("R1"), (QStringList{"201", "401"}));
        QCOMPARE(column("select F_Name from PartList"), QStringList{"班组长"});
    }

    // 全选 and 清除; a role without rights is kept, and its operator sees nothing at the next
    // login while the running session stays as it was.
    void allThenNoRights() {
        addRole("R1", "班组长", {"201"});
        addOperator("001", "张三", "", "R1");
        QVERIFY(loadSession("001", "张三"));
        // Before the change, the logged-in operator is allowed exactly what R1 holds.
        QCOMPARE(permittedActions(session().CurOperCode, session().CurPartCode), QSet<QString>{"201"});

        for (const char *button : {"btnAll", "btnClear"}) {
            // A fresh editor on the existing role R1 for each button; the second pass starts from
            // the 57 rights the first one saved.
            TFrmLimitGl d(TFrmLimitGl::Kind::Role, "R1", true);
            d.show();
            child<QTabWidget>(&d, "tabs")->setCurrentIndex(2);
            QTest::mouseClick(child<QPushButton>(&d, button), Qt::LeftButton);
            QVERIFY(d.save());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            // 全选 stores all 57 rights, while 清除 stores none but keeps the role row, as the next
            // check shows.
            QCOMPARE(roleRights("R1").size(), QByteArray(button) == "btnAll" ? 57 : 0);
        }
        QCOMPARE(column("select F_Code from PartList"), QStringList{"R1"});
        // The running session is not reloaded by the save.
        QCOMPARE(session().CurPartCode, QStringLiteral("R1"));
        // Only a new login picks up the emptied role.
        QVERIFY(loadSession("001", "张三"));
        QVERIFY(permittedActions(session().CurOperCode, session().CurPartCode).isEmpty());
        QVERIFY(visibleMenus({}).isEmpty());
    }

    void refusals_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank code") << false << "  "
                                    << "新角色"
                                    << "角色编号不能为空！"
                                    << "edtPartCode";
        QTest::newRow("existing code") << false << "R1"
                                       << "新角色"
                                       << "角色编号重复!"
                                       << "edtPartCode";
        // The duplicate check ignores letter case and surrounding blanks, so " r1 " matches R1.
        QTest::newRow("existing code, other case and blanks") << false << " r1 "
                                                              << "新角色"
                                                              << "角色编号重复!"
                                                              << "edtPartCode";
        QTest::newRow("blank name") << false << "R3"
                                    << " "
                                    << "角色名称不能为空！"
                                    << "edtPartName";
        QTest::newRow("name of another role") << false << "R3"
                                              << "仓管"
                                              << "角色名称重复!"
                                              << "edtPartName";
        // Editing R1 while taking R2's name is refused just as it is for a new role.
        QTest::newRow("edit: name of another role") << true << "R1"
                                                    << "仓管"
                                                    << "角色名称重复!"
                                                    << "edtPartName";
    }
    // A refused role writes nothing and stays open on the faulty field.
    void refusals() {
        QFETCH(bool, editing);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        addRole("R1", "班组长", {"201"});
        addRole("R2", "仓管", {"301"});
        const QStringList roles = tableRows("PartList");
        const QStringList rights = tableRows("PartLimit");

        // When editing, code names the role to open; a new role starts with no code.
        TFrmLimitGl d(TFrmLimitGl::Kind::Role, editing ? code : QString(), editing);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *edtName = child<QLineEdit>(&d, "edtPartName");
        if (!editing)
            typeText(child<QLineEdit>(&d, "edtPartCode"), code);
        // Clears the name loaded for an edited role before typing the new one.
        edtName->clear();
        typeText(edtName, name);
        auto *tabs = child<QTabWidget>(&d, "tabs");
        tabs->setCurrentIndex(2);
        // Everything is ticked, so an accepted save would change PartLimit and the unchanged table
        // proves the refusal.
        QTest::mouseClick(child<QPushButton>(&d, "btnAll"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&d, "btnSave"), Qt::LeftButton);

        QCOMPARE(texts(), QStringList{message});
        // Validation refusals use message kind 0; the database failure below uses kind 3.
        QCOMPARE(db->responder.messages.first().kind, 0);
        QCOMPARE(tableRows("PartList"), roles);
        QCOMPARE(tableRows("PartLimit"), rights);
        QVERIFY(d.isVisible());
        // The refusal switches back to tab 1, which holds the code and name fields, and focuses
        // the faulty one.
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(d.focusWidget());
        QCOMPARE(d.focusWidget()->objectName(), focus);
    }

    // A database failure half way through the save leaves the role and its rights as they were.
    void failedSaveRollsBack() {
        addRole("R1", "班组长", {"201"});
        // A trigger aborts inserting right 301, making the save fail part way through writing
        // rights.
        QVERIFY(failWhen("t_block", "before insert", "PartLimit", "new.F_LmtCode = '301'", "blocked"));
        TFrmLimitGl d(TFrmLimitGl::Kind::Role, "R1", true);
        d.show();
        auto *name = child<QLineEdit>(&d, "edtPartName");
        name->clear();
        typeText(name, QStringLiteral("组长"));
        auto *list = child<CheckListBox>(&d, "lstLimits");
        // Replaces the ticks wholesale, so 201 is no longer ticked.
        list->setCheckedNames({QStringLiteral("员工合同"), QStringLiteral("生产计件")});
        // save() reports the failure by returning false, and the dialog stays open.
        QVERIFY(!d.save());
        QCOMPARE(texts(), QStringList{QStringLiteral("保存失败，请检测数据库连接！")});
        QCOMPARE(db->responder.messages.first().kind, 3);
        // Neither the new name nor the rights rewrite survives the failure.
        QCOMPARE(column("select F_Name from PartList"), QStringList{"班组长"});
        QCOMPARE(roleRights("R1"), QStringList{"201"});
        QVERIFY(d.isVisible());
        // the connection is usable again
        QVERIFY(stopFailing("t_block", "PartLimit"));
        QVERIFY(d.save());
        // 员工合同 and 生产计件 are stored as 202 and 301.
        QCOMPARE(roleRights("R1"), (QStringList{"202", "301"}));
    }

    // Enter walks the rights list column by column, then on to the next line.
    void enterMovesToNextColumn() {
        TFrmLimitGl d(TFrmLimitGl::Kind::Role, QString(), false);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        child<QTabWidget>(&d, "tabs")->setCurrentIndex(2);
        auto *list = child<CheckListBox>(&d, "lstLimits");
        list->setFocus();
        // Starts from the top-left cell.
        list->setCurrentCell(0, 0);
        QList<QPoint> visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(list, Qt::Key_Return);
            visited << QPoint(list->currentColumn(), list->currentRow());
        }
        // Return moves right through the three columns, then wraps to column 0 of the next row.
        QCOMPARE(visited, (QList<QPoint>{{1, 0}, {2, 0}, {0, 1}, {1, 1}}));
        // Moving with Return ticks nothing.
        QCOMPARE(list->checkedNames(), QStringList());
        // 57 rights in three columns of 19, filled column by column
        QCOMPARE(list->rowCount(), 19);
        // 57 names divided over 3 columns gives 19 rows, so column 1 starts at the 20th name,
        // index 19.
        QCOMPARE(list->item(0, 1)->text(), list->names().at(19));
    }
};

// Adds this class to the test registry so the runner picks it up.
REGISTER_TEST(TestRoleEditor)
#include "tst_roleeditor.moc"
