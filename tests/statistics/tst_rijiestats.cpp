/*
 * Tests the daily settlement: RiJiePeriod::ofMonth, RiJieBuilder's Day and Period results over a
 * fixed set of piece-rate and time-rate records, and the detail and total windows with their
 * reports. init gives each test a fresh TestDb filled by fixture(). cleanup resets the operator's
 * department restriction before dropping the database, so no restriction carries into the next
 * test. build runs RiJieBuilder::build for one kind and reads the result back through
 * settlement(), which flattens each row into the space-joined text the expected lists use.
 */
#include "../payroll/piecefixtures.h"

#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/deptrestriction.h"
#include "core/money.h"
#include "core/periodpicker.h"
#include "core/report.h"
#include "core/session.h"
#include "statistics/dailysettlement.h"
#include "statistics/dailysettlementstats.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace piecefix;
using stats::RiJieBuilder;
using stats::RiJiePeriod;

namespace {

// Parses YYYY-MM-DD text; malformed text yields an invalid QDate.
QDate day(const char *iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

// Inserts one time-rate record of quantity 1, so its unit price and amount are both the given
// money. The date is written as plain text, which lets the fixture store a value with a time of
// day.
void timeRecord(const QString &date, const QString &code, const QString &name, const QString &dept,
                const QString &money) {
    QVERIFY(insert("wg_ShengChanJSrec", {{"F_SCdate", date},
                                         {"F_EmpCode", code},
                                         {"F_empName", name},
                                         {"F_Dept", dept},
                                         {"F_GZtype", "杂工"},
                                         {"F_JSunit", "小时"},
                                         {"F_amount", 1},
                                         {"F_JSprice", Money::parse(money)->toSqlValue()},
                                         {"F_totalprice", Money::parse(money)->toSqlValue()}}) > 0);
}

// Inserts a piece-rate record through the shared record() helper at quantity "1" and price money,
// so the expected sums count money once per record. It overrides department and process name.
void pieceRecord(const QString &date, const QString &code, const QString &name, const QString &dept,
                 const QString &money) {
    QVERIFY(record(date, code, name, "衬衫", "01", "1", money, {{"F_Dept", dept}, {"F_Name", "裁剪"}}) > 0);
}

// Three employees around February 2024 (a leap year); E3 worked in both workshops, one time-rate
// record carries a time of day as an import leaves it.
void fixture() {
    // The records of 31 January and 1 March lie just outside February, so they count only in the
    // across-months case. On the 29th E1 earns 10 piece money plus 0.75 + 0.25 time money, which
    // gives the 11.00 day total.
    pieceRecord("2024-01-31", "E2", "李四", "车间B", "50");
    pieceRecord("2024-02-10", "E1", "张三", "车间A", "3.5");
    pieceRecord("2024-02-15", "E3", "王五", "车间B", "2");
    pieceRecord("2024-02-20", "E2", "李四", "车间B", "4");
    pieceRecord("2024-02-29", "E1", "张三", "车间A", "10");
    pieceRecord("2024-02-29", "E3", "王五", "车间A", "1.25");
    pieceRecord("2024-03-01", "E1", "张三", "车间A", "100");
    timeRecord("2024-02-01", "E3", "王五", "车间A", "5.1");
    timeRecord("2024-02-29", "E1", "张三", "车间A", "0.75");
    // The time of day does not move this record off 29 February: the expected day totals add its
    // 0.25 to E1's 0.75.
    timeRecord("2024-02-29 10:30:00", "E1", "张三", "车间A", "0.25");
    timeRecord("2024-02-29", "E2", "李四", "车间B", "6");
    timeRecord("2024-03-01", "E2", "李四", "车间B", "9");
}

// The rows of a settlement as the window lists them, money with two places, without F_flag.
QStringList settlement(RiJieBuilder::Kind kind) {
    // Reads the built result back together with its column names.
    const SqlPart q = RiJieBuilder::result(kind);
    QList<QVariantList> rows;
    QStringList fields;
    const Db::Result r = Db::readAll(q.sql, q.binds, &rows, &fields);
    // A failed read becomes a single marker row, so QCOMPARE prints the database text instead of
    // an empty list.
    if (!r)
        return {"<failed: " + r.error.databaseText + ">"};
    QStringList out;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (int i = 0; i < fields.size(); ++i) {
            // F_flag is left out whatever its case, so the expected rows hold only the listed
            // columns.
            if (fields.at(i).compare("F_flag", Qt::CaseInsensitive) == 0)
                continue;
            // Any column whose name contains "price" is money shown with two places, so 14.5
            // becomes "14.50". A value Money cannot read is shown as Money::invalid().
            if (fields.at(i).contains("price", Qt::CaseInsensitive))
                cells << Money::fromVariant(row.at(i)).value_or(Money::invalid()).toString(2);
            else
                cells << row.at(i).toString();
        }
        out << cells.join(' ');
    }
    return out;
}

// Sets the operator's department restriction in the session. Flag 1 keeps only the first listed
// department as the scope. Any other flag stores the whole list through formatDeptList, including
// flag 0 with the empty list that cleanup passes.
void setRestriction(int flag, const QStringList &depts) {
    session().CurDeptFlag = flag;
    session().CurDeptScope = flag == 1 ? depts.value(0) : formatDeptList(depts);
}

} // namespace

// Daily settlement: the builder's day and period money, the two windows and their reports.
class TestRiJieStats : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    // Each test starts from a new database with the fixture loaded. If the database is not ok,
    // QVERIFY leaves init before fixture runs.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        fixture();
    }
    void cleanup() {
        // The restriction lives in the session, not in the database, so it must be reset here or
        // the next test would inherit it.
        setRestriction(0, {});
        db.reset();
    }

    // 月份 covers the whole month: February of a leap year ends on the 29th.
    void monthPeriod_data() {
        QTest::addColumn<QDate>("in");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("leap February") << day("2024-02-10") << day("2024-02-01") << day("2024-02-29");
        QTest::newRow("common February") << day("2023-02-28") << day("2023-02-01") << day("2023-02-28");
        // December checks the end of a year: the period ends on the 31st and stays inside 2024.
        QTest::newRow("December") << day("2024-12-01") << day("2024-12-01") << day("2024-12-31");
    }
    void monthPeriod() {
        QFETCH(QDate, in);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const RiJiePeriod p = RiJiePeriod::ofMonth(in);
        QCOMPARE(p.start, start);
        QCOMPARE(p.end, end);
    }

    // Day money (detail: 序, code, name, department, piece, time, day total, period total) and
    // period money (total: code, name, department, piece, time, total) over the fixture, with the
    // department box and the operator's restriction.
    void build_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QStringList>("scope");
        QTest::addColumn<QStringList>("rows");
        // These are the int values of Kind for the data column, and build casts them back.
        const int D = RiJieBuilder::Day, P = RiJieBuilder::Period;
        const QDate feb1 = day("2024-02-01"), feb29 = day("2024-02-29");
        // Day rows cover every employee and department with money in the period. E2 earns 6 time
        // money on the 29th and 4 + 6 = 10 over the period. E3 in 车间B earns nothing that day but
        // keeps a row with its period total of 2.00.
        QTest::newRow("day: last day of leap February")
            << D << feb1 << feb29 << "" << 0 << QStringList()
            << QStringList{"1 E1 张三 车间A 10.00 1.00 11.00 14.50", "2 E2 李四 车间B 0.00 6.00 6.00 10.00",
                           "3 E3 王五 车间A 1.25 0.00 1.25 6.35", "4 E3 王五 车间B 0.00 0.00 0.00 2.00"};
        // The day is the period's end, the 20th, and only E2's 4.00 of piece money falls on it. E3
        // has no 车间A row, because its 车间A records fall on the 1st and the 29th.
        QTest::newRow("day: no record on the last day")
            << D << day("2024-02-10") << day("2024-02-20") << "" << 0 << QStringList()
            << QStringList{"1 E1 张三 车间A 0.00 0.00 0.00 3.50", "2 E2 李四 车间B 4.00 0.00 4.00 4.00",
                           "3 E3 王五 车间B 0.00 0.00 0.00 2.00"};
        // With start equal to end, the day and period totals agree. E3 in 车间B drops out because
        // its only record is on the 15th.
        QTest::newRow("day: one-day period")
            << D << feb29 << feb29 << "" << 0 << QStringList()
            << QStringList{"1 E1 张三 车间A 10.00 1.00 11.00 11.00", "2 E2 李四 车间B 0.00 6.00 6.00 6.00",
                           "3 E3 王五 车间A 1.25 0.00 1.25 1.25"};
        QTest::newRow("day: department box")
            << D << feb1 << feb29 << "车间B" << 0 << QStringList()
            << QStringList{"1 E2 李四 车间B 0.00 6.00 6.00 10.00", "2 E3 王五 车间B 0.00 0.00 0.00 2.00"};
        // Flag 1 with 车间A keeps only 车间A rows, and 序 is numbered again from 1 over what remains.
        QTest::newRow("day: restricted to one department")
            << D << feb1 << feb29 << "" << 1 << QStringList{"车间A"}
            << QStringList{"1 E1 张三 车间A 10.00 1.00 11.00 14.50", "2 E3 王五 车间A 1.25 0.00 1.25 6.35"};
        // Period rows split piece and time money. E1 has 3.5 + 10 = 13.50 piece and 0.75 + 0.25 =
        // 1.00 time. E3's 5.1 time record is in 车间A, so it lands in that row.
        QTest::newRow("period: February")
            << P << feb1 << feb29 << "" << 0 << QStringList()
            << QStringList{"E1 张三 车间A 13.50 1.00 14.50", "E2 李四 车间B 4.00 6.00 10.00",
                           "E3 王五 车间A 1.25 5.10 6.35", "E3 王五 车间B 2.00 0.00 2.00"};
        // Both ends count. E2 adds 31 January's 50 piece and 1 March's 9 time, giving 54.00 +
        // 15.00 = 69.00, and E1 adds 1 March's 100.
        QTest::newRow("period: across months, both ends included")
            << P << day("2024-01-31") << day("2024-03-01") << "" << 0 << QStringList()
            << QStringList{"E1 张三 车间A 113.50 1.00 114.50", "E2 李四 车间B 54.00 15.00 69.00",
                           "E3 王五 车间A 1.25 5.10 6.35", "E3 王五 车间B 2.00 0.00 2.00"};
        QTest::newRow("period: without records")
            << P << day("2023-01-01") << day("2023-01-31") << "" << 0 << QStringList() << QStringList();
        // Flag 2 stores a list of departments. 车间C has no records, so only the 车间B rows remain.
        QTest::newRow("period: listed departments")
            << P << feb1 << feb29 << "" << 2 << QStringList{"车间B", "车间C"}
            << QStringList{"E2 李四 车间B 4.00 6.00 10.00", "E3 王五 车间B 2.00 0.00 2.00"};
        // The department box and the restriction both apply, so a box naming a department outside
        // the restriction leaves no rows.
        QTest::newRow("period: box outside the restriction")
            << P << feb1 << feb29 << "车间B" << 1 << QStringList{"车间A"} << QStringList();
    }
    void build() {
        QFETCH(int, kind);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, dept);
        QFETCH(int, flag);
        QFETCH(QStringList, scope);
        QFETCH(QStringList, rows);
        setRestriction(flag, scope);
        // Kind is cast back from the int column. The braces give the start, the end and the
        // department box text.
        const DbError error = RiJieBuilder::build(RiJieBuilder::Kind(kind), {start, end, dept});
        // A build error fails the test with the database text instead of comparing rows left over
        // from before.
        QVERIFY2(!error.isError(), qPrintable(error.databaseText));
        QCOMPARE(settlement(RiJieBuilder::Kind(kind)), rows);
    }

    // A build that fails returns the error and leaves the previous rows; the window says so and
    // shows no result. A reversed period is refused before anything runs.
    void failedBuild() {
        const RiJiePeriod feb{day("2024-02-01"), day("2024-02-29"), QString()};
        // A Period build succeeds first, so there are rows for the failing build to leave in
        // place.
        QVERIFY(!RiJieBuilder::build(RiJieBuilder::Period, feb).isError());
        // Dropping the source table makes every later build fail at the database.
        QVERIFY(Db::exec("drop table wg_ShengChanJSrec").ok);
        QVERIFY(RiJieBuilder::build(RiJieBuilder::Day, feb).isError());
        // The failed Day build left the Period result untouched, so it still holds February's
        // rows.
        QCOMPARE(settlement(RiJieBuilder::Period),
                 QStringList({"E1 张三 车间A 13.50 1.00 14.50", "E2 李四 车间B 4.00 6.00 10.00",
                              "E3 王五 车间A 1.25 5.10 6.35", "E3 王五 车间B 2.00 0.00 2.00"}));

        TfrmGZrijieDetailTJ w;
        w.show();
        // With From after To, query refuses before running, and the only message shown is the
        // period picker's reversed-period text.
        w.dtpFromDate->setDate(day("2024-03-02"));
        w.dtpToDate->setDate(day("2024-03-01"));
        QVERIFY(!w.query());
        QCOMPARE(db->responder.texts(), QStringList{TPeriodPicker::reversedMessage()});
        // The responder is cleared so the next check sees only its own message.
        db->responder.clear();

        w.dtpFromDate->setDate(feb.start);
        w.dtpToDate->setDate(feb.end);
        // A valid period with the table gone: the build fails, the window reports it, and no grid
        // is left open.
        QVERIFY(!w.query());
        QCOMPARE(db->responder.texts(), QStringList{"日结统计失败，未能生成统计结果。"});
        QVERIFY(!w.hasResult());
        QVERIFY(!w.grid()->isOpen());
    }

    // The detail window by month: the period's last day, 序 from 1, the footers, the variables
    // and its template.
    void detailWindow() {
        TfrmGZrijieDetailTJ w;
        w.show();
        // The window opens in date mode with the month panel hidden, and checking 月份 swaps the two
        // panels.
        QVERIFY(w.rbDate->isChecked());
        QVERIFY(w.pMonth->isHidden() && !w.pDate->isHidden());
        w.rbMonth->setChecked(true);
        QVERIFY(!w.pMonth->isHidden() && w.pDate->isHidden());
        // Any day in February selects the whole month, so the settlement day is the 29th and the
        // period starts on the 1st.
        w.dtpMonth->setDate(day("2024-02-10"));
        QVERIFY(w.query());
        // The four rows match the build case, and ID is the 序 column numbered 1 to 4.
        QCOMPARE(w.grid()->rowCount(), 4);
        QCOMPARE(w.grid()->value(0, "ID").toInt(), 1);
        QCOMPARE(w.grid()->value(3, "ID").toInt(), 4);
        QCOMPARE(w.statusPanel(0)->text(), QString("当天日期：2024-02-29"));
        QCOMPARE(w.countLabel()->text(), QString("记录数：4"));
        // The footers sum the money columns: the day totals give 11 + 6 + 1.25 + 0 = 18.25, and
        // the period totals give 14.5 + 10 + 6.35 + 2 = 32.85.
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_HJprice")), QString("18.25"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_LJprice")), QString("32.85"));
        QCOMPARE(w.reportValue("memoDate").toString(), QString("日期：自 2024-02-01 至2024-02-29"));
        // memoDept comes back trimmed of the spaces around the edited box text.
        w.cbbDept->setEditText(" 车间B ");
        QCOMPARE(w.reportValue("memoDept").toString(), QString("车间B"));

        // A screenshot is saved only when LANHE_TEST_SHOTS names a folder; otherwise this step
        // does nothing.
        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty()) {
            QCoreApplication::processEvents(); // the panel laid out after the switch to 月份
            w.grab().save(dir + "/TfrmGZrijieDetailTJ.png");
        }

        // Report templates are looked up under a Qr folder beside the test executable.
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        QString error;
        // Renders the template with the grid's model as its data and the window's reportValue for
        // its variables, so the page must carry both row values and the footer total.
        const QString html = renderReport(
            reportTemplatePath("frGZrijiDetailtj"), ReportDataSet::fromModel(*w.grid()->gridModel()),
            [&w](const QString &n) { return w.reportValue(n); }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(html.contains("王五"));
        QVERIFY(html.contains("32.85"));
        QVERIFY(html.contains("日期：自 2024-02-01 至2024-02-29"));
    }

    // The total window: moving in the employee grid shows that employee's records; the four
    // reports render, the detailed one with each employee's own records only.
    void totalWindow() {
        TfrmGZrijieTotalTJ w;
        w.show();
        w.dtpFromDate->setDate(day("2024-02-01"));
        w.dtpToDate->setDate(day("2024-02-29"));
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 4);
        // The first row is E1, and both lower grids follow it. They show E1's piece records of the
        // 10th and the 29th, and its two time records, whose 0.75 + 0.25 make the 1.00 footer.
        QCOMPARE(w.grid()->currentValue("F_code").toString(), QString("E1"));
        QCOMPARE(w.DBGridEh2->rowCount(), 2);
        QCOMPARE(w.DBGridEh3->rowCount(), 2);
        QCOMPARE(w.DBGridEh3->footerText(w.DBGridEh3->columnOf("F_totalprice")), QString("1.00"));
        // Row 1 is E2, with one piece record on the 20th and one time record on the 29th. Its
        // January and March records fall outside the period.
        w.grid()->setCurrentRow(1);
        QCOMPARE(w.DBGridEh2->rowCount(), 1);
        QCOMPARE(w.DBGridEh2->value(0, "F_DateTime").toString().left(10), QString("2024-02-20"));
        QCOMPARE(w.DBGridEh3->rowCount(), 1);
        // The grand total covers all four employee rows: 14.5 + 10 + 6.35 + 2 = 32.85.
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_HJprice")), QString("32.85"));

        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + "/TfrmGZrijieTotalTJ.png");

        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        // Each report is paired with a text it must contain. 5.10 is E3's time money and 32.85 the
        // period total. The record reports follow the current employee E2, hence the 20th and
        // 6.00.
        const QList<QPair<TfrmGZrijieTotalTJ::Report, QString>> reports{
            {TfrmGZrijieTotalTJ::Detailed, "5.10"},
            {TfrmGZrijieTotalTJ::List, "32.85"},
            {TfrmGZrijieTotalTJ::PieceRecords, "2024-02-20"},
            {TfrmGZrijieTotalTJ::TimeRecords, "6.00"}};
        for (const auto &[report, expected] : reports) {
            QString error;
            const QString html = renderReport(
                reportTemplatePath(TfrmGZrijieTotalTJ::reportTemplate(report)), w.reportData(report),
                [&w](const QString &n) { return w.reportValue(n); }, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY2(html.contains(expected), qPrintable(TfrmGZrijieTotalTJ::reportTemplate(report)));
            // E1's record of the 10th appears once, which shows that each employee's section lists
            // only that employee's records.
            if (report == TfrmGZrijieTotalTJ::Detailed)
                QCOMPARE(html.count("2024-02-10"), 1); // E1's record under E1 only
        }

        // a period without records: no employees, no records
        w.dtpFromDate->setDate(day("2023-01-01"));
        // After a new query for an empty period, the lower grids are emptied too rather than
        // keeping the previous employee's records.
        w.dtpToDate->setDate(day("2023-01-31"));
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 0);
        QCOMPARE(w.DBGridEh2->rowCount(), 0);
        QCOMPARE(w.DBGridEh3->rowCount(), 0);
    }
};

REGISTER_TEST(TestRiJieStats)
#include "tst_rijiestats.moc"
