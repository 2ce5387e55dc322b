#include "codes/codelist.h"
#include "codes/optionnames.h"
#include "core/dbgrid.h"
#include "core/deptrestriction.h"
#include "core/gridprint.h"
#include "core/notice.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// "id name" of every stored row of kind, in entry order.
QStringList storedRows(const QString &kind) {
    QStringList out;
    QSqlQuery q;
    TestSql::open("select F_ID, F_Name from t_code where F_type = ? order by F_ID", q, {kind});
    while (q.next())
        out << q.value(0).toString() + ' ' + q.value(1).toString();
    return out;
}

QStringList storedNames(const QString &kind) {
    QStringList out;
    for (const QString &row : storedRows(kind))
        out << row.section(' ', 1);
    return out;
}

// What a department choice box of another window offers.
QStringList deptChoices() {
    QComboBox combo;
    fillDeptCombo(&combo);
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

// The departments of all employees, in the order they were added.
QStringList employeeDepts() {
    QStringList out;
    QSqlQuery q;
    TestSql::open("select F_dept from t_employee order by F_ID", q);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void addCode(const QString &kind, const QString &name) {
    QVERIFY(TestSql::exec("insert into t_code (F_type, F_Name) values (?, ?)", {kind, name}));
}

} // namespace

// The options window: kind tabs, names kept in memory until 保存 and written in one transaction,
// 取消, the refusal of blank and repeated names, immediate delete, keys.
class TestCodeMan : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    std::unique_ptr<TFrmCodeMan> w;

    void openWindow() {
        w = std::make_unique<TFrmCodeMan>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    DBGridEh *grid() const { return w->DBGridEh1; }
    QToolButton *tab(const QString &key) const { return w->findChild<QToolButton *>("t" + key); }
    void clickTab(const QString &key) {
        QToolButton *b = tab(key);
        QVERIFY2(b, qPrintable(key));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w->kind(), key);
    }
    // The names the grid shows, top to bottom.
    QStringList gridNames() const {
        QStringList out;
        for (int r = 0; r < grid()->rowCount(); ++r)
            out << grid()->value(r, "F_Name").toString();
        return out;
    }
    // The editor open in the grid's current cell.
    QLineEdit *cellEditor() const {
        return qobject_cast<QLineEdit *>(grid()->indexWidget(grid()->currentIndex()));
    }
    // Replaces the text of the open cell editor by typing.
    void typeInCell(const QString &text) {
        QLineEdit *e = cellEditor();
        QVERIFY2(e, "no cell editor open");
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        typeText(e, text);
    }
    // Adds names as new rows: 新增 for the first, Down on the last row for the next ones.
    void addNames(const QStringList &names) {
        for (int i = 0; i < names.size(); ++i) {
            if (i == 0)
                QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
            else
                QTest::keyClick(cellEditor() ? static_cast<QWidget *>(cellEditor()) : grid(), Qt::Key_Down);
            QVERIFY(w->isEditing());
            QCOMPARE(grid()->currentRow(), grid()->rowCount() - 1);
            typeInCell(names.at(i));
        }
    }
    void pressSave() {
        // Ctrl+S straight from the open cell, as a user who does not leave the cell first
        QWidget *target = cellEditor() ? static_cast<QWidget *>(cellEditor()) : grid();
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() {
        w.reset();
        db.reset();
    }

    // Every tab shows its own kind under its caption; kinds compare without regard to case.
    void tabsShowTheirKind() {
        addCode("MinZu", "傣族");
        openWindow();
        QCOMPARE(w->kindTabs.size(), 25);
        QCOMPARE(w->kind(), QString("duty"));
        QVERIFY(w->kindTabs.first()->isChecked());
        QCOMPARE(grid()->column(0).caption, QString(" 职    务 "));
        for (const CodeKind &k : codeKinds()) {
            clickTab(k.key);
            QVERIFY(tab(k.key)->isChecked());
            QCOMPARE(grid()->column(0).caption, k.caption);
            QCOMPARE(gridNames(), storedNames(k.key));
        }
        clickTab("minzu");
        QVERIFY(gridNames().contains("傣族"));
        QCOMPARE(w->statusPanels.at(3)->text(), QString("澜禾软件  "));
    }

    // Two departments typed into the grid are written together by 保存 and offered at once by
    // the department choices of other windows; an added row left empty is not stored.
    void addedDepartmentsAreSavedTogether() {
        openWindow();
        clickTab("dept");
        const QStringList before = storedNames("dept");
        addNames({"质检部", "仓储部"});
        QCOMPARE(tab("duty")->isEnabled(), false);
        QCOMPARE(w->actSave->isEnabled(), true);
        QCOMPARE(w->actAdd->isEnabled(), false);
        QCOMPARE(w->actExit->isEnabled(), false);
        QTest::keyClick(cellEditor(), Qt::Key_Down); // a third row, left empty
        QCOMPARE(grid()->rowCount(), before.size() + 3);
        QCOMPARE(storedNames("dept"), before); // nothing written before 保存

        pressSave();
        QVERIFY(!w->isEditing());
        QVERIFY(db->responder.messages.isEmpty());
        QCOMPARE(storedNames("dept"), (before + QStringList{"质检部", "仓储部"}));
        QCOMPARE(gridNames(), storedNames("dept"));
        QVERIFY(tab("duty")->isEnabled());
        QVERIFY(!grid()->isEditable());
        const QStringList choices = deptChoices();
        QVERIFY(choices.contains("质检部"));
        QVERIFY(choices.contains("仓储部"));
    }

    // 取消 drops additions and renames; nothing is written.
    void cancelDropsPendingChanges() {
        openWindow();
        clickTab("dept");
        const QStringList before = storedRows("dept");
        QVERIFY(before.size() >= 1);
        QTest::keyClick(grid(), Qt::Key_E, Qt::ControlModifier); // 修改 on the first row
        QVERIFY(w->isEditing());
        typeInCell("改过的名字");
        QTest::keyClick(cellEditor(), Qt::Key_Return);
        grid()->setCurrentRow(grid()->rowCount() - 1);
        QTest::keyClick(grid(), Qt::Key_Down);
        typeInCell("新部门");
        QTest::keyClick(cellEditor(), Qt::Key_Escape); // closes the cell
        QVERIFY(w->isEditing());
        QTest::keyClick(grid(), Qt::Key_Escape); // 取消
        QVERIFY(!w->isEditing());
        QVERIFY(w->isVisible());
        QCOMPARE(storedRows("dept"), before);
        QCOMPARE(gridNames(), storedNames("dept"));
        QVERIFY(!w->codeList().hasPendingChanges());
        // nothing is left to be written by a later 保存
        w->btnAddClick();
        w->btnSaveClick();
        QCOMPARE(storedRows("dept"), before);
    }

    void badNamesAreRefused_data() {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("renameFirst"); // null: no rename
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << QStringList{"   "} << QString() << "部门名称不能为空！";
        QTest::newRow("renamed to empty") << QStringList{} << ""
                                          << "部门名称不能为空！";
        QTest::newRow("stored name") << QStringList{"好部门", "生产部"} << QString()
                                     << "部门名称“生产部”已经存在，不能重复！";
        QTest::newRow("case and spaces differ")
            << QStringList{" office "} << QString() << "部门名称“office”已经存在，不能重复！";
        QTest::newRow("two new alike")
            << QStringList{"甲", "甲"} << QString() << "部门名称“甲”已经存在，不能重复！";
        QTest::newRow("rename to another's name") << QStringList{} << "Office"
                                                  << "部门名称“Office”已经存在，不能重复！";
    }
    // A blank or repeated name is refused with a message and nothing is written; the changes stay
    // for the user to correct.
    void badNamesAreRefused() {
        QFETCH(QStringList, added);
        QFETCH(QString, renameFirst);
        QFETCH(QString, message);
        addCode("dept", "生产部");
        addCode("dept", "OFFICE");
        openWindow();
        clickTab("dept");
        const QStringList before = storedRows("dept");
        if (!renameFirst.isNull()) {
            QTest::keyClick(grid(), Qt::Key_E, Qt::ControlModifier);
            QLineEdit *e = cellEditor();
            QVERIFY(e);
            e->clear();
            typeText(e, renameFirst);
        } else {
            addNames(added);
        }
        pressSave();
        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(db->responder.messages.first().kind, 0);
        QCOMPARE(storedRows("dept"), before);
        QVERIFY(w->isEditing());
        QVERIFY(w->codeList().hasPendingChanges());
        QVERIFY(cellEditor()); // the refused row is open for correcting
        w->btnCancelClick();
        QCOMPARE(storedRows("dept"), before);
    }

    // Deleting asks first, with the number of employees of the department when it is in use;
    // yes deletes at once (the employees keep their department), no changes nothing.
    void deleteAsksAndIsStoredAtOnce_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        const QString ask = "真的要删除 \" 部    门 \"待删部门吗？";
        const QString inUse = "还有 2 名员工的部门是“待删部门”，删除后他们的部门资料不变。\n";
        QTest::newRow("yes") << 0 << 1 << ask;
        QTest::newRow("no") << 0 << 2 << ask;
        QTest::newRow("in use, yes") << 2 << 1 << inUse + ask;
        QTest::newRow("in use, no") << 2 << 2 << inUse + ask;
    }
    void deleteAsksAndIsStoredAtOnce() {
        QFETCH(int, users);
        QFETCH(int, answer);
        QFETCH(QString, question);
        addCode("dept", "待删部门");
        QStringList depts;
        for (int i = 0; i < users; ++i)
            depts << "待删部门";
        depts << "待删部门二"; // a name that only begins the same
        for (int i = 0; i < depts.size(); ++i)
            QVERIFY(TestSql::exec("insert into t_employee (F_code, F_name, F_dept) values (?, ?, ?)",
                                  {QString::number(i), QString::number(i), depts.at(i)}));
        openWindow();
        clickTab("dept");
        const QStringList before = storedNames("dept");
        grid()->setCurrentRow(before.indexOf("待删部门"));
        db->responder.answers << answer;
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(db->responder.texts(), QStringList{question});
        QCOMPARE(db->responder.messages.first().kind, 1);
        QVERIFY(!w->isEditing());
        QStringList expected = before;
        if (answer == 1)
            expected.removeAll("待删部门");
        QCOMPARE(storedNames("dept"), expected);
        QCOMPARE(gridNames(), expected);
        QCOMPARE(employeeDepts(), depts);
    }

    // Renaming departments offers to carry the new name to their employees, in the transaction
    // of the rename; no renames only the list; a failure keeps everything as it was.
    void deptRenameCarriesEmployees_data() {
        QTest::addColumn<QStringList>("renames"); // "old>new"
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("failing"); // the rename of the list fails half-way
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("depts");  // of the employees afterwards
        QTest::addColumn<QStringList>("names");  // of the department list afterwards
        QTest::addColumn<QStringList>("logged"); // the change log's entries
        const QStringList before{"一车间", "一车间", "二车间", "一车间二组", "仓库"};
        const QString q1 = "有 2 名员工的部门是“一车间”，是否把他们的部门一起改为“装配车间”？";
        QTest::newRow("carried") << QStringList{"一车间>装配车间"} << QList<int>{1} << false
                                 << QStringList{q1}
                                 << QStringList{"装配车间", "装配车间", "二车间", "一车间二组", "仓库"}
                                 << QStringList{"装配车间", "二车间"}
                                 << QStringList{"部门改名|2 名员工|部门|一车间|装配车间"};
        QTest::newRow("declined") << QStringList{"一车间>装配车间"} << QList<int>{2} << false
                                  << QStringList{q1} << before << QStringList{"装配车间", "二车间"}
                                  << QStringList{};
        QTest::newRow("unused department")
            << QStringList{"三车间>涂装车间"} << QList<int>{} << false << QStringList{} << before
            << QStringList{"一车间", "二车间"} << QStringList{};
        QTest::newRow("swapped names")
            << QStringList{"一车间>二车间", "二车间>一车间"} << QList<int>{1, 1} << false
            << QStringList{"有 2 名员工的部门是“一车间”，是否把他们的部门一起改为“二车间”？",
                           "有 1 名员工的部门是“二车间”，是否把他们的部门一起改为“一车间”？"}
            << QStringList{"二车间", "二车间", "一车间", "一车间二组", "仓库"}
            << QStringList{"二车间", "一车间"}
            << QStringList{"部门改名|2 名员工|部门|一车间|二车间", "部门改名|1 名员工|部门|二车间|一车间"};
        QTest::newRow("failed save") << QStringList{"一车间>装配车间"} << QList<int>{1} << true
                                     << QStringList{q1, "保存失败，请检测数据库连接！"} << before
                                     << QStringList{"一车间", "二车间"} << QStringList{};
    }
    void deptRenameCarriesEmployees() {
        QFETCH(QStringList, renames);
        QFETCH(QList<int>, answers);
        QFETCH(bool, failing);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, depts);
        QFETCH(QStringList, names);
        QVERIFY(TestSql::exec("delete from t_code where F_type = 'dept'"));
        for (const char *n : {"一车间", "二车间", "三车间"})
            addCode("dept", QString::fromUtf8(n));
        const QStringList before{"一车间", "一车间", "二车间", "一车间二组", "仓库"};
        for (int i = 0; i < before.size(); ++i)
            QVERIFY(TestSql::exec("insert into t_employee (F_code, F_name, F_dept) values (?, ?, ?)",
                                  {QString::number(i), QString::number(i), before.at(i)}));
        CodeList list;
        Notice said;
        QVERIFY(list.load("dept", &said));
        // the list's own rename fails after the employees were moved (on either engine)
        if (failing)
            QVERIFY(TestSql::exec("alter table t_code rename to t_code_away"));
        const QList<CodeEntry> stored = list.rows();
        for (const QString &r : renames)
            for (const CodeEntry &e : stored)
                if (e.name == r.section('>', 0, 0))
                    QVERIFY(list.setName(e.id, r.section('>', 1)));
        for (int a : answers)
            db->responder.answers << a;
        QCOMPARE(list.save(TFrmCodeMan::askToCarry, &said), !failing);
        showNotice(said); // as the window does
        if (failing)
            QVERIFY(TestSql::exec("alter table t_code_away rename to t_code"));
        QCOMPARE(db->responder.texts(), questions);
        QCOMPARE(employeeDepts(), depts);
        QCOMPARE(storedNames("dept").mid(0, 2), names);
        QTEST(joinedRows("select F_Kind, F_RecName, F_Field, F_Old, F_New from sys_ChangeLog order by F_ID"),
              "logged");
    }

    // A name another workstation renamed or deleted after the list read it is not overwritten:
    // the whole save is refused and says why.
    void renameOverAnotherWorkstationsChangeIsRefused_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("renamed") << "update t_code set F_Name = '装配车间' where F_Name = '一车间'"
                                 << QStringList{"二车间", "装配车间"};
        QTest::newRow("deleted") << "delete from t_code where F_Name = '一车间'" << QStringList{"二车间"};
    }
    void renameOverAnotherWorkstationsChangeIsRefused() {
        QFETCH(QString, other);
        QFETCH(QStringList, names);
        QVERIFY(TestSql::exec("delete from t_code where F_type = 'dept'"));
        for (const char *n : {"一车间", "二车间"})
            addCode("dept", QString::fromUtf8(n));
        CodeList list;
        Notice said;
        QVERIFY(list.load("dept", &said));
        for (const CodeEntry &e : list.rows())
            QVERIFY(list.setName(e.id, e.name + "甲"));
        {
            QSqlDatabase c = db->otherWorkstation(QStringLiteral("other"));
            QSqlQuery q(c);
            QVERIFY(q.exec(other));
            q = QSqlQuery();
            c = QSqlDatabase();
            TestDb::closeWorkstation(QStringLiteral("other"));
        }
        QVERIFY(!list.save(TFrmCodeMan::askToCarry, &said));
        showNotice(said); // as the window does
        QCOMPARE(db->responder.texts(), QStringList{"保存失败！"});
        QVERIFY(db->responder.messages.first().text.contains("“一车间”在您读取之后已被其他用户修改或删除。"));
        QStringList stored = storedNames("dept");
        stored.sort();
        QCOMPARE(stored, names);
    }

    // Operators restricted to a list of departments keep seeing a renamed department; two
    // departments that swap names swap in the lists as well.
    void renamedDepartmentsStayInOperatorLists() {
        QVERIFY(TestSql::exec("delete from t_code where F_type = 'dept'"));
        for (const char *n : {"一车间", "二车间", "仓库"})
            addCode("dept", QString::fromUtf8(n));
        const QString insert =
            "insert into OperList(F_Code, F_Name, F_deptFlag, F_deptQX) values (?, ?, ?, ?)";
        QVERIFY(TestSql::exec(insert, {"101", "甲", 2, "'一车间','仓库'"}));
        QVERIFY(TestSql::exec(insert, {"102", "乙", 2, "'二车间'"}));
        QVERIFY(TestSql::exec(insert, {"103", "丙", 1, "一车间"}));
        CodeList list;
        Notice said;
        QVERIFY(list.load("dept", &said));
        for (const CodeEntry &e : list.rows()) {
            if (e.name == "一车间")
                QVERIFY(list.setName(e.id, "二车间"));
            else if (e.name == "二车间")
                QVERIFY(list.setName(e.id, "一车间"));
        }
        db->responder.defaultAnswer = 2; // no employees to carry
        QVERIFY(list.save(TFrmCodeMan::askToCarry, &said));
        QStringList lists;
        for (const char *code : {"101", "102", "103"})
            lists << TestSql::lookupStr("select F_deptQX from OperList where F_Code = ?", {QString(code)});
        QCOMPARE(lists, (QStringList{"'二车间','仓库'", "'一车间'", "一车间"}));
    }

    // An empty kind refuses 修改 and 删除 with their messages.
    void emptyKindRefusesEditAndDelete() {
        QVERIFY(TestSql::exec("delete from t_code where F_type = ?", {"pjemp"}));
        openWindow();
        clickTab("pjemp");
        QTest::keyClick(grid(), Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(db->responder.texts(),
                 (QStringList{"此表为空，没有记录需要修改！", "此表是空表，不需要删除！"}));
        QCOMPARE(db->responder.messages.at(0).kind, 3);
        QCOMPARE(db->responder.messages.at(1).kind, 0);
        QVERIFY(!w->isEditing());
    }

    // A database failure during 保存 writes nothing at all and keeps the changes, which a later
    // 保存 writes.
    void failedSaveRollsBackEverything() {
        QVERIFY(failWhen("t_code_refuse", "before insert", "t_code", "new.F_Name = '坏'", "refused"));
        openWindow();
        clickTab("dept");
        const QStringList before = storedRows("dept");
        const QString firstId = before.first().section(' ', 0, 0);
        QTest::keyClick(grid(), Qt::Key_E, Qt::ControlModifier);
        typeInCell("改名部");
        QTest::keyClick(cellEditor(), Qt::Key_Return);
        grid()->setCurrentRow(grid()->rowCount() - 1);
        QTest::keyClick(grid(), Qt::Key_Down);
        typeInCell("好");
        QTest::keyClick(cellEditor(), Qt::Key_Down);
        typeInCell("坏");
        pressSave();
        QCOMPARE(db->responder.texts(), QStringList{"保存失败，请检测数据库连接！"});
        QCOMPARE(db->responder.messages.first().kind, 3);
        QCOMPARE(storedRows("dept"), before);
        QVERIFY(w->isEditing());

        QVERIFY(stopFailing("t_code_refuse", "t_code"));
        db->responder.clear();
        w->btnSaveClick();
        QVERIFY(db->responder.messages.isEmpty());
        const QStringList after = storedRows("dept");
        QCOMPARE(after.size(), before.size() + 2);
        QCOMPARE(after.first(), firstId + " 改名部"); // renamed in place
        QCOMPARE(after.mid(after.size() - 2).join('|').remove(QRegularExpression("\\d+ ")), QString("好|坏"));
    }

    // Apostrophes, quotes, backslashes and SQL-like text are stored and offered as typed.
    void namesAreStoredAsTyped() {
        const QString name = "O'Brien's \"车间\" \\ '; drop table t_code; --";
        openWindow();
        clickTab("dept");
        addNames({name});
        pressSave();
        QVERIFY(db->responder.messages.isEmpty());
        QCOMPARE(storedNames("dept").last(), name);
        QVERIFY(deptChoices().contains(name));
        w->btnRefreshClick();
        QCOMPARE(gridNames().last(), name);
    }

    // Esc closes the window while browsing; 打印 shows the grid's preview only while browsing.
    void escapeClosesAndPrintPreviews() {
        openWindow();
        int previews = 0;
        setGridPreviewRunner([&previews](QPrintPreviewDialog *) { ++previews; });
        w->actPrint->trigger();
        QCOMPARE(previews, 1);
        QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!w->actPrint->isEnabled());
        QTest::keyClick(cellEditor(), Qt::Key_Escape);
        QTest::keyClick(grid(), Qt::Key_Escape); // 取消
        QVERIFY(w->isVisible());
        QTest::keyClick(grid(), Qt::Key_Escape); // 退出
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        setGridPreviewRunner(nullptr);
    }
};

REGISTER_TEST(TestCodeMan)
#include "tst_codeman.moc"
