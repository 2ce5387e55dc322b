/*
 * Checks the wage formula engine at three levels. Formula::compile and evaluate work on a single
 * WageRow. checkFormula reports faults and warnings for one item within a list of items.
 * FormulaSet orders the in-use formulas, refuses faulty ones and calculates a row in place. A
 * WageRow is indexed by wageSlot for item columns, and by fixed slots for values prepared per
 * employee, such as kTaxMonthsSlot, the kYtdSlot0 offsets and the insurance slots. Amounts are
 * Money values, compared through their four-place strings.
 */
#include "payroll/formula.h"
#include "payroll/formulacheck.h"
#include "payroll/formulaset.h"
#include "payroll/wageitems.h"
#include "support/testdb.h"
#include "support/testmoney.h"
#include "support/testregistry.h"

#include <QTest>

namespace {

// Linear search by exact code that returns a reference, so callers edit the list in place. An
// absent code aborts through qFatal, so a mistyped fixture code stops the run instead of silently
// editing nothing.
WageItem &itemOf(QList<WageItem> &items, const QString &code) {
    for (WageItem &item : items)
        if (item.code == code)
            return item;
    qFatal("no item %s", qPrintable(code));
}

// The seventy columns with a few names, in-use flags, orders and formulas, as the item window
// would hand them over.
QList<WageItem> fixtureItems() {
    // Starts from wageItemColumns() and changes only the items below. In this fixture f_gz116
    // reads f_gz200 and f_gz300, f_gz117 reads f_gz116, and f_gz118 reads f_gz117. f_gz119 stays
    // out of use and f_gzt01 is a text item; the faults, warnings and set tests rely on all of
    // this.
    QList<WageItem> items = wageItemColumns();
    auto set = [&](const QString &code, const QString &name, bool inUse, int order, const QString &formula) {
        WageItem &item = itemOf(items, code);
        item.name = name;
        item.inUse = inUse;
        item.calcOrder = order;
        item.formula = formula;
    };
    set("f_gz200", "基本工资", true, 100, "");
    set("f_gz300", "伙食费", true, 205, "");
    set("f_gz116", "应发工资", true, 305, "f_gz200 - f_gz300");
    set("f_gz117", "应纳税所得额", true, 310, "iif(f_gz116 > 3500, f_gz116 - 3500, 0)");
    set("f_gz118", "个人所得税", true, 315, "f_gz117 * 0.1");
    set("f_gz119", "税后工资", false, 320, "f_gz116 - f_gz118");
    set("f_gzt01", "扣款事由", true, 450, "");
    return items;
}

} // namespace

class TestFormula : public QObject {
    Q_OBJECT
private slots:
    // The delivered item set in the first month of a tax year, for an employee without insurance:
    // the insurance parts, the income, pay after deductions, the cumulative taxable income, the
    // income tax by the annual table, pay after tax and the net pay to the fen, in calculation
    // order, each stored rounded once before the next reads it.
    void defaultFormulas_data() {
        QTest::addColumn<QString>("base");     // f_gz200
        QTest::addColumn<QString>("board");    // f_gz300
        QTest::addColumn<QString>("lodging");  // f_gz301
        QTest::addColumn<QString>("hours");    // f_gz102
        QTest::addColumn<QString>("hourly");   // f_gz103
        QTest::addColumn<QString>("overtime"); // f_gz207
        QTest::addColumn<QString>("pay");      // f_gz116
        QTest::addColumn<QString>("taxable");  // f_gz117, the year's so far
        QTest::addColumn<QString>("tax");      // f_gz118
        QTest::addColumn<QString>("afterTax"); // f_gz119
        QTest::addColumn<QString>("net");      // f_gz115, rounded to the fen half away from zero
        // Pay is 3000 − 100 = 2900, and taxable income stays 0 below the 5000 monthly deduction.
        QTest::newRow("below the basic deduction") << "3000"
                                                   << "100"
                                                   << "0"
                                                   << "0"
                                                   << "0" //
                                                   << "0.0000"
                                                   << "2900.0000"
                                                   << "0.0000"
                                                   << "0.0000"
                                                   << "2900.0000"
                                                   << "2900.0000";
        QTest::newRow("the basic deduction itself") << "5000"
                                                    << "0"
                                                    << "0"
                                                    << "0"
                                                    << "0" //
                                                    << "0.0000"
                                                    << "5000.0000"
                                                    << "0.0000"
                                                    << "0.0000"
                                                    << "5000.0000"
                                                    << "5000.0000";
        // A taxable income of 0.0001 gives a tax of 0.000003, stored as 0. The net drops the
        // ten-thousandth when rounded to the fen.
        QTest::newRow("a ten-thousandth above") << "5000.0001"
                                                << "0"
                                                << "0"
                                                << "0"
                                                << "0" //
                                                << "0.0000"
                                                << "5000.0001"
                                                << "0.0001"
                                                << "0.0000"
                                                << "5000.0001"
                                                << "5000.0000";
        // Pay is 8000 − 300 − 200 = 7500, but taxable income is 8000 − 5000 = 3000. The tax is 3 %
        // of that, 90, so pay after tax is 7500 − 90 = 7410.
        QTest::newRow("board and lodging are no deduction before tax") << "8000"
                                                                       << "300"
                                                                       << "200"
                                                                       << "0"
                                                                       << "0" //
                                                                       << "0.0000"
                                                                       << "7500.0000"
                                                                       << "3000.0000"
                                                                       << "90.0000"
                                                                       << "7410.0000"
                                                                       << "7410.0000";
        // 41000 − 5000 = 36000, the top of the 3 % bracket, so the tax is 1080 and pay after tax
        // is 39920.
        QTest::newRow("the first bracket's border") << "41000"
                                                    << "0"
                                                    << "0"
                                                    << "0"
                                                    << "0" //
                                                    << "0.0000"
                                                    << "41000.0000"
                                                    << "36000.0000"
                                                    << "1080.0000"
                                                    << "39920.0000"
                                                    << "39920.0000";
        // A taxable income of 36000.01 gives 10 % − 2520 = 1080.001 by the annual table, stored as
        // 1080.00 at the fen. Pay and net keep the extra fen.
        QTest::newRow("a fen into the second bracket") << "41000.01"
                                                       << "0"
                                                       << "0"
                                                       << "0"
                                                       << "0" //
                                                       << "0.0000"
                                                       << "41000.0100"
                                                       << "36000.0100"
                                                       << "1080.0000"
                                                       << "39920.0100"
                                                       << "39920.0100";
        // 1000.5 × 3 % = 30.015 rounds half up to 30.02, and 6000.5 − 30.02 = 5970.48.
        QTest::newRow("tax rounded half up to the fen") << "6000.5"
                                                        << "0"
                                                        << "0"
                                                        << "0"
                                                        << "0" //
                                                        << "0.0000"
                                                        << "6000.5000"
                                                        << "1000.5000"
                                                        << "30.0200"
                                                        << "5970.4800"
                                                        << "5970.4800";
        // Overtime 10.5 × 12.35 = 129.675 is kept to four places; only the net is rounded, to
        // 3129.68.
        QTest::newRow("overtime counts in the pay") << "3000"
                                                    << "0"
                                                    << "0"
                                                    << "10.5"
                                                    << "12.35" //
                                                    << "129.6750"
                                                    << "3129.6750"
                                                    << "0.0000"
                                                    << "0.0000"
                                                    << "3129.6750"
                                                    << "3129.6800";
        // 3.3333 × 0.15 = 0.499995 is stored as 0.5000. The taxable 0.5 × 3 % = 0.015 gives a tax
        // of 0.02, so pay after tax is 5000.48.
        QTest::newRow("overtime rounded once") << "5000"
                                               << "0"
                                               << "0"
                                               << "3.3333"
                                               << "0.15" //
                                               << "0.5000"
                                               << "5000.5000"
                                               << "0.5000"
                                               << "0.0200"
                                               << "5000.4800"
                                               << "5000.4800";
        // 0 − 500 gives negative pay, while taxable income and tax stay at zero rather than going
        // negative.
        QTest::newRow("negative pay") << "0"
                                      << "500"
                                      << "0"
                                      << "0"
                                      << "0" //
                                      << "0.0000"
                                      << "-500.0000"
                                      << "0.0000"
                                      << "0.0000"
                                      << "-500.0000"
                                      << "-500.0000";
    }
    void defaultFormulas() {
        QFETCH(QString, base);
        QFETCH(QString, board);
        QFETCH(QString, lodging);
        QFETCH(QString, hours);
        QFETCH(QString, hourly);
        TestDb db;
        QVERIFY(db.ok());
        DbError error;
        // Reads the item set from the test database; error carries the database text if the read
        // fails.
        QList<WageItem> items = readWageItems(QStringLiteral("sys"), &error);
        QVERIFY2(!error.isError(), qPrintable(error.databaseText));
        QCOMPARE(items.size(), 70);
        // The three tax items are switched on here, so their formulas join the set.
        for (const char *code : {"f_gz117", "f_gz118", "f_gz119"})
            itemOf(items, QString::fromLatin1(code)).inUse = true;

        const FormulaSet set(items);
        QVERIFY(set.refused().isEmpty());
        QStringList order;
        for (const FormulaSet::Entry &e : set.entries())
            order << e.item.code;
        // The expected calculation order of the eleven formulas. f_gz207 comes first, so pay reads
        // the overtime just worked out.
        QCOMPARE(order, QStringList({"f_gz207", "f_gz303", "f_gz304", "f_gz305", "f_gz306", "f_gz104",
                                     "f_gz116", "f_gz117", "f_gz118", "f_gz119", "f_gz115"}));

        WageRow row{};
        row[wageSlot(u"f_gz200")] = money(base);
        row[wageSlot(u"f_gz300")] = money(board);
        row[wageSlot(u"f_gz301")] = money(lodging);
        row[wageSlot(u"f_gz102")] = money(hours);
        row[wageSlot(u"f_gz103")] = money(hourly);
        row[wageSlot(u"f_gz117")] = money("99999"); // last month's values are overwritten
        row[wageSlot(u"f_gz118")] = money("99999");
        row[kTaxMonthsSlot] = money("1"); // the first month of the tax year, not insured
        QVERIFY(set.calculate(row));
        // Each QTEST compares the row's value after calculation with the data column of the same
        // name.
        QTEST(row[wageSlot(u"f_gz207")].toString(), "overtime");
        QTEST(row[wageSlot(u"f_gz116")].toString(), "pay");
        QTEST(row[wageSlot(u"f_gz117")].toString(), "taxable");
        QTEST(row[wageSlot(u"f_gz118")].toString(), "tax");
        QTEST(row[wageSlot(u"f_gz119")].toString(), "afterTax");
        QTEST(row[wageSlot(u"f_gz115")].toString(), "net");
    }

    // What each piece of the grammar means, on one row: f_gz100 = 10, f_gz101 = 3,
    // f_gz102 = 0, f_gz103 = -2.5.
    void evaluate_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value"); // the stored amount, or the error
        QTest::newRow("product before sum") << "f_gz100 + f_gz101 * 2"
                                            << "16.0000";
        QTest::newRow("brackets") << "(f_gz100 + f_gz101) * 2"
                                  << "26.0000";
        QTest::newRow("chain of differences") << "f_gz100 - f_gz101 - 2"
                                              << "5.0000";
        QTest::newRow("difference in brackets") << "f_gz100 - (f_gz101 - 2)"
                                                << "9.0000";
        QTest::newRow("negated difference") << "-(f_gz100 - f_gz101)"
                                            << "-7.0000";
        QTest::newRow("unary minus") << "-f_gz100 * 2"
                                     << "-20.0000";
        QTest::newRow("double minus and plus") << "- -f_gz100 + +f_gz101"
                                               << "13.0000";
        QTest::newRow("codes in any case") << "F_GZ100 / F_Gz101"
                                           << "3.3333";
        // 10 / 3 × 3 gives 10.0000, not 9.9999. The quotient is not cut to four places before the
        // product; only the final value is stored rounded.
        QTest::newRow("quotient rounded once") << "f_gz100 / f_gz101 * f_gz101"
                                               << "10.0000";
        QTest::newRow("constant third") << "1 / 3 * 3"
                                        << "1.0000";
        QTest::newRow("number without leading zero") << ".03 * f_gz100"
                                                     << "0.3000";
        // 3 × 0.00005 = 0.00015 is a tie at the fifth place and goes to the even 0.0002.
        QTest::newRow("product tie to even") << "f_gz101 * 0.00005"
                                             << "0.0002";
        QTest::newRow("spaces, tabs and lines") << "  f_gz100\n+\tf_gz101 "
                                                << "13.0000";
        QTest::newRow("greater: true is -1") << "f_gz100 > f_gz101"
                                             << "-1.0000";
        QTest::newRow("equal") << "f_gz100 = 10"
                               << "-1.0000";
        QTest::newRow("not equal: false is 0") << "f_gz100 <> 10"
                                               << "0.0000";
        QTest::newRow("less or equal") << "f_gz101 <= 3"
                                       << "-1.0000";
        // 3 >= 3.0001 is false, so a constant's fourth place counts.
        QTest::newRow("greater or equal") << "f_gz101 >= 3.0001"
                                          << "0.0000";
        QTest::newRow("less") << "f_gz103 < 0"
                              << "-1.0000";
        // 3 = 3.00000 is true, so the number of places written makes no difference.
        QTest::newRow("comparison of scales") << "f_gz101 = 3.00000"
                                              << "-1.0000";
        QTest::newRow("not of zero") << "not f_gz102"
                                     << "-1.0000";
        QTest::newRow("not of a number") << "not f_gz100"
                                         << "0.0000";
        // not binds more loosely than the comparison: not (10 > 20) gives -1.
        QTest::newRow("not after comparison") << "not f_gz100 > 20"
                                              << "-1.0000";
        // Any nonzero number, negative included, counts as true for and, or and not.
        QTest::newRow("numbers as truth") << "f_gz100 and f_gz103"
                                          << "-1.0000";
        QTest::newRow("and with zero") << "f_gz100 and f_gz102"
                                       << "0.0000";
        QTest::newRow("or") << "f_gz102 or f_gz103"
                            << "-1.0000";
        // Read as (0 = 1 and 10 = 10) or 3 = 3.
        QTest::newRow("and before or") << "f_gz102 = 1 and f_gz100 = 10 or f_gz101 = 3"
                                       << "-1.0000";
        QTest::newRow("keywords in any case") << "NOT f_gz102 AND f_gz100 Or f_gz102"
                                              << "-1.0000";
        QTest::newRow("iif") << "iif(f_gz100 > 5, 1, 2)"
                             << "1.0000";
        QTest::newRow("iif in any case") << "IIF(f_gz100 < 5, 1, 2)"
                                         << "2.0000";
        QTest::newRow("nested iif") << "iif(f_gz102, 1, iif(f_gz103 < 0, 2, 3))"
                                    << "2.0000";
        QTest::newRow("iif of a number") << "iif(f_gz103, 7, 8)"
                                         << "7.0000";
        QTest::newRow("iif of a constant") << "iif(1 > 2, f_gz100, f_gz101)"
                                           << "3.0000";
        QTest::newRow("iif in arithmetic") << "2 * iif(f_gz101 > 1, f_gz101, 1) + 1"
                                           << "7.0000";
        QTest::newRow("condition: amount on the left") << "iif(5 < f_gz100, 1, 2)"
                                                       << "1.0000";
        QTest::newRow("condition: and, not, mirrored") << "iif(3 >= f_gz101 and not 2 > f_gz101, 1, 2)"
                                                       << "1.0000";
        QTest::newRow("condition: or") << "iif(f_gz102 = 1 or f_gz101 = 3, 1, 2)"
                                       << "1.0000";
        QTest::newRow("condition: not of or") << "iif(not (f_gz100 = 10 or f_gz101 = 4), 1, 2)"
                                              << "2.0000";
        QTest::newRow("condition: numbers with and") << "iif(f_gz100 and f_gz102, 1, 2)"
                                                     << "2.0000";
        QTest::newRow("condition: two items") << "iif(f_gz103 < f_gz102, 1, 2)"
                                              << "1.0000";
        // 9.99999 is compared as written, not rounded to 10, so 10 > 9.99999 holds.
        QTest::newRow("condition: beyond four places") << "iif(f_gz100 > 9.99999, 1, 2)"
                                                       << "1.0000";
        QTest::newRow("condition: comparison of truths") << "iif((f_gz100 > 1) = (f_gz101 > 1), 1, 2)"
                                                         << "1.0000";
        QTest::newRow("guarded division") << "iif(f_gz102 = 0, 0, f_gz100 / f_gz102)"
                                          << "0.0000";
        // 0 <> 0 is false, so the division by the zero item is never evaluated and no error
        // arises. The next row shows or stopping the same way at a true left side.
        QTest::newRow("and stops at false") << "f_gz102 <> 0 and f_gz100 / f_gz102 > 1"
                                            << "0.0000";
        QTest::newRow("or stops at true") << "f_gz102 = 0 or f_gz100 / f_gz102 > 1"
                                          << "-1.0000";
        // A zero divisor found only on the row's values gives the runtime error text instead of an
        // amount.
        QTest::newRow("zero divisor on the row") << "f_gz100 / f_gz102"
                                                 << "除数为零";
        // 10 × 10^14 = 10^15 exceeds the amount range. Divided by 1000 it fits, so the large
        // intermediate itself is not refused.
        QTest::newRow("out of range") << "f_gz100 * 100000000000000"
                                      << "结果超出金额的范围";
        QTest::newRow("large intermediate") << "f_gz100 * 100000000000000 / 1000"
                                            << "1000000000000.0000";
        // the functions: round halves away from zero, trunc drops toward zero, names in any case
        QTest::newRow("round a third to the fen") << "round(f_gz100 / f_gz101, 2)"
                                                  << "3.3300";
        QTest::newRow("round half up") << "round(174.045, 2)"
                                       << "174.0500";
        // -2.5 / 2 = -1.25 rounds to -1 at no places.
        QTest::newRow("round negative half") << "round(f_gz103 / 2, 0)"
                                             << "-1.0000";
        QTest::newRow("round negative half at the fen") << "ROUND(-0.125, 2)"
                                                        << "-0.1300";
        // 3 / 6 = 0.5 rounds away from zero to 1.
        QTest::newRow("round of a quotient that is a half") << "round(f_gz101 / 6, 0)"
                                                            << "1.0000";
        QTest::newRow("round to four places") << "round(f_gz100 / 3, 4)"
                                              << "3.3333";
        QTest::newRow("round then stored") << "round(f_gz101 * 0.00005, 4)"
                                           << "0.0002";
        QTest::newRow("trunc to whole yuan") << "trunc(f_gz100 / f_gz101, 0)"
                                             << "3.0000";
        // -2.5 × 1.03 = -2.575, truncated toward zero to -2.5.
        QTest::newRow("trunc negative") << "Trunc(f_gz103 * 1.03, 1)"
                                        << "-2.5000";
        // 1 / 3 × 3 is exactly 1 before truncating, so trunc gives 1.00, not 0.99.
        QTest::newRow("trunc a third times three") << "trunc(1 / 3 * 3, 2)"
                                                   << "1.0000";
        // 10 × 1.2345 = 12.345, cut to 12.3.
        QTest::newRow("trunc to the jiao for 抹零") << "trunc(f_gz100 * 1.2345, 1)"
                                                    << "12.3000";
        QTest::newRow("min of two") << "min(f_gz100, f_gz101)"
                                    << "3.0000";
        QTest::newRow("min of several") << "MIN(f_gz100, f_gz101, f_gz103, 7)"
                                        << "-2.5000";
        QTest::newRow("max of several") << "max(f_gz103, 0, f_gz101 - 5)"
                                        << "0.0000";
        QTest::newRow("max with an expression") << "max(f_gz100 - 3500, 0) * 0.03"
                                                << "0.0000";
        QTest::newRow("abs") << "abs(f_gz103)"
                             << "2.5000";
        QTest::newRow("abs of a positive") << "Abs(f_gz100 - f_gz101)"
                                           << "7.0000";
        // max(3.333…, 2.5) = 3.333…, rounded to 3.3.
        QTest::newRow("functions nested") << "round(max(f_gz100 / f_gz101, abs(f_gz103)), 1)"
                                          << "3.3000";
        QTest::newRow("function in a condition") << "iif(min(f_gz100, f_gz101) > 2, 1, 2)"
                                                 << "1.0000";
        // round(2 / 3, 2) = 0.67, plus the item, which is zero here.
        QTest::newRow("constant function folded") << "round(2 / 3, 2) + f_gz102"
                                                  << "0.6700";
    }
    void evaluate() {
        QFETCH(QString, formula);
        QFETCH(QString, value);
        // Compiled against the full item list. f_gz102 is never set below, which the zero-divisor,
        // not and and rows depend on.
        const Formula f = Formula::compile(formula, wageItemColumns());
        QVERIFY2(f.isValid(), qPrintable(f.fault().text));
        WageRow row{};
        row[wageSlot(u"f_gz100")] = money("10");
        row[wageSlot(u"f_gz101")] = money("3");
        row[wageSlot(u"f_gz103")] = money("-2.5");
        Money m;
        const FormulaError e = f.evaluate(row, &m);
        // An error is compared through its message text, so one data column can hold both amounts
        // and errors.
        QCOMPARE(e == FormulaError::None ? m.toString() : formulaErrorText(e), value);
    }

    // ytd(item) and taxmonths() read the values prepared for the row's employee; the formula tells
    // which it reads, each once, apart from the items.
    void preparedValues() {
        // Trace: 2 × 1200.5 + 5000 × 3 − 0.25 = 17400.75, with ytd reading the prepared slot
        // rather than the item's own value of 999.
        const Formula f = Formula::compile(
            "YTD(f_gz100) + ytd(f_gz100) + f_gz101 * taxmonths() - ytd(F_GZ103)", wageItemColumns());
        QVERIFY2(f.isValid(), qPrintable(f.fault().text));
        // Each prepared slot is listed once, in order of first appearance; ytd(f_gz100) appears
        // once though it is written twice, in two cases. reads holds only the plain item f_gz101.
        QCOMPARE(f.prepared(), (QVector<int>{kYtdSlot0 + wageSlot(u"f_gz100"), kTaxMonthsSlot,
                                             kYtdSlot0 + wageSlot(u"f_gz103")}));
        QCOMPARE(f.reads().size(), 1); // f_gz101
        WageRow row{};
        row[wageSlot(u"f_gz100")] = money("999"); // this month's value is not the year's
        row[wageSlot(u"f_gz101")] = money("5000");
        row[kYtdSlot0 + wageSlot(u"f_gz100")] = money("1200.5");
        row[kYtdSlot0 + wageSlot(u"f_gz103")] = money("0.25");
        row[kTaxMonthsSlot] = money("3");
        Money m;
        QCOMPARE(f.evaluate(row, &m), FormulaError::None);
        QCOMPARE(m.toString(), QString("17400.7500"));
    }

    // The functions of income tax and insurance: the employee's prepared values held within the
    // company's limits, its rates and roundings fixed at compile time, the annual bracket table.
    void taxAndInsurance_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value");
        // 3456.78 is below the pension lower limit of 4000 set below, so the base becomes 4000.
        QTest::newRow("base under the lower limit") << "sibase()"
                                                    << "4000.0000";
        QTest::newRow("base of a kind without limits") << "sibase('医疗')"
                                                       << "3456.7800";
        // 35000 is capped at the fund's upper limit of 30000.
        QTest::newRow("fund base over the upper limit") << "fundbase()"
                                                        << "30000.0000";
        // Both the ASCII and the Chinese single and double quotes are accepted around a kind name.
        QTest::newRow("rates as fractions") << "rate('养老') + corprate(“养老”) * 10"
                                            << "1.6800";
        QTest::newRow("Chinese single quotes") << "rate(‘失业’)"
                                               << "0.0050";
        // The pension base of 4000 times the pension rate gives exactly 320 at the fen.
        QTest::newRow("pension part to the fen") << "siround('养老', sibase() * rate('养老'))"
                                                 << "320.0000";
        // The medical part uses the unlimited base 3456.78 and is rounded up to one place, as set
        // below with places = 1 and roundUp.
        QTest::newRow("medical part always up to the jiao")
            << "siround('医疗', sibase('医疗') * rate('医疗'))"
            << "69.2000";
        QTest::newRow("fund part half up to the yuan") << "siround('住房公积金', 1234.5)"
                                                       << "1235.0000";
        QTest::newRow("fund part below half to the yuan") << "siround('住房公积金', 1234.49)"
                                                          << "1234.0000";
        QTest::newRow("special deductions") << "special()"
                                            << "3000.0000";
        // Three tax months at the 5000 monthly deduction: 3 × 5000 = 15000.
        QTest::newRow("basic deduction of three months") << "basicytd()"
                                                         << "15000.0000";
        // 2019 table: 3 % to 36,000; 10 % less 2,520 to 144,000; … 45 % less 181,920 above 960,000
        QTest::newRow("tax at the first border") << "taxytd(36000)"
                                                 << "1080.0000";
        // 10 % of 36000.01 less 2520 = 1080.001, which taxytd keeps to four places.
        QTest::newRow("tax a fen over the border") << "taxytd(36000.01)"
                                                   << "1080.0010";
        QTest::newRow("tax in the third bracket") << "taxytd(200000)"
                                                  << "23080.0000";
        // 45 % of 1000000 less 181920 = 268080.
        QTest::newRow("tax in the top bracket") << "taxytd(1000000)"
                                                << "268080.0000";
        QTest::newRow("no tax on a loss") << "taxytd(-500)"
                                          << "0.0000";
        // 3000 × 12 − 15000 = 21000, taxed at 3 % = 630.
        QTest::newRow("tax of an expression") << "taxytd(f_gz100 * 12 - basicytd())"
                                              << "630.0000";
    }
    void taxAndInsurance() {
        QFETCH(QString, formula);
        QFETCH(QString, value);
        // Starts from the delivered settings and overrides limits and rounding for kinds 0, 1 and
        // 3, as named in the comments. The settings are passed to compile, so they hold for this
        // formula.
        TaxSettings settings = TaxSettings::delivered();
        settings.kinds[0].lower = money("4000"); // 养老
        settings.kinds[0].upper = money("20000");
        settings.kinds[1].places = 1; // 医疗 always up to the jiao
        settings.kinds[1].roundUp = true;
        settings.kinds[3].lower = money("2000"); // 住房公积金
        settings.kinds[3].upper = money("30000");
        const Formula f = Formula::compile(formula, wageItemColumns(), settings);
        QVERIFY2(f.isValid(), qPrintable(f.fault().text));
        WageRow row{};
        row[wageSlot(u"f_gz100")] = money("3000");
        row[kSiBaseSlot] = money("3456.78");
        row[kFundBaseSlot] = money("35000");
        row[kInsuredSlot] = money("1");
        row[kFundFlagSlot] = money("1");
        row[kTaxMonthsSlot] = money("3");
        row[kSpecialSlot] = money("3000");
        Money m;
        const FormulaError e = f.evaluate(row, &m);
        QCOMPARE(e == FormulaError::None ? m.toString() : formulaErrorText(e), value);
    }

    // The flags of the employee: no base without insurance or fund, 60,000 at once with the flag.
    void employeeFlags() {
        const Formula f =
            Formula::compile("sibase() + fundbase() * 10 + basicytd() * 100", wageItemColumns());
        QVERIFY2(f.isValid(), qPrintable(f.fault().text));
        // Each function brings its flag slot along: sibase needs kInsuredSlot, fundbase needs
        // kFundFlagSlot and basicytd needs kFlag60kSlot. All are listed in order of first
        // appearance.
        QCOMPARE(f.prepared(), (QVector<int>{kSiBaseSlot, kInsuredSlot, kFundBaseSlot, kFundFlagSlot,
                                             kTaxMonthsSlot, kFlag60kSlot}));
        WageRow row{};
        row[kSiBaseSlot] = money("5000");
        row[kFundBaseSlot] = money("6000");
        row[kTaxMonthsSlot] = money("2");
        const auto value = [&] {
            Money m;
            return f.evaluate(row, &m) == FormulaError::None ? m.toString() : QString();
        };
        QCOMPARE(value(), QString("1000000.0000")); // neither insured nor in the fund: 2 × 5,000 × 100
        row[kInsuredSlot] = money("1");
        // Being insured adds the base of 5000.
        QCOMPARE(value(), QString("1005000.0000"));
        row[kFundFlagSlot] = money("1");
        row[kFlag60kSlot] = money("1");
        // The fund flag lets the fund base count: 6000 × 10 = 60000. The 60,000 flag makes
        // basicytd 60000 whatever the months: × 100 = 6,000,000. Total: 5000 + 60000 + 6000000.
        QCOMPARE(value(), QString("6065000.0000"));
    }

    // The formula is compiled once and keeps giving each row its own value.
    void manyRows() {
        const Formula f =
            Formula::compile("iif(f_gz100 > 3500, (f_gz100 - 3500) * .03, 0)", wageItemColumns());
        QVERIFY(f.isValid());
        QCOMPARE(f.reads().size(), 1);
        QCOMPARE(f.reads().at(0).slot, wageSlot(u"f_gz100"));
        const QStringList pays = {"3000", "4000", "3500.01", "100000"};
        const QStringList taxes = {"0.0000", "15.0000", "0.0003", "2895.0000"};
        WageRow row{};
        for (int i = 0; i < pays.size(); ++i) {
            // row[0] is f_gz100, as itemSlots shows. Traces: 3000 is not above 3500, giving 0;
            // 4000 gives 500 × .03 = 15; 3500.01 gives 0.01 × .03 = 0.0003; 100000 gives 96500 ×
            // .03 = 2895.
            row[0] = money(pays.at(i));
            Money m;
            QCOMPARE(f.evaluate(row, &m), FormulaError::None);
            QCOMPARE(m.toString(), taxes.at(i));
        }
    }

    // Each fault is refused with a message that names the item and the fault, and tells where.
    void faults_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("message");
        // Each message starts with the item's name and code. position is zero-based while the
        // message counts from one, so 10 becomes 第11个字符. When the fault is at the end, position is
        // the formula's length.
        const QString tax = QStringLiteral("“个人所得税”（f_gz118）的公式");
        QTest::newRow("unknown column") << "f_gz118"
                                        << "f_gz117 + f_gz999" << int(FormulaFault::UnknownName) << 10
                                        << tax + "第11个字符处的“f_gz999”不是工资项目。";
        QTest::newRow("unknown word") << "f_gz118"
                                      << "f_gz117 * rate" << int(FormulaFault::UnknownName) << 10
                                      << tax + "第11个字符处的“rate”不是工资项目。";
        // A word that is an item's name is recognised as one, and the message points to its code,
        // f_gz200.
        QTest::newRow("item name for its code")
            << "f_gz118"
            << "基本工资 * 0.1" << int(FormulaFault::UnknownName) << 0
            << tax + "第1个字符处的“基本工资”是项目名称，公式中请写它的字段名称“f_gz200”。";
        QTest::newRow("unknown function")
            << "f_gz118"
            << "sqrt(f_gz117)" << int(FormulaFault::UnknownName) << 0
            << tax + "第1个字符处的“sqrt”不是可用的函数（可用的函数有 "
                     "iif、round、trunc、min、max、abs、ytd、taxmonths、special、"
                     "taxytd、sibase、fundbase、rate、corprate、siround、basicytd）。";
        QTest::newRow("round with one argument")
            << "f_gz118"
            << "round(f_gz117)" << int(FormulaFault::Syntax) << 0
            << tax + "第1个字符处的 round 要有两个参数，写作 round(数值, 小数位数)。";
        QTest::newRow("trunc with three arguments")
            << "f_gz118"
            << "1 + TRUNC(f_gz117, 2, 1)" << int(FormulaFault::Syntax) << 4
            << tax + "第5个字符处的 TRUNC 要有两个参数，写作 trunc(数值, 小数位数)。";
        QTest::newRow("abs with two arguments") << "f_gz118"
                                                << "abs(f_gz117, 1)" << int(FormulaFault::Syntax) << 0
                                                << tax + "第1个字符处的 abs 要有一个参数，写作 abs(数值)。";
        QTest::newRow("min with one argument")
            << "f_gz118"
            << "min(f_gz117)" << int(FormulaFault::Syntax) << 0
            << tax + "第1个字符处的 min 至少要有两个参数，写作 min(数值1, 数值2, …)。";
        QTest::newRow("max without arguments")
            << "f_gz118"
            << "max()" << int(FormulaFault::Syntax) << 0
            << tax + "第1个字符处的 max 至少要有两个参数，写作 max(数值1, 数值2, …)。";
        // The number of places must be a whole constant from 0 to 4. Here 5, and in the next rows
        // -1, 1.5 and an item, are refused at the second argument, index 15.
        QTest::newRow("places above four") << "f_gz118"
                                           << "round(f_gz117, 5)" << int(FormulaFault::Syntax) << 15
                                           << tax + "第16个字符处的 round 的小数位数应为 0 到 4 的整数。";
        QTest::newRow("negative places") << "f_gz118"
                                         << "trunc(f_gz117, -1)" << int(FormulaFault::Syntax) << 15
                                         << tax + "第16个字符处的 trunc 的小数位数应为 0 到 4 的整数。";
        QTest::newRow("places not whole") << "f_gz118"
                                          << "round(f_gz117, 1.5)" << int(FormulaFault::Syntax) << 15
                                          << tax + "第16个字符处的 round 的小数位数应为 0 到 4 的整数。";
        QTest::newRow("places from an item") << "f_gz118"
                                             << "round(f_gz117, f_gz116)" << int(FormulaFault::Syntax) << 15
                                             << tax + "第16个字符处的 round 的小数位数应为 0 到 4 的整数。";
        // The position is the formula's length, 14, and the message names the function the missing
        // bracket pairs with.
        QTest::newRow("function without closing bracket")
            << "f_gz118"
            << "max(f_gz117, 0" << int(FormulaFault::Syntax) << 14
            << tax + "末尾缺少右括号“)”（与第1个字符的 max 配对）。";
        QTest::newRow("function arguments without comma")
            << "f_gz118"
            << "min(f_gz117 2)" << int(FormulaFault::Syntax) << 12
            << tax + "第13个字符处的“2”前缺少逗号“,”或右括号“)”。";
        const QString ytdArgument =
            tax + "第1个字符处的 ytd 要有一个参数：工资项目的字段名称，写作 ytd(f_gz116)。";
        QTest::newRow("ytd of an expression")
            << "f_gz118"
            << "ytd(f_gz117 + 1)" << int(FormulaFault::Syntax) << 0 << ytdArgument;
        QTest::newRow("ytd without argument") << "f_gz118"
                                              << "ytd()" << int(FormulaFault::Syntax) << 0 << ytdArgument;
        QTest::newRow("ytd of no item") << "f_gz118"
                                        << "ytd(f_gz999)" << int(FormulaFault::Syntax) << 0 << ytdArgument;
        QTest::newRow("ytd of two items")
            << "f_gz118"
            << "ytd(f_gz116, f_gz117)" << int(FormulaFault::Syntax) << 0 << ytdArgument;
        // Text items cannot be accumulated; the position points at the code inside the brackets.
        QTest::newRow("ytd of a text item")
            << "f_gz118"
            << "ytd(f_gzt01)" << int(FormulaFault::TextItem) << 4
            << tax + "第5个字符处的“扣款事由”（f_gzt01）是说明性文字项目，不能累计。";
        QTest::newRow("taxmonths with an argument")
            << "f_gz118"
            << "5000 * taxmonths(1)" << int(FormulaFault::Syntax) << 7
            << tax + "第8个字符处的 taxmonths 没有参数，写作 taxmonths()。";
        // the functions of income tax and insurance
        QTest::newRow("rate of a kind the settings lack")
            << "f_gz118"
            << "rate('工伤')" << int(FormulaFault::UnknownName) << 5
            << tax + "第6个字符处的“工伤”不是社保与个税设置中的险种（现有险种：养老、医疗、失业、住房公积金）"
                     "。";
        QTest::newRow("rate without quotes")
            << "f_gz118"
            << "rate(养老)" << int(FormulaFault::Syntax) << 0
            << tax + "第1个字符处的 rate 要以险种名称为参数，写作 rate('养老')。";
        QTest::newRow("quote not closed")
            << "f_gz118"
            << "rate('养老)" << int(FormulaFault::Syntax) << 5
            << tax + "第6个字符处的引号没有配对（文字写在一对引号中，如 '养老'）。";
        QTest::newRow("text as an operand")
            << "f_gz118"
            << "f_gz117 * '养老'" << int(FormulaFault::Syntax) << 10
            << tax + "第11个字符处的文字'养老'只能作为 rate、corprate、sibase、siround 的险种参数。";
        QTest::newRow("taxytd without argument")
            << "f_gz118"
            << "taxytd()" << int(FormulaFault::Syntax) << 0
            << tax + "第1个字符处的 taxytd 要有一个参数：累计应纳税所得额，写作 taxytd(数值)。";
        QTest::newRow("taxytd of two") << "f_gz118"
                                       << "taxytd(f_gz117, 2)" << int(FormulaFault::Syntax) << 0
                                       << tax + "第1个字符处的 taxytd 写作 taxytd(数值)。";
        // The inner taxytd, at index 17, is the one refused.
        QTest::newRow("taxytd within taxytd")
            << "f_gz118"
            << "taxytd(f_gz117 - taxytd(f_gz116))" << int(FormulaFault::Syntax) << 17
            << tax + "第18个字符处的 taxytd 不能写在另一个 taxytd 的参数中。";
        QTest::newRow("special with an argument") << "f_gz118"
                                                  << "Special(1)" << int(FormulaFault::Syntax) << 0
                                                  << tax + "第1个字符处的 Special 没有参数，写作 special()。";
        QTest::newRow("fundbase with a kind") << "f_gz118"
                                              << "fundbase('住房公积金')" << int(FormulaFault::Syntax) << 0
                                              << tax + "第1个字符处的 fundbase 没有参数，写作 fundbase()。";
        QTest::newRow("sibase of an expression")
            << "f_gz118"
            << "sibase(f_gz117)" << int(FormulaFault::Syntax) << 0
            << tax + "第1个字符处的 sibase 要以险种名称为参数，写作 sibase() 或 sibase('医疗')。";
        QTest::newRow("siround with one argument")
            << "f_gz118"
            << "siround('养老')" << int(FormulaFault::Syntax) << 0
            << tax + "第1个字符处的 siround 要有两个参数，写作 siround('养老', 数值)。";
        QTest::newRow("text item in arithmetic")
            << "f_gz118"
            << "f_gz117 + f_gzt01 * 2" << int(FormulaFault::TextItem) << 10
            << tax + "第11个字符处的“扣款事由”（f_gzt01）是说明性文字项目，不能参加计算。";
        QTest::newRow("text item in a condition")
            << "f_gz118"
            << "iif(F_GZT01 = 0, 1, 2)" << int(FormulaFault::TextItem) << 4
            << tax + "第5个字符处的“扣款事由”（f_gzt01）是说明性文字项目，不能参加计算。";
        // The position is the length, 30, and the message names the opening bracket at index 3,
        // the fourth character.
        QTest::newRow("missing bracket") << "f_gz118"
                                         << "iif(f_gz117<1500,f_gz117*.03,0" << int(FormulaFault::Syntax)
                                         << 30 << tax + "末尾缺少右括号“)”（与第4个字符的左括号配对）。";
        QTest::newRow("missing bracket before a name")
            << "f_gz118"
            << "(f_gz117 * 2 f_gz116" << int(FormulaFault::Syntax) << 13
            << tax + "第14个字符处的“f_gz116”前缺少右括号“)”或运算符。";
        QTest::newRow("operand missing at the end")
            << "f_gz118"
            << "f_gz117 *" << int(FormulaFault::Syntax) << 9 << tax + "末尾缺少运算数。";
        QTest::newRow("operand missing")
            << "f_gz118"
            << "f_gz117 * * 2" << int(FormulaFault::Syntax) << 10 << tax + "第11个字符处的“*”前缺少运算数。";
        QTest::newRow("operator missing")
            << "f_gz118"
            << "f_gz117 2" << int(FormulaFault::Syntax) << 8 << tax + "第9个字符处的“2”前缺少运算符。";
        QTest::newRow("bracket too many")
            << "f_gz118"
            << "f_gz117 * 2)" << int(FormulaFault::Syntax) << 11 << tax + "第12个字符处多出了右括号“)”。";
        QTest::newRow("comma outside iif") << "f_gz118"
                                           << "(f_gz117, 2)" << int(FormulaFault::Syntax) << 8
                                           << tax + "第9个字符处多出了逗号“,”（逗号只用来分隔函数的参数）。";
        QTest::newRow("keyword as operand") << "f_gz118"
                                            << "f_gz117 + and" << int(FormulaFault::Syntax) << 10
                                            << tax + "第11个字符处的“and”前缺少运算数。";
        QTest::newRow("character") << "f_gz118"
                                   << "f_gz117 # 2" << int(FormulaFault::Syntax) << 8
                                   << tax + "第9个字符处的“#”不能用在公式中。";
        // A full-width bracket is named as such, and the half-width one is suggested.
        QTest::newRow("full-width bracket")
            << "f_gz118"
            << "iif（f_gz117>0,1,0)" << int(FormulaFault::Syntax) << 3
            << tax + "第4个字符处的“（”不能用在公式中（这是全角字符，请改用半角的“(”）。";
        QTest::newRow("bad number") << "f_gz118"
                                    << "f_gz117 * 1.2.3" << int(FormulaFault::Syntax) << 10
                                    << tax + "第11个字符处的“1.2.3”不是正确的数字。";
        QTest::newRow("iif with two parts")
            << "f_gz118"
            << "iif(f_gz117 > 0, 1)" << int(FormulaFault::Syntax) << 0
            << tax + "第1个字符处的 iif 要有三个参数，写作 iif(条件, 真值, 假值)。";
        QTest::newRow("iif with four parts")
            << "f_gz118"
            << "1 + iif(f_gz117, 1, 2, 3)" << int(FormulaFault::Syntax) << 4
            << tax + "第5个字符处的 iif 要有三个参数，写作 iif(条件, 真值, 假值)。";
        QTest::newRow("iif without bracket")
            << "f_gz118"
            << "iif f_gz117" << int(FormulaFault::Syntax) << 4
            << tax + "第5个字符处缺少左括号“(”（iif 写作 iif(条件, 真值, 假值)）。";
        // 250 nested brackets; the fault points at index 201, the 202nd opening bracket.
        QTest::newRow("nested too deep")
            << "f_gz118" << QString(250, '(') + "1" + QString(250, ')') << int(FormulaFault::Syntax) << 201
            << tax + "第202个字符处的括号或 iif 嵌套太深。";
        // A constant zero divisor is refused at compile time, at the operator's index, even when
        // the zero is a sum as in the next row.
        QTest::newRow("division by zero")
            << "f_gz118"
            << "f_gz117 / 0" << int(FormulaFault::ZeroDivisor) << 8 << tax + "第9个字符处除以零。";
        QTest::newRow("division by a zero sum")
            << "f_gz118"
            << "f_gz117 / (2 - 2.00)" << int(FormulaFault::ZeroDivisor) << 8 << tax + "第9个字符处除以零。";
        // Even in an iif branch that a constant condition never takes, a constant zero divisor is
        // refused. This differs from the runtime cases in evaluate, which and and or skip.
        QTest::newRow("division by zero in a branch not taken")
            << "f_gz118"
            << "iif(1, f_gz117, f_gz117 / 0)" << int(FormulaFault::ZeroDivisor) << 24
            << tax + "第25个字符处除以零。";
        // Case does not matter: F_GZ118 is still the item itself.
        QTest::newRow("reads itself") << "f_gz118"
                                      << "f_gz117 * 0.1 + F_GZ118" << int(FormulaFault::ReadsItself) << 16
                                      << tax + "第17个字符处读取了本项目自己。";
        // A text item may not have a formula at all. The message then carries no character
        // reference, and position is -1.
        QTest::newRow("formula for a text item") << "f_gzt01"
                                                 << "1" << int(FormulaFault::TextItem) << -1
                                                 << "“扣款事由”（f_gzt01）是说明性文字项目，不能设置公式。";
        // f_gz107 has no name in the fixture, so the message names it by its code alone.
        QTest::newRow("unnamed item")
            << "f_gz107"
            << "f_gz107 / 0" << int(FormulaFault::ZeroDivisor) << 8 << "“f_gz107”的公式第9个字符处除以零。";
    }
    void faults() {
        QFETCH(QString, item);
        QFETCH(QString, formula);
        QFETCH(int, kind);
        QFETCH(int, position);
        QFETCH(QString, message);
        // Checks the formula as item's own formula within fixtureItems. ok() is false on a fault,
        // which carries its text, kind and position.
        const FormulaCheck check = checkFormula(formula, item, fixtureItems());
        QVERIFY(!check.ok());
        QCOMPARE(check.fault, message);
        QCOMPARE(int(check.kind), kind);
        QCOMPARE(check.position, position);
    }

    // Warnings do not refuse the formula.
    void warnings_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("warnings");
        const QString pay = QStringLiteral("“应发工资”（f_gz116）");
        const QString taxable = QStringLiteral("“应纳税所得额”（f_gz117）");
        const QString tax = QStringLiteral("“个人所得税”（f_gz118）");
        // f_gz117 (310) and f_gz116 (305) are calculated before f_gz118 (315), so there is no
        // warning.
        QTest::newRow("reads earlier items") << "f_gz118"
                                             << "f_gz117 * 0.2 + f_gz116 * 0" << QStringList();
        // f_gz200 has no formula, so its place in the order does not matter.
        QTest::newRow("reads an input later in order") << "f_gz117"
                                                       << "f_gz200 * 2" << QStringList();
        // f_gz119 is not in use, so reading it warns of nothing.
        QTest::newRow("reads a formula not in use") << "f_gz117"
                                                    << "f_gz119 + 1" << QStringList();
        // A blank formula passes without warnings.
        QTest::newRow("no formula") << "f_gz117"
                                    << "  " << QStringList();
        // Reading f_gz118 brings one warning for the later item and another for the two-item
        // circle, since f_gz118 reads f_gz117.
        QTest::newRow("reads a later item, in a circle")
            << "f_gz117"
            << "f_gz118 * 2"
            << QStringList{taxable + "读取的" + tax + "在它之后才计算，计算" + taxable + "时用的是" + tax +
                               "原来的值。",
                           taxable + "与" + tax + "互相读取，计算结果取决于计算顺序。"};
        // This formula closes a circle with the fixture's own formulas: f_gz118 reads f_gz117,
        // which reads f_gz116.
        QTest::newRow("circle of three")
            << "f_gz116"
            << "f_gz200 + f_gz118"
            << QStringList{
                   pay + "读取的" + tax + "在它之后才计算，计算" + pay + "时用的是" + tax + "原来的值。",
                   pay + "→" + tax + "→" + taxable + "→" + pay + "循环读取，计算结果取决于计算顺序。"};
    }
    void warnings() {
        QFETCH(QString, item);
        QFETCH(QString, formula);
        QFETCH(QStringList, warnings);
        const FormulaCheck check = checkFormula(formula, item, fixtureItems());
        QVERIFY2(check.ok(), qPrintable(check.fault));
        QCOMPARE(check.warnings, warnings);
    }

    // A recalculation names the formulas that cannot run: those refused at compilation, and
    // per row those that fail on the row's values (the item keeps its value).
    void formulaSetFailures() {
        QList<WageItem> items = fixtureItems();
        itemOf(items, "f_gz206").inUse = true;
        itemOf(items, "f_gz206").name = "考勤工资";
        itemOf(items, "f_gz206").calcOrder = 115;
        itemOf(items, "f_gz206").formula = "f_gz100 / f_gz101";
        itemOf(items, "f_gz207").inUse = true;
        itemOf(items, "f_gz207").calcOrder = 130;
        itemOf(items, "f_gz207").formula = "f_gz102 * (f_gz103";
        itemOf(items, "f_gz119").formula = "f_gz999"; // not in use: never compiled
        itemOf(items, "f_gzt01").formula = "1";
        const FormulaSet set(items);
        // Refused in calculation order: f_gz207 (130), with its syntax fault, comes before f_gzt01
        // (450). f_gz119 is not counted.
        QCOMPARE(set.refused().size(), 2);
        QCOMPARE(set.refused().at(1).message,
                 QStringLiteral("“扣款事由”（f_gzt01）是说明性文字项目，不能设置公式。"));
        // The message counts the bracket from one, so index 10 is the 11th character.
        QCOMPARE(set.refused().at(0).message,
                 QStringLiteral("“f_gz207”的公式末尾缺少右括号“)”（与第11个字符的左括号配对）。"));
        // The entries are f_gz206, f_gz116, f_gz117 and f_gz118, with f_gz206 first by its order
        // of 115.
        QCOMPARE(set.entries().size(), 4);
        QCOMPARE(set.entries().at(0).item.code, QStringLiteral("f_gz206"));

        WageRow row{};
        row[wageSlot(u"f_gz200")] = money("5000");
        row[wageSlot(u"f_gz206")] = money("12.5");
        QVector<int> failures;
        // f_gz100 and f_gz101 are zero, so f_gz206 divides by zero. calculate returns false,
        // failures counts one for entry 0, and f_gz206 keeps 12.5. The rest still run: 5000 − 0 =
        // 5000, the iif gives 1500 and the tax is 150.
        QVERIFY(!set.calculate(row, &failures));
        QCOMPARE(failures, QVector<int>({1, 0, 0, 0}));
        QCOMPARE(row[wageSlot(u"f_gz206")], money("12.5"));
        QCOMPARE(row[wageSlot(u"f_gz118")], money("150"));

        row[wageSlot(u"f_gz100")] = money("22");
        row[wageSlot(u"f_gz101")] = money("8");
        // 22 / 8 = 2.75. This call succeeds, yet failures still shows 1, so the vector is not
        // cleared between calls.
        QVERIFY(set.calculate(row, &failures));
        QCOMPARE(failures, QVector<int>({1, 0, 0, 0}));
        QCOMPARE(row[wageSlot(u"f_gz206")], money("2.75"));
    }

    void itemSlots() {
        // Codes map in any case: f_gz100 to 0, F_GZ219 to 39 and f_gz319 to 59. f_gz120, f_gz400
        // and the text item f_gzt01 have no slot.
        QCOMPARE(wageSlot(u"f_gz100"), 0);
        QCOMPARE(wageSlot(u"F_GZ219"), 39);
        QCOMPARE(wageSlot(u"f_gz319"), 59);
        QCOMPARE(wageSlot(u"f_gz120"), -1);
        QCOMPARE(wageSlot(u"f_gz400"), -1);
        QCOMPARE(wageSlot(u"f_gzt01"), -1);
        // wageSlotCode must invert wageSlot for every slot below kWageSlots.
        for (int slot = 0; slot < kWageSlots; ++slot)
            QCOMPARE(wageSlot(wageSlotCode(slot)), slot);
    }
};

REGISTER_TEST(TestFormula)
#include "tst_formula.moc"
