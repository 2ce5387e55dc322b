/*
 * Tests the piece-rate and time-rate totals statements and windows, and the time-rate detail
 * statement. pieceFixture and timeFixture write records whose quantities, prices and amounts are
 * chosen for edge cases: groups summing to quantity 0, averages landing on a tie at the fourth
 * place, and a deleted process. totalRows runs a mode either as the records statement from
 * TotalsBuilder::records, read by listedRows, or as TotalsBuilder::read through readTotals. Each
 * row is flattened into "key|...|quantity|price|amount" with money at four places, and the rows
 * are sorted so their order does not matter. The window tests drive the same statements through
 * TFrmSCJJtotalTJ, TFrmSCJStotalTJ and TfrmSCJSdetailTJ and check grids, titles, messages and
 * rendered reports.
 */
#include "../payroll/piecefixtures.h"
#include "filtervalues.h"

#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/gridprint.h"
#include "core/money.h"
#include "core/periodpicker.h"
#include "core/report.h"
#include "core/session.h"
#include "statistics/statwindows.h"
#include "statistics/timestats.h"
#include "statistics/totalstats.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace piecefix;
using stats::FilterValues;

namespace {

// Two employees, five processes (帽子 deleted after its record was written) and piece-rate
// records of March and one of April. The two 裤子 records of 2 March sum to quantity 0; the
// two 熨烫 records average to half a ten-thousandth (0.00015 and 0.00005).
void pieceFixture() {
    employee("E1", "张三", "一车间");
    employee("E2", "李四", "二车间");
    // process returns the new row's F_ID, which each record stores as F_gxID and which is used
    // below to read the process back.
    const qint64 cut = process("衬衫", "01", "裁剪", "0.35");
    const qint64 sew = process("衬衫", "02", "缝纫", "1.2");
    const qint64 trousers = process("裤子", "01", "裁剪", "0.5");
    const qint64 hat = process("帽子", "01", "钉扣", "0.25");
    // A unit price of 0.0001 produces amounts whose averages need rounding at the fourth place.
    const qint64 iron = process("衬衫", "03", "熨烫", "0.0001");
    struct Rec {
        const char *date, *code;
        qint64 gx;
        const char *qty, *price, *amount;
    };
    // Amounts are given, not computed. The 裤子 record of quantity -2 carries 0.3, so the two 裤子
    // records of 2 March sum to quantity 0 and amount 1.3.
    const QList<Rec> recs = {
        {"2024-03-01", "E1", cut, "10", "0.35", "3.5"},
        {"2024-03-01", "E1", cut, "5", "0.35", "1.75"},
        {"2024-03-02", "E1", sew, "3", "1.2", "3.6"},
        {"2024-03-01", "E2", cut, "4", "0.35", "1.4"},
        {"2024-03-02", "E2", trousers, "2", "0.5", "1"},
        {"2024-03-02", "E2", trousers, "-2", "0.5", "0.3"},
        {"2024-03-03", "E1", hat, "6", "0.25", "1.5"},
        {"2024-03-05", "E1", iron, "8", "0.0001", "0.0012"},
        {"2024-03-05", "E2", iron, "8", "0.0001", "0.0004"},
        {"2024-03-10", "E1", cut, "5", "0.35", "1.75"},
        {"2024-04-01", "E1", cut, "1", "0.35", "0.35"},
    };
    for (const Rec &r : recs) {
        // Reads the process's product, code and name back, so the record is written with the same
        // values as its process.
        QList<QVariantList> proc;
        QVERIFY(Db::readAll(
            QStringLiteral("select F_GoodName, F_gxCode, F_Name from wg_WorkingProduct where F_ID = ?"),
            {r.gx}, &proc));
        const bool e1 = QLatin1String(r.code) == QLatin1String("E1");
        QVERIFY(record(r.date, r.code, e1 ? "张三" : "李四", proc[0][0].toString(), proc[0][1].toString(),
                       r.qty, r.price,
                       {{"F_gxID", r.gx},
                        {"F_Name", proc[0][2]},
                        {"F_Dept", e1 ? "一车间" : "二车间"},
                        {"F_TotalPrice", Money::parse(r.amount)->toSqlValue()}}) > 0);
    }
    // The process is deleted only after its record exists. The expected rows then show that record
    // with empty product, code and name, so those columns come from the process row, not from the
    // record.
    QVERIFY(Db::exec(QStringLiteral("delete from wg_WorkingProduct where F_ID = ?"), {hat}).ok);
}

// Time-rate records: hours and days of one work type, a group of quantity 0, remarks.
void timeFixture() {
    struct Rec {
        const char *date, *code, *order, *type, *unit, *qty, *price, *amount, *memo;
    };
    // E1 has hours and one day of 车工 on 1 March, which must stay two rows. E2's two 钳工 records of
    // 2 March sum to 0 hours with amount 100. The order codes SC-2 and SC_3 and the remarks 返工 and
    // 冲减100% test that _ and % are matched as typed.
    const QList<Rec> recs = {
        {"2024-03-01", "E1", "SC-1", "车工", "小时", "8", "20", "160", ""},
        {"2024-03-01", "E1", "SC-1", "车工", "小时", "2", "20", "40", ""},
        {"2024-03-01", "E1", "SC-1", "车工", "天", "1", "150", "150", ""},
        {"2024-03-02", "E2", "SC-1", "车工", "小时", "4", "21", "84", "加班"},
        {"2024-03-02", "E2", "SC-2", "钳工", "小时", "3", "30", "90", "返工"},
        {"2024-03-02", "E2", "SC-2", "钳工", "小时", "-3", "30", "10", "冲减100%"},
        {"2024-03-04", "E1", "SC-1", "车工", "小时", "1", "20", "20", ""},
        {"2024-03-05", "E2", "SC_3", "车工", "小时", "5", "20", "100", ""},
        {"2024-04-01", "E1", "SC-1", "车工", "小时", "1", "20", "20", ""},
    };
    for (const Rec &r : recs) {
        const bool e1 = QLatin1String(r.code) == QLatin1String("E1");
        // In this table F_amount holds the quantity, and F_totalprice holds the amount.
        QVERIFY(insert("wg_ShengChanJSrec", {{"F_SCdate", r.date},
                                             {"F_EmpCode", r.code},
                                             {"F_empName", e1 ? "张三" : "李四"},
                                             {"F_Dept", e1 ? "一车间" : "二车间"},
                                             {"F_shengchanCode", r.order},
                                             {"F_GZtype", r.type},
                                             {"F_JSunit", r.unit},
                                             {"F_amount", Money::parse(r.qty)->toSqlValue()},
                                             {"F_JSprice", Money::parse(r.price)->toSqlValue()},
                                             {"F_totalprice", Money::parse(r.amount)->toSqlValue()},
                                             {"F_memo1", r.memo}}) > 0);
    }
}

// Shows money at four places, so 0.35 becomes "0.3500". A value Money cannot read is shown as
// Money::invalid().
QString money(const QVariant &v) {
    return Money::fromVariant(v).value_or(Money::invalid()).toString(4);
}

// The rows of a statement, sorted, each as its key columns and quantity, price, amount.
QStringList listedRows(const QStringList &keys, const SqlPart &from) {
    // Selects the keys and the three number columns from the given from-clause with its binds. A
    // failed read gives one marker row carrying the database text.
    QList<QVariantList> rows;
    const Db::Result r =
        Db::readAll(QStringLiteral("select %1 from %2")
                        .arg((keys + QStringList{"F_Amount", "F_Price", "F_totalprice"}).join(','), from.sql),
                    from.binds, &rows);
    if (!r)
        return {"<failed: " + r.error.databaseText + ">"};
    QStringList out;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (int i = 0; i < keys.size(); ++i)
            cells << row.value(i).toString().left(10);
        // Every column after the keys is one of the three numbers and is formatted as money.
        for (int i = keys.size(); i < row.size(); ++i)
            cells << money(row.value(i));
        out << cells.join('|');
    }
    // The rows are sorted, because the statement's own order is not what this compares.
    std::sort(out.begin(), out.end());
    return out;
}

// The total rows of a mode as the window lists them, in their order, each as its key columns
// (empty where the mode keeps none) and quantity, price, amount.
QStringList readTotals(const stats::TotalsDesc &desc, int mode, const FilterValues &v,
                       const QStringList &keys) {
    stats::TotalRows totals;
    // Runs the mode through TotalsBuilder::read. A failure returns one marker row with the error's
    // cause, which QCOMPARE then shows.
    const DbError e = stats::TotalsBuilder(desc).read(mode, v, &totals);
    if (e.isError())
        return {"<failed: " + e.cause() + ">"};
    const QStringList numbers{"F_Amount", "F_Price", "F_totalprice"};
    QStringList out;
    for (const QVariantList &row : std::as_const(totals.rows)) {
        QStringList cells;
        for (const QString &field : keys + numbers) {
            QVariant value; // null where the mode keeps no such column
            // Each wanted field is matched to the result's columns by name, ignoring case. A field
            // the mode lacks stays a null QVariant and prints as an empty key.
            for (int i = 0; i < totals.fields.size(); ++i)
                if (totals.fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                    value = row.value(i);
            // Number fields go through money(), and keys are cut to ten characters as in
            // listedRows.
            cells << (numbers.contains(field) ? money(value) : value.toString().left(10));
        }
        out << cells.join('|');
    }
    return out;
}

// The rows a totals window lists in the mode, sorted: the matching records in mode 0, else the
// total rows.
QStringList totalRows(const stats::TotalsDesc &desc, int mode, const FilterValues &v,
                      const QStringList &keys) {
    // Mode 0 lists records rather than totals. The records statement is wrapped as a derived table
    // named records, so listedRows can select named columns from it.
    if (mode == 0) {
        const SqlPart records = stats::TotalsBuilder(desc).records(v);
        return listedRows(keys, SqlPart{"(" + records.sql + ") records", records.binds});
    }
    // readTotals keeps the window's order, and the rows are sorted here to compare against a
    // sorted expected list.
    QStringList rows = readTotals(desc, mode, v, keys);
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList sorted(QStringList rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// These are the key columns printed before the numbers for piece-rate and time-rate rows, matched
// against result columns ignoring case.
const QStringList kPieceKeys{"F_datetime", "F_empCode", "F_dept", "F_goodName", "F_gxcode", "F_Name"};
const QStringList kTimeKeys{"F_datetime", "F_empCode", "F_dept", "F_shengchanCode", "F_GZtype", "F_JSunit"};

// Saves a picture of the window only when LANHE_TEST_SHOTS names a folder.
void saveShot(QWidget &w, const QString &name) {
    const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
    if (!dir.isEmpty())
        w.grab().save(dir + "/" + name + ".png");
}

// Renders a template against the window's grid model and report variables. An error comes back as
// text starting "<error:", so a QVERIFY2 that prints the html also shows the error.
QString renderOf(TStatWindow &w, const QString &templ) {
    setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
    QString error;
    const QString html = renderReport(
        reportTemplatePath(templ), ReportDataSet::fromModel(*w.grid()->gridModel()),
        [&w](const QString &n) { return w.reportValue(n); }, &error);
    return error.isEmpty() ? html : "<error: " + error + ">";
}

} // namespace

// The piece-rate and time-rate totals and the time-rate detail.
class TestTotalStats : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    // No fixture is loaded here, because each test writes the records it needs.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() {
        // The department restriction is session state outside the database, so it is reset here to
        // keep it out of the next test.
        session().CurDeptFlag = 0;
        session().CurDeptScope.clear();
        db.reset();
    }

    // The five modes of the piece-rate totals and their filters: a record whose process was
    // deleted keeps its quantity under empty product and process; a group of quantity 0 takes
    // its amount as price; averages are rounded once, half to even.
    void pieceTotals_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QStringList>("rows");
        const QVariantMap none;
        // Mode 0 lists the ten March records as written, and April's falls outside the period. The
        // deleted 帽子 process shows as empty product, code and name.
        QTest::newRow("0 records") << 0 << "2024-03-01" << none
                                   << QStringList{
                                          "2024-03-01|E1|一车间|衬衫|01|裁剪|10.0000|0.3500|3.5000",
                                          "2024-03-01|E1|一车间|衬衫|01|裁剪|5.0000|0.3500|1.7500",
                                          "2024-03-01|E2|二车间|衬衫|01|裁剪|4.0000|0.3500|1.4000",
                                          "2024-03-02|E1|一车间|衬衫|02|缝纫|3.0000|1.2000|3.6000",
                                          "2024-03-02|E2|二车间|裤子|01|裁剪|2.0000|0.5000|1.0000",
                                          "2024-03-02|E2|二车间|裤子|01|裁剪|-2.0000|0.5000|0.3000",
                                          "2024-03-03|E1|一车间||||6.0000|0.2500|1.5000",
                                          "2024-03-05|E1|一车间|衬衫|03|熨烫|8.0000|0.0001|0.0012",
                                          "2024-03-05|E2|二车间|衬衫|03|熨烫|8.0000|0.0001|0.0004",
                                          "2024-03-10|E1|一车间|衬衫|01|裁剪|5.0000|0.3500|1.7500",
                                      };
        // By day, E1's two cuts of 1 March give 15 for 5.25. E2's 裤子 group has quantity 0, so its
        // price is its amount, 1.3. Ironing gives 0.0012 / 8 = 0.00015, which rounds half to even
        // to 0.0002, and 0.0004 / 8 = 0.00005, which rounds to 0.0000.
        QTest::newRow("1 by day") << 1 << "2024-03-01" << none
                                  << QStringList{
                                         "2024-03-01|E1|一车间|衬衫|01|裁剪|15.0000|0.3500|5.2500",
                                         "2024-03-01|E2|二车间|衬衫|01|裁剪|4.0000|0.3500|1.4000",
                                         "2024-03-02|E1|一车间|衬衫|02|缝纫|3.0000|1.2000|3.6000",
                                         "2024-03-02|E2|二车间|裤子|01|裁剪|0.0000|1.3000|1.3000",
                                         "2024-03-03|E1|一车间||||6.0000|0.2500|1.5000",
                                         "2024-03-05|E1|一车间|衬衫|03|熨烫|8.0000|0.0002|0.0012",
                                         "2024-03-05|E2|二车间|衬衫|03|熨烫|8.0000|0.0000|0.0004",
                                         "2024-03-10|E1|一车间|衬衫|01|裁剪|5.0000|0.3500|1.7500",
                                     };
        // By employee, E1's three cuts merge into 10 + 5 + 5 = 20 for 7.00. The date column holds
        // the same value in every row.
        QTest::newRow("2 by employee") << 2 << "2024-03-01" << none
                                       << QStringList{
                                              "2008-08-14|E1|一车间|衬衫|01|裁剪|20.0000|0.3500|7.0000",
                                              "2008-08-14|E1|一车间|衬衫|02|缝纫|3.0000|1.2000|3.6000",
                                              "2008-08-14|E1|一车间||||6.0000|0.2500|1.5000",
                                              "2008-08-14|E1|一车间|衬衫|03|熨烫|8.0000|0.0002|0.0012",
                                              "2008-08-14|E2|二车间|衬衫|01|裁剪|4.0000|0.3500|1.4000",
                                              "2008-08-14|E2|二车间|裤子|01|裁剪|0.0000|1.3000|1.3000",
                                              "2008-08-14|E2|二车间|衬衫|03|熨烫|8.0000|0.0000|0.0004",
                                          };
        // By product, the employees merge: 衬衫 cutting gives 20 + 4 = 24 for 8.40, and ironing
        // gives 16 for 0.0016 at 0.0001.
        QTest::newRow("3 by product") << 3 << "2024-03-01" << none
                                      << QStringList{
                                             "2008-08-14|||衬衫|01|裁剪|24.0000|0.3500|8.4000",
                                             "2008-08-14|||衬衫|02|缝纫|3.0000|1.2000|3.6000",
                                             "2008-08-14|||裤子|01|裁剪|0.0000|1.3000|1.3000",
                                             "2008-08-14||||||6.0000|0.2500|1.5000",
                                             "2008-08-14|||衬衫|03|熨烫|16.0000|0.0001|0.0016",
                                         };
        // By process code, the products merge: cutting 01 takes 衬衫's 8.4 and 裤子's 1.3, and 9.7 /
        // 24 = 0.40417 rounds to 0.4042.
        QTest::newRow("4 by process") << 4 << "2024-03-01" << none
                                      << QStringList{
                                             "2008-08-14||||01|裁剪|24.0000|0.4042|9.7000",
                                             "2008-08-14||||02|缝纫|3.0000|1.2000|3.6000",
                                             "2008-08-14||||||6.0000|0.2500|1.5000",
                                             "2008-08-14||||03|熨烫|16.0000|0.0001|0.0016",
                                         };
        // Without dates, April's cut counts too, giving 25 for 10.05 at a price of 0.402.
        QTest::newRow("4 without period") << 4 << "" << none
                                          << QStringList{
                                                 "2008-08-14||||01|裁剪|25.0000|0.4020|10.0500",
                                                 "2008-08-14||||02|缝纫|3.0000|1.2000|3.6000",
                                                 "2008-08-14||||||6.0000|0.2500|1.5000",
                                                 "2008-08-14||||03|熨烫|16.0000|0.0001|0.0016",
                                             };
        // 衫 matches inside 衬衫. The deleted process, whose product is now empty, no longer matches.
        QTest::newRow("product contains; deleted process gone")
            << 3 << "2024-03-01" << QVariantMap{{"cbbGoodName", "衫"}}
            << QStringList{
                   "2008-08-14|||衬衫|01|裁剪|24.0000|0.3500|8.4000",
                   "2008-08-14|||衬衫|02|缝纫|3.0000|1.2000|3.6000",
                   "2008-08-14|||衬衫|03|熨烫|16.0000|0.0001|0.0016",
               };
        // 裁 alone matches no process name, so the process name must be equal, not merely
        // contained.
        QTest::newRow("process name whole only")
            << 4 << "2024-03-01" << QVariantMap{{"cbbGxName", "裁"}} << QStringList{};
        // The whole name 裁剪 matches the cutting of both products.
        QTest::newRow("process name") << 3 << "2024-03-01" << QVariantMap{{"cbbGxName", "裁剪"}}
                                      << QStringList{
                                             "2008-08-14|||衬衫|01|裁剪|24.0000|0.3500|8.4000",
                                             "2008-08-14|||裤子|01|裁剪|0.0000|1.3000|1.3000",
                                         };
        // E matches the start of the code, 李 the name, and 二车间 the department, which leaves only
        // E2.
        QTest::newRow("employee and department")
            << 2 << "2024-03-01"
            << QVariantMap{{"edtEmpCode", "E"}, {"edtEmpName", "李"}, {"cbbDept", "二车间"}}
            << QStringList{
                   "2008-08-14|E2|二车间|衬衫|01|裁剪|4.0000|0.3500|1.4000",
                   "2008-08-14|E2|二车间|裤子|01|裁剪|0.0000|1.3000|1.3000",
                   "2008-08-14|E2|二车间|衬衫|03|熨烫|8.0000|0.0000|0.0004",
               };
    }
    void pieceTotals() {
        QFETCH(int, mode);
        QFETCH(QString, from);
        QFETCH(QVariantMap, texts);
        QFETCH(QStringList, rows);
        pieceFixture();
        // With no from date, both ends of the period are left open. Otherwise the period runs to
        // 31 March.
        const FilterValues v =
            filterValuesOf(from, from.isEmpty() ? QString() : QString("2024-03-31"), texts);
        QCOMPARE(totalRows(stats::pieceTotalsDesc(), mode, v, kPieceKeys), sorted(rows));
    }

    // The average unit price of a total row: rounded once, half to even, on both sides of 0;
    // a quantity of 0 gives the amount; amounts too large for the set-wise way come out the same.
    void averagePrice_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("price");
        // Each case writes one record. The expected price is amount / quantity at four places, so
        // 1 / 3 = 0.33333 becomes 0.3333.
        QTest::newRow("third") << "3"
                               << "1"
                               << "0.3333";
        QTest::newRow("two thirds") << "3"
                                    << "2"
                                    << "0.6667";
        // 0.0004 / 8 = 0.00005 is a tie, and it rounds to the even 0.0000. 0.0012 / 8 = 0.00015
        // rounds up to the even 0.0002.
        QTest::newRow("tie down to even") << "8"
                                          << "0.0004"
                                          << "0.0000";
        QTest::newRow("tie up to even") << "8"
                                        << "0.0012"
                                        << "0.0002";
        QTest::newRow("negative quantity, tie") << "-8"
                                                << "0.0012"
                                                << "-0.0002";
        // -0.0028 / 8 = -0.00035 is a tie, and it rounds away from zero to the even -0.0004.
        QTest::newRow("negative amount, tie") << "8"
                                              << "-0.0028"
                                              << "-0.0004";
        QTest::newRow("negative, not a tie") << "-3"
                                             << "2"
                                             << "-0.6667";
        QTest::newRow("small quantity") << "0.0003"
                                        << "0.0001"
                                        << "0.3333";
        QTest::newRow("quantity 0") << "0"
                                    << "1.3"
                                    << "1.3000";
        // 100000000000 / 7 = 14285714285.714285..., kept to four places.
        QTest::newRow("large amount") << "7"
                                      << "100000000000"
                                      << "14285714285.7143";
        // 1 / 200000000000 is far below 0.00005, so it rounds to 0.
        QTest::newRow("large quantity") << "200000000000"
                                        << "1"
                                        << "0.0000";
    }
    void averagePrice() {
        QFETCH(QString, qty);
        QFETCH(QString, amount);
        QFETCH(QString, price);
        employee("E1", "张三", "一车间");
        const qint64 gx = process("衬衫", "01", "裁剪", "0.35");
        // With a single record, modes 1 and 2 each give exactly one total row whose quantity and
        // amount are the record's own.
        QVERIFY(record("2024-03-01", "E1", "张三", "衬衫", "01", qty, "0.35",
                       {{"F_gxID", gx},
                        {"F_Name", "裁剪"},
                        {"F_Dept", "一车间"},
                        {"F_TotalPrice", Money::parse(amount)->toSqlValue()}}) > 0);
        // Empty keys leave only quantity, price and amount. An empty FilterValues sets no period,
        // so the March date is included.
        for (int mode : {1, 2}) // by day and by employee
            QCOMPARE(readTotals(stats::pieceTotalsDesc(), mode, FilterValues{}, {}),
                     QStringList{Money::parse(qty)->toString(4) + "|" + price + "|" +
                                 Money::parse(amount)->toString(4)});
    }

    // The five modes of the time-rate totals: hours and days never share a row; a group of
    // time 0 takes its amount as price.
    void timeTotals_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QStringList>("rows");
        // % in the remark filter is matched as typed, and only 冲减100% contains it.
        QTest::newRow("0 records") << 0 << QVariantMap{{"edtMemo1", "%"}}
                                   << QStringList{
                                          "2024-03-02|E2|二车间|SC-2|钳工|小时|-3.0000|30.0000|10.0000"};
        // E1's 车工 hours and days on 1 March stay apart: 8 + 2 = 10 hours for 200, and one day for
        // 150. E2's 钳工 hours cancel to 0, so its price is the amount, 100.
        QTest::newRow("1 by day") << 1 << QVariantMap{}
                                  << QStringList{
                                         "2024-03-01|E1|一车间|SC-1|车工|小时|10.0000|20.0000|200.0000",
                                         "2024-03-01|E1|一车间|SC-1|车工|天|1.0000|150.0000|150.0000",
                                         "2024-03-02|E2|二车间|SC-1|车工|小时|4.0000|21.0000|84.0000",
                                         "2024-03-02|E2|二车间|SC-2|钳工|小时|0.0000|100.0000|100.0000",
                                         "2024-03-04|E1|一车间|SC-1|车工|小时|1.0000|20.0000|20.0000",
                                         "2024-03-05|E2|二车间|SC_3|车工|小时|5.0000|20.0000|100.0000",
                                     };
        QTest::newRow("2 by employee") << 2 << QVariantMap{}
                                       << QStringList{
                                              "2008-08-14|E1|一车间|SC-1|车工|小时|11.0000|20.0000|220.0000",
                                              "2008-08-14|E1|一车间|SC-1|车工|天|1.0000|150.0000|150.0000",
                                              "2008-08-14|E2|二车间|SC-1|车工|小时|4.0000|21.0000|84.0000",
                                              "2008-08-14|E2|二车间|SC-2|钳工|小时|0.0000|100.0000|100.0000",
                                              "2008-08-14|E2|二车间|SC_3|车工|小时|5.0000|20.0000|100.0000",
                                          };
        // By order, SC-1's hours merge across employees and days: 10 + 4 + 1 = 15 hours for 200 +
        // 84 + 20 = 304, and 304 / 15 = 20.2667.
        QTest::newRow("3 by order") << 3 << QVariantMap{}
                                    << QStringList{
                                           "2008-08-14|||SC-1|车工|小时|15.0000|20.2667|304.0000",
                                           "2008-08-14|||SC-1|车工|天|1.0000|150.0000|150.0000",
                                           "2008-08-14|||SC-2|钳工|小时|0.0000|100.0000|100.0000",
                                           "2008-08-14|||SC_3|车工|小时|5.0000|20.0000|100.0000",
                                       };
        // By work type, SC_3's 5 車工 hours join the others, giving 20 hours for 404 at a price of
        // 20.2. The day row stays apart.
        QTest::newRow("4 by work type") << 4 << QVariantMap{}
                                        << QStringList{
                                               "2008-08-14||||车工|小时|20.0000|20.2000|404.0000",
                                               "2008-08-14||||车工|天|1.0000|150.0000|150.0000",
                                               "2008-08-14||||钳工|小时|0.0000|100.0000|100.0000",
                                           };
        // 钳 matches the start of 钳工.
        QTest::newRow("4, work type begins with")
            << 4 << QVariantMap{{"cbbGZtype", "钳"}}
            << QStringList{"2008-08-14||||钳工|小时|0.0000|100.0000|100.0000"};
    }
    void timeTotals() {
        QFETCH(int, mode);
        QFETCH(QVariantMap, texts);
        QFETCH(QStringList, rows);
        timeFixture();
        // Every case uses March, so April's record is outside each total.
        const FilterValues v = filterValuesOf("2024-03-01", "2024-03-31", texts);
        QCOMPARE(totalRows(stats::timeTotalsDesc(), mode, v, kTimeKeys), sorted(rows));
    }

    // The time-rate detail statement for filter cases, texts matched as typed.
    void timeDetailFilters_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QStringList>("rows");
        const QVariantMap none;
        // Rows come in the statement's own order, not sorted. The third number is the quantity
        // with no decimals.
        QTest::newRow("no period") << ""
                                   << "" << none << QStringList{"2024-03-01 SC-1 8", "2024-03-01 SC-1 2",
                                                                "2024-03-01 SC-1 1", "2024-03-02 SC-1 4",
                                                                "2024-03-02 SC-2 3", "2024-03-02 SC-2 -3",
                                                                "2024-03-04 SC-1 1", "2024-03-05 SC_3 5",
                                                                "2024-04-01 SC-1 1"};
        // Both ends are included, so 4 March and 1 April are listed.
        QTest::newRow("period, last day in")
            << "2024-03-04"
            << "2024-04-01" << none
            << QStringList{"2024-03-04 SC-1 1", "2024-03-05 SC_3 5", "2024-04-01 SC-1 1"};
        // _ is matched as typed, so SC_ does not match SC-1 or SC-2.
        QTest::newRow("order begins with, _ as typed")
            << ""
            << "" << QVariantMap{{"edtSCcode", "SC_"}} << QStringList{"2024-03-05 SC_3 5"};
        // The code filter with a period starting on 2 March leaves E1's record of the 4th, and
        // April is past the 31st.
        QTest::newRow("code begins with")
            << "2024-03-02"
            << "2024-03-31" << QVariantMap{{"edtEmpCode", "E1"}} << QStringList{"2024-03-04 SC-1 1"};
        QTest::newRow("name contains, department equals")
            << ""
            << "" << QVariantMap{{"edtEmpName", "四"}, {"cbbDept", "二车间"}, {"edtSCcode", "SC-2"}}
            << QStringList{"2024-03-02 SC-2 3", "2024-03-02 SC-2 -3"};
        // 车间 is contained in both departments yet matches neither, so the department must be
        // equal.
        QTest::newRow("department equals, not contains")
            << ""
            << "" << QVariantMap{{"cbbDept", "车间"}} << QStringList{};
        // 工 ends both work types but starts neither, so the work-type filter matches only the
        // start.
        QTest::newRow("work type begins with") << ""
                                               << "" << QVariantMap{{"cbbGZtype", "工"}} << QStringList{};
        // Of all the remarks, only 返工 contains 工.
        QTest::newRow("remark contains")
            << ""
            << "" << QVariantMap{{"edtMemo1", "工"}} << QStringList{"2024-03-02 SC-2 3"};
        // 0% is matched as plain text and found only in 冲减100%.
        QTest::newRow("remark: % as typed")
            << ""
            << "" << QVariantMap{{"edtMemo1", "0%"}} << QStringList{"2024-03-02 SC-2 -3"};
    }
    void timeDetailFilters() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QVariantMap, texts);
        QFETCH(QStringList, rows);
        timeFixture();
        SqlPart q = stats::StatQuery(stats::timeDetailDesc()).list(filterValuesOf(from, to, texts));
        // The replacement relies on the list statement containing "select * from". It narrows the
        // read to date, order and quantity, so row[0] to row[2] are those three.
        q.sql.replace("select * from", "select F_SCdate, F_shengchanCode, F_amount from");
        QList<QVariantList> found;
        const Db::Result r = Db::readAll(q.sql, q.binds, &found);
        QVERIFY2(r.ok, qPrintable(r.error.databaseText));
        QStringList out;
        for (const QVariantList &row : found)
            out << QStringLiteral("%1 %2 %3")
                       .arg(row[0].toString(), row[1].toString(), Money::fromVariant(row[2])->toString(0));
        QCOMPARE(out, rows);
    }

    // An operator restricted to one department sees only its records in every window, whatever
    // the department box says.
    void departmentRestriction() {
        pieceFixture();
        timeFixture();
        // The restriction is in place before any statement is built and before the window is
        // constructed.
        session().CurDeptFlag = 1;
        session().CurDeptScope = "二车间";
        FilterValues other;
        other.texts.insert("cbbDept", "一车间");
        // Piece totals by process with no filter still see only E2: cutting gives 4 for 1.4 + 1.3
        // = 2.7, at a price of 0.675.
        const QStringList piece = totalRows(stats::pieceTotalsDesc(), 4, FilterValues{}, kPieceKeys);
        const QStringList time = totalRows(stats::timeTotalsDesc(), 2, FilterValues{}, kTimeKeys);
        // The box names 一车间, which is outside the restriction, and the result is empty rather than
        // 一车间's rows.
        const QStringList timeOther = totalRows(stats::timeTotalsDesc(), 2, other, kTimeKeys);
        const SqlPart detail = stats::StatQuery(stats::timeDetailDesc()).list(FilterValues{});
        QList<QVariantList> detailRows;
        QVERIFY(Db::readAll(detail.sql, detail.binds, &detailRows).ok);
        TFrmSCJStotalTJ w;
        QCOMPARE(piece, sorted({"2008-08-14||||01|裁剪|4.0000|0.6750|2.7000",
                                "2008-08-14||||03|熨烫|8.0000|0.0000|0.0004"}));
        QCOMPARE(time, sorted({"2008-08-14|E2|二车间|SC-1|车工|小时|4.0000|21.0000|84.0000",
                               "2008-08-14|E2|二车间|SC-2|钳工|小时|0.0000|100.0000|100.0000",
                               "2008-08-14|E2|二车间|SC_3|车工|小时|5.0000|20.0000|100.0000"}));
        QCOMPARE(timeOther, QStringList());
        // The detail lists E2's four time records and none of E1's.
        QCOMPARE(detailRows.size(), 4);
        // The window shows the restricted department in a disabled box.
        QVERIFY(!w.cbbDept->isEnabled());
        QCOMPARE(w.cbbDept->currentText(), QString("二车间"));
    }

    // The piece-rate totals window: the mode removes its empty columns and closes the result;
    // 查询 builds the mode's totals; titles, report variables and the layout question follow
    // the mode; a build that fails leaves no result and says so.
    void pieceTotalWindow() {
        pieceFixture();
        TFrmSCJJtotalTJ w;
        w.show();
        QCOMPARE(w.action(TListWindow::Export)->text(), QString("输出"));
        QCOMPARE(w.grid()->fieldListAction()->text(), QString("选择显示的列"));
        QVERIFY(w.statusPanel(3)->text().startsWith("制作："));
        // The period is March, so mode 0 lists the ten March records.
        w.period->setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31), true);
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 10);
        QCOMPARE(w.countLabel()->text(), QString("记录数：10"));
        // The first column's footer holds the 合计 label.
        QCOMPARE(w.grid()->footerText(0), QString("合计"));
        QCOMPARE(w.reportValue("memoCaption").toString(), QString("生产明细"));
        // The date variable spells the period out with 年, 月 and 日.
        QCOMPARE(w.reportValue("memoDate").toString(),
                 QString("统计日期：自 2024年03月01日 至 2024年03月31日"));
        const QString html = renderOf(w, "frSCJJtotalTJ");
        QVERIFY2(html.contains("生产明细") && html.contains("李四") && html.contains("统计日期"),
                 qPrintable(html));

        // the layout question in the modes that show every column only
        db->responder.answers.enqueue(2);
        // An answer is queued before triggering, because in mode 0 saving the layout asks a
        // question first.
        w.grid()->saveLayoutAction()->trigger();
        QCOMPARE(db->responder.texts(), QStringList{"真的要更改当前网格默认显示设置吗？"});

        // Mode 4 closes the result and removes the columns the mode leaves empty. gxcode becomes
        // column 0 and takes the 合计 footer.
        w.setMode(4);
        QVERIFY(!w.grid()->isOpen());
        for (const char *gone : {"F_DateTime", "F_EmpCode", "F_EmpName", "F_Dept", "F_goodName"})
            QCOMPARE(w.grid()->columnOf(gone), -1);
        QCOMPARE(w.grid()->column(0).field.toLower(), QString("f_gxcode"));
        QCOMPARE(w.grid()->footerText(0), QString("合计"));
        db->responder.clear();
        // In mode 4, saving the layout asks nothing.
        w.grid()->saveLayoutAction()->trigger();
        QVERIFY(db->responder.texts().isEmpty());
        // Design is off in mode 4 and stays off after a query, while Print stays on.
        QVERIFY(!w.action(TListWindow::Design)->isEnabled());
        QVERIFY(w.action(TListWindow::Print)->isEnabled());
        QVERIFY(w.query());
        QVERIFY(!w.action(TListWindow::Design)->isEnabled());
        QCOMPARE(w.grid()->rowCount(), 4);
        // March's amounts total 14.8016, shown with two places as 14.80.
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_totalprice")), QString("14.80"));
        QCOMPARE(w.printTitle(), QString("生产计件汇总统计列表(按工序编码)"));
        QCOMPARE(w.exportTitle(), QString("生产计件汇总统计列(按工序编码)表"));
        QCOMPARE(w.reportValue("memoCaption").toString(), QString("工序编码"));
        saveShot(w, "TFrmSCJJtotalTJ");
        // 打印 outside the detail mode prints the grid
        QString printed;
        // The preview dialog is intercepted to record its title. The runner is set back to an
        // empty one right after the print.
        setGridPreviewRunner([&printed](QPrintPreviewDialog *dlg) { printed = dlg->windowTitle(); });
        w.action(TListWindow::Print)->trigger();
        setGridPreviewRunner({});
        QCOMPARE(printed, QString("打印预览"));

        // back to every column
        w.setMode(0);
        // Back in mode 0, Design is enabled again. Mode 1 brings back every column with the date
        // first.
        QVERIFY(w.action(TListWindow::Design)->isEnabled());
        w.setMode(1);
        QVERIFY(w.grid()->columnOf("F_DateTime") >= 0 && w.grid()->columnOf("F_goodName") >= 0);
        QCOMPARE(w.grid()->column(0).field.toLower(), QString("f_datetime"));

        // the totals by day in the order of the days
        QVERIFY(w.query());
        // There are eight day groups, in date order from 1 to 10 March, and the total stays 14.80.
        QCOMPARE(w.grid()->rowCount(), 8);
        QCOMPARE(w.grid()->value(0, "F_DateTime").toString(), QString("2024-03-01"));
        QCOMPARE(w.grid()->value(7, "F_DateTime").toString(), QString("2024-03-10"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_totalprice")), QString("14.80"));

        // a group whose amount leaves the range of money: no result, a message
        const qint64 gx = process("衬衫", "09", "包装", "1");
        // Two records of one group at 500000000000000 each. The expected message says their sum
        // leaves the range of money, so the query must fail.
        for (int i = 0; i < 2; ++i)
            QVERIFY(record("2024-03-20", "E1", "张三", "衬衫", "09", "1", "1",
                           {{"F_gxID", gx},
                            {"F_Name", "包装"},
                            {"F_Dept", "一车间"},
                            {"F_TotalPrice", Money::parse("500000000000000")->toSqlValue()}}) > 0);
        // The responder is cleared so the count below sees only this query's messages.
        db->responder.clear();
        // The failed query leaves no result, closes the grid, sets the count to 0 and shows
        // exactly one message that carries the cause.
        QVERIFY(!w.query());
        QVERIFY(!w.hasResult());
        QVERIFY(!w.grid()->isOpen());
        QCOMPARE(w.countLabel()->text(), QString("记录数：0"));
        QCOMPARE(db->responder.messages.size(), 1);
        QVERIFY(db->responder.saw("汇总统计失败，没有得到统计结果。"));
        QVERIFY2(db->responder.messages.first().text.contains("合计超出金额的范围"),
                 qPrintable(db->responder.messages.first().text));
    }

    // The time-rate windows: the detail with its template, the totals by work type.
    void timeWindows() {
        timeFixture();
        // the 工种 filter offers the work types kept in 工种设置, not the dictionary's seeded codes
        QVERIFY(insert("T_GZtype", {{"F_name", "钳工"}, {"F_price", Money::parse("30")->toSqlValue()}}) > 0);
        QVERIFY(insert("T_GZtype", {{"F_name", "车工"}, {"F_price", Money::parse("20")->toSqlValue()}}) > 0);
        TfrmSCJSdetailTJ d;
        d.show();
        auto *types = qobject_cast<QComboBox *>(d.filterControl("cbbGZtype"));
        QVERIFY(types);
        // The box fills its list when focus enters it, so a FocusIn event is sent before its items
        // are read.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason); // the list is read when the box is entered
        QCoreApplication::sendEvent(types, &focusIn);
        QStringList listed;
        for (int i = 0; i < types->count(); ++i)
            listed << types->itemText(i);
        QCOMPARE(listed, (QStringList{"车工", "钳工"}));
        // 返工 matches one record, E2's SC-2 of 90.
        qobject_cast<QLineEdit *>(d.filterControl("edtMemo1"))->setText("返工");
        QVERIFY(d.query());
        QCOMPARE(d.grid()->rowCount(), 1);
        QCOMPARE(d.grid()->value(0, "F_shengchanCode").toString(), QString("SC-2"));
        const QString html = renderOf(d, "frSCJSdetailTj");
        QVERIFY2(html.contains("返工") && html.contains("90.00"), qPrintable(html));
        saveShot(d, "TfrmSCJSdetailTJ");

        TFrmSCJStotalTJ w;
        w.show();
        QCOMPARE(w.RadioGroup1->button(4)->text(), QString("工    种"));
        // Mode 4 drops the date, employee, department and order columns before the query runs.
        w.setMode(4);
        for (const char *gone : {"F_DateTime", "F_EmpCode", "F_empName", "F_Dept", "F_shengchanCode"})
            QCOMPARE(w.grid()->columnOf(gone), -1);
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(w.printTitle(), QString("生产计时汇总统计列表(按工种)"));
        QCOMPARE(w.exportTitle(), QString("生产计时汇总统计列(按工种)表"));
        saveShot(w, "TFrmSCJStotalTJ");
        // Mode 0 lists all nine fixture records, April's included.
        w.setMode(0);
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 9);
        const QString total = renderOf(w, "frSCJStotalTJ");
        QVERIFY2(total.contains("生产明细") && total.contains("钳工"), qPrintable(total));
    }
};

REGISTER_TEST(TestTotalStats)
#include "tst_totalstats.moc"
