/*
 * Tests the piece-rate statistics against a fresh test database that the fixture fills before each
 * test. The filter and restriction tests build the detail window's list statement from filter
 * values and narrow its columns to date and employee code. They then compare the rows, as "date
 * code" strings in the statement's order, with the expected lists. The window tests drive real
 * widgets: the employee picker, Ctrl+Q, the period check, sorting by title, footer totals, report
 * rendering and the product process window's filters.
 */
#include "../payroll/piecefixtures.h"
#include "filtervalues.h"

#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/deptrestriction.h"
#include "core/emppicker.h"
#include "core/periodpicker.h"
#include "core/report.h"
#include "core/session.h"
#include "statistics/piecestats.h"
#include "statistics/statwindows.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace piecefix;
using stats::FilterValues;

namespace {

// Four employees, three processes and six records in March and April 2024.
void fixture() {
    employee("E1", "张三", "一车间");
    employee("E2", "李四", "二车间");
    employee("E10", "O'Neil", "二车间");
    employee("X1", "王五", "一车间");
    // Only the 裤子 process carries F_useFlag 1, and goodWindow expects it to stay hidden until
    // 包含已停用 is checked.
    process("衬衫", "01", "裁剪", "0.35", {{"F_type", "上衣"}, {"F_spec", "XL"}});
    process("衬衫", "02", "缝100%", "1.2", {{"F_type", "上衣"}, {"F_spec", "L"}});
    process("裤子", "01", "裁剪", "0.5", {{"F_type", "下装"}, {"F_useFlag", 1}});
    // The 2024-02-29 and 2024-04-01 records sit just outside March, so the period cases can test
    // both bounds; the order numbers SC%9 and XS_1 contain % and _ so the filter cases can show
    // them matched as typed.
    const QList<QStringList> records = {
        {"2024-03-01", "E1", "张三", "衬衫", "01", "10", "0.35", "SC-1", "一车间"},
        {"2024-03-15", "E2", "李四", "衬衫", "02", "5", "1.2", "SC-2", "二车间"},
        {"2024-03-31", "E10", "O'Neil", "裤子", "01", "4", "0.5", "XS_1", "二车间"},
        {"2024-04-01", "E1", "张三", "衬衫", "02", "2", "1.2", "SC-1", "一车间"},
        {"2024-02-29", "X1", "王五", "衬衫", "01", "1", "0.35", "SC-3", "一车间"},
        {"2024-03-20", "E1", "张三", "裤子", "01", "3", "0.5", "SC%9", "一车间"},
    };
    // Each record's process name and type are derived from its codes: process 01 gives 裁剪 and any
    // other gives 缝100%; 衬衫 gives 上衣 and any other product gives 下装. QVERIFY ends the fixture at
    // the first record that is not added.
    for (const QStringList &r : records)
        QVERIFY(record(r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                       {{"F_ShengChanCode", r[7]},
                        {"F_Dept", r[8]},
                        {"F_Name", r[4] == "01" ? "裁剪" : "缝100%"},
                        {"F_type", r[3] == "衬衫" ? "上衣" : "下装"}}) > 0);
}

// The statement's rows as "date code process", in the statement's order.
QStringList rowsOf(const SqlPart &q) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(q.sql, q.binds, &rows);
    // A failed read returns one "<failed: …>" entry, so the comparison fails and its output shows
    // the database's message.
    if (!r)
        return {"<failed: " + r.error.databaseText + ">"};
    QStringList out;
    for (const QVariantList &row : rows)
        out << QStringLiteral("%1 %2").arg(row.value(0).toString().left(10), row.value(1).toString());
    return out;
}

SqlPart pieceQuery(const FilterValues &v) {
    SqlPart q = stats::StatQuery(stats::pieceDetailDesc()).list(v);
    // date and employee of every row, in the window's order
    q.sql.replace(QStringLiteral("select * from"), QStringLiteral("select F_DateTime, F_EmpCode from"));
    return q;
}

} // namespace

// The statistics window pattern and the piece-rate detail and product process windows.
class TestPieceStats : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    // Qt Test calls init before and cleanup after every test function, so no test sees another's
    // changes to the database.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        fixture();
    }
    void cleanup() { db.reset(); }

    // The detail statement for filter cases: period bounds (the last day included), begins-with,
    // contains and equals, texts with quotes, % and _ matched as typed.
    void detailFilters_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QStringList>("rows");
        const QVariantMap none;
        // Each expected list is in the statement's own order, which these rows show ascending by
        // date.
        QTest::newRow("no period: everything")
            << ""
            << "" << none << QStringList{"2024-02-29 X1", "2024-03-01 E1",  "2024-03-15 E2",
                                         "2024-03-20 E1", "2024-03-31 E10", "2024-04-01 E1"};
        QTest::newRow("March") << "2024-03-01"
                               << "2024-03-31" << none
                               << QStringList{"2024-03-01 E1", "2024-03-15 E2", "2024-03-20 E1",
                                              "2024-03-31 E10"};
        // The from bound keeps its own day, 2024-03-31, and leaves the end open.
        QTest::newRow("from only") << "2024-03-31"
                                   << "" << none << QStringList{"2024-03-31 E10", "2024-04-01 E1"};
        // Begins-with: E1 also matches E10.
        QTest::newRow("code begins with")
            << ""
            << "" << QVariantMap{{"edtEmpCode", "E1"}}
            << QStringList{"2024-03-01 E1", "2024-03-20 E1", "2024-03-31 E10", "2024-04-01 E1"};
        // The quote must reach the database as plain text; only O'Neil contains 'Ne.
        QTest::newRow("name contains, quote")
            << ""
            << "" << QVariantMap{{"edtEmpName", "'Ne"}} << QStringList{"2024-03-31 E10"};
        QTest::newRow("department equals") << "2024-03-01"
                                           << "2024-03-31" << QVariantMap{{"cbbDept", "二车间"}}
                                           << QStringList{"2024-03-15 E2", "2024-03-31 E10"};
        // Taken literally, SC% matches only SC%9 and not SC-1, SC-2 or SC-3.
        QTest::newRow("order number: % as typed")
            << ""
            << "" << QVariantMap{{"edtSCcode", "SC%"}} << QStringList{"2024-03-20 E1"};
        QTest::newRow("order number: _ as typed")
            << ""
            << "" << QVariantMap{{"edtSCcode", "XS_"}} << QStringList{"2024-03-31 E10"};
        QTest::newRow("order number begins with")
            << ""
            << "" << QVariantMap{{"edtSCcode", "SC-1"}} << QStringList{"2024-03-01 E1", "2024-04-01 E1"};
        QTest::newRow("process contains, %")
            << ""
            << "" << QVariantMap{{"cbbGxName", "100%"}} << QStringList{"2024-03-15 E2", "2024-04-01 E1"};
        QTest::newRow("product begins with") << "2024-03-01"
                                             << "2024-03-31" << QVariantMap{{"cbbGoodName", "裤"}}
                                             << QStringList{"2024-03-20 E1", "2024-03-31 E10"};
        // Blank and whitespace-only texts add no condition, so only the from bound 2024-04-01
        // filters.
        QTest::newRow("blank texts add nothing")
            << "2024-04-01"
            << "" << QVariantMap{{"edtEmpCode", "  "}, {"cbbDept", ""}} << QStringList{"2024-04-01 E1"};
        // The conditions apply together: X1 fails the code, and only E1's 裤子 record of 03-20 is
        // both 下装 and in 一车间.
        QTest::newRow("several") << ""
                                 << ""
                                 << QVariantMap{{"edtEmpCode", "E"}, {"cbbType", "下"}, {"cbbDept", "一车间"}}
                                 << QStringList{"2024-03-20 E1"};
    }
    void detailFilters() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QVariantMap, texts);
        QFETCH(QStringList, rows);
        QCOMPARE(rowsOf(pieceQuery(filterValuesOf(from, to, texts))), rows);
    }

    // The operator's department restriction holds whatever the department box says.
    void departmentRestriction() {
        // Flag 2 with a scope of 二车间 limits every statement to that department, with no filter
        // given.
        session().CurDeptFlag = 2;
        session().CurDeptScope = formatDeptList({"二车间"});
        const QStringList rows = rowsOf(pieceQuery(FilterValues{}));
        FilterValues other;
        other.texts.insert("cbbDept", "一车间");
        // Asking for 一车间 under the 二车间 restriction returns nothing, so the box does not override
        // the restriction.
        const QStringList none = rowsOf(pieceQuery(other));
        TfrmSCJJdetailTJ w;
        // The session is restored before comparing because a failing QCOMPARE returns at once and
        // would leave the restriction set.
        session().CurDeptFlag = 0;
        session().CurDeptScope.clear();
        QCOMPARE(rows, QStringList({"2024-03-15 E2", "2024-03-31 E10"}));
        QCOMPARE(none, QStringList());
    }

    // The window: nothing before 查询; Ctrl+Q runs it with the panel's filters and shows the
    // count; a reversed period is refused; the employee picker fills code and name.
    void detailWindow() {
        // The stub chooser returns E2 without a dialog, so the picker's lookup of code and name
        // can be checked directly.
        setEmployeeChooser([](QWidget *, const QString &) { return QStringLiteral("E2"); });
        TfrmSCJJdetailTJ w;
        w.show();
        QVERIFY(!w.grid()->isOpen());
        QVERIFY(!w.action(TListWindow::Print)->isEnabled());
        QVERIFY(!w.period->dtpFromDate->isTicked());
        QCOMPARE(w.period->dtpFromDate->shownDate().day(), 1);

        w.empPicker->SpeedButton1->click();
        QCOMPARE(w.empPicker->edtEmpCode->text(), QString("E2"));
        QCOMPARE(w.empPicker->edtEmpName->text(), QString("李四"));
        // The Ctrl+Q shortcut reaches the window only while it is the active window.
        QApplication::setActiveWindow(&w);
        QTest::keyClick(w.empPicker->edtEmpCode, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(w.hasResult());
        // E2 is the only code beginning with E2; its one record gives 5 × 1.2 = 6.00 in the
        // footer.
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(w.countLabel()->text(), QString("记录数：1"));
        QVERIFY(w.action(TListWindow::Print)->isEnabled());
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_TotalPrice")), QString("6.00"));

        // a code nobody has empties both boxes
        setEmployeeChooser([](QWidget *, const QString &) { return QStringLiteral("nobody"); });
        w.empPicker->SpeedButton1->click();
        QVERIFY(w.empPicker->edtEmpCode->text().isEmpty() && w.empPicker->edtEmpName->text().isEmpty());
        // Passing an empty chooser removes the stub before the test goes on.
        setEmployeeChooser({});

        w.period->setPeriod(QDate(2024, 3, 31), QDate(2024, 3, 1), true);
        // A reversed period is refused with the responder's message, and the grid keeps the
        // earlier result.
        QVERIFY(!w.query());
        QCOMPARE(db->responder.texts(), QStringList{TPeriodPicker::reversedMessage()});
        QCOMPARE(w.grid()->rowCount(), 1); // the previous result stays

        w.period->setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31), true);
        QVERIFY(w.query());
        // The "nobody" pick emptied the code box, so all four March records return: 10 × 0.35 + 5
        // × 1.2 + 4 × 0.5 + 3 × 0.5 = 3.5 + 6 + 2 + 1.5 = 13.00.
        QCOMPARE(w.grid()->rowCount(), 4);
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_TotalPrice")), QString("13.00"));

        // sorting by title: the up marker sorts descending in the production windows (codes
        // in their natural order: E10 after E2)
        w.grid()->clickTitle(w.grid()->columnOf("F_EmpCode"));
        // One title click sorts descending in natural order: E10, E2, E1, E1.
        QCOMPARE(w.grid()->value(0, "F_EmpCode").toString(), QString("E10"));
        QCOMPARE(w.grid()->value(3, "F_EmpCode").toString(), QString("E1"));

        // A screenshot is saved only when this environment variable names a folder.
        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + "/TfrmSCJJdetailTJ.png");

        // the template over the result with the period caption
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        QString error;
        // The report is rendered from the grid's model, and named values are asked from the
        // window, which supplies the period caption checked below.
        const QString html = renderReport(
            reportTemplatePath("frSCJJdetailTj"), ReportDataSet::fromModel(*w.grid()->gridModel()),
            [&w](const QString &n) { return w.reportValue(n); }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(html.contains("李四"));
        QVERIFY(html.contains("2024年03月01日"));
    }

    // The product process window: processes out of use only with 包含已停用; the remark box
    // looks in the remarks.
    void goodWindow() {
        // Only process 02, 衬衫's 缝100%, gets the remark 返工.
        QVERIFY(Db::exec("update wg_WorkingProduct set F_Mem = '返工' where F_gxCode = '02'").ok);
        TfrmGoodDetailTJ w;
        w.show();
        QVERIFY(w.query());
        // Two of the three processes: the flagged 裤子 process is left out.
        QCOMPARE(w.grid()->rowCount(), 2);
        qobject_cast<QCheckBox *>(w.filterControl("cbUseFlag"))->setChecked(true);
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 3);
        qobject_cast<QLineEdit *>(w.filterControl("edtMemo1"))->setText("返");
        QVERIFY(w.query());
        // The remark filter 返 matches only the process given 返工 above.
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(w.grid()->value(0, "F_Name").toString(), QString("缝100%"));
        // This window has neither a period picker nor a department box.
        QVERIFY(w.period == nullptr && w.cbbDept == nullptr);
    }
};

REGISTER_TEST(TestPieceStats)
#include "tst_piecestats.moc"
