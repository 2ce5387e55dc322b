/*
 * Tests how a DBGridEh grid takes its column layout from the cfg_Grid table and writes it back.
 * Each case opens a TestDb, seeds rows through store, builds a grid with builtIn or from a stored
 * key, then calls load, apply or save, either as free functions or as the grid's own methods and
 * save action. It then compares the resulting columns, header sections and table contents.
 * Questions and failure reports from the code under test land in db.responder, whose queued
 * answers drive the save confirmation, and allLayoutRows snapshots the whole table so a case can
 * prove nothing changed.
 */
#include "core/database.h"
#include "core/dbgrid.h"
#include "core/gridlayout.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Fields follow the order in which store binds cfg_Grid columns, so brace-initialised rows must
// list values in this order. The defaults give a visible, editable column 80 wide with no footer,
// at order 0.
struct LayoutRow {
    QString key, field, caption;
    int width = 80;
    int visible = 1, readOnly = 0;
    QString format, footerValue;
    int footerType = 0, alignment = 0, order = 0;
};

// Only key, field, caption and width are set; callers adjust alignment or order on the returned
// copy before storing it.
LayoutRow plain(const QString &key, const QString &field, const QString &caption, int width = 80) {
    LayoutRow r;
    r.key = key;
    r.field = field;
    r.caption = caption;
    r.width = width;
    return r;
}

// QVERIFY in a void helper returns only from this helper, so a failed insert marks the test failed
// while the caller keeps running.
void store(const LayoutRow &r) {
    QVERIFY(
        TestSql::exec("insert into cfg_Grid (F_name, F_FieldName, F_Caption, F_Width, F_Visible, F_ReadOnly, "
                      "F_DisplayFormat, F_FooterValue, F_FooterType, F_Alignment, F_Order) "
                      "values (?,?,?,?,?,?,?,?,?,?,?)",
                      {r.key, r.field, r.caption, r.width, r.visible, r.readOnly, r.format, r.footerValue,
                       r.footerType, r.alignment, r.order}));
}

// Every cfg_Grid row as text, to see that nothing else changed.
QStringList allLayoutRows() {
    QStringList out;
    QSqlQuery q(Database::db());
    // Ordering by F_ID makes two snapshots equal only when no row was inserted, removed or
    // changed; each row becomes its cells joined with '|'.
    q.exec("select * from cfg_Grid order by F_ID");
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join('|');
    }
    return out;
}

// Three columns standing in for the grid's built-in layout; the tests rely on their default width
// of 80.
void builtIn(DBGridEh &grid) {
    grid.addColumn({"F_code", "员工编号"});
    grid.addColumn({"F_name", "员工名称"});
    grid.addColumn({"F_gongZI", "基本工资"});
}

QStringList fields(const DBGridEh &grid) {
    QStringList out;
    for (const GridColumn &c : grid.columns())
        out << c.field;
    return out;
}

// The stored testgrid layout used by several cases: F_Order not in row order, an empty field name.
void storeTestGrid() {
    // Keys differ only in case because loading matches keys in any case. F_Order values do not
    // follow insert order: F_code (order 0) sorts before F_name (1) and F_gongZI (2).
    store({"TestGrid", "F_name", "姓名", 120, 1, 1, "", "", 1, 1, 1});
    store({"testgrid", "F_gongZI", "工资|基本", 90, 1, 0, ",0.00", "", 2, 2, 2});
    // The empty and whitespace-only field names must not become columns on load.
    store({"testgrid", "", "无字段", 50, 1, 0, "", "", 0, 0, 0});
    store({"testgrid", "   ", "空白字段", 50, 1, 0, "", "", 0, 0, 0});
    // The only hidden row; footer type 1 with text is read back as FooterKind::StaticText.
    store({"TESTGRID", "F_code", "编号", 60, 0, 0, "", "合计", 1, 0, 0});
    // A row under another key that every testgrid operation must leave alone.
    store({"other", "F_dept", "部门", 70, 1, 0, "", "", 0, 0, 0});
}

} // namespace

class TestGridLayout : public QObject {
    Q_OBJECT
private slots:
    // A key without rows leaves the built-in columns; saving it changes no row.
    void keyWithoutRowsKeepsBuiltIns() {
        TestDb db;
        QVERIFY(db.ok());
        // The matching field under a different key shows that lookup filters by key, not by field.
        store(plain("other", "F_code", "别的", 33));
        DBGridEh grid;
        builtIn(grid);
        const QStringList before = allLayoutRows();
        QVERIFY(LoadGridLayout(&grid, "testgrid"));
        QCOMPARE(fields(grid), QStringList({"F_code", "F_name", "F_gongZI"}));
        QCOMPARE(grid.column(0).caption, QString("员工编号"));
        QVERIFY(ApplyGridLayout(&grid, "testgrid"));
        QCOMPARE(grid.column(0).width, 80);
        QVERIFY(SaveGridLayout(&grid, "testgrid"));
        // An unchanged snapshot shows that saving a key with no rows inserts nothing.
        QCOMPARE(allLayoutRows(), before);
        QVERIFY(db.responder.messages.isEmpty());
    }

    // Stored rows replace the columns in F_Order, keys match in any case, empty fields are passed.
    void loadReplacesColumns() {
        TestDb db;
        QVERIFY(db.ok());
        storeTestGrid();
        DBGridEh grid;
        builtIn(grid);
        grid.addColumn({"F_extra", "多余"});
        QVERIFY(grid.loadLayout("testGRID"));
        // The key is remembered exactly as passed, not as stored.
        QCOMPARE(grid.layoutKey(), QString("testGRID"));
        // F_extra is dropped because loading replaces all columns with the stored ones.
        QCOMPARE(fields(grid), QStringList({"F_code", "F_name", "F_gongZI"}));
        const GridColumn code = grid.column(0);
        QCOMPARE(code.caption, QString("编号"));
        QCOMPARE(code.width, 60);
        QVERIFY(!code.visible);
        QCOMPARE(code.footerType, FooterKind::StaticText);
        QCOMPARE(code.footerValue, QString("合计"));
        const GridColumn name = grid.column(1);
        QCOMPARE(name.width, 120);
        QVERIFY(name.readOnly);
        // Stored alignment 1 both centres the title and sets the column alignment to 1.
        QVERIFY(name.titleCentered);
        QCOMPARE(grid.columnAlignment(1), 1);
        const GridColumn pay = grid.column(2);
        QCOMPARE(pay.displayFormat, QString(",0.00"));
        QCOMPARE(pay.footerType, FooterKind::Sum);
        // The group title is the part of the caption before '|'.
        QCOMPARE(pay.groupTitle(), QString("工资"));
        QCOMPARE(grid.columnAlignment(2), 2);
        // F_code has F_Visible 0, so only indices 1 and 2 are visible; the header hides section 0
        // and gives section 1 the stored width of 120.
        QCOMPARE(grid.visibleColumns(), QList<int>({1, 2}));
        QCOMPARE(grid.horizontalHeader()->sectionSize(1), 120);
        QVERIFY(grid.horizontalHeader()->isSectionHidden(0));
    }

    // Stored values 0 to 2 apply to both columns. Any other value keeps the default, which is 0
    // for the text column and 2 for the numeric one.
    void alignmentOutsideRangeKeepsDefault_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("textColumn");
        QTest::addColumn<int>("numberColumn");
        QTest::newRow("left") << 0 << 0 << 0;
        QTest::newRow("centre") << 1 << 1 << 1;
        QTest::newRow("right") << 2 << 2 << 2;
        QTest::newRow("3") << 3 << 0 << 2;
        QTest::newRow("-1") << -1 << 0 << 2;
        QTest::newRow("99") << 99 << 0 << 2;
    }
    void alignmentOutsideRangeKeepsDefault() {
        QFETCH(int, stored);
        QFETCH(int, textColumn);
        QFETCH(int, numberColumn);
        TestDb db;
        QVERIFY(db.ok());
        LayoutRow text = plain("k", "F_name", "姓名");
        text.alignment = stored;
        store(text);
        LayoutRow number = plain("k", "F_gongZI", "工资");
        number.alignment = stored;
        // Order 1 places the numeric column second.
        number.order = 1;
        store(number);
        DBGridEh grid;
        QVERIFY(LoadGridLayout(&grid, "k"));
        // Rows are set after loading, so the default used for an out-of-range value follows the
        // data: a string in column 0, a double in column 1.
        grid.setRows({"F_name", "F_gongZI"}, {{"张三", 1200.0}});
        QCOMPARE(grid.columnAlignment(0), textColumn);
        QCOMPARE(grid.columnAlignment(1), numberColumn);
        const auto a = grid.model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // The model's alignment role for the numeric cell includes AlignRight exactly when its
        // column alignment is 2.
        QCOMPARE(bool(a & Qt::AlignRight), numberColumn == 2);
    }

    // Saving writes the grid as it stands into existing rows only; loading it back gives the
    // same grid. Captions with quotes are stored as typed.
    void saveRoundTrip() {
        TestDb db;
        QVERIFY(db.ok());
        storeTestGrid();
        // Saving only updates existing rows, so the count must not change.
        const int rowsBefore = TestSql::lookupInt("select count(*) from cfg_Grid");
        DBGridEh grid;
        QVERIFY(grid.loadLayout("testgrid"));
        // Saving must neither insert a testgrid row for F_dept nor touch the "other" row, which is
        // checked below.
        grid.addColumn({"F_dept", "部门"}); // no row under testgrid (only under "other")
        // Moving index 2 to 0 gives F_gongZI, F_code, F_name, so F_name is now at index 2.
        grid.moveGridColumn(2, 0);          // F_gongZI first
        GridColumn name = grid.column(2);
        QCOMPARE(name.field, QString("F_name"));
        name.caption = "姓名's";
        name.readOnly = false;
        name.alignment = AlignRight;
        name.footerType = FooterKind::None;
        grid.setColumn(2, name);
        // Width comes from the header section at save time, not from the GridColumn copy.
        grid.horizontalHeader()->resizeSection(2, 140); // as the user drags it
        grid.setColumnVisible(1, true);                 // F_code shown
        // Answer 1 to the confirmation question lets the save go ahead.
        db.responder.answers.enqueue(1);
        grid.saveLayoutAction()->trigger();
        QVERIFY(db.responder.saw("真的要保存当前网格设置吗？"));
        QCOMPARE(db.responder.messages.at(0).kind, 1);
        QCOMPARE(TestSql::lookupInt("select count(*) from cfg_Grid"), rowsBefore);

        QCOMPARE(TestSql::lookupStr(
                     "select F_Caption from cfg_Grid where F_name = 'testgrid' and F_FieldName = 'F_name'"),
                 QString("姓名's"));
        QCOMPARE(TestSql::lookupInt(
                     "select F_Width from cfg_Grid where F_name = 'testgrid' and F_FieldName = 'F_name'"),
                 140);
        // F_Order is rewritten from the current column positions: F_gongZI 0, F_code 1.
        QCOMPARE(TestSql::lookupInt(
                     "select F_Order from cfg_Grid where F_name = 'testgrid' and F_FieldName = 'F_gongZI'"),
                 0);
        QCOMPARE(TestSql::lookupInt(
                     "select F_Order from cfg_Grid where F_name = 'testgrid' and F_FieldName = 'F_code'"),
                 1);
        QCOMPARE(TestSql::lookupInt(
                     "select F_Visible from cfg_Grid where F_name = 'testgrid' and F_FieldName = 'F_code'"),
                 1);
        // AlignRight is stored as 2.
        QCOMPARE(TestSql::lookupInt(
                     "select F_Alignment from cfg_Grid where F_name = 'testgrid' and F_FieldName = 'F_name'"),
                 2);
        QCOMPARE(
            TestSql::lookupInt(
                "select F_FooterType from cfg_Grid where F_name = 'testgrid' and F_FieldName = 'F_name'"),
            0);
        QCOMPARE(TestSql::lookupStr("select F_Caption from cfg_Grid where F_name = 'other'"),
                 QString("部门"));
        QCOMPARE(TestSql::lookupInt("select F_Width from cfg_Grid where F_name = 'other'"), 70);

        DBGridEh again;
        // Reloading under an upper-case key returns the moved order and the edited caption, width,
        // alignment and visibility.
        QVERIFY(LoadGridLayout(&again, "TESTGRID"));
        QCOMPARE(fields(again), QStringList({"F_gongZI", "F_code", "F_name"}));
        QCOMPARE(again.column(2).caption, QString("姓名's"));
        QCOMPARE(again.column(2).width, 140);
        QCOMPARE(again.columnAlignment(2), 2);
        QVERIFY(again.column(1).visible);
        QCOMPARE(again.column(0).footerType, FooterKind::Sum);
    }

    // Answering no to the question saves nothing.
    void saveQuestionDeclined() {
        TestDb db;
        QVERIFY(db.ok());
        storeTestGrid();
        DBGridEh grid;
        QVERIFY(grid.loadLayout("testgrid"));
        grid.horizontalHeader()->resizeSection(1, 200);
        const QStringList before = allLayoutRows();
        // Answer 2 declines the save, so the table stays the same even though section 1 was
        // resized.
        db.responder.answers.enqueue(2);
        grid.saveLayoutAction()->trigger();
        QCOMPARE(allLayoutRows(), before);
    }

    // Apply keeps the grid's own columns, order and captions and takes the stored look.
    void applyKeepsOwnColumns() {
        TestDb db;
        QVERIFY(db.ok());
        storeTestGrid();
        // A second F_gongZI row with width 10 and F_Order 9; apply must take the earlier row in
        // F_Order.
        store({"testgrid", "F_gongZI", "later row", 10, 0, 0, "0.##", "", 0, 0, 9});
        DBGridEh grid;
        builtIn(grid);
        grid.addColumn({"F_dept", "部门"});
        // Apply keeps the grid's fields, order and captions. Column 0 still reads its own caption
        // yet is hidden, because the stored F_code row is hidden.
        QVERIFY(grid.applyLayout("TestGrid"));
        QCOMPARE(fields(grid), QStringList({"F_code", "F_name", "F_gongZI", "F_dept"}));
        QCOMPARE(grid.column(0).caption, QString("员工编号"));
        QVERIFY(!grid.column(0).visible);
        QCOMPARE(grid.column(1).width, 120);
        QVERIFY(grid.column(1).readOnly);
        QCOMPARE(grid.column(2).caption, QString("基本工资"));
        QCOMPARE(grid.column(2).width, 90); // the first row in F_Order wins
        QCOMPARE(grid.column(2).displayFormat, QString(",0.00"));
        QCOMPARE(grid.column(2).footerType, FooterKind::Sum);
        QCOMPARE(grid.column(3).width, 80); // no row under this key
    }

    // A database failure is reported and leaves the grid as it was.
    void failureLeavesGrid() {
        TestDb db;
        QVERIFY(db.ok());
        // Without the table, every later read and write on cfg_Grid fails.
        QVERIFY(TestSql::exec("drop table cfg_Grid"));
        DBGridEh grid;
        builtIn(grid);
        QVERIFY(!LoadGridLayout(&grid, "testgrid"));
        QVERIFY(db.responder.saw("操作失败，请检查数据连接... "));
        // the cause is this read's, not an earlier failure's
        QVERIFY2(db.responder.messages.value(0).text.contains("cfg_grid", Qt::CaseInsensitive),
                 qPrintable(db.responder.messages.value(0).text));
        QCOMPARE(fields(grid), QStringList({"F_code", "F_name", "F_gongZI"}));
        // Clearing the messages means the next check sees only the save's own report.
        db.responder.clear();
        QVERIFY(!SaveGridLayout(&grid, "testgrid"));
        QVERIFY(db.responder.saw("操作失败，请检查数据连接... "));
    }

    // Lookup matches the field in any case and returns the first match, so the later F_CODE column
    // does not win; an unknown field gives an empty string.
    void columnCaption() {
        TestDb db;
        QVERIFY(db.ok());
        DBGridEh grid;
        builtIn(grid);
        grid.addColumn({"F_CODE", "第二个编号"});
        QCOMPARE(GetColumnCaption(&grid, "f_code"), QString("员工编号"));
        QCOMPARE(GetColumnCaption(&grid, "F_GONGZI"), QString("基本工资"));
        QCOMPARE(GetColumnCaption(&grid, "F_none"), QString());
    }
};

REGISTER_TEST(TestGridLayout)
#include "tst_gridlayout.moc"
