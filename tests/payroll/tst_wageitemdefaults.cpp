/*
 * Checks the reset of the 'sys' wage item template to its delivered values, and the lookups of
 * default display orders and default items. init gives each test function, and each data row, its
 * own fresh TestDb, so every case starts from the delivered set. The table-driven test first
 * changes every template row with spoilTemplate, then calls restoreWageItemDefaults and reads
 * single rows back with templateRow. It checks that only name, in-use flag, formula and display
 * order return. The other tests use failWhen to make the database refuse updates, proving that
 * unchanged rows are not written and that a refused row rolls back the whole reset.
 */
#include "core/dbaccess.h"
#include "payroll/wageitemdefaults.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QTest>
#include <memory>

namespace {

// Expected formula of f_gz116: the sum of f_gz200 to f_gz219 minus the sum of f_gz300 to f_gz319.
// templateRow returns text and is compared exactly, so the spaces and line splits must match what
// the reset writes character for character.
const QString kPay = QStringLiteral(
    "(f_gz200+f_gz201+f_gz202 "
    "+f_gz203+f_gz204+f_gz205+f_gz206+f_gz207+f_gz208+f_gz209+f_gz210+f_gz211+f_gz212 "
    "+f_gz213+f_gz214+f_gz215+f_gz216+f_gz217+f_gz218+f_gz219) - (f_gz300+f_gz301+f_gz302+f_gz303+f_gz304+"
    "f_gz305+f_gz306+f_gz307+f_gz308+f_gz309+f_gz310+f_gz311+f_gz312+f_gz313+f_gz314+f_gz315+f_gz316+f_gz317+"
    "f_gz318+f_gz319)");
// Expected formula of f_gz118, compared as exact text like kPay.
const QString kTax = QStringLiteral("max(round(taxytd(f_gz117), 2) - ytd(f_gz118), 0)");
// Expected formula of f_gz117. It adds the year-to-date and current values of f_gz104 and
// subtracts the same pairs for f_gz303 to f_gz306; it is compared as exact text.
const QString kTaxable = QStringLiteral(
    "max(ytd(f_gz104) + f_gz104 - basicytd() - (ytd(f_gz303) + f_gz303 + ytd(f_gz304) + f_gz304 + "
    "ytd(f_gz305) + f_gz305 + ytd(f_gz306) + f_gz306) - special(), 0)");

// One template row's columns, in a fixed order, as text.
QStringList templateRow(const QString &code, const QString &table = QStringLiteral("sys")) {
    // Receives the selected columns in select order: name, flag, expression, order, width,
    // read-only, alignment, kind, calculation order, visible.
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        "select F_name, F_flag, F_expression, F_order, F_width, F_readonly, F_Alignment, F_i, F_caluOrder, "
        "F_visible from Sys_wgcols where F_tblName = ? and F_code = ?",
        {table, code}, &rows);
    // A failed read, no row or several rows all give a one-element list, so a QCOMPARE shows a
    // readable mismatch instead of indexing a missing row.
    if (!r.ok || rows.size() != 1)
        return {QStringLiteral("<missing>")};
    QStringList out;
    // Each value becomes text; a null QVariant gives an empty string, so an item with no formula
    // compares equal to "".
    for (const QVariant &v : rows.first())
        out << v.toString();
    return out;
}

// Every template row changed away from the defaults in every column, the kinds excepted.
void spoilTemplate() {
    // Touches every 'sys' row but leaves F_i, the kind, alone. F_flag becomes 1 - F_flag, so each
    // row ends with the opposite of its delivered flag. Width 123, read-only 1, alignment 1,
    // calculation order 7 and visible 1 are the values the restore test expects to survive.
    QVERIFY(TestSql::exec("update Sys_wgcols set F_name = ?, F_flag = 1 - F_flag, F_expression = ?, "
                          "F_order = 999, F_width = 123, F_readonly = 1, F_Alignment = 1, F_caluOrder = 7, "
                          "F_visible = 1 where F_tblName = ?",
                          {"旧名称", "f_gz100 + 1", "sys"}));
}

} // namespace

// Restoring the delivered item set ("恢复默认", also the data clearing's reset of the items).
class TestWageItemDefaults : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    // Qt Test calls init before every data row as well, so each row of restoresTheListedColumns
    // spoils and restores a fresh delivered set.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    // Drops the database after each test so that no changes carry over into the next one.
    void cleanup() { db.reset(); }

    // Name, in-use flag, formula and display order come back by code; width, read-only flag,
    // alignment, kind, calculation order and visibility keep what they were.
    void restoresTheListedColumns_data() {
        // Everything is text because templateRow returns strings. "kind" is the untouched F_i
        // column, so it always shows the delivered kind.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("kind");
        // Flag "0" here means the reset writes the item back as not in use, even though spoiling
        // turned its flag to 1.
        QTest::newRow("f_gz100") << "f_gz100"
                                 << "出勤日"
                                 << "0"
                                 << ""
                                 << "112"
                                 << "1";
        QTest::newRow("f_gz102") << "f_gz102"
                                 << "加班时数"
                                 << "1"
                                 << ""
                                 << "116"
                                 << "1";
        // the income of the period: every payable item
        QTest::newRow("f_gz104") << "f_gz104"
                                 << "本期收入"
                                 << "1"
                                 << "f_gz200+f_gz201+f_gz202+f_gz203+f_gz204+f_gz205+f_gz206+f_gz207+f_gz208+"
                                    "f_gz209+f_gz210+f_gz211+f_gz212+f_gz213+f_gz214+f_gz215+f_gz216+f_gz217+"
                                    "f_gz218+f_gz219"
                                 << "300"
                                 << "1";
        // every item in use has a name: the unnamed ones are not in use
        QTest::newRow("f_gz107 unnamed") << "f_gz107"
                                         << ""
                                         << "0"
                                         << ""
                                         << "0"
                                         << "1";
        // Unnamed rows come back with empty name, flag 0, no formula and display order 0.
        QTest::newRow("f_gz112 unnamed") << "f_gz112"
                                         << ""
                                         << "0"
                                         << ""
                                         << "0"
                                         << "1";
        // net pay in use, to the fen
        QTest::newRow("f_gz115") << "f_gz115"
                                 << "实发工资"
                                 << "1"
                                 << "round(f_gz116 - f_gz118, 2)"
                                 << "325"
                                 << "1";
        // The delivered pay, income tax and taxable income formulas are too long for a row and
        // come from the constants above.
        QTest::newRow("f_gz116") << "f_gz116"
                                 << "应发工资"
                                 << "1" << kPay << "305"
                                 << "1";
        // income tax by cumulative withholding, in use
        QTest::newRow("f_gz117") << "f_gz117"
                                 << "累计应纳税所得额"
                                 << "1" << kTaxable << "310"
                                 << "1";
        QTest::newRow("f_gz118") << "f_gz118"
                                 << "个人所得税"
                                 << "1" << kTax << "315"
                                 << "1";
        // the employee's insurance parts: deduction items in use
        QTest::newRow("f_gz303") << "f_gz303"
                                 << "养老保险"
                                 << "1"
                                 << "siround('养老', sibase('养老') * rate('养老'))"
                                 << "220"
                                 << "3";
        QTest::newRow("f_gz306") << "f_gz306"
                                 << "住房公积金"
                                 << "1"
                                 << "siround('住房公积金', fundbase() * rate('住房公积金'))"
                                 << "223"
                                 << "3";
        // An item not in use can still get its delivered formula back.
        QTest::newRow("f_gz119") << "f_gz119"
                                 << "税后工资"
                                 << "0"
                                 << "(f_gz116-f_gz118)"
                                 << "320"
                                 << "1";
        // Payable items have kind 2, deduction items 3, text items 4, and the others 1.
        QTest::newRow("f_gz200") << "f_gz200"
                                 << "基本工资"
                                 << "1"
                                 << ""
                                 << "100"
                                 << "2";
        QTest::newRow("f_gz202") << "f_gz202"
                                 << "全勤奖金"
                                 << "1"
                                 << ""
                                 << "125"
                                 << "2";
        // Flag "0" is the restored value: the delivered flag was 1 (spoiled to 1 - 1 = 0) or 0
        // (spoiled to 1), and both cases end at 0.
        QTest::newRow("f_gz204") << "f_gz204"
                                 << "其他津贴"
                                 << "0"
                                 << ""
                                 << "140"
                                 << "2";
        // the flag was 1, the spoiling made it 0: restoring leaves it so
        QTest::newRow("f_gz205 keeps its flag") << "f_gz205"
                                                << "计件工资"
                                                << "0"
                                                << ""
                                                << "105"
                                                << "2";
        QTest::newRow("f_gz206") << "f_gz206"
                                 << "考勤工资"
                                 << "0"
                                 << "f_gz100 * f_gz101"
                                 << "115"
                                 << "2";
        // Formula items of the payable kind: their delivered formulas read items of kind 1.
        QTest::newRow("f_gz207") << "f_gz207"
                                 << "加班工资"
                                 << "1"
                                 << "f_gz102 * f_gz103"
                                 << "130"
                                 << "2";
        QTest::newRow("f_gz208") << "f_gz208"
                                 << "计时工资"
                                 << "1"
                                 << ""
                                 << "110"
                                 << "2";
        // The last payable, deduction and text codes are unnamed, so the reset leaves none of them
        // named.
        QTest::newRow("f_gz219 unnamed") << "f_gz219"
                                         << ""
                                         << "0"
                                         << ""
                                         << "0"
                                         << "2";
        QTest::newRow("f_gz301") << "f_gz301"
                                 << "住宿费"
                                 << "1"
                                 << ""
                                 << "210"
                                 << "3";
        QTest::newRow("f_gz302") << "f_gz302"
                                 << "其他费用"
                                 << "0"
                                 << ""
                                 << "215"
                                 << "3";
        QTest::newRow("f_gz319 unnamed") << "f_gz319"
                                         << ""
                                         << "0"
                                         << ""
                                         << "0"
                                         << "3";
        // f_gzt01's display order comes back as 450, which the defaultOrders test shows
        // defaultWageOrder does not report for it.
        QTest::newRow("f_gzt01") << "f_gzt01"
                                 << "扣款事由"
                                 << "1"
                                 << ""
                                 << "450"
                                 << "4";
        QTest::newRow("f_gzt05 unnamed") << "f_gzt05"
                                         << ""
                                         << "0"
                                         << ""
                                         << "0"
                                         << "4";
        QTest::newRow("f_gzt09") << "f_gzt09"
                                 << "签名"
                                 << "1"
                                 << ""
                                 << "500"
                                 << "4";
        // not changed at all: the spoiled values stay (its flag was 0, spoiled to 1)
        QTest::newRow("f_gzt00 untouched") << "f_gzt00"
                                           << "旧名称"
                                           << "1"
                                           << "f_gz100 + 1"
                                           << "999"
                                           << "4";
    }
    // One row of the table per run; the spoiling happens after init has built a fresh database.
    void restoresTheListedColumns() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, flag);
        QFETCH(QString, formula);
        QFETCH(QString, order);
        QFETCH(QString, kind);
        spoilTemplate();
        DbError error;
        // 69 is the 70 template rows minus f_gzt00, the only row the reset leaves alone; every
        // other row differs after spoiling, so each is written.
        QCOMPARE(restoreWageItemDefaults(&error), 69); // every row but f_gzt00
        QVERIFY(!error.isError());
        // name, flag, formula, order | width, read-only, alignment, kind, calculation order, visible
        QCOMPARE(templateRow(code),
                 (QStringList{name, flag, formula, order, "123", "1", "1", kind, "7", "1"}));
    }

    // The delivered set is at its defaults: nothing is written (an update would fail here).
    void deliveredSetIsLeftUntouched() {
        // From its arguments, failWhen makes the database refuse every update of Sys_wgcols with
        // the text "written". A result of 0 with no error therefore shows that the reset compares
        // before it writes.
        QVERIFY(failWhen("no_update", "before update", "Sys_wgcols", "", "written"));
        DbError error;
        QCOMPARE(restoreWageItemDefaults(&error), 0);
        QVERIFY(!error.isError());
    }

    // Only the rows that differ are written; a month's item set is no template.
    void onlyChangedRowsAreWritten() {
        // Changes two template rows and adds a month table row for f_gz201 with the same changed
        // name, which must stay as it is.
        QVERIFY(TestSql::exec("update Sys_wgcols set F_name = '岗位津贴' where F_tblName = 'sys' and "
                              "F_code = 'f_gz201'"));
        QVERIFY(TestSql::exec("update Sys_wgcols set F_flag = 0, F_width = 55 where F_tblName = 'sys' and "
                              "F_code = 'f_gz300'"));
        QVERIFY(TestSql::exec("insert into Sys_wgcols (F_tblName, F_code, F_name, F_flag, F_i) values "
                              "('202401', 'f_gz201', '岗位津贴', 0, 2)"));
        // Any update of another code is refused, so the count of 2 below means only f_gz201 and
        // f_gz300 were written.
        QVERIFY(failWhen("others_untouched", "before update", "Sys_wgcols",
                         "new.F_code <> 'f_gz201' and new.F_code <> 'f_gz300'", "written"));
        DbError error;
        QCOMPARE(restoreWageItemDefaults(&error), 2);
        QCOMPARE(templateRow("f_gz201").mid(0, 4), (QStringList{"职务津贴", "1", "", "120"}));
        // The width of 55 survives because width is not among the restored columns; only the flag
        // returns to 1.
        QCOMPARE(templateRow("f_gz300").mid(0, 5), (QStringList{"伙食费", "1", "", "205", "55"}));
        // The '202401' row keeps the changed name: only F_tblName 'sys' is restored.
        QCOMPARE(templateRow("f_gz201", "202401").first(), QString("岗位津贴"));
        // The first log entry, in F_ID order, records the name change of f_gz201 with old and new
        // value.
        QCOMPARE(
            TestSql::lookupStr("select F_Kind || '|' || F_RecKey || '|' || F_Field || '|' || F_Old || '|' || "
                               "F_New from sys_ChangeLog order by F_ID"),
            QString("恢复默认|f_gz201|项目名称|岗位津贴|职务津贴"));
        // Two entries: the name of f_gz201 and the flag of f_gz300. The width change is not
        // restored, so it is not logged.
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_ChangeLog"), 2); // and 伙食费 in use again
    }

    // A row the database refuses undoes every row written before it.
    void failureUndoesEverything() {
        // With every row spoiled, the reset reaches f_gz301 whatever order it writes in, and the
        // refusal comes there.
        spoilTemplate();
        QVERIFY(
            failWhen("refuse_lodging", "before update", "Sys_wgcols", "new.F_code = 'f_gz301'", "refused"));
        DbError error;
        // -1 is the result on error; the trigger's message reaches error.databaseText.
        QCOMPARE(restoreWageItemDefaults(&error), -1);
        QVERIFY(error.isError());
        QVERIFY(error.databaseText.contains("refused"));
        // All 70 template rows still carry the spoiled name, so rows written before the refused
        // one were rolled back too.
        QCOMPARE(TestSql::lookupInt("select count(*) from Sys_wgcols where F_tblName = 'sys' and F_name = ?",
                                    {"旧名称"}),
                 70);
    }

    // The orders of "默认设置": both orders of a listed code; the others are left alone.
    void defaultOrders() {
        // Code lookup ignores case, as F_GZ115 shows.
        QCOMPARE(defaultWageOrder("f_gz200"), std::optional<int>(100));
        QCOMPARE(defaultWageOrder("F_GZ115"), std::optional<int>(325));
        // defaultWageOrder and defaultWageItem answer from different lists: f_gzt00 has a default
        // order (450) but no default item, while f_gzt01, which the reset gives order 450, has no
        // default order.
        QCOMPARE(defaultWageOrder("f_gzt00"), std::optional<int>(450));
        QCOMPARE(defaultWageOrder("f_gzt09"), std::optional<int>(500));
        QCOMPARE(defaultWageOrder("f_gzt01"), std::nullopt);
        QCOMPARE(defaultWageOrder("f_gz107"), std::nullopt);
        QVERIFY(!defaultWageItem("f_gzt00"));
        // f_gz205 is marked keepsFlag, which is why the reset leaves its spoiled flag in place.
        QVERIFY(defaultWageItem("F_GZ205")->keepsFlag);
    }
};

// Adds the class to the test registry; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
REGISTER_TEST(TestWageItemDefaults)
#include "tst_wageitemdefaults.moc"
