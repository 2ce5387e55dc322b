/*
 * Tests the employee archive window TfrmHRMman and the hrm functions behind it. The areas covered
 * are quick search, the value list, department restriction, deletion with sub-records, department
 * changes, tab grids, permissions, grid layouts, reports, the advanced query and the editor. init
 * gives every test a fresh TestDb, and cleanup clears the static tab-editor hook so one test's
 * hook cannot reach the next. Rows are inserted by SQL through addEmp. Results are read either
 * from the statement hrm builds (codesOf) or from the window's grid (gridCodes). Message boxes go
 * through db->responder: tests queue the answer beforehand (1 to accept, 2 to refuse) and
 * afterwards inspect the texts and kinds it recorded.
 */
#include "codes/captiondialog.h"
#include "codes/departmenttree.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/report.h"
#include "core/session.h"
#include "personnel/archivequery.h"
#include "personnel/employeearchive.h"
#include "personnel/employeeeditor.h"
#include "personnel/employeequery.h"
#include "support/modal.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <memory>

namespace {

// Inserts an employee with the given columns; its F_ID.
qint64 addEmp(const QString &code, const QVariantMap &fields = {}) {
    // F_code and F_name are always inserted first, and the name defaults to "名" followed by the
    // code. For example, addEmp("E1", {{"F_dept", "生产部"}}) runs "insert into t_employee
    // (F_code,F_name,F_dept) values (?,?,?)" with E1, 名E1 and 生产部. Any other keys are spliced in
    // as column names, each with its own placeholder.
    QStringList cols{QStringLiteral("F_code"), QStringLiteral("F_name")};
    QVariantList values{code, fields.value(QStringLiteral("F_name"), QStringLiteral("名") + code)};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key() == QLatin1String("F_name") || it.key() == QLatin1String("F_code"))
            continue; // given above: the code is the one the caller names
        cols << it.key();
        values << it.value();
        marks << QStringLiteral("?");
    }
    const Db::Result r = Db::insert(
        QStringLiteral("insert into t_employee (%1) values (%2)").arg(cols.join(','), marks.join(',')),
        values);
    // Returns -1 when the insert fails, and many tests check for a value above 0.
    return r.ok ? r.lastInsertId.toLongLong() : -1;
}

// The codes a statement returns, in its order.
QStringList codesOf(const SqlPart &q) {
    // If the statement cannot be opened, the result is a single "<failed>" entry, so a comparison
    // shows the failure instead of an empty list.
    QSqlQuery query(Database::db());
    if (!TestSql::open(q.sql, query, q.binds))
        return {QStringLiteral("<failed>")};
    QStringList codes;
    while (query.next())
        codes << query.value(QStringLiteral("F_code")).toString();
    return codes;
}

int count(const QString &sql, const QVariantList &binds = {}) {
    return TestSql::lookupInt(sql, binds);
}

QStringList gridCodes(DBGridEh *g) {
    // fetchAll runs before counting, so rows the grid has not fetched yet are included too.
    g->fetchAll();
    QStringList codes;
    for (int r = 0; r < g->rowCount(); ++r)
        codes << g->value(r, QStringLiteral("F_code")).toString();
    return codes;
}

QTreeWidgetItem *itemNamed(QTreeWidget *tree, const QString &name) {
    // Walks every item, children included, and returns the first one whose column-0 text matches,
    // or null if none does.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}

QByteArray jpegBytes() {
    // A 30×40 JPEG built in memory, used as photo data and for the report-image checks.
    QImage img(30, 40, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

} // namespace

class TestHrmMan : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        // Each test starts on a new database and releases it in cleanup.
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() {
        // setTabEditor stores a static hook that survives the window, so it is reset here before
        // the database goes away.
        TfrmHRMman::setTabEditor({});
        db.reset();
    }

    // Every quick search kind looks in its own column: the decoy holds the text in every other
    // searchable column and is not found.
    void searchKindFindsItsColumn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("column");
        const QStringList kinds = hrm::searchKinds();
        // Kind 0 means no search and gets no row. Rows 1 to 13 each test one kind, and the literal
        // 14 in the test body must match this count.
        QCOMPARE(kinds.size(), 14);
        for (int k = 1; k < kinds.size(); ++k)
            QTest::newRow(qPrintable(kinds.at(k))) << k << hrm::searchColumn(k);
    }
    void searchKindFindsItsColumn() {
        QFETCH(int, kind);
        QFETCH(QString, column);
        // The needle holds an apostrophe, which tests quoting, and % and _, which test LIKE
        // escaping. The target surrounds it with "前" and "后", so a match must work on a substring.
        const QString needle = QStringLiteral("O'关键%_");
        QVariantMap target{{column, QStringLiteral("前") + needle + QStringLiteral("后")}};
        QVariantMap decoy;
        // The decoy carries the needle in every searchable column except the one under test.
        for (int k = 1; k < 14; ++k)
            if (k != kind)
                decoy.insert(hrm::searchColumn(k), needle);
        // For the code kind, the code itself carries the needle, since addEmp always sets F_code
        // from its first argument.
        if (column != QLatin1String("F_code"))
            QVERIFY(addEmp(QStringLiteral("T1"), target) > 0);
        else
            QVERIFY(addEmp(QStringLiteral("前") + needle, {}) > 0);
        // D1 is the decoy. D2 stores "O'关键xy" in the searched column, or in F_mem2 when the code
        // is searched. "xy" would match an unescaped "%_", so D2 must not be found.
        QVERIFY(addEmp(QStringLiteral("D1"), decoy) > 0);
        // the typed % and _ match only themselves
        QVERIFY(addEmp(QStringLiteral("D2"),
                       {{column == QLatin1String("F_code") ? QStringLiteral("F_mem2") : column,
                         QStringLiteral("O'关键xy")}}) > 0);
        hrm::ListFilter f;
        f.searchKind = kind;
        // Spaces around the typed text must be trimmed, otherwise nothing matches.
        f.searchText = QStringLiteral("  ") + needle + QStringLiteral(" ");
        const QStringList found = codesOf(hrm::listQuery(f));
        QCOMPARE(found.size(), 1);
        QVERIFY(found.first() == QLatin1String("T1") || found.first().startsWith(QStringLiteral("前")));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Kind 0 adds nothing; an empty text still applies the chosen kind's condition.
    void searchWithoutKindOrText() {
        addEmp("A1", {{"F_mem2", "x"}});
        addEmp("A2");
        hrm::ListFilter f;
        QCOMPARE(codesOf(hrm::listQuery(f)), QStringList({"A1", "A2"}));
        f.searchKind = 13;
        // With an empty text, kind 13 still binds "%%", and both rows come back. Kinds 0 and 14,
        // which are out of range, give an empty condition.
        QCOMPARE(hrm::searchCondition(13, QString()).binds, QVariantList{"%%"});
        QCOMPARE(codesOf(hrm::listQuery(f)), QStringList({"A1", "A2"}));
        f.searchText = "x";
        QCOMPARE(codesOf(hrm::listQuery(f)), QStringList({"A1"}));
        QVERIFY(hrm::searchCondition(0, "x").isEmpty());
        QVERIFY(hrm::searchCondition(14, "x").isEmpty());
    }

    // The value list offers the values of employees in service in every department; the list
    // follows the operator's restriction.
    void valueListAndDeptRestriction_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("all");   // list without a value
        QTest::addColumn<QStringList>("women"); // list with 性别 = 女
        // Flag 0 ignores the scope. Flag 1 takes the scope as one department name. Flag 2 takes a
        // quoted SQL list in which the apostrophe is doubled. An empty list under flag 2 yields no
        // employees.
        QTest::newRow("all departments")
            << 0 << "" << QStringList{"E1", "E2", "E3", "E4"} << QStringList{"E2", "E4"};
        QTest::newRow("own department") << 1 << "生产部" << QStringList{"E1", "E2"} << QStringList{"E2"};
        QTest::newRow("listed departments")
            << 2 << "'O''Neil部','财务部'" << QStringList{"E3", "E4"} << QStringList{"E4"};
        QTest::newRow("empty list") << 2 << "" << QStringList{} << QStringList{};
    }
    void valueListAndDeptRestriction() {
        QFETCH(int, flag);
        QFETCH(QString, scope);
        QFETCH(QStringList, all);
        QFETCH(QStringList, women);
        addEmp("E1", {{"F_dept", "生产部"}, {"F_sex", "男"}});
        addEmp("E2", {{"F_dept", "生产部"}, {"F_sex", "女"}});
        addEmp("E3", {{"F_dept", "O'Neil部"}, {"F_sex", "男"}});
        addEmp("E4", {{"F_dept", "财务部"}, {"F_sex", "女"}});
        // L1 has F_useFlag 1, so it is a leaver, and N1 has no department. Neither should appear
        // among the offered values.
        addEmp("L1", {{"F_dept", "离职部"}, {"F_sex", "不详"}, {"F_useFlag", 1}});
        addEmp("N1", {{"F_dept", ""}, {"F_sex", "男"}});
        session().CurDeptFlag = flag;
        session().CurDeptScope = scope;

        // the offer: distinct, in service only, no empty value, whatever the restriction
        QCOMPARE(firstColumn(hrm::distinctValues(0)), QStringList({"女", "男"}));
        QCOMPARE(firstColumn(hrm::distinctValues(1)), QStringList({"O'Neil部", "生产部", "财务部"}));
        QCOMPARE(hrm::valueAttributes().size(), 12);
        // Every attribute's statement must run, not just the two whose values are checked above.
        for (int a = 0; a < 12; ++a)
            QVERIFY2(firstColumn(hrm::distinctValues(a)) != QStringList{"<failed>"},
                     qPrintable(hrm::valueColumn(a)));

        hrm::ListFilter f;
        // Only flag 0 lets N1 through, since a row with an empty department is in no restricted
        // scope.
        QCOMPARE(codesOf(hrm::listQuery(f)), flag == 0 ? all + QStringList{"N1"} : all);
        f.hasValue = true;
        f.value = "女";
        QCOMPARE(codesOf(hrm::listQuery(f)), women);
        // a department value with an apostrophe
        f.valueAttribute = 1;
        // The department value contains an apostrophe. Under flag 1 the scope 生产部 hides E3. Under
        // an empty list nothing shows. Otherwise E3 is the only match.
        f.value = "O'Neil部";
        // The expected result follows the flag row by row: none for own department, none for an
        // empty list, and E3 otherwise.
        QCOMPARE(codesOf(hrm::listQuery(f)), flag == 1       ? QStringList()
                                             : all.isEmpty() ? QStringList()
                                                             : QStringList{"E3"});
        QVERIFY(db->responder.messages.isEmpty());
    }

    // The window: the value list is filled at opening, a click filters, "包含已离职" adds the
    // leavers, drawn red.
    void windowFiltersAndLeaversShowRed() {
        addEmp("E1", {{"F_sex", "男"}});
        addEmp("E2", {{"F_sex", "女"}});
        addEmp("L1", {{"F_sex", "女"}, {"F_useFlag", 1}, {"F_gongZI", 1234.5}, {"F_birthDay", "1900-08-14"}});
        TfrmHRMman w;
        w.show();
        // The count is 2 because the leaver L1 is left out until CheckBox2 is ticked. The value
        // list holds a 全部 row plus one row per value, and column 0 numbers the values.
        QCOMPARE(w.countLabel()->text(), QString("记录数：2"));
        QCOMPARE(w.vleList->rowCount(), 3);
        QCOMPARE(w.vleList->item(0, 1)->text(), QString("全部"));
        QCOMPARE(w.vleList->item(2, 0)->text(), QString("2"));
        QCOMPARE(w.vleList->horizontalHeaderItem(1)->text(), QString("性    别"));
        // pinyin order: 男 (nan) before 女 (nv)
        QCOMPARE(w.vleList->item(1, 1)->text(), QString("男"));
        // The rows follow pinyin order, not code-point order.
        QCOMPARE(w.vleList->item(2, 1)->text(), QString("女"));
        QTest::mouseClick(w.vleList->viewport(), Qt::LeftButton, {},
                          w.vleList->visualItemRect(w.vleList->item(2, 1)).center());
        QCOMPARE(gridCodes(w.grid()), QStringList{"E2"});

        // Ticking CheckBox2 adds the leaver L1, which is drawn red, while the row of the
        // in-service E2 is not.
        QTest::mouseClick(w.CheckBox2, Qt::LeftButton);
        QCOMPARE(gridCodes(w.grid()), QStringList({"E2", "L1"}));
        DBGridModel *m = w.grid()->gridModel();
        const QModelIndex left = m->index(1, 0);
        QCOMPARE(m->data(left, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!m->data(m->index(0, 0), Qt::ForegroundRole).isValid() ||
                m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));
        // money and empty-date display
        QCOMPARE(w.grid()->cellText(1, w.grid()->columnOf("F_gongZI")), QString("1,234.50"));
        // 1234.5 shows with grouping and two decimals as "1,234.50", and the date 1900-08-14 shows
        // as an empty cell.
        QCOMPARE(w.grid()->cellText(1, w.grid()->columnOf("F_birthDay")), QString());

        QTest::mouseClick(w.CheckBox2, Qt::LeftButton);
        QCOMPARE(gridCodes(w.grid()), QStringList{"E2"});
        // another attribute refills the list and shows everyone again
        w.cbbListType->setCurrentIndex(1);
        // Switching the attribute drops the value filter as well as refilling the list, so both
        // employees return.
        QCOMPARE(gridCodes(w.grid()), QStringList({"E1", "E2"}));
        QCOMPARE(w.vleList->horizontalHeaderItem(1)->text(), QString("部    门"));
        // typing searches; changing the kind clears the box
        w.ComboBox1->setCurrentIndex(1);
        // Search kind 1 with the text "2" leaves only E2.
        w.Edit1->setText("2");
        QCOMPARE(gridCodes(w.grid()), QStringList{"E2"});
        w.ComboBox1->setCurrentIndex(2);
        QVERIFY(w.Edit1->text().isEmpty());
        QCOMPARE(gridCodes(w.grid()), QStringList({"E1", "E2"}));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // The value list offers departments in pinyin order, numbered in that order.
    void valueListInPinyinOrder() {
        int n = 0;
        for (const char *dept : {"一车间", "二车间", "仓库", "包装车间", "财务部"})
            addEmp(QStringLiteral("E%1").arg(++n), {{"F_dept", QString::fromUtf8(dept)}});
        TfrmHRMman w;
        w.show();
        w.cbbListType->setCurrentIndex(1);
        QStringList shown, numbers;
        for (int r = 1; r < w.vleList->rowCount(); ++r) {
            numbers << w.vleList->item(r, 0)->text();
            shown << w.vleList->item(r, 1)->text();
        }
        // The numbers are given after sorting, so they run from 1 to 5 in the shown order.
        QCOMPARE(shown, (QStringList{"包装车间", "财务部", "仓库", "二车间", "一车间"}));
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "5"}));
    }

    // Deleting an employee removes the rows of all nine sub-record tables and keeps payroll rows;
    // Delete acts even from the search box; No keeps everything.
    void deleteRemovesSubRecordsAndKeepsPayroll() {
        const qint64 a = addEmp("A1", {{"F_name", "张三"}});
        const qint64 b = addEmp("B1");
        // Each sub-record table gets one row for each of the two employees, so the deletion can be
        // seen to touch only employee a's rows.
        for (const QString &t : hrm::subRecordTables())
            for (qint64 id : {a, b})
                QVERIFY(TestSql::exec(QStringLiteral("insert into %1 (F_empID) values (?)").arg(t), {id}));
        // permit rows written without the employee's key are found by code
        QVERIFY(TestSql::exec("insert into t_ZJZrec (F_code) values ('A1')"));
        // The permit tables are also matched by employee code, since these rows have no F_empID.
        QVERIFY(TestSql::exec("insert into t_JSZrec (F_code) values ('A1')"));
        QVERIFY(TestSql::exec(
            "insert into wg_salaryREC (F_Month, F_Code, F_Name) values ('202601', 'A1', '张三')"));

        TfrmHRMman w;
        w.show();
        QCOMPARE(w.grid()->currentValue("F_code").toString(), QString("A1"));
        w.Edit1->setFocus();
        // Answer 2 refuses the confirmation, and the employee count stays at 2.
        db->responder.answers.enqueue(2);
        QTest::keyClick(w.Edit1, Qt::Key_Delete);
        QCOMPARE(db->responder.texts(),
                 QStringList{"删除当前员工，将删除当前员工所有相关资料，\n真的要删除当前员工张三吗？"});
        QCOMPARE(count("select count(*) from t_employee"), 2);

        // Answer 1 accepts. Afterwards a's rows are gone, b's rows stay, and the grid and count
        // label are refreshed.
        db->responder.answers.enqueue(1);
        QTest::keyClick(w.Edit1, Qt::Key_Delete);
        QCOMPARE(count("select count(*) from t_employee where F_ID = ?", {a}), 0);
        for (const QString &t : hrm::subRecordTables()) {
            QCOMPARE(count(QStringLiteral("select count(*) from %1 where F_empID = ?").arg(t), {a}), 0);
            QCOMPARE(count(QStringLiteral("select count(*) from %1 where F_empID = ?").arg(t), {b}), 1);
        }
        QCOMPARE(count("select count(*) from t_ZJZrec where F_code = 'A1'"), 0);
        QCOMPARE(count("select count(*) from t_JSZrec where F_code = 'A1'"), 0);
        // The payroll row keyed by code survives the deletion.
        QCOMPARE(count("select count(*) from wg_salaryREC where F_Code = 'A1'"), 1);
        QCOMPARE(gridCodes(w.grid()), QStringList{"B1"});
        QCOMPARE(w.countLabel()->text(), QString("记录数：1"));
    }

    // A failure inside the deletion rolls every statement back and says so.
    void deleteFailureRollsBack() {
        const qint64 a = addEmp("A1");
        QVERIFY(TestSql::exec("insert into t_gongzuoJL (F_empID) values (?)", {a}));
        // a trigger makes the last statement fail
        QVERIFY(failWhen("no_del", "before delete", "t_employee", "", "refused"));
        // failWhen adds a trigger that refuses deleting from t_employee. That step comes after the
        // sub-record rows are removed, so the surviving t_gongzuoJL row shows everything was
        // rolled back.
        DbError failed;
        QVERIFY(!hrm::deleteEmployee(a, &failed));
        QVERIFY(failed.isError());
        QVERIFY(db->responder.messages.isEmpty()); // the store says nothing itself
        // the window's delete says it, with the cause
        TfrmHRMman w;
        w.show();
        w.Edit1->setFocus();
        db->responder.answers.enqueue(1);
        QTest::keyClick(w.Edit1, Qt::Key_Delete);
        // Message 0 is the confirmation and message 1 is the error, of kind 3, which carries the
        // trigger's text "refused".
        QCOMPARE(db->responder.texts().value(1), QString("操作失败，请检查连接..."));
        QCOMPARE(db->responder.messages.value(1).kind, 3);
        QVERIFY(db->responder.messages.value(1).text.contains("refused"));
        QCOMPARE(count("select count(*) from t_gongzuoJL where F_empID = ?", {a}), 1);
        QCOMPARE(count("select count(*) from t_employee"), 1);
    }

    // Three selected rows get the department picked in the tree; rows and order stay.
    void deptChangeOfSelectedRowsThroughTheTree() {
        // In C++, "\\\\" is two backslashes, so F_likecode stores a path such as \\生产部\一车间. This
        // is the path that lands in F_dept.
        QVERIFY(TestSql::exec("insert into t_treecode (F_code, F_name, F_likecode, F_flag) values "
                              "('001', '生产部', '\\\\生产部', 'dept'), "
                              "('001001', '一车间', '\\\\生产部\\一车间', 'dept')"));
        for (const char *c : {"E1", "E2", "E3", "E4"})
            addEmp(c, {{"F_dept", "旧部门"}});
        TfrmHRMman w;
        w.show();
        QItemSelectionModel *sel = w.grid()->selectionModel();
        sel->clearSelection();
        // Rows 0, 2 and 3 are selected, so E1, E3 and E4 change and E2 keeps 旧部门.
        for (int r : {0, 2, 3})
            sel->select(w.grid()->gridModel()->index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);

        QString title;
        // Handlers are nested: the caption dialog opens, its sbtype button opens the tree dialog,
        // and one picks 一车间 in the tree and closes it before the caption dialog's OK is clicked.
        whenModal<TDLGenterCaption>([&title](TDLGenterCaption *d) {
            title = d->windowTitle();
            whenModal<TFrmTreeCodeMan>([](TFrmTreeCodeMan *t) {
                t->tvCodes->setCurrentItem(itemNamed(t->tvCodes, "一车间"));
                QTest::mouseClick(t->btnOk, Qt::LeftButton);
            });
            QTest::mouseClick(d->sbtype, Qt::LeftButton);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        w.N5->trigger();
        QCOMPARE(title, QString("部门结构名称"));
        QCOMPARE(db->responder.texts(), QStringList{"真的要改变当前所选人员的部门吗？"});
        const QString path = "\\\\生产部\\一车间";
        QCOMPARE(firstColumn({"select F_dept from t_employee order by F_code", {}}),
                 QStringList({path, "旧部门", path, path}));
        QCOMPARE(gridCodes(w.grid()), QStringList({"E1", "E2", "E3", "E4"}));
        QCOMPARE(w.grid()->value(2, "F_dept").toString(), path);

        // No: nothing happens, no dialog
        db->responder.clear();
        // Refusing the question stops everything, so only the question itself is recorded and no
        // dialog opens.
        db->responder.answers.enqueue(2);
        w.N5->trigger();
        QCOMPARE(db->responder.messages.size(), 1);
        // an over-long name is refused before anything is written
        db->responder.clear();
        whenModal<TDLGenterCaption>([](TDLGenterCaption *d) {
            // 51 characters is one over the 50 allowed. The name is refused and the three changed
            // rows keep their path.
            d->edtCurValue->setText(QString(51, QChar(u'部')));
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        w.N5->trigger();
        QVERIFY(db->responder.saw("部门名称不能超过50个字符！"));
        QCOMPARE(count("select count(*) from t_employee where F_dept = ?", {path}), 3);
    }

    // Rows that another workstation changed or deleted after the list read them keep that
    // workstation's values; the others get the new department, and one message tells how many
    // were left.
    void deptChangeKeepsAnotherWorkstationsSave() {
        for (const char *c : {"E1", "E2", "E3"})
            addEmp(c, {{"F_dept", "旧部门"}});
        TfrmHRMman w;
        w.show();
        {
            // The other connection changes E2 and deletes E3 after the window has read its list.
            QSqlDatabase c = db->otherWorkstation(QStringLiteral("other"));
            QSqlQuery q(c);
            QVERIFY(q.exec("update t_employee set F_duty = '组长' where F_code = 'E2'"));
            QVERIFY(q.exec("delete from t_employee where F_code = 'E3'"));
            // Every query and handle on the connection is dropped before closeWorkstation. Qt
            // warns when a database connection is removed while still in use.
            q = QSqlQuery();
            c = QSqlDatabase();
            TestDb::closeWorkstation(QStringLiteral("other"));
        }
        w.grid()->selectAll();
        // The return value 1 counts only E1; E2 and E3 are the two reported in the message.
        QCOMPARE(w.setDeptOfSelected(QStringLiteral("二车间")), 1);
        QCOMPARE(db->responder.texts(),
                 QStringList{"有 2 名员工的部门没有更改：这些员工的资料在列表读取之后已被其他用户修改或删除。"
                             "请刷新列表后再改。"});
        // E2 keeps the other workstation's duty and its old department, E3 stays deleted, and the
        // grid reloads E2's stored department.
        QCOMPARE(firstColumn(
                     {"select F_code || '/' || F_dept || '/' || F_duty from t_employee order by F_code", {}}),
                 QStringList({"E1/二车间/", "E2/旧部门/组长"}));
        // the rows refused show what was read again, not the department that was not written
        QCOMPARE(w.grid()->value(1, "F_dept").toString(), QString("旧部门"));
    }

    // Tab commands: rows of the current employee, empty-tab messages, deleting the current row.
    void tabsFollowTheCurrentEmployee() {
        const qint64 a = addEmp("A1");
        const qint64 b = addEmp("B1");
        QVERIFY(TestSql::exec(
            "insert into T_QCrec (F_empID, F_QCitem) values (?, '嘉奖'), (?, '警告'), (?, '记过')",
            {a, a, b}));
        TfrmHRMman w;
        w.show();
        // Tab 6 shows the current employee's rows: two for A1, then one for B1 after the current
        // row moves.
        w.rpcList->setCurrentIndex(6);
        DBGridEh *g = w.detailGrid(6);
        QCOMPARE(g->rowCount(), 2);
        w.grid()->setCurrentRow(1);
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(g->currentValue("F_QCitem").toString(), QString("记过"));
        // Accepting removes only the current detail row, leaving 2 of the 3 rows in T_QCrec.
        db->responder.answers.enqueue(1);
        w.tbdDel->trigger();
        QCOMPARE(db->responder.texts(), QStringList{"真的要删除当前的奖惩记录吗？"});
        QCOMPARE(g->rowCount(), 0);
        QCOMPARE(count("select count(*) from T_QCrec"), 2);
        db->responder.clear();
        w.tbdEdit->trigger();
        QCOMPARE(db->responder.texts(), QStringList{"此表为空，没有员工奖惩记录需要修改！"});
        QCOMPARE(db->responder.messages.first().kind, 3);

        // the editors plug in; the tab is reread after a save
        int calls = 0;
        // The hook returns true only for an add on tab 6 for employee b with no row (-1). It
        // inserts the row itself, and the tab rereads it.
        TfrmHRMman::setTabEditor([&](QWidget *, int tab, bool add, qint64 emp, qint64 row) {
            ++calls;
            if (tab != 6 || !add || emp != b || row != -1)
                return false;
            return TestSql::exec("insert into T_QCrec (F_empID, F_QCitem) values (?, '表扬')", {emp});
        });
        w.tbdNew->trigger();
        QCOMPARE(calls, 1);
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(g->currentValue("F_QCitem").toString(), QString("表扬"));
    }

    // The archive's own commands follow the operator's permissions: the tab grids' 新增 修改 删除,
    // Delete in the search box, 更改员工部门 and the 设置 menu are disabled without theirs, refused
    // with the message when run anyway, and write nothing.
    void permissionsHold_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        const QString noNew = QStringLiteral("您没有新增记录的权限！");
        const QString noEdit = QStringLiteral("您没有修改记录的权限！");
        const QString noDelete = QStringLiteral("您没有删除记录的权限！");
        QTest::newRow("tab 新增") << "tab-new"
                                  << "new" << noNew;
        QTest::newRow("tab 修改, double-click") << "tab-edit"
                                                << "edit" << noEdit;
        QTest::newRow("tab 删除") << "tab-delete"
                                  << "delete" << noDelete;
        QTest::newRow("Delete in the search box") << "search-delete"
                                                  << "delete" << noDelete;
        QTest::newRow("修改 by double-click") << "double-click"
                                              << "edit" << noEdit;
        QTest::newRow("更改员工部门") << "dept"
                                      << "edit" << noEdit;
        QTest::newRow("设置 menu") << "design"
                                   << "design" << QStringLiteral("您没有设置报表的权限！");
    }
    void permissionsHold() {
        QFETCH(QString, command);
        QFETCH(QString, missing);
        QFETCH(QString, message);
        const qint64 a = addEmp("A1", {{"F_dept", "一车间"}});
        QVERIFY(TestSql::exec("insert into T_QCrec (F_empID, F_QCitem) values (?, '嘉奖')", {a}));
        session().CurOperCode = QStringLiteral("001");
        // Every permission is granted, then only the missing one is cleared, so each data row
        // checks one refusal by itself.
        session().setAllPermissions(true);
        session().CanNew = missing != "new";
        session().CanEdit = missing != "edit";
        session().CanDelete = missing != "delete";
        session().CanDesign = missing != "design";
        int editorCalls = 0;
        // The hook counts calls, and it must never run when a permission is missing.
        TfrmHRMman::setTabEditor([&](QWidget *, int, bool, qint64, qint64) {
            ++editorCalls;
            return false;
        });
        TfrmHRMman w;
        w.show();
        w.rpcList->setCurrentIndex(6);
        QCOMPARE(w.detailGrid(6)->rowCount(), 1);
        // A yes answer is queued, so any refusal must come from the permission check and not from
        // a declined question.
        db->responder.answers.enqueue(1); // yes to any question
        // Each branch first checks that the control is disabled, then runs the command directly to
        // show that the code path also refuses.
        if (command == "tab-new") {
            QVERIFY(!w.tbdNew->isEnabled());
            w.detailNew();
        } else if (command == "tab-edit") {
            QVERIFY(!w.tbdEdit->isEnabled());
            emit w.detailGrid(6)->doubleClicked(w.detailGrid(6)->model()->index(0, 0));
        } else if (command == "tab-delete") {
            QVERIFY(!w.tbdDel->isEnabled());
            w.detailDelete();
        } else if (command == "search-delete") {
            QVERIFY(!w.action(TListWindow::Delete)->isEnabled());
            w.Edit1->setFocus();
            QTest::keyClick(w.Edit1, Qt::Key_Delete);
        } else if (command == "double-click") {
            QVERIFY(!w.action(TListWindow::Edit)->isEnabled());
            emit w.grid()->doubleClicked(w.grid()->model()->index(0, 0));
        } else if (command == "dept") {
            QVERIFY(!w.N5->isEnabled());
            w.changeDeptOfSelected();
            // the grid's write-back refuses as well
            w.grid()->selectRow(0);
            QCOMPARE(w.setDeptOfSelected(QStringLiteral("二车间")), 0);
        } else {
            QVERIFY(!w.action(TListWindow::Design)->isEnabled());
            for (QAction *item : w.nSet)
                QVERIFY(!item->isEnabled());
            w.designReport(2);
        }
        // Each command raises exactly one message, of kind 2, and writes nothing: the employee row
        // and the T_QCrec count stay unchanged.
        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(db->responder.messages.first().kind, 2);
        QCOMPARE(editorCalls, 0);
        QCOMPARE(firstColumn({"select F_code || '/' || F_dept from t_employee", {}}),
                 QStringList{"A1/一车间"});
        QCOMPARE(count("select count(*) from T_QCrec"), 1);
        // No dialog other than the archive window may be left modal.
        QVERIFY(QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == &w);
    }

    // The archive's grid layouts ship with the database; every stored field exists.
    void seedLayoutsExist() {
        QStringList keys{"hrmman"};
        QStringList tables{"t_employee"};
        // The main grid layout and each detail tab's layout are paired with their table by index.
        for (const hrm::DetailTab &t : hrm::detailTabs()) {
            keys << t.layoutKey;
            tables << t.table;
        }
        for (int i = 0; i < keys.size(); ++i) {
            const QStringList fields = firstColumn(
                {"select F_FieldName from cfg_Grid where F_name = ? order by F_Order", {keys.at(i)}});
            // Each layout must store at least six fields.
            QVERIFY2(fields.size() >= 6, qPrintable(keys.at(i)));
            QSqlQuery q(Database::db());
            // "where 1 = 0" returns no rows, but the statement still fails to prepare if any
            // stored field is not a column of its table.
            QVERIFY2(
                q.exec(QStringLiteral("select %1 from %2 where 1 = 0").arg(fields.join(','), tables.at(i))),
                qPrintable(keys.at(i)));
        }
        QCOMPARE(count("select count(*) from cfg_Grid where F_name = 'hrmman'"), 33);
        TfrmHRMman w;
        w.show();
        QCOMPARE(w.grid()->gridColumnCount(), 33);
        QCOMPARE(w.grid()->column(0).caption, QString("员工编号"));
        QCOMPARE(w.detailGrid(4)->column(6).field, QString("F_YFamount"));
    }

    // A picture field is offered to templates as a data URI beside the field.
    void pictureFieldsBecomeImageUris() {
        const QByteArray jpeg = jpegBytes();
        // Only recognised picture bytes become a JPEG data URI; text or empty bytes give an empty
        // string.
        QVERIFY(reportImageUri(jpeg).startsWith("data:image/jpeg;base64,"));
        QVERIFY(reportImageUri(QByteArray("not a picture")).isEmpty());
        QVERIFY(reportImageUri(QByteArray()).isEmpty());
        ReportDataSet set("frxDM", {"F_name", "F_EmpImage"}, {{"甲", jpeg}, {"乙", QByteArray()}});
        QString error;
        // The template sections use Mustache syntax. Row 乙 has empty picture bytes, so its
        // F_EmpImage_image section is skipped and the row renders as "[乙]".
        const QString html = renderReportText("{{#frxDM}}[{{F_name}}{{F_EmpImage}}{{#F_EmpImage_image}}<img "
                                              "src=\"{{F_EmpImage_image}}\">{{/F_EmpImage_image}}]{{/frxDM}}",
                                              set, {}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(html.startsWith("[甲<img src=\"data:image/jpeg;base64,"));
        QVERIFY(html.endsWith("[乙]"));
        // the laid-out page holds the picture
        QTextDocument withImage, without;
        setReportDocument(&withImage, html);
        setReportDocument(&without, "[甲][乙]");
        // The picture makes the laid-out page taller by more than 20, so the image was really
        // loaded.
        QVERIFY(withImage.size().height() > without.size().height() + 20);
    }

    // The three shipped templates render over a small archive with its tab rows.
    void templatesRender_data() {
        QTest::addColumn<int>("n");
        QTest::newRow("frHrmMan") << 1;
        QTest::newRow("frHrmMan1") << 2;
        QTest::newRow("frHrmMan2") << 3;
    }
    void templatesRender() {
        QFETCH(int, n);
        // Templates are read from the Qr folder next to the executable. The folder is reset right
        // after rendering, so a failed check below does not leave it set.
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        const qint64 a = addEmp("A1", {{"F_name", "张<三>"},
                                       {"F_gongZI", 3000.5},
                                       {"F_EmpImage", jpegBytes()},
                                       {"F_mem1", "第一行\n第二行"}});
        addEmp("B1", {{"F_name", "李四"}, {"F_gongZI", 2000}});
        QVERIFY(TestSql::exec("insert into t_gongzuoJL (F_empID, F_name) values (?, '旧公司')", {a}));
        TfrmHRMman w;
        w.show();
        const ReportData data = w.reportData();
        QCOMPARE(data.find("frxMain")->rowCount(), 2);
        QCOMPARE(data.find("frxDetail1")->rowCount(), 1);
        QVERIFY(data.find("frxDetail7"));
        // Report number n maps to its template name.
        const QString path = reportTemplatePath(TfrmHRMman::reportTemplateName(n));
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString error;
        const QString html = renderReport(path, data, {}, &error);
        setReportFolder(QString());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The name's < and > come out escaped.
        QVERIFY(html.contains("张&lt;三&gt;"));
        QVERIFY(html.contains("李四"));
        // Template 1 is one page per employee: one picture (only A1 has one), the newline as
        // <br/>, and one page break for two employees.
        if (n == 1) {
            QCOMPARE(html.count("data:image/jpeg;base64,"), 1);
            QVERIFY(html.contains("第一行<br/>第二行"));
            // two employees, two pages: the second starts with its title on a new page
            QCOMPARE(html.count("page-break-before"), 1);
            QCOMPARE(html.count("page-break-after"), 0);
        } else {
            // The other templates show the salary total, 3000.5 + 2000 = 5,000.50.
            QVERIFY(html.contains("5,000.50"));
        }
        // printing an empty list shows nothing
        QVERIFY(TestSql::exec("delete from t_employee"));
        // Setting and then clearing the text forces the list to refresh on the now-empty table.
        w.Edit1->setText("x");
        w.Edit1->clear();
        bool shown = false;
        // The runner records whether a report dialog would open; an empty list must not open one.
        setReportDialogRunner([&shown](QDialog *) { shown = true; });
        w.printReport(n);
        setReportDialogRunner({});
        QVERIFY(!shown);
    }

    // The advanced query replaces the list (within the operator's department) until the next
    // filter refresh; 关闭 releases the button.
    void advancedQueryUntilTheNextRefresh() {
        addEmp("E1", {{"F_name", "张一"}, {"F_dept", "生产部"}});
        addEmp("E2", {{"F_name", "张二"}, {"F_dept", "财务部"}});
        addEmp("E3", {{"F_name", "李三"}, {"F_dept", "生产部"}});
        addEmp("L1", {{"F_name", "张离"}, {"F_dept", "生产部"}, {"F_useFlag", 1}});
        session().CurDeptFlag = 1;
        session().CurDeptScope = "生产部";
        TfrmHRMman w;
        w.show();
        // With flag 1 and scope 生产部, the list shows E1 and E3: E2 is in another department and L1
        // is a leaver.
        QCOMPARE(gridCodes(w.grid()), QStringList({"E1", "E3"}));
        // rbAll lets the query include leavers, so the name condition 张 finds E1 and L1. E2 is
        // still left out by the department restriction.
        whenModal<TDlgEmpCX>([](TDlgEmpCX *d) {
            d->rbAll->setChecked(true);
            d->setConditionText("F_name", "张");
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(w.sbGJfind, Qt::LeftButton);
        QVERIFY(w.sbGJfind->isChecked());
        QCOMPARE(gridCodes(w.grid()), QStringList({"E1", "L1"}));
        QCOMPARE(w.countLabel()->text(), QString("员工总数：2"));
        // one typed character goes back to the normal list; the button stays down
        w.ComboBox1->setCurrentIndex(2);
        // Typing returns to the normal filtered list while the button stays down; E1 is the only
        // in-service 张 in 生产部.
        w.Edit1->setText("张");
        QCOMPARE(gridCodes(w.grid()), QStringList{"E1"});
        QCOMPARE(w.countLabel()->text(), QString("记录数：1"));
        QVERIFY(w.sbGJfind->isChecked());
        // released by a click: the normal list
        QTest::mouseClick(w.sbGJfind, Qt::LeftButton);
        // A click on the checked button releases it without opening the dialog.
        QVERIFY(!w.sbGJfind->isChecked());
        // closed with 关闭: the button comes back up, the list stays
        whenModal<TDlgEmpCX>([](TDlgEmpCX *d) { QTest::mouseClick(d->Button2, Qt::LeftButton); });
        // 关闭 (Button2) closes the dialog without a query, so the button comes back up and the
        // typed filter's list stays.
        QTest::mouseClick(w.sbGJfind, Qt::LeftButton);
        QVERIFY(!w.sbGJfind->isChecked());
        QCOMPARE(gridCodes(w.grid()), QStringList{"E1"});
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Ctrl+E opens the editor on the current employee; a save there reopens the list on it.
    void editorOpensOnTheCurrentEmployee() {
        addEmp("E1", {{"F_name", "张一"}});
        addEmp("E2", {{"F_name", "张二"}});
        TfrmHRMman w;
        w.show();
        w.grid()->setCurrentRow(1);
        QString shownCode;
        // The handler records the code the editor loaded and rejects, so nothing is saved.
        whenModal<TfrmEmpEdit>([&shownCode](TfrmEmpEdit *d) {
            shownCode = d->edtcode->text();
            d->reject();
        });
        w.grid()->setFocus();
        // Ctrl+E needs the grid to have focus. The check after it shows the current row is still
        // E2 after the editor closes.
        QTest::keyClick(w.grid(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(shownCode, QString("E2"));
        QCOMPARE(w.grid()->currentValue("F_code").toString(), QString("E2"));
    }

    // An empty list: edit says so; the tab's add asks for an employee first.
    void emptyListMessages() {
        TfrmHRMman w;
        w.show();
        // Edit is enabled by hand so editCurrent reaches the empty-table message.
        w.action(TListWindow::Edit)->setEnabled(true);
        w.editCurrent();
        QCOMPARE(db->responder.texts(), QStringList{"此表为空，没有记录需要修改！"});
        db->responder.clear();
        // The tab's add asks for an employee first, because the list is empty and no employee is
        // current.
        w.rpcList->setCurrentIndex(2);
        w.tbdNew->trigger();
        QCOMPARE(db->responder.texts(), QStringList{"请先选择要增加“调动记录”的员工！"});
    }
};

REGISTER_TEST(TestHrmMan)
#include "tst_hrmman.moc"
