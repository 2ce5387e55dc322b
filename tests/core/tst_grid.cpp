/*
 * Drives the database grid widget DBGridEh and its item model DBGridModel against a TestDb
 * database, with tables built by the helpers at the top. A query opens with a first block of rows
 * and the rest is read on demand. Tests check that the count and footer sums of unread rows come
 * from the database, that the statement's closing ORDER BY is dropped for them, and that an open
 * list lets another connection commit. Other tests drive the widget through keys, mouse clicks and
 * direct calls: title sorting and markers, sort text, Enter navigation, and edits held until the
 * row is left and then handed to a write-back callback. The rest cover cell and footer formatting,
 * row styles, grouped titles and column widths. Each method ending in _data feeds the test of the
 * same name through QTest columns.
 */
#include "core/database.h"
#include "core/dbgrid.h"
#include "core/sqldialect.h"
#include "core/sqlpart.h"
#include "core/transaction.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// A small employee-like table: code, name, dept, amount, birthday, memo, left flag.
void makePeople() {
    // The key and float column types come from the active dialect, so the same statement builds
    // the table on whichever backend TestDb opened. F_ID is the generated key, so ID order is
    // insertion order: 003, 001, 002, 004, which every "query order" expectation below relies on.
    QVERIFY(TestSql::exec(QString("create table grid_people (F_ID %1, F_code text, "
                                  "F_name text, F_dept text, F_amount %2, F_birthDay text, "
                                  "F_mem1 text, F_useFlag integer)")
                              .arg(Database::dialect().autoKey(), Database::dialect().floatType())));
    // Only row 001 has F_useFlag 1, which rowStyleAndSelection colours. The departments split the
    // rows two and two, which the multi-field sort in sortText needs.
    const QList<QVariantList> rows = {{"003", "王五", "车间", 30.5, "1980-01-02", "c", 0},
                                      {"001", "张三", "办公室", 10.25, "1900-08-14", "a", 1},
                                      {"002", "李四", "车间", 20.0, "1990-05-06", "b", 0},
                                      {"004", "赵六", "办公室", 40.0, "1901-08-14", "d", 0}};
    // QVERIFY inside a helper returns from the helper only, but the failure is still recorded
    // against the calling test.
    for (const QVariantList &r : rows)
        QVERIFY(
            TestSql::exec("insert into grid_people (F_code, F_name, F_dept, F_amount, F_birthDay, F_mem1, "
                          "F_useFlag) values (?,?,?,?,?,?,?)",
                          r));
}

// n rows: F_n = 1..n, F_name = 'name<n>', F_amount = n / 2.
void makeBig(int n) {
    // grid_big has no key; F_n runs 1..n without gaps, so under ORDER BY F_n a row index plus one
    // is its F_n.
    QVERIFY(TestSql::exec(QString("create table grid_big (F_n integer, F_name text, F_amount %1)")
                              .arg(Database::dialect().floatType())));
    // The recursive common table expression counts x from 1 to the bound n, so one statement fills
    // the table; for n = 4 it inserts (1, 'name1', 0.5) up to (4, 'name4', 2.0).
    QVERIFY(TestSql::exec("insert into grid_big (F_n, F_name, F_amount) with recursive c(x) as "
                          "(select 1 union all select x + 1 from c where x < ?) "
                          "select x, 'name' || x, x * 0.5 from c",
                          {n}));
}

// Walks only the rows the grid already holds, so on a lazily read result it returns the fetched
// part, as strings for direct comparison with QStringList expectations.
QStringList column(const DBGridEh &grid, const QString &field) {
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << grid.value(r, field).toString();
    return out;
}

// Fixed order: index 1 is the name, 2 the amount and 4 the memo, indices the sorting, editing and
// header tests address directly; F_dept and F_useFlag stay in the result but get no column.
void peopleColumns(DBGridEh &grid) {
    grid.addColumn({"F_code", "员工编号"});
    grid.addColumn({"F_name", "员工名称"});
    grid.addColumn({"F_amount", "金额"});
    grid.addColumn({"F_birthDay", "生日"});
    grid.addColumn({"F_mem1", "备注"});
}

// A window that writes its grid's rows back through one of its own members.
class EditWindow : public QDialog {
    Q_OBJECT
public:
    // m_calls points at a list owned by the test, so the record of write-backs outlives the
    // window; the grid is a child of the dialog and is destroyed with it.
    explicit EditWindow(QList<int> *calls) : m_calls(calls), grid(new DBGridEh(this)) {
        grid->setEditable(true);
        // The callback writes to m_written, a member of this window, so calling it while the
        // window is being destroyed would touch a partly destroyed object;
        // pendingRowWhenWindowGoes checks that the grid drops the row instead.
        grid->setWriteBack([this](const GridRowChange &ch) {
            m_written << ch.row;
            *m_calls << ch.row;
            return true;
        });
        // Two fixed rows with no query behind them; the test edits rows 1 and 0.
        grid->setRows({"F_x"}, {{1.0}, {2.0}});
    }
    QList<int> *m_calls;
    QList<int> m_written;
    DBGridEh *grid;
};

} // namespace

class TestDBGrid : public QObject {
    Q_OBJECT
private slots:
    // The model keeps the item-model rules through reading blocks, sorting, editing and resets.
    void modelPassesTester() {
        TestDb db;
        QVERIFY(db.ok());
        // 1000 rows filtered to 600 leave more than one block, so the explicit fetchMore below has
        // rows to add while the tester watches.
        makeBig(1000);
        QLoggingCategory::setFilterRules("*.debug=false"); // the tester lists every row it sees
        DBGridModel model;
        // The tester checks every signal and index the model gives and fails the test on the first
        // inconsistency, so each call that follows is one change of shape: a fetched block, a
        // column added to an open result, an edit, a sort, a moved and a removed column, a refresh
        // and a close.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.addColumn({"F_n", "序号"});
        model.addColumn({"F_name", "名称"});
        QVERIFY(model.setQuery("select * from grid_big where F_n <= ? order by F_n", {600}));
        model.fetchMore();
        model.addColumn({"F_amount", "金额"});
        model.setEditable(true);
        // Column 2 is F_amount, added after the query opened, so this edits a column that was not
        // in the original list.
        QVERIFY(model.setData(model.index(3, 2), "7.5"));
        model.setSortText("F_name DESC,");
        model.moveColumn(0, 2);
        model.removeColumnAt(1);
        // Empty sort text goes back to the statement's own order, another full reset the tester
        // must accept.
        model.setSortText(QString());
        QVERIFY(model.refresh());
        model.close();
        // Restores the default rules so later tests log normally.
        QLoggingCategory::setFilterRules(QString());
    }

    // 50,000 rows open without being read; the count, the sums and the end are there anyway.
    void readsLargeResultsLazily() {
        TestDb db;
        QVERIFY(db.ok());
        makeBig(50000);
        DBGridEh grid;
        grid.addColumn({"F_n", "序号"});
        GridColumn amount("F_amount", "金额");
        amount.footerType = FooterKind::Sum;
        amount.displayFormat = "0.##";
        grid.addColumn(amount);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(grid.setQuery("select * from grid_big order by F_n"));
        // The first block leaves most of the 50,000 rows unread, and canFetchMore confirms more
        // are waiting.
        QVERIFY(grid.rowCount() < 50000);
        QVERIFY(grid.gridModel()->canFetchMore());
        QCOMPARE(grid.totalRowCount(), 50000);
        QCOMPARE(grid.footerText(1), QString("625012500")); // 0.5 * 50000 * 50001 / 2
        // Checked again after the count and the sum to show that computing them read no rows into
        // the model.
        QVERIFY(grid.rowCount() < 50000);

        grid.setFocus();
        // Ctrl+End moves to the last row, which forces every remaining row to be read, so rowCount
        // becomes 50000 and the current row 49999.
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid.rowCount(), 50000);
        QCOMPARE(grid.currentRow(), 49999);
        QCOMPARE(grid.currentValue("F_n").toInt(), 50000);
        // The same text now comes from the rows in memory and matches the database figure.
        QCOMPARE(grid.footerText(1), QString("625012500"));

        // scrolling to the bottom over and over reads the rest as well
        QVERIFY(grid.setQuery("select * from grid_big order by F_n desc"));
        // The guard caps the loop at 1000 passes, so a model that stops fetching fails the compare
        // below instead of hanging; each pass drags the scroll bar to its end and lets the view
        // ask for more.
        int guard = 0;
        while (grid.gridModel()->canFetchMore() && guard++ < 1000) {
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(grid.rowCount(), 50000);
        // With descending order the last row holds F_n 1.
        QCOMPARE(grid.value(49999, "F_n").toInt(), 1);
    }

    // An open list holds no reader on the connection: another workstation commits while a large
    // list is open and not scrolled to its end, with WAL and with the rollback journal that a
    // network folder keeps (where a held reader would block every commit).
    void openListBlocksNoWriter_data() {
        QTest::addColumn<bool>("network");
        // The network row makes TestDb open the file with the rollback journal, where a reader
        // held by the grid would stop the other connection's commit.
        QTest::newRow("local folder, WAL") << false;
        QTest::newRow("network folder, rollback journal") << true;
    }
    void openListBlocksNoWriter() {
        SQLITE_FILE_ONLY();
        QFETCH(bool, network);
        // The flag is set only around constructing TestDb and cleared at once so later tests don't
        // inherit it; the journal-mode check then shows which mode the database opened with.
        Database::setAssumeNetworkFolder(network);
        TestDb db;
        Database::setAssumeNetworkFolder(false);
        QVERIFY(db.ok());
        QCOMPARE(TestSql::lookupStr("PRAGMA journal_mode"), network ? QString("delete") : QString("wal"));
        // 200,000 rows keep the list far from its end after opening, which canFetchMore confirms.
        makeBig(200000);
        DBGridEh grid;
        grid.addColumn({"F_n", "序号"});
        QVERIFY(grid.setQuery("select * from grid_big order by F_n"));
        QVERIFY(grid.gridModel()->canFetchMore());
        {
            // A second named connection on the same file plays the other workstation; the 300 ms
            // busy timeout makes a blocked write fail quickly instead of hanging the test.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-workstation");
            other.setDatabaseName(db.path());
            other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=300");
            QVERIFY(other.open());
            QSqlQuery q(other);
            // begin immediate takes the write lock at once, so any lock kept by the grid's
            // connection shows up here or at the commit.
            QVERIFY2(q.exec("begin immediate"), qPrintable(q.lastError().text()));
            QVERIFY2(q.exec("insert into grid_big (F_n, F_name, F_amount) values (0, 'new', 1)"),
                     qPrintable(q.lastError().text()));
            QVERIFY2(q.exec("commit"), qPrintable(q.lastError().text()));
            q.finish();
            other.close();
        }
        // Called after the block so q and other are already destroyed; Qt warns when a connection
        // still in use is removed.
        QSqlDatabase::removeDatabase("other-workstation");
        // the new row comes first in the list's order: the rest is read afresh, without gaps
        grid.gridModel()->fetchAll();
        // The 200,000 rows plus the one committed by the other connection.
        QCOMPARE(grid.rowCount(), 200001);
        QCOMPARE(grid.value(0, "F_n").toInt(), 0);
        // With F_n 0 in front, index i holds F_n i. Index 256 is the last row of the first block:
        // kept as first read it would still hold 257, so 256 shows the rows were read again. Index
        // 200000 checks the end.
        QCOMPARE(grid.value(256, "F_n").toInt(), 256);
        QCOMPARE(grid.value(200000, "F_n").toInt(), 200000);
        // nor does it keep the own connection from changing the schema
        QVERIFY(TestSql::exec("drop table grid_big"));
    }

    // Statements of every shape open with their first block and read on to the same rows as the
    // statement alone gives: a limit of their own, a union, a closing semicolon or comment.
    void firstBlockOfEveryShape_data() {
        // Each row gives a statement, its binds, the rows held after opening, the rows in the
        // whole result, and the F_n of the first and last row. In "ordered", F_n > 10 over 600
        // rows gives 590 rows, 11 to 600, of which 257 arrive at opening.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<int>("first"); // rows after opening
        QTest::addColumn<int>("all");
        QTest::addColumn<int>("firstN");
        QTest::addColumn<int>("lastN");
        QTest::newRow("ordered") << "select * from grid_big where F_n > ? order by F_n" << QVariantList{10}
                                 << 257 << 590 << 11 << 600;
        // The statement's own limit of 300 is kept, so the full read stops at 300 rows.
        QTest::newRow("own limit") << "select * from grid_big order by F_n limit ?" << QVariantList{300}
                                   << 257 << 300 << 1 << 300;
        // A trailing line comment and a descending order: the rows run from 600 down to 1.
        QTest::newRow("closing comment") << "select * from grid_big order by F_n desc -- newest first"
                                         << QVariantList{} << 257 << 600 << 600 << 1;
        // 100 rows fit inside the first block, so all are held at opening.
        QTest::newRow("semicolon, under a block") << "select F_n from grid_big where F_n <= ? order by F_n;"
                                                  << QVariantList{100} << 100 << 100 << 1 << 100;
        // Exactly 257 rows: the first read already holds the whole result.
        QTest::newRow("a block and one") << "select F_n from grid_big where F_n <= ? order by F_n"
                                         << QVariantList{257} << 257 << 257 << 1 << 257;
        // The union gives 200 + 100 = 300 rows, ordered by position from 1 to 600.
        QTest::newRow("union") << "select F_n from grid_big where F_n <= 200 union all "
                                  "select F_n from grid_big where F_n > 500 order by 1"
                               << QVariantList{} << 257 << 300 << 1 << 600;
    }
    void firstBlockOfEveryShape() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(int, first);
        QFETCH(int, all);
        QFETCH(int, firstN);
        QFETCH(int, lastN);
        TestDb db;
        QVERIFY(db.ok());
        makeBig(600);
        DBGridModel model;
        model.addColumn({"F_n", "序号"});
        QVERIFY(model.setQuery(sql, binds));
        QCOMPARE(model.rowCount(), first);
        QCOMPARE(model.totalRowCount(), all);
        model.fetchAll();
        QCOMPARE(model.rowCount(), all);
        QCOMPARE(model.value(0, "F_n").toInt(), firstN);
        QCOMPARE(model.value(all - 1, "F_n").toInt(), lastN);
        // No shape raised a message on the responder.
        QVERIFY(db.responder.messages.isEmpty());
    }

    // Rows read after the first block continue it exactly when nobody wrote in between.
    void restContinuesFirstBlock() {
        SQLITE_FILE_ONLY();
        TestDb db;
        QVERIFY(db.ok());
        makeBig(3000);
        DBGridModel model;
        model.addColumn({"F_n", "序号"});
        QVERIFY(model.setQuery("select * from grid_big where F_n > ? order by F_n", {10}));
        // kFetchBlock + 1 rows arrive at opening, the same 257 the rows of firstBlockOfEveryShape
        // expect.
        QCOMPARE(model.rowCount(), DBGridModel::kFetchBlock + 1);
        model.fetchAll();
        QCOMPARE(model.rowCount(), 2990);
        // Rows 250 to 261 straddle indices 256 and 257, where the first block ends and the rest
        // begins; row r must hold F_n r + 11, so a skipped or repeated row at the seam would shift
        // these values.
        for (int r = 250; r < 262; ++r)
            QCOMPARE(model.value(r, "F_n").toInt(), r + 11);
        // F_n > 10 over 3000 rows leaves 2990, and the last holds 3000.
        QCOMPARE(model.value(2989, "F_n").toInt(), 3000);
    }

    // The count and the sums of a result not yet read wrap the statement without its closing
    // order; anything else in the statement stays, and an end that cannot be read for certain
    // is left to the database as it stands.
    void countsWithoutTheOrder_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // selectWithoutOrder drops a final top-level ORDER BY together with its whole list,
        // function calls included, as the next row shows.
        QTest::newRow("closing order") << "select * from t where a = ? order by a, b desc"
                                       << "select * from t where a = ?";
        QTest::newRow("no order") << "select * from t where a = ?"
                                  << "select * from t where a = ?";
        QTest::newRow("order with a function") << "select a from t ORDER  BY coalesce(a, b)"
                                               << "select a from t";
        // Orders inside a derived table and an IN subquery are not at the top level, so only the
        // outer one goes.
        QTest::newRow("only the outer order")
            << "select * from (select a from t order by a) x where a in (select b from u order by b) order "
               "by a"
            << "select * from (select a from t order by a) x where a in (select b from u order by b)";
        // An ORDER BY inside OVER (...) is no closing order, so nothing is dropped.
        QTest::newRow("inner order only") << "select row_number() over (order by a) from t"
                                          << "select row_number() over (order by a) from t";
        // Words inside a string literal or a double-quoted name are not keywords; the quoted-name
        // row still loses its real "order by 1".
        QTest::newRow("order in a text") << "select * from t where m = ' order by x' "
                                         << "select * from t where m = ' order by x' ";
        QTest::newRow("order in a quoted name") << "select \"order by\" from t order by 1"
                                                << "select \"order by\" from t";
        // border_by only contains the letters of the keyword, so nothing matches.
        QTest::newRow("a name ending in order") << "select * from t where border_by = 1"
                                                << "select * from t where border_by = 1";
        // A LIMIT after the order keeps the statement whole: without the order the limit could
        // pick different rows and give different sums.
        QTest::newRow("limit after") << "select * from t order by a limit 5"
                                     << "select * from t order by a limit 5";
        // Dropping an order that holds a ? would leave one bound value without its placeholder, so
        // the statement stays whole.
        QTest::newRow("placeholder in the order") << "select * from t order by case when a = ? then 0 end"
                                                  << "select * from t order by case when a = ? then 0 end";
        // A comment before the order makes the end uncertain, so the statement stays as it is.
        QTest::newRow("comment") << "select * from t -- x\norder by a"
                                 << "select * from t -- x\norder by a";
        // An unclosed quote leaves the rest unreadable, so nothing is cut.
        QTest::newRow("open quote") << "select * from t where m = 'x order by a"
                                    << "select * from t where m = 'x order by a";
    }
    void countsWithoutTheOrder() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(selectWithoutOrder(sql), expected);
    }

    void footerSums_data() {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // 1234.5 + 0.125 + 2.0 = 1236.625; ",0.00" groups thousands and shows two places, giving
        // "1,236.63", while ",0.00##" allows up to four and gives "1,236.625".
        QTest::newRow("2 places") << QVariantList{1234.5, 0.125, 2.0} << ",0.00"
                                  << "1,236.63";
        QTest::newRow("4 places") << QVariantList{1234.5, 0.125, 2.0} << ",0.00##"
                                  << "1,236.625";
        // 0.1 + 0.2 in doubles lands just above 0.3, and the footer still shows 0.30.
        QTest::newRow("float noise") << QVariantList{0.1, 0.2} << ",0.00"
                                     << "0.30";
        // rounded to four places half to even before the format sees it
        QTest::newRow("half even at 4") << QVariantList{0.12345} << ",0.00##"
                                        << "0.1234";
        // -1000 + -0.5 = -1000.5, with grouping after the sign.
        QTest::newRow("negative") << QVariantList{-1000.0, -0.5} << ",0.00"
                                  << "-1,000.50";
        QTest::newRow("no format") << QVariantList{1.5, 2.25} << ""
                                   << "3.75";
        // Only the 300 zero rows exist, so the sum is 0 and still takes the format.
        QTest::newRow("no rows") << QVariantList{} << ",0.00"
                                 << "0.00";
    }
    void footerSums() {
        QFETCH(QVariantList, values);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        TestDb db;
        QVERIFY(db.ok());
        QVERIFY(
            TestSql::exec(QString("create table grid_sum (F_x %1)").arg(Database::dialect().floatType())));
        for (const QVariant &v : values)
            QVERIFY(TestSql::exec("insert into grid_sum values (?)", {v}));
        // zeros enough that the first block does not hold every row: the database adds up first
        QVERIFY(TestSql::exec("insert into grid_sum with recursive c(x) as "
                              "(select 1 union all select x + 1 from c where x < 300) select 0 from c"));
        DBGridModel model;
        GridColumn c("F_x", "金额");
        c.displayFormat = format;
        c.footerType = FooterKind::Sum;
        model.addColumn(c);
        // A second column on the same field shows fixed text in its footer instead of a sum.
        GridColumn label("F_x", "合计");
        label.footerType = FooterKind::StaticText;
        label.footerValue = "合 计";
        model.addColumn(label);
        QVERIFY(model.setQuery("select F_x from grid_sum"));
        // Not all rows are read, so the first footerText must come from the database; the compare
        // after fetchAll checks that the sum over the rows in memory gives the same text.
        QVERIFY(!model.allFetched());
        QCOMPARE(model.footerText(0), expected);
        QCOMPARE(model.footerText(1), QString("合 计"));
        model.fetchAll();
        QCOMPARE(model.footerText(0), expected);
    }

    // Sums of a result not read to its end come from the database and follow posted edits.
    void footerFollowsEdits() {
        TestDb db;
        QVERIFY(db.ok());
        // Amounts n / 2 for n = 1..1000 add up to 0.5 × 1000 × 1001 / 2 = 250250, shown as
        // "250,250.00".
        makeBig(1000);
        DBGridModel model;
        GridColumn c("F_amount", "金额");
        c.footerType = FooterKind::Sum;
        c.displayFormat = ",0.00";
        model.addColumn(c);
        model.setEditable(true);
        // The row index maps to F_n = row + 1 only because the statement orders by F_n starting at
        // 1; the update goes to the table, so the database sum sees it.
        model.setWriteBack([](const GridRowChange &ch) {
            return TestSql::exec("update grid_big set F_amount = ? where F_n = ?",
                                 {ch.newValues.value("F_amount"), ch.row + 1});
        });
        // named columns: a server reports them in lower case, the statement's spelling restores them
        QVERIFY(model.setQuery("select F_n, F_name, F_amount from grid_big order by F_n"));
        QVERIFY(!model.allFetched());
        QCOMPARE(model.footerText(0), QString("250,250.00"));
        QVERIFY(model.setData(model.index(0, 0), "100.5")); // was 0.5
        QVERIFY(model.post());
        // 0.5 became 100.5, adding 100 to 250,250; the sum still comes from the database because
        // not all rows are read.
        QCOMPARE(model.footerText(0), QString("250,350.00"));
        model.fetchAll();
        QCOMPARE(model.footerText(0), QString("250,350.00"));
        // Row 999 holds F_n 1000 and amount 500; setting it to 0 takes 500 off, giving
        // "249,850.00", now summed over fully read rows.
        QVERIFY(model.setData(model.index(999, 0), "0"));
        QVERIFY(model.post());
        QCOMPARE(model.footerText(0), QString("249,850.00"));
    }

    void cellText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // "0.##" shows up to two places without grouping.
        QTest::newRow("amount") << QVariant(1234.5) << "0.##"
                                << "1234.5";
        QTest::newRow("price") << QVariant(1234.5) << ",0.00"
                               << "1,234.50";
        // The cell shows 0.1235 for 0.12345, while the footer row "half even at 4" shows 0.1234
        // for the same value.
        QTest::newRow("price 4") << QVariant(0.12345) << ",0.00##"
                                 << "0.1235";
        QTest::newRow("integer") << QVariant(12) << ",0.00"
                                 << "12.00";
        // With no format a double prints at its shortest, so the noise in 0.1 + 0.2 does not show.
        QTest::newRow("plain double") << QVariant(0.1 + 0.2) << ""
                                      << "0.3";
        // A number format is not applied to a text value, so the leading zeros stay.
        QTest::newRow("text ignores number format") << QVariant("001") << ",0.00"
                                                    << "001";
        QTest::newRow("null") << QVariant() << ",0.00"
                              << "";
        // In these patterns mm is the month; the timestamp row uses nn for minutes, so "14:07:09"
        // shows as "14:07".
        QTest::newRow("date pattern") << QVariant("2024-03-05") << "yyyy年mm月dd日"
                                      << "2024年03月05日";
        QTest::newRow("timestamp") << QVariant("2024-03-05 14:07:09") << "yyyy-mm-dd hh:nn"
                                   << "2024-03-05 14:07";
    }
    void cellText() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(DBGridModel::formatValue(value, format), expected);
    }

    // The chosen date columns show the empty date (and anything before 1901-08-14) as blank.
    void blanksEmptyDates() {
        TestDb db;
        QVERIFY(db.ok());
        DBGridEh grid;
        grid.addColumn({"F_birthDay", "生日"});
        grid.addColumn({"F_other", "其他"});
        // The name is given in lower case and still matches F_birthDay; F_other is not listed and
        // keeps every date.
        grid.setEmptyDateFields({"f_birthday"});
        grid.setRows({"F_birthDay", "F_other"}, {{"1900-08-14", "1900-08-14"},
                                                 {"1901-08-13", "1901-08-13"},
                                                 {"1901-08-14", "1901-08-14"},
                                                 {"2020-02-29", "2020-02-29"}});
        // 1900-08-14 and 1901-08-13 show blank; 1901-08-14 is the first date shown.
        QCOMPARE(grid.cellText(0, 0), QString());
        QCOMPARE(grid.cellText(1, 0), QString());
        QCOMPARE(grid.cellText(2, 0), QString("1901-08-14"));
        QCOMPARE(grid.cellText(3, 0), QString("2020-02-29"));
        QCOMPARE(grid.cellText(0, 1), QString("1900-08-14"));
        // Only the text is blanked; the stored value is unchanged.
        QCOMPARE(grid.cellValue(0, 0).toString(), QString("1900-08-14"));
    }

    // A yes/no field shows 是/否 and takes what it shows (or 1/0) when typed into; anything else
    // is refused with a message and the value stays.
    void yesNoCells_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("否") << "否" << true << 0 << "否";
        QTest::newRow("是") << "是" << true << 1 << "是";
        QTest::newRow("zero") << "0" << true << 0 << "否";
        QTest::newRow("blank") << " " << true << 0 << "否";
        // Unknown text is refused: row 0 keeps 1, still shows 是, and one message is raised.
        QTest::newRow("other text") << "也许" << false << 1 << "是";
    }
    void yesNoCells() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        QFETCH(QString, shown);
        TestDb db;
        QVERIFY(db.ok());
        DBGridModel model;
        // Row 0 starts at 1, so accepting 否, "0" or " " shows a change to 0, while 是 keeps the
        // value.
        model.setRows({"F_code", "F_left"}, {{"001", 1}, {"002", 0}});
        model.setColumns({GridColumn("F_code", "编号"), GridColumn("F_left", "离职否")});
        model.setFieldKind("F_left", ColumnType::YesNo);
        QCOMPARE(model.displayText(0, 1), QString("是"));
        QCOMPARE(model.displayText(1, 1), QString("否"));
        QCOMPARE(model.displayText(0, 0), QString("001"));
        model.setEditable(true);
        // On a yes/no field setValue takes the shown word, a digit, or blank as 0.
        QCOMPARE(model.setValue(0, "F_left", typed), accepted);
        QCOMPARE(model.value(0, "F_left").toInt(), value);
        QCOMPARE(model.displayText(0, 1), shown);
        QCOMPARE(db.responder.messages.size(), accepted ? 0 : 1);
    }

    void titleClickSorting_data() {
        QTest::addColumn<bool>("upAscending");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("marker");
        QTest::addColumn<QStringList>("codes");
        // "query" is the F_ID order that makePeople's inserts give.
        const QStringList asc{"001", "002", "003", "004"};
        const QStringList desc{"004", "003", "002", "001"};
        const QStringList query{"003", "001", "002", "004"};
        // upAscending decides what the Up marker means: with true one click gives Up and ascending
        // codes, with false the same Up marker sorts descending, and each further click flips
        // both.
        QTest::newRow("up ascending, 1 click") << true << "F_code" << 1 << int(SortMarker::Up) << asc;
        QTest::newRow("up ascending, 2 clicks") << true << "F_code" << 2 << int(SortMarker::Down) << desc;
        QTest::newRow("up ascending, 3 clicks") << true << "F_code" << 3 << int(SortMarker::Up) << asc;
        QTest::newRow("up descending, 1 click") << false << "F_code" << 1 << int(SortMarker::Up) << desc;
        QTest::newRow("up descending, 2 clicks") << false << "F_code" << 2 << int(SortMarker::Down) << asc;
        // A memo title only moves its marker; the rows keep the query order.
        QTest::newRow("memo only marks") << true << "F_mem1" << 1 << int(SortMarker::Up) << query;
        QTest::newRow("memo only marks twice") << true << "F_mem1" << 2 << int(SortMarker::Down) << query;
    }
    void titleClickSorting() {
        QFETCH(bool, upAscending);
        QFETCH(QString, field);
        QFETCH(int, clicks);
        QFETCH(int, marker);
        QFETCH(QStringList, codes);
        TestDb db;
        QVERIFY(db.ok());
        makePeople();
        DBGridEh grid;
        peopleColumns(grid);
        grid.setUpMarkerAscending(upAscending);
        QVERIFY(grid.setQuery("select * from grid_people order by F_ID"));
        const int col = grid.columnOf(field);
        for (int i = 0; i < clicks; ++i)
            grid.clickTitle(col);
        QCOMPARE(int(grid.sortMarker(col)), marker);
        QCOMPARE(column(grid, "F_code"), codes);
        // Only the clicked column may carry a marker; every other column must show None.
        for (int c = 0; c < grid.gridColumnCount(); ++c)
            if (c != col)
                QCOMPARE(grid.sortMarker(c), SortMarker::None);
    }

    // A real click on a title sorts; a memo title click after it keeps the rows and moves the
    // marker; a new query clears the markers; a closed grid ignores clicks.
    void titleClickThroughHeader() {
        TestDb db;
        QVERIFY(db.ok());
        makePeople();
        DBGridEh grid;
        peopleColumns(grid);
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Before any query the grid is closed, so the click leaves no marker.
        grid.clickTitle(0);
        QCOMPARE(grid.sortMarker(0), SortMarker::None);
        QVERIFY(grid.setQuery("select * from grid_people order by F_ID"));
        QHeaderView *h = grid.horizontalHeader();
        // The point is 10 pixels into section 1 and halfway down the header, so a real mouse press
        // goes through the header view.
        const QPoint nameTitle(h->sectionViewportPosition(1) + 10, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nameTitle);
        QCOMPARE(grid.sortMarker(1), SortMarker::Up);
        const QStringList byName = column(grid, "F_name");
        const QPoint memoTitle(h->sectionViewportPosition(4) + 10, h->height() / 2);
        // The memo click moves the marker to column 4 and clears column 1, while the name order
        // from the previous click stays.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, memoTitle);
        QCOMPARE(grid.sortMarker(4), SortMarker::Up);
        QCOMPARE(grid.sortMarker(1), SortMarker::None);
        QCOMPARE(column(grid, "F_name"), byName);
        // refresh reruns the query and clears every marker.
        QVERIFY(grid.refresh());
        QCOMPARE(grid.sortMarker(4), SortMarker::None);
    }

    // The sort text sorts by several fields; empty text brings back the query order.
    void sortText() {
        TestDb db;
        QVERIFY(db.ok());
        makePeople();
        DBGridEh grid;
        peopleColumns(grid);
        QVERIFY(grid.setQuery("select * from grid_people order by F_ID"));
        // Lower-case names and a trailing comma are accepted. 办公室 sorts before 车间; within it
        // amounts descend: 004 (40) before 001 (10.25); then 003 (30.5) before 002 (20).
        grid.setSortText("f_dept ASC,f_amount DESC,");
        QCOMPARE(column(grid, "F_code"), QStringList({"004", "001", "003", "002"}));
        // The unknown field is skipped and F_code DESC alone decides the order.
        grid.setSortText("F_nosuchfield DESC,F_code DESC,");
        QCOMPARE(column(grid, "F_code"), QStringList({"004", "003", "002", "001"}));
        grid.setSortText(QString());
        QCOMPARE(column(grid, "F_code"), QStringList({"003", "001", "002", "004"}));
    }

    // Enter goes to the next visible column and from the last one to the next row's first.
    void enterMovesToNextColumn() {
        TestDb db;
        QVERIFY(db.ok());
        makePeople();
        DBGridEh grid;
        peopleColumns(grid);
        // Column 2 (the amount) is hidden before the query opens.
        grid.setColumnVisible(2, false);
        QVERIFY(grid.setQuery("select * from grid_people order by F_ID"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setCurrentIndex(grid.model()->index(0, 1));
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(grid.currentIndex().column(), 3); // hidden column 2 passed over
        // The keypad Enter key moves the same way as Return.
        QTest::keyClick(&grid, Qt::Key_Enter);
        QCOMPARE(grid.currentIndex().column(), 4);
        QTest::keyClick(&grid, Qt::Key_Return);
        // From the last visible column, Return goes to column 0 of the next row.
        QCOMPARE(grid.currentIndex(), grid.model()->index(1, 0));
        grid.setCurrentIndex(grid.model()->index(3, 4));
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(grid.currentIndex(), grid.model()->index(3, 0)); // the last row keeps its row
    }

    // An edit reaches the window's write-back once, when the row is left; a refused write-back
    // undoes the row; a bad number changes nothing.
    void editWritesBackWhenRowIsLeft() {
        TestDb db;
        QVERIFY(db.ok());
        makePeople();
        DBGridEh grid;
        peopleColumns(grid);
        // A copy of column 0 is changed and stored back with setColumn, making the code column
        // read-only.
        GridColumn ro = grid.column(0);
        ro.readOnly = true;
        grid.setColumn(0, ro);
        grid.setEditable(true);
        QList<GridRowChange> calls;
        bool accept = true;
        // The lambda captures calls, accept and grid by reference and reads the row from the grid
        // at call time, so the update writes the row as it stands when it is left.
        grid.setWriteBack([&](const GridRowChange &ch) {
            calls << ch;
            if (!accept)
                return false;
            return TestSql::exec(
                "update grid_people set F_name = ?, F_amount = ? where F_ID = ?",
                {grid.value(ch.row, "F_name"), grid.value(ch.row, "F_amount"), grid.value(ch.row, "F_ID")});
        });
        // F_ID is listed so the write-back can find the row to update.
        QVERIFY(grid.setQuery("select F_ID, F_code, F_name, F_dept, F_amount, F_birthDay, F_mem1, F_useFlag "
                              "from grid_people order by F_ID"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();

        // read-only column: not editable and painted aqua
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));

        // Column 2 is F_amount; typing 1 opens an editor holding "1", and the following "2.5"
        // makes 12.5.
        grid.setCurrentIndex(grid.model()->index(0, 2));
        QTest::keyClick(&grid, Qt::Key_1);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(editor));
        QTest::keyClicks(editor, "2.5");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(grid.currentIndex(), grid.model()->index(0, 3)); // Enter ended the edit and moved on
        QCOMPARE(grid.value(0, "F_amount").toDouble(), 12.5);
        QVERIFY(calls.isEmpty()); // still on the row

        grid.setCurrentIndex(grid.model()->index(0, 1));
        // The quote in the name goes through the bound update unchanged, as the lookup below
        // checks.
        QVERIFY(grid.setValue(0, "F_name", "王五'改"));
        QVERIFY(calls.isEmpty());
        // Leaving row 0 fires one write-back with both changed fields, F_name and F_amount, and
        // the old amount 30.5 of row 003.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).row, 0);
        QCOMPARE(calls.at(0).fields.size(), 2);
        QCOMPARE(calls.at(0).oldValues.value("F_amount").toDouble(), 30.5);
        QCOMPARE(calls.at(0).newValues.value("F_amount").toDouble(), 12.5);
        QCOMPARE(TestSql::lookupStr("select F_name from grid_people where F_code = '003'"),
                 QString("王五'改"));
        QCOMPARE(TestSql::lookupFloat("select F_amount from grid_people where F_code = '003'"), 12.5);

        // leaving a row without changes calls nothing
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(calls.size(), 1);

        // a refused row comes back as it was
        accept = false;
        // Row 2 is 002 with amount 20.0; a refused post puts the 20.0 back.
        QVERIFY(grid.setValue(2, "F_amount", "99"));
        QVERIFY(!grid.post());
        QCOMPARE(calls.size(), 2);
        QCOMPARE(grid.value(2, "F_amount").toDouble(), 20.0);

        // a bad number: a message, nothing changes, nothing to write back
        db.responder.clear();
        // "12x" is no number: setValue fails, one message is raised and the value stays.
        QVERIFY(!grid.setValue(2, "F_amount", "12x"));
        QCOMPARE(db.responder.messages.size(), 1);
        QCOMPARE(db.responder.messages.at(0).kind, 2);
        QCOMPARE(grid.value(2, "F_amount").toDouble(), 20.0);
        // Nothing is pending, so post succeeds without calling the write-back.
        QVERIFY(grid.post());
        QCOMPARE(calls.size(), 2);

        // a date column takes dates only; an empty text is the empty date
        QVERIFY(!grid.setValue(1, "F_birthDay", "2024-02-30"));
        QVERIFY(grid.setValue(1, "F_birthDay", ""));
        // Empty text is stored as 1900-08-14, the value blanksEmptyDates shows as blank.
        QCOMPARE(grid.value(1, "F_birthDay").toString(), QString("1900-08-14"));
        // cancel drops the pending date change, so nothing is written back when the grid goes.
        grid.gridModel()->cancel();
    }

    // Closing the window hands the pending row over; destroying it drops the row instead of
    // calling into a window that is half gone.
    void pendingRowWhenWindowGoes() {
        QList<int> calls;
        auto *w = new EditWindow(&calls);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Row 1 is edited, and reject() hides the window, which writes that row back.
        QVERIFY(w->grid->setValue(1, "F_x", "5"));
        w->reject();
        QCOMPARE(calls, QList<int>({1}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Row 0 is edited on the shown window and left pending.
        QVERIFY(w->grid->setValue(0, "F_x", "7"));
        // Deleting the window drops row 0, so calls still holds only 1.
        delete w;
        QCOMPARE(calls, QList<int>({1}));
    }

    // Left employees' rows come in the window's colours; whole-row multi-selection lists rows.
    void rowStyleAndSelection() {
        TestDb db;
        QVERIFY(db.ok());
        makePeople();
        DBGridEh grid;
        peopleColumns(grid);
        // Only row 1 (001) has F_useFlag 1, so it alone gets red text on the button colour; every
        // other row returns an empty style and has no ForegroundRole value.
        grid.setRowStyle([&grid](int row) {
            GridRowStyle s;
            if (grid.value(row, "F_useFlag").toBool()) {
                s.text = Qt::red;
                s.background = grid.palette().color(QPalette::Button);
            }
            return s;
        });
        // Row select with multi-select: a click selects the whole row and Ctrl adds another.
        grid.setRowSelect(true);
        grid.setMultiSelect(true);
        QVERIFY(grid.setQuery("select * from grid_people order by F_ID"));
        QCOMPARE(grid.model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!grid.model()->index(0, 0).data(Qt::ForegroundRole).isValid());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect r0 = grid.visualRect(grid.model()->index(0, 1));
        const QRect r2 = grid.visualRect(grid.model()->index(2, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r2.center());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, r0.center());
        // Rows come back in ascending order whatever the click order; 2 rows × 5 columns give 10
        // selected indexes.
        QCOMPARE(grid.selectedRows(), QList<int>({0, 2}));
        QCOMPARE(grid.selectionModel()->selectedIndexes().size(), 2 * grid.gridColumnCount());
    }

    // Grouped captions take a second title line; the footer sits under the cells at their width.
    void groupedTitlesAndFooterGeometry() {
        TestDb db;
        QVERIFY(db.ok());
        DBGridEh grid;
        grid.addColumn({"F_code", "员工编码"});
        // A caption "A|B" splits at the bar: the group title before it, the column title after it;
        // columns 1 and 2 share one group.
        grid.addColumn({"F_gz200", "应发|基本工资"});
        grid.addColumn({"F_gz205", "应发|计件工资"});
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int line = grid.gridHeader()->lineHeight();
        // The header is two lines tall while a grouped column is visible.
        QCOMPARE(grid.gridHeader()->sizeHint().height(), 2 * line);
        QCOMPARE(grid.column(1).groupTitle(), QString("应发"));
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("基本工资"));
        // The footer stays hidden while no column has a footer.
        QVERIFY(!grid.footerWidget()->isVisible());

        grid.setColumnFooter(0, FooterKind::StaticText, "合 计");
        grid.setColumnFooter(1, FooterKind::Sum);
        // 1.5 + 2.0 = 3.5 in column 1's footer.
        grid.setRows({"F_code", "F_gz200", "F_gz205"}, {{"001", 1.5, 2.0}, {"002", 2.0, 3.0}});
        QCoreApplication::processEvents();
        QVERIFY(grid.footerWidget()->isVisible());
        const QRect vp = grid.viewport()->geometry();
        const QRect fg = grid.footerWidget()->geometry();
        // The footer sits directly below the viewport, with the same left edge and width.
        QCOMPARE(fg.left(), vp.left());
        QCOMPARE(fg.width(), vp.width());
        QCOMPARE(fg.top(), vp.bottom() + 1);
        QCOMPARE(grid.footerText(1), QString("3.5"));
        QVERIFY(!grid.footerWidget()->grab().isNull());
        QVERIFY(!grid.gridHeader()->grab().isNull());

        grid.setColumnVisible(1, false);
        grid.setColumnVisible(2, false);
        // With both grouped columns hidden the header drops back to one line.
        QCOMPARE(grid.gridHeader()->sizeHint().height(), line);
        QCOMPARE(grid.visibleColumns(), QList<int>({0}));
    }

    // A grid without columns shows every field of its result.
    void columnsFromResult() {
        TestDb db;
        QVERIFY(db.ok());
        makePeople();
        DBGridEh grid;
        // No columns were added, so each field of the result becomes a column, in result order.
        QVERIFY(grid.setQuery("select F_code, F_name from grid_people order by F_code"));
        QCOMPARE(grid.gridColumnCount(), 2);
        QCOMPARE(grid.column(1).field, QString("F_name"));
        QCOMPARE(grid.cellText(0, 1), QString("张三"));
        db.responder.clear();
        // A failing query raises a message, clears the rows and leaves the grid closed.
        QVERIFY(!grid.setQuery("select * from no_such_table"));
        QVERIFY(db.responder.saw("打开操作失败，请检查数据连接... "));
        QCOMPARE(grid.rowCount(), 0);
        QVERIFY(!grid.isOpen());
    }

    // A column too narrow for the names it holds is widened to show them whole, within a limit;
    // a wide column is not narrowed, and a column the user widened keeps that width on a reload.
    void columnsFitTheirText() {
        DBGridEh grid;
        grid.resize(900, 300);
        // The third value is the starting width of the column.
        grid.addColumn({"F_name", "姓名", 40});
        grid.addColumn({"F_memo", "备注", 60});
        grid.addColumn({"F_code", "编号", 120});
        const QString longName = QString("O'Brien-Fitzgerald 张三丰");
        const QString memo = QString("很长的备注").repeated(40);
        grid.setRows({"F_name", "F_memo", "F_code"}, {{"王五", memo, "1"}, {longName, "", "2"}});
        QHeaderView *h = grid.horizontalHeader();
        const int textWidth = grid.fontMetrics().horizontalAdvance(longName);
        // The name column is widened past the long name; the memo grows from 60 but stays within
        // 300; the 120-wide code column is not narrowed.
        QVERIFY2(h->sectionSize(0) > textWidth, qPrintable(QString::number(h->sectionSize(0))));
        QCOMPARE(grid.gridColumnWidth(0), h->sectionSize(0));
        QVERIFY(h->sectionSize(1) > 60);
        QVERIFY2(h->sectionSize(1) <= 300, qPrintable(QString::number(h->sectionSize(1))));
        QCOMPARE(h->sectionSize(2), 120);
        // A width the user sets survives the reload, and the name column is widened again for the
        // new rows.
        h->resizeSection(2, 200);
        grid.setRows({"F_name", "F_memo", "F_code"}, {{"李四", "", "3"}});
        QCOMPARE(h->sectionSize(2), 200);
        QVERIFY(h->sectionSize(0) > textWidth);
    }

    // A column dragged to a new place in the title row takes that place in the grid.
    void movedTitleMovesColumn() {
        TestDb db;
        QVERIFY(db.ok());
        makePeople();
        DBGridEh grid;
        peopleColumns(grid);
        QVERIFY(grid.setQuery("select * from grid_people order by F_ID"));
        grid.horizontalHeader()->resizeSection(0, 150);
        // Section 0 is widened to 150, then dragged from visual place 0 to place 2.
        grid.horizontalHeader()->moveSection(0, 2);
        QCoreApplication::processEvents();
        // The grid reorders its own columns, so logical column 2 is now F_code with its width, and
        // the header's visual order matches the logical order again.
        QCOMPARE(grid.column(2).field, QString("F_code"));
        QCOMPARE(grid.column(2).width, 150);
        QCOMPARE(grid.horizontalHeader()->sectionSize(2), 150);
        QCOMPARE(grid.horizontalHeader()->sectionSize(0), 80);
        QCOMPARE(grid.column(0).field, QString("F_name"));
        QCOMPARE(grid.horizontalHeader()->visualIndex(2), 2);
        // Row 0's code 003 now appears in column 2.
        QCOMPARE(grid.cellText(0, 2), QString("003"));
    }
};

REGISTER_TEST(TestDBGrid)
#include "tst_grid.moc"
