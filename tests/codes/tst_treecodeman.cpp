/*
 * Tests the department tree window and the TreeCodes helpers behind it. Nodes live in t_treecode
 * with a code of three digits per level, a display name, a path made of two backslashes and the
 * names from the top down, and a kind flag; employees refer to a department by that path text.
 * Each test seeds rows directly, opens the window, queues the answer for the modal name dialog
 * before clicking the button that opens it, and then compares stored nodes, employee departments
 * and the tree items. The pick tests drive the window as a modal chooser through
 * codes::PickTreePath.
 */
#include "codes/captiondialog.h"
#include "codes/departmenttree.h"
#include "codes/treecodes.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <memory>

namespace {

// Answers the next name dialog with text through 确定; *caption receives its title.
void answerName(const QString &text, QString *caption = nullptr, QString *prefilled = nullptr) {
    // The handler runs on the next name dialog that comes up modally, so answerName must be called
    // before the click that opens the dialog; otherwise the dialog blocks the test.
    whenModal<TDLGenterCaption>([=](TDLGenterCaption *d) {
        if (caption)
            *caption = d->windowTitle();
        if (prefilled)
            *prefilled = d->edtCurValue->text();
        // The field is cleared first because the rename dialog comes up prefilled with the old
        // name; typing without clearing would append to it.
        d->edtCurValue->clear();
        typeText(d->edtCurValue, text);
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
        // When the window refuses the name, the dialog stays open; pressing 取消 closes it so that
        // the click that opened it can return.
        if (d->isVisible()) // refused: leave it
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
}

// path is stored exactly as given, and kind defaults to "dept", the flag all the window tests work
// with.
void addNode(const QString &code, const QString &name, const QString &path, const QString &kind = "dept") {
    QVERIFY(TestSql::exec("insert into t_treecode (F_code, F_name, F_likecode, F_flag) values (?, ?, ?, ?)",
                          {code, name, path, kind}));
}

void addEmployee(const QString &code, const QString &dept) {
    QVERIFY(TestSql::exec("insert into t_employee (F_code, F_name, F_dept) values (?, ?, ?)",
                          {code, code, dept}));
}

// "code name path" of every stored node of kind, in code order.
QStringList storedNodes(const QString &kind = "dept") {
    QStringList out;
    QSqlQuery q;
    TestSql::open("select F_code, F_name, F_likecode from t_treecode where F_flag = ? order by F_code", q,
                  {kind});
    while (q.next())
        out << q.value(0).toString() + ' ' + q.value(1).toString() + ' ' + q.value(2).toString();
    return out;
}

QString deptOf(const QString &employee) {
    return TestSql::lookupStr("select F_dept from t_employee where F_code = ?", {employee});
}

// Walks every item depth first and returns the first whose code role matches, or null. The root
// carries code "000" in that role.
QTreeWidgetItem *itemByCode(QTreeWidget *tree, const QString &code) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, TFrmTreeCodeMan::CodeRole).toString() == code)
            return *it;
    return nullptr;
}

QString pathOfItem(QTreeWidgetItem *item) {
    return item->data(0, TFrmTreeCodeMan::PathRole).toString();
}

} // namespace

// The department tree: codes and paths of new nodes, renaming with the employees' departments,
// deleting subtrees, picking a path.
class TestTreeCodeMan : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    std::unique_ptr<TFrmTreeCodeMan> w;

    void openWindow() {
        w = std::make_unique<TFrmTreeCodeMan>();
        w->ShowTreeCodes(1);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void select(const QString &code) {
        // "000" selects the top-level root directly.
        QTreeWidgetItem *item = code == "000" ? w->tvCodes->topLevelItem(0) : itemByCode(w->tvCodes, code);
        QVERIFY2(item, qPrintable(code));
        w->tvCodes->setCurrentItem(item);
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

    // The code a new node takes: the next free one of its level, whatever kind of tree the other
    // nodes belong to.
    void nextCode_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("next");
        // mode 1 adds a sibling of the node with this code, mode 2 a child; an empty code with
        // mode 2 adds a child of the root.
        QTest::newRow("first top-level of empty kind") << QStringList{} << "" << 2 << "001";
        QTest::newRow("sibling at top level") << QStringList{"001"} << "001" << 1 << "002";
        QTest::newRow("first child") << QStringList{"001"} << "001" << 2 << "001001";
        // Nine children of 001 lead to 001010: the counter runs in three digits per level, so 009
        // plus one becomes 010.
        QTest::newRow("after 001009") << QStringList{"001", "001009"} << "001" << 2 << "001010";
        // 004 is free, but the result is 006: the next code follows the highest code already at
        // that level rather than filling gaps.
        QTest::newRow("sibling of 003 when 005 exists")
            << QStringList{"003", "005", "005001"} << "003" << 1 << "006";
        // Only codes of the same length and parent count: 002001001 lies below 002001 and does not
        // affect the sibling 002002.
        QTest::newRow("sibling of a child")
            << QStringList{"002", "002001", "002001001"} << "002001" << 1 << "002002";
        // The node 009 of the other kind, seeded in every row, is not counted; otherwise the next
        // top-level code would be 010.
        QTest::newRow("root child, other kinds ignored") << QStringList{"001"} << "" << 2 << "002";
    }
    void nextCode() {
        QFETCH(QStringList, existing);
        QFETCH(QString, code);
        QFETCH(int, mode);
        QFETCH(QString, next);
        for (const QString &c : existing)
            addNode(c, "n" + c, "\\\\n" + c);
        addNode("009", "elsewhere", "\\\\elsewhere", "other");
        Notice why;
        QCOMPARE(TreeCodes::NextCode(code, "dept", mode, &why), next);
        // A successful NextCode leaves the notice empty.
        QVERIFY(why.isEmpty());
    }

    void nextCodeRefusesTheThousandth() {
        addNode("001", "a", "\\\\a");
        // 001999 is the last possible child of 001, so both a child of 001 and a sibling of 001999
        // are refused with the limit message and an empty code.
        addNode("001999", "b", "\\\\a\\b");
        for (const auto &[code, mode] : {std::pair<QString, int>{"001", 2}, {"001999", 1}}) {
            Notice why;
            QCOMPARE(TreeCodes::NextCode(code, "dept", mode, &why), QString());
            QCOMPARE(why.text, QString("同一级最多只能有999个节点！"));
        }
        // Without the table the query fails, which yields an empty code, the connection message
        // and a cause that records the database error.
        QVERIFY(TestSql::exec("drop table t_treecode"));
        Notice why;
        QCOMPARE(TreeCodes::NextCode("", "dept", 2, &why), QString());
        QCOMPARE(why.text, QString("操作失败，请检查数据连接... "));
        QVERIFY(why.cause.isError());
    }

    // The window builds the tree from the stored codes: each node under the nearest shorter code
    // read before it, its path from the names of the tree.
    void treeFromCodesAndPaths() {
        addNode("001", "A", "\\\\A");
        addNode("001001", "B", "\\\\A\\B");
        addNode("001001001", "C", "\\\\A\\B\\C");
        // The apostrophe in D'E checks that names with quotes load and extend paths unchanged.
        addNode("002", "D'E", "\\\\D'E");
        addNode("002001", "G", "\\\\D'E\\G");
        openWindow();
        QTreeWidget *tree = w->tvCodes;
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->data(0, TFrmTreeCodeMan::CodeRole).toString(), QString("000"));
        QCOMPARE(root->text(0), QString("员工部门资料"));
        QCOMPARE(root->childCount(), 2);
        QTreeWidgetItem *a = root->child(0), *d = root->child(1);
        QCOMPARE(a->text(0), QString("A"));
        QTreeWidgetItem *c = a->child(0)->child(0);
        QCOMPARE(c->text(0), QString("C"));
        // C's code 001001001 has nine characters, and its level role is checked as 9.
        QCOMPARE(c->data(0, TFrmTreeCodeMan::LevelRole).toInt(), 9);
        QCOMPARE(d->child(0)->text(0), QString("G"));
        // a child added under G takes its path from the names above it
        select("002001");
        answerName("H");
        QTest::mouseClick(w->btnAddChild, Qt::LeftButton);
        // The new child's path is G's path with a backslash and the new name appended, and the
        // same row is stored.
        QCOMPARE(pathOfItem(itemByCode(w->tvCodes, "002001001")), QString("\\\\D'E\\G\\H"));
        QVERIFY(storedNodes().contains("002001001 H \\\\D'E\\G\\H"));
    }

    void newNodesTakeTheNextCodeAndTheirPath() {
        openWindow();
        QTreeWidgetItem *root = w->tvCodes->topLevelItem(0);
        QCOMPARE(root->text(0), QString("员工部门资料"));
        QCOMPARE(w->windowTitle(), QString("员工部门资料"));

        // the root has no siblings
        QTest::mouseClick(w->btnAddSibling, Qt::LeftButton);
        QCOMPARE(db->responder.texts(), QStringList{"不能增加根节点的同类节点，该节点只能增加子节点！"});
        QVERIFY(storedNodes().isEmpty());

        QString caption;
        answerName("生产部", &caption);
        QTest::mouseClick(w->btnAddChild, Qt::LeftButton);
        // The dialog title names the selected node's code and name, and the kind of node being
        // added.
        QCOMPARE(caption, QString("添加 000 员工部门资料 子类"));
        select("001");
        // The surrounding spaces are trimmed: the node is stored as 行政部 with a path built from the
        // trimmed name.
        answerName("  行政部 ", &caption);
        QTest::mouseClick(w->btnAddSibling, Qt::LeftButton);
        QCOMPARE(caption, QString("添加 001 生产部 同类"));
        select("002");
        answerName("一车间", &caption);
        QTest::mouseClick(w->btnAddChild, Qt::LeftButton);
        QCOMPARE(caption, QString("添加 002 行政部 子类"));
        // A sibling of 002001 takes 002002 and is placed under 行政部.
        select("002001");
        answerName("二车间");
        QTest::mouseClick(w->btnAddSibling, Qt::LeftButton);
        select("000");
        // A child of the root after 001 and 002 takes 003.
        answerName("财务部");
        QTest::mouseClick(w->btnAddChild, Qt::LeftButton);

        QCOMPARE(storedNodes(), QStringList({"001 生产部 \\\\生产部", "002 行政部 \\\\行政部",
                                             "002001 一车间 \\\\行政部\\一车间",
                                             "002002 二车间 \\\\行政部\\二车间", "003 财务部 \\\\财务部"}));
        // the window shows what was stored, children in code order under their parent
        QTreeWidgetItem *admin = itemByCode(w->tvCodes, "002");
        QCOMPARE(admin->parent(), root);
        QCOMPARE(admin->childCount(), 2);
        QCOMPARE(admin->child(1)->text(0), QString("二车间"));
        QCOMPARE(pathOfItem(admin->child(1)), QString("\\\\行政部\\二车间"));
        QCOMPARE(root->child(2)->text(0), QString("财务部"));
        // The node added last becomes the current item.
        QCOMPARE(w->tvCodes->currentItem(), root->child(2));
        // The only message in the whole sequence is the root-sibling refusal at the start.
        QCOMPARE(db->responder.messages.size(), 1);
        // a top-level node with children shows the open folder, a leaf the closed one
        QCOMPARE(TFrmTreeCodeMan::nodeImage(admin, false), 1);
        QCOMPARE(TFrmTreeCodeMan::nodeImage(admin->child(0), false), 2);
        QCOMPARE(TFrmTreeCodeMan::nodeImage(admin->child(0), true), 3);
    }

    // Bad names get a message and nothing is stored.
    void badNamesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("blank") << "   " << QStringList{"部门名称不能为空！"};
        QTest::newRow("backslash") << "A\\B"
                                   << QStringList{"部门名称不能包含反斜杠“\\”，它是部门路径的分隔符！"};
        QTest::newRow("sibling of the same name")
            << "财务部" << QStringList{"同一级中已有名为“财务部”的部门，请换一个名称！"};
        QTest::newRow("same name in another case")
            << "abc" << QStringList{"同一级中已有名为“abc”的部门，请换一个名称！"};
    }
    void badNamesAreRefused() {
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        addNode("001", "财务部", "\\\\财务部");
        // The stored ABC lets the lower-case row check that names at one level compare without
        // regard to case.
        addNode("002", "ABC", "\\\\ABC");
        openWindow();
        bool seen = false;
        // seen is checked below, so the test fails if no dialog ever came up instead of passing
        // with nothing stored.
        whenModal<TDLGenterCaption>(
            [name](TDLGenterCaption *d) {
                typeText(d->edtCurValue, name);
                QTest::mouseClick(d->btnOk, Qt::LeftButton);
                if (d->isVisible()) // the dialog itself refused: the user gives up
                    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
            },
            &seen);
        QTest::mouseClick(w->btnAddChild, Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(db->responder.texts(), messages);
        QCOMPARE(storedNodes(), QStringList({"001 财务部 \\\\财务部", "002 ABC \\\\ABC"}));
        // The tree still shows only the two seeded children, so a refused name adds no item
        // either.
        QCOMPARE(w->tvCodes->topLevelItem(0)->childCount(), 2);
    }

    void apostropheNamesAreStoredAsTyped() {
        // E1 already holds the path of the node about to be created, so the later rename has to
        // carry E1 along.
        addEmployee("E1", "\\\\O'Neil's 部");
        openWindow();
        answerName("O'Neil's 部");
        QTest::mouseClick(w->btnAddChild, Qt::LeftButton);
        QCOMPARE(storedNodes(), QStringList{"001 O'Neil's 部 \\\\O'Neil's 部"});
        // The new node 001 is still current after the first add, so it's goes under it as 001001
        // with the path built from its parent's path.
        answerName("it's");
        QTest::mouseClick(w->btnAddChild, Qt::LeftButton);
        select("001");
        answerName("Mc'Don 部");
        // Ctrl+S starts the rename of the selected node; answerName above supplies the new name.
        QTest::keyClick(w->tvCodes, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(storedNodes(),
                 QStringList({"001 Mc'Don 部 \\\\Mc'Don 部", "001001 it's \\\\Mc'Don 部\\it's"}));
        QCOMPARE(deptOf("E1"), QString("\\\\Mc'Don 部"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Renaming moves the departments of the node and everything below it, and only those: a
    // node whose name merely starts with the old name keeps its path, whatever characters the
    // names hold.
    void renameRewritesTheWholeSubtree_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("otherName");
        // Each row renames the first node to newName and seeds a second top-level node otherName
        // that begins like oldName. For example A_ used as a SQL LIKE pattern would also match AB,
        // and A% would match A%B, so these rows check that names are matched literally.
        QTest::newRow("plain") << "A"
                               << "A1"
                               << "AB";
        QTest::newRow("underscore") << "A_"
                                    << "Z"
                                    << "AB";
        QTest::newRow("percent") << "A%"
                                 << "Z"
                                 << "A%B";
        QTest::newRow("apostrophe") << "市场'部"
                                    << "市场'一部"
                                    << "市场'部二";
        // Renaming abc to ABC is accepted even though the names are equal ignoring case, and abcd,
        // which only begins the same, is left alone.
        QTest::newRow("case only") << "abc"
                                   << "ABC"
                                   << "abcd";
    }
    void renameRewritesTheWholeSubtree() {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, otherName);
        const QString old = "\\\\" + oldName;
        const QString other = "\\\\" + otherName;
        const QString renamed = "\\\\" + newName;
        addNode("001", oldName, old);
        addNode("001001", "B", old + "\\B");
        addNode("001001001", "C", old + "\\B\\C");
        addNode("002", otherName, other);
        addNode("002001", "B", other + "\\B");
        // Same code and name but another kind: this row must keep its old name and path.
        addNode("001", oldName, old, "other kind");
        addEmployee("E1", old);
        addEmployee("E2", old + "\\B");
        addEmployee("E3", old + "\\B\\C");
        addEmployee("E4", other);
        addEmployee("E5", other + "\\B");
        // E6 is an unrelated department and E7 holds the bare old name without the leading
        // backslashes; neither is a path under the node, so both must stay.
        addEmployee("E6", "生产部");
        addEmployee("E7", oldName);
        openWindow();
        select("001");
        QString caption;
        QString prefilled;
        answerName(newName, &caption, &prefilled);
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        // The rename dialog's title names the node's code and its current name.
        QCOMPARE(caption, "修改类别 001 " + oldName + " 子类");
        QCOMPARE(prefilled, oldName);
        QVERIFY(db->responder.messages.isEmpty());

        QCOMPARE(storedNodes(), QStringList({"001 " + newName + ' ' + renamed, "001001 B " + renamed + "\\B",
                                             "001001001 C " + renamed + "\\B\\C",
                                             "002 " + otherName + ' ' + other, "002001 B " + other + "\\B"}));
        QCOMPARE(storedNodes("other kind"), QStringList{"001 " + oldName + ' ' + old});
        const QStringList depts{deptOf("E1"), deptOf("E2"), deptOf("E3"), deptOf("E4"),
                                deptOf("E5"), deptOf("E6"), deptOf("E7")};
        QCOMPARE(depts, QStringList({renamed, renamed + "\\B", renamed + "\\B\\C", other, other + "\\B",
                                     "生产部", oldName}));
        // the window follows: caption and the paths a pick returns
        QTreeWidgetItem *node = itemByCode(w->tvCodes, "001");
        QCOMPARE(node->text(0), newName);
        QCOMPARE(pathOfItem(node), renamed);
        QCOMPARE(pathOfItem(itemByCode(w->tvCodes, "001001001")), renamed + "\\B\\C");
        QCOMPARE(pathOfItem(itemByCode(w->tvCodes, "002001")), other + "\\B");
    }

    void renameIsAllOrNothing() {
        addNode("001", "A", "\\\\A");
        addNode("001001", "B", "\\\\A\\B");
        addEmployee("E1", "\\\\A\\B");
        // the last statement of the rename fails
        QVERIFY(failWhen("t_block", "before update of F_name", "t_treecode", "", "blocked"));
        openWindow();
        select("001");
        answerName("A1");
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        // The failure yields one message of kind 3, and the employee, the stored nodes and the
        // tree items all keep their old names and paths.
        QCOMPARE(db->responder.texts(), QStringList{"数据连接失败，请与作者联系... "});
        QCOMPARE(db->responder.messages.first().kind, 3);
        QCOMPARE(deptOf("E1"), QString("\\\\A\\B"));
        QCOMPARE(storedNodes(), QStringList({"001 A \\\\A", "001001 B \\\\A\\B"}));
        QCOMPARE(itemByCode(w->tvCodes, "001")->text(0), QString("A"));
        QCOMPARE(pathOfItem(itemByCode(w->tvCodes, "001001")), QString("\\\\A\\B"));
    }

    void renameRefusesTheRootAndSameName() {
        addNode("001", "A", "\\\\A");
        addEmployee("E1", "\\\\A");
        openWindow();
        select("000");
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        // The root cannot be renamed, and that refusal is the only message.
        QCOMPARE(db->responder.texts(), QStringList{"根节点不能修改！"});
        select("001");
        // Renaming to the unchanged name gives no further message and leaves the stored node as it
        // was.
        answerName("A");
        QTest::mouseClick(w->btnEdit, Qt::LeftButton);
        QCOMPARE(db->responder.messages.size(), 1);
        QCOMPARE(storedNodes(), QStringList{"001 A \\\\A"});
    }

    // 删除 asks first, naming how many employees belong to the department or below it, and
    // removes the node with everything below it; the employees keep their department.
    void deleteRemovesTheSubtree_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("employees"); // departments of employees
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("left");
        // left lists the "code name" pairs expected afterwards in code order.
        const QString parentQuestion = "此节点包含有子节点，真的要删除所有的子节点吗？";
        const QStringList all{"001 生产部", "001001 一车间", "001001001 一组", "002 行政部", "002001 一车间"};
        // a department whose name begins like 生产部 and the other 一车间 are not below it
        const QStringList staff{"\\\\生产部", "\\\\生产部\\一车间", "\\\\生产部\\一车间\\一组",
                                "\\\\生产部门", "\\\\行政部\\一车间"};
        QTest::newRow("subtree") << "001" << QStringList{} << 1 << QStringList{parentQuestion}
                                 << QStringList({"002 行政部", "002001 一车间"});
        QTest::newRow("declined") << "001" << QStringList{} << 2 << QStringList{parentQuestion} << all;
        // A leaf gets a different question, naming its code and name run together.
        QTest::newRow("leaf") << "002001" << QStringList{} << 1
                              << QStringList{"真的要删除当前节点 “002001一车间” 吗？"}
                              << QStringList({"001 生产部", "001001 一车间", "001001001 一组", "002 行政部"});
        // Deleting the root is refused without a question and removes nothing.
        QTest::newRow("root") << "000" << QStringList{} << 1 << QStringList{"根节点不能删除！"} << all;
        QTest::newRow("subtree in use")
            << "001" << staff << 1
            << QStringList{"还有 3 名员工属于“生产部”或它的下级部门，删除后他们的部门资料不变。\n" +
                           parentQuestion}
            << QStringList({"002 行政部", "002001 一车间"});
        QTest::newRow("in use, declined")
            << "001" << staff << 2
            << QStringList{"还有 3 名员工属于“生产部”或它的下级部门，删除后他们的部门资料不变。\n" +
                           parentQuestion}
            << all;
        QTest::newRow("leaf in use")
            << "002001" << staff << 1
            << QStringList{"还有 1 名员工属于“一车间”或它的下级部门，删除后他们的部门资料不变。\n"
                           "真的要删除当前节点 “002001一车间” 吗？"}
            << QStringList({"001 生产部", "001001 一车间", "001001001 一组", "002 行政部"});
    }
    void deleteRemovesTheSubtree() {
        QFETCH(QString, code);
        QFETCH(QStringList, employees);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, left);
        addNode("001", "生产部", "\\\\生产部");
        addNode("001001", "一车间", "\\\\生产部\\一车间");
        addNode("001001001", "一组", "\\\\生产部\\一车间\\一组");
        addNode("002", "行政部", "\\\\行政部");
        addNode("002001", "一车间", "\\\\行政部\\一车间");
        // A node of another kind with the same code 001 must survive every delete of the dept
        // tree.
        addNode("001", "生产部", "\\\\生产部", "other kind");
        for (int i = 0; i < employees.size(); ++i)
            addEmployee(QStringLiteral("E%1").arg(i), employees.at(i));
        openWindow();
        select(code);
        // The answer is queued before the key: 1 confirms the delete, 2 declines it.
        db->responder.answers.enqueue(answer);
        QTest::keyClick(w->tvCodes, Qt::Key_Delete);
        QCOMPARE(db->responder.texts(), messages);
        QStringList stored;
        for (const QString &row : storedNodes())
            stored << row.section(' ', 0, 1);
        QCOMPARE(stored, left);
        QCOMPARE(storedNodes("other kind").size(), 1);
        // Deleting a node never changes an employee's department text.
        for (int i = 0; i < employees.size(); ++i)
            QCOMPARE(deptOf(QStringLiteral("E%1").arg(i)), employees.at(i));
        // the window shows what is stored
        QStringList shown;
        // Items with a parent skip the root, so the tree in iteration order must match the stored
        // pairs exactly.
        for (QTreeWidgetItemIterator it(w->tvCodes); *it; ++it)
            if ((*it)->parent())
                shown << (*it)->data(0, TFrmTreeCodeMan::CodeRole).toString() + ' ' + (*it)->text(0);
        QCOMPARE(shown, left);
    }

    void pickingReturnsThePathOfTheChosenNode() {
        addNode("001", "生产部", "\\\\生产部");
        addNode("001001", "一车间", "\\\\生产部\\一车间");
        addNode("002", "行政部", "\\\\行政部");
        QString current;
        bool hasButtons = false;
        // the current path is selected; 确定 returns it
        whenModal<TFrmTreeCodeMan>([&](TFrmTreeCodeMan *t) {
            current = t->tvCodes->currentItem()->text(0);
            hasButtons = t->btnOk->isVisible() && t->btnCancel->isVisible();
            QTest::mouseClick(t->btnOk, Qt::LeftButton);
        });
        // Both buttons are visible in picking mode, and 一车间 is selected for its own path.
        QCOMPARE(codes::PickTreePath(nullptr, "\\\\生产部\\一车间"), QString("\\\\生产部\\一车间"));
        QCOMPARE(current, QString("一车间"));
        QVERIFY(hasButtons);

        // 取消 gives back the path unchanged
        whenModal<TFrmTreeCodeMan>([](TFrmTreeCodeMan *t) {
            // Changing the selection before 取消 checks that the argument comes back unchanged
            // rather than the selected node's path.
            t->tvCodes->setCurrentItem(itemByCode(t->tvCodes, "002"));
            QTest::mouseClick(t->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(codes::PickTreePath(nullptr, "旧部门"), QString("旧部门"));
        // so does Esc
        whenModal<TFrmTreeCodeMan>([](TFrmTreeCodeMan *t) {
            t->tvCodes->setCurrentItem(itemByCode(t->tvCodes, "002"));
            QTest::keyClick(t->tvCodes, Qt::Key_Escape);
        });
        // Esc returns the argument as given, even this path with a single leading backslash that
        // matches no node.
        QCOMPARE(codes::PickTreePath(nullptr, "\\生产部"), QString("\\生产部"));

        // an unknown path leaves the root selected, which cannot be chosen; Enter chooses
        whenModal<TFrmTreeCodeMan>([&](TFrmTreeCodeMan *t) {
            current = t->tvCodes->currentItem()->text(0);
            QTest::mouseClick(t->btnOk, Qt::LeftButton);
            QVERIFY(t->isVisible());
            t->tvCodes->setCurrentItem(itemByCode(t->tvCodes, "002"));
            QTest::keyClick(t->tvCodes, Qt::Key_Return);
        });
        QCOMPARE(codes::PickTreePath(nullptr, "\\\\无此部门"), QString("\\\\行政部"));
        QCOMPARE(current, QString("员工部门资料"));
        QCOMPARE(db->responder.texts(), QStringList{"不能选择根节点！"});

        // a double-click on a node chooses it
        whenModal<TFrmTreeCodeMan>([](TFrmTreeCodeMan *t) {
            QTreeWidgetItem *item = itemByCode(t->tvCodes, "001");
            QVERIFY(QTest::qWaitForWindowExposed(t));
            const QPoint at = t->tvCodes->visualItemRect(item).center();
            // A press and release come before the double-click as they would from a real mouse, so
            // the first click selects 001 and the double-click chooses it.
            QTest::mousePress(t->tvCodes->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(t->tvCodes->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(t->tvCodes->viewport(), Qt::LeftButton, {}, at);
        });
        // With an empty starting path, the double-clicked node's path is returned.
        QCOMPARE(codes::PickTreePath(nullptr, QString()), QString("\\\\生产部"));
    }

    // The input dialog's tree button puts the picked path into its field.
    void nameDialogPicksFromTheTree() {
        addNode("001", "生产部", "\\\\生产部");
        addNode("001001", "一车间", "\\\\生产部\\一车间");
        TDLGenterCaption d;
        d.setWindowTitle("部门结构名称");
        d.setCurValue("\\\\生产部");
        // The tree button is hidden until setTreeButtonVisible shows it.
        QVERIFY(d.sbtype->isHidden());
        d.setTreeButtonVisible(true);
        d.show();
        QString current;
        whenModal<TFrmTreeCodeMan>([&](TFrmTreeCodeMan *t) {
            current = t->tvCodes->currentItem()->text(0);
            t->tvCodes->setCurrentItem(itemByCode(t->tvCodes, "001001"));
            QTest::mouseClick(t->btnOk, Qt::LeftButton);
        });
        // The tree button opens the picker with the node matching the field's path selected; the
        // path of the node chosen there replaces the field's text.
        QTest::mouseClick(d.sbtype, Qt::LeftButton);
        QCOMPARE(current, QString("生产部"));
        QCOMPARE(d.curValue(), QString("\\\\生产部\\一车间"));
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));

        // Execute returns the text on 确定 and empty text on 取消
        whenModal<TDLGenterCaption>([](TDLGenterCaption *e) { QTest::mouseClick(e->btnOk, Qt::LeftButton); });
        // On 确定 Execute returns the prefilled text with its spaces kept, since the dialog itself
        // does not trim.
        QCOMPARE(TDLGenterCaption::Execute(nullptr, "标题", " 原值 "), QString(" 原值 "));
        whenModal<TDLGenterCaption>([](TDLGenterCaption *e) {
            typeText(e->edtCurValue, "新值");
            QTest::mouseClick(e->btnCancel, Qt::LeftButton);
        });
        // 取消 returns empty text even after something was typed.
        QCOMPARE(TDLGenterCaption::Execute(nullptr, "标题"), QString());
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Whole path names decide what lies under a path.
    void pathIsUnderComparesWholeNames_data() {
        // path is the candidate and base the department it may lie under; under is the expected
        // answer.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("under");
        QTest::newRow("itself") << "\\\\A"
                                << "\\\\A" << true;
        QTest::newRow("child") << "\\\\A\\B"
                               << "\\\\A" << true;
        QTest::newRow("longer name") << "\\\\AB"
                                     << "\\\\A" << false;
        // Names compare without regard to case, so the lower-case \\a\\b lies under \\A.
        QTest::newRow("other case") << "\\\\a\\b"
                                    << "\\\\A" << true;
        QTest::newRow("shorter") << "\\\\A"
                                 << "\\\\A\\B" << false;
        // A bare name without the leading backslashes is never under a path, and an empty base
        // contains nothing.
        QTest::newRow("flat name") << "A"
                                   << "\\\\A" << false;
        QTest::newRow("empty base") << "\\\\A"
                                    << "" << false;
    }
    void pathIsUnderComparesWholeNames() {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(bool, under);
        QCOMPARE(TreeCodes::PathIsUnder(path, base), under);
    }
};

REGISTER_TEST(TestTreeCodeMan)
#include "tst_treecodeman.moc"
