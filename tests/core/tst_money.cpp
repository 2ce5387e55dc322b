/*
 * Checks money amounts and exact decimal intermediates with Qt Test's data-driven style: each
 * *_data slot builds a table of texts and expected texts, and the slot of the same name runs once
 * per row, turning the texts into Money or Decimal through the helpers below and comparing the
 * results as strings. Refused results appear in the tables as words such as "invalid", "bad",
 * "none" or "zero divisor" rather than as numbers. The cases set the rounding rules apart: half to
 * even at four places when an amount is stored, half away from zero when it is shown or written in
 * capitals, and three modes for Decimal::rounded. The last two tests bind amounts into a money
 * column through Database::db() and read them back.
 */
#include "core/database.h"
#include "core/money.h"
#include "support/testdb.h"
#include "support/testmoney.h"
#include "support/testregistry.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <cmath>

namespace {

// A rate written "0.03" or as a fraction "1/3".
Decimal rate(const QString &text) {
    // With no slash the whole text goes to Decimal::fromText; otherwise both sides become integers
    // for Decimal::ratio, so "1/3" gives ratio(1, 3). A fraction only works for whole numbers on
    // either side of the slash.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const std::optional<Decimal> d =
        slash < 0 ? Decimal::fromText(text)
                  : Decimal::ratio(text.left(slash).toLongLong(), text.mid(slash + 1).toLongLong());
    // A text that neither parser accepts is a mistake in a test table, so qFatal stops the whole
    // run instead of failing one row quietly.
    if (!d)
        qFatal("not a rate: %s", qPrintable(text));
    return *d;
}

Decimal dec(const QString &text) {
    // Decimal::fromText is used directly here, so unlike rate() this helper never accepts a
    // fraction.
    const std::optional<Decimal> d = Decimal::fromText(text);
    if (!d)
        qFatal("not a decimal: %s", qPrintable(text));
    return *d;
}

QString shown(Money m) {
    // An invalid amount has no number to print, so it is shown as the word the test tables use for
    // it, which lets a refused result be compared like any other string.
    return m.isValid() ? m.toString() : QStringLiteral("invalid");
}

} // namespace

// Qt Test runs each private slot as a test; a slot named X_data fills the table for X, and X is
// then run once per row. Within X, QFETCH reads a column by the name and type given to addColumn,
// so the two must match exactly.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // Each operation as a money column would receive it: rounded once, half to even, to four
    // places, or refused.
    void arithmetic_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        // This is the largest amount the parse table accepts; its "too large" row refuses the next
        // unit, 922337203685477.5808.
        const QString max = QStringLiteral("922337203685477.5807");
        QTest::newRow("0.1+0.2") << "0.1"
                                 << "+"
                                 << "0.2"
                                 << "0.3000";
        QTest::newRow("difference") << "100"
                                    << "-"
                                    << "0.0001"
                                    << "99.9999";
        QTest::newRow("19.99*3") << "19.99"
                                 << "*n"
                                 << "3"
                                 << "59.9700";
        QTest::newRow("negative times negative") << "-5"
                                                 << "*n"
                                                 << "-3"
                                                 << "15.0000";
        // 1234.5678 × 0.03 = 37.037034, and everything after the fourth decimal is dropped because
        // it is below half.
        QTest::newRow("rate .03") << "1234.5678"
                                  << "*r"
                                  << "0.03"
                                  << "37.0370";
        // 1500.0005 × 0.1 = 150.00005, an exact tie; the fourth decimal 0 is already even, so the
        // value stays at 150.0000.
        QTest::newRow("product half-way down to even") << "1500.0005"
                                                       << "*r"
                                                       << "0.1"
                                                       << "150.0000";
        // 1500.0015 × 0.1 = 150.00015, a tie with an odd fourth decimal 1, so it moves to the even
        // 2.
        QTest::newRow("product half-way up to even") << "1500.0015"
                                                     << "*r"
                                                     << "0.1"
                                                     << "150.0002";
        // -150.00025 is a tie with an even fourth decimal, so it stays at -150.0002. Rounding to
        // even does not move values toward negative infinity.
        QTest::newRow("negative half-way") << "-1500.0025"
                                           << "*r"
                                           << "0.1"
                                           << "-150.0002";
        QTest::newRow("rate 1/3") << "100"
                                  << "*r"
                                  << "1/3"
                                  << "33.3333";
        QTest::newRow("rate 2/3") << "100"
                                  << "*r"
                                  << "2/3"
                                  << "66.6667";
        // The exact value is 0.0045 ÷ 30 = 0.00015, a tie that goes to the even 0.0002. The row
        // expects that result even though a thirtieth has no finite decimal form.
        QTest::newRow("half-way reached through a thirtieth") << "0.0045"
                                                              << "*r"
                                                              << "1/30"
                                                              << "0.0002";
        // 0.0075 ÷ 30 = 0.00025, a tie whose fourth decimal 2 is already even, so this gives the
        // same result as the row above.
        QTest::newRow("half-way reached through a thirtieth, even") << "0.0075"
                                                                    << "*r"
                                                                    << "1/30"
                                                                    << "0.0002";
        // 922337203685477.5807 ÷ 3 = 307445734561825.86023…, which is below half at the fifth
        // decimal, so the amount is cut to .8602.
        QTest::newRow("largest times 1/3") << max << "*r"
                                           << "1/3"
                                           << "307445734561825.8602";
        // Half of the largest amount is 461168601842738.79035, a tie; the odd 3 goes up to the
        // even 4.
        QTest::newRow("largest times half") << max << "*r"
                                            << "0.5"
                                            << "461168601842738.7904";
        QTest::newRow("1/8 exact") << "1"
                                   << "/"
                                   << "8"
                                   << "0.1250";
        // 1/32 = 0.03125 is a tie that stays at the even 2. Next row: 3/32 = 0.09375 moves from
        // the odd 7 to 8.
        QTest::newRow("1/32 half to even") << "1"
                                           << "/"
                                           << "32"
                                           << "0.0312";
        QTest::newRow("3/32 half to even") << "3"
                                           << "/"
                                           << "32"
                                           << "0.0938";
        QTest::newRow("-2/3") << "-2"
                              << "/"
                              << "3"
                              << "-0.6667";
        QTest::newRow("by a rate") << "45"
                                   << "/"
                                   << "0.03"
                                   << "1500.0000";
        QTest::newRow("by an amount") << "100"
                                      << "/m"
                                      << "3"
                                      << "33.3333";
        QTest::newRow("by a round amount") << "1234.5"
                                           << "/m"
                                           << "1000"
                                           << "1.2345";
        QTest::newRow("by a small amount") << "1"
                                           << "/m"
                                           << "0.0003"
                                           << "3333.3333";
        // 100 ÷ 3 is kept as an exact intermediate and then multiplied by 3 again; only the final
        // 99.999… is stored, and it rounds to 100.0000. Rounding the quotient to 33.3333 first
        // would give 99.9999.
        QTest::newRow("100/3*3 rounded once") << "100"
                                              << "/*"
                                              << "3"
                                              << "100.0000";
        QTest::newRow("2/7*7 rounded once") << "2"
                                            << "/*"
                                            << "7"
                                            << "2.0000";
        // rate("0") is a zero Decimal, so dividedBy returns no value and arithmetic() reports the
        // zero divisor instead of an amount.
        QTest::newRow("zero divisor") << "10"
                                      << "/"
                                      << "0"
                                      << "zero divisor";
        QTest::newRow("sum leaves the range") << max << "+"
                                              << "0.0001"
                                              << "invalid";
        QTest::newRow("difference leaves the range") << "-" + max << "-"
                                                     << "0.0001"
                                                     << "invalid";
        QTest::newRow("multiple leaves the range") << max << "*n"
                                                   << "2"
                                                   << "invalid";
        // The maximum times 1.0001 is above the range, so storing the product gives an invalid
        // amount rather than a wrapped or clamped one.
        QTest::newRow("product leaves the range") << max << "*r"
                                                  << "1.0001"
                                                  << "invalid";
        // Dividing by 0.5 doubles the maximum, which leaves the range.
        QTest::newRow("quotient leaves the range") << max << "/"
                                                   << "0.5"
                                                   << "invalid";
    }
    void arithmetic() {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, result);
        QString got;
        if (op == QLatin1String("+")) {
            // Addition and subtraction work on Money directly; the range cases below show an
            // overflowing sum comes back invalid.
            got = shown(money(a) + money(b));
        } else if (op == QLatin1String("-")) {
            got = shown(money(a) - money(b));
        } else if (op == QLatin1String("*n")) {
            // The multiplier is whole, so toLongLong is enough; no rounding can happen because an
            // amount with four places times an integer still has four places.
            got = shown(money(a) * b.toLongLong());
        } else if (op == QLatin1String("*r")) {
            // Multiplying by a Decimal gives an exact Decimal, and rounding to four places happens
            // only at toMoney.
            got = shown((money(a) * rate(b)).toMoney());
        } else if (op == QLatin1String("/m")) {
            // The divisor is taken as the other amount's exact Decimal, so "/m" and "/" with the
            // same digits should round the same way.
            got = shown(money(a).dividedBy(money(b).toDecimal())->toMoney());
        } else {
            const std::optional<Decimal> q = money(a).dividedBy(rate(b));
            if (!q)
                got = QStringLiteral("zero divisor");
            else
                got = shown((op == QLatin1String("/*") ? *q * rate(b) : *q).toMoney());
        }
        QCOMPARE(got, result);
    }

    // An invalid amount stays invalid through every later step and in a sum.
    void invalidSticks() {
        // One unit above the maximum is the simplest way to make an amount invalid by overflow.
        const Money broken = Money::maximum() + Money::fromUnits(1);
        QVERIFY(!broken.isValid());
        QVERIFY(!(broken - Money::maximum()).isValid());
        QVERIFY(!(-broken).isValid());
        // Multiplying by zero still gives invalid: a broken amount never turns back into a number.
        QVERIFY(!(broken * 0).isValid());
        // The -1 would cancel the 1, but the sum is invalid because one term is invalid.
        QVERIFY(!Money::sum(QList<Money>{money("1"), broken, money("-1")}).isValid());
        // Ten exact tenths add up to exactly 1, which a sum of binary doubles would not do.
        QCOMPARE(Money::sum(QList<Money>(10, money("0.1"))), money("1"));
        QCOMPARE(Money::sum(QList<Money>{}), Money());
        QCOMPARE(money("-3.5").abs(), money("3.5"));
        // The smallest amount is the exact negative of the largest, so its absolute value always
        // fits in the range.
        QCOMPARE(Money::minimum().abs(), Money::maximum());
        // A default Money sorts above a negative unit, which the empty-sum case above also relies
        // on.
        QVERIFY(money("-0.0001") < Money());
        QVERIFY(money("10") > money("9.9999"));
    }

    // Rounding of exact decimals to four places, once, half to even at the fifth decimal; digits
    // beyond the 36 an intermediate keeps never turn a value on the far side of a half-way
    // point into a tie.
    void rounding_data() {
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("stored");
        // 1.00005 is a tie and the fourth decimal 0 is even, so it stays; 1.00015 moves to the
        // even 2.
        QTest::newRow("1.00005") << "1.00005"
                                 << "1.0000";
        QTest::newRow("1.00015") << "1.00015"
                                 << "1.0002";
        QTest::newRow("-1.00025") << "-1.00025"
                                  << "-1.0002";
        QTest::newRow("0.00005") << "0.00005"
                                 << "0.0000";
        // The negative tie rounds to zero and is shown without a minus sign.
        QTest::newRow("-0.00005") << "-0.00005"
                                  << "0.0000";
        QTest::newRow("0.00015") << "0.00015"
                                 << "0.0002";
        // Any digit past the tie makes the value more than half, so it rounds up to 1.0001 instead
        // of going to even.
        QTest::newRow("above half") << "1.000050000000000000001"
                                    << "1.0001";
        // The decisive 1 sits past the 36th decimal; a value rounded at 36 places first would
        // become a tie and round down to 1.0000.
        QTest::newRow("above half beyond 36 digits") << "1.000050000000000000000000000000000000000000001"
                                                     << "1.0001";
        // The mirror case: a run of nines that rounding at 36 places would carry up to a tie must
        // still round down.
        QTest::newRow("below half beyond 36 digits") << "1.000049999999999999999999999999999999999999999"
                                                     << "1.0000";
        // 38 whole digits do parse as a Decimal, but storing the value as money is refused as out
        // of range.
        QTest::newRow("whole number beyond 36 digits") << "12345678901234567890123456789012345678"
                                                       << "invalid";
    }
    void rounding() {
        QFETCH(QString, exact);
        QFETCH(QString, stored);
        // Parsing must succeed here, so a row that fails is about the money range and not about
        // the text.
        const std::optional<Decimal> d = Decimal::fromText(exact);
        QVERIFY(d);
        QCOMPARE(shown(d->toMoney()), stored);
    }

    // Rounding an exact value to a few places, as the formula functions round and trunc do:
    // halves away from zero, every digit beyond dropped toward zero, or any digit beyond carried
    // away from zero (进位, the rounding up of insurance amounts); a shortened quotient is rounded
    // as the value it stands for.
    void decimalRounded_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("halfAway");
        QTest::addColumn<QString>("towardZero");
        QTest::addColumn<QString>("awayFromZero");
        // 2.345 at two places: half away gives 2.35, toward zero drops the 5 to give 2.34, and
        // away from zero carries any remaining digit to give 2.35.
        QTest::newRow("half up") << "2.345" << 2 << "2.35"
                                 << "2.34"
                                 << "2.35";
        QTest::newRow("negative half") << "-2.345" << 2 << "-2.35"
                                       << "-2.34"
                                       << "-2.35";
        QTest::newRow("below half") << "2.3449999" << 2 << "2.34"
                                    << "2.34"
                                    << "2.35";
        // Half away and toward zero both reach zero, shown without a sign; away from zero carries
        // the 0.0049 out to -0.01.
        QTest::newRow("negative below half") << "-0.0049" << 2 << "0"
                                             << "0"
                                             << "-0.01";
        QTest::newRow("whole yuan half") << "174.5" << 0 << "175"
                                         << "174"
                                         << "175";
        QTest::newRow("negative whole half") << "-0.5" << 0 << "-1"
                                             << "0"
                                             << "-1";
        QTest::newRow("already short") << "12.3" << 4 << "12.3"
                                       << "12.3"
                                       << "12.3";
        QTest::newRow("four places") << "0.00005" << 4 << "0.0001"
                                     << "0"
                                     << "0.0001";
        // Rounding up carries through every digit: 9.995 becomes 10 at two places.
        QTest::newRow("carry into yuan") << "9.995" << 2 << "10"
                                         << "9.99"
                                         << "10";
        // rate("1/3") × 3 is the 0.999… of 36 nines, yet even toward zero rounds it to 1, because
        // it is rounded as the one it stands for and not as its shortened digits.
        QTest::newRow("a third times three") << "1/3*3" << 2 << "1"
                                             << "1"
                                             << "1";
        // 0.666… goes to 0.67 with both modes that round up, but toward zero gives 0.66.
        QTest::newRow("two thirds") << "2/3" << 2 << "0.67"
                                    << "0.66"
                                    << "0.67";
        // Places above four count as four: 1.23456 gives 1.2346 or 1.2345 rather than staying
        // unchanged.
        QTest::newRow("places beyond four are four") << "1.23456" << 9 << "1.2346"
                                                     << "1.2345"
                                                     << "1.2346";
    }
    void decimalRounded() {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, halfAway);
        QFETCH(QString, towardZero);
        QFETCH(QString, awayFromZero);
        Decimal d;
        // The "*3" suffix chooses a product of a fraction and three, so the test covers a
        // shortened quotient multiplied back; otherwise a slash chooses a fraction and anything
        // else plain decimal text.
        if (value.endsWith(QLatin1String("*3")))
            d = rate(value.chopped(2)) * Decimal::fromInt(3);
        else
            d = value.contains(QLatin1Char('/')) ? rate(value) : dec(value);
        const Decimal away = d.rounded(places, Decimal::Rounding::HalfAwayFromZero);
        const Decimal toward = d.rounded(places, Decimal::Rounding::TowardZero);
        // Comparison is by Decimal value, so dec("1") matches a rounded result whatever trailing
        // zeros it holds; the message prints the actual value when the check fails.
        QVERIFY2(away == dec(halfAway), qPrintable(away.toString()));
        QVERIFY2(toward == dec(towardZero), qPrintable(toward.toString()));
        const Decimal up = d.rounded(places, Decimal::Rounding::AwayFromZero);
        QVERIFY2(up == dec(awayFromZero), qPrintable(up.toString()));
    }

    // What is shown and paid: half away from zero at the places shown; the stored amount keeps
    // its four places.
    void shownAmounts_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        // 174.045 shown at two places goes half away to 174.05, yet the result is still a Money
        // printed with four places.
        QTest::newRow("net pay 174.045") << "174.045" << 2 << "174.0500";
        QTest::newRow("174.0449") << "174.0449" << 2 << "174.0400";
        QTest::newRow("negative half") << "-0.005" << 2 << "-0.0100";
        QTest::newRow("whole yuan") << "2.5" << 0 << "3.0000";
        QTest::newRow("four places unchanged") << "1.2345" << 4 << "1.2345";
        // Shown to the yuan the largest amount would become 922337203685478, which is past the
        // range, so the result is invalid.
        QTest::newRow("largest at the fen") << "922337203685477.5807" << 2 << "922337203685477.5800";
        QTest::newRow("largest rounded beyond the range") << "922337203685477.5807" << 0 << "invalid";
    }
    void shownAmounts() {
        QFETCH(QString, amount);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        // The column variable named shown hides the namespace helper inside this slot, so the
        // helper has to be called as ::shown.
        QCOMPARE(::shown(money(amount).shown(decimals)), shown);
    }

    // Intermediates compare exactly: a third times three is just below one until it is stored.
    void decimalCompare() {
        const Decimal third = *Decimal::ratio(1, 3);
        // This product is not exactly one: the stored third has a finite number of digits, and the
        // check on the next line depends on that.
        const Decimal nearlyOne = third * Decimal::fromInt(3);
        QVERIFY(nearlyOne < Decimal::fromInt(1));
        // The exact text shows thirty-six nines, which is the precision an intermediate keeps.
        QCOMPARE(nearlyOne.toString(), QStringLiteral("0.999999999999999999999999999999999999"));
        QCOMPARE(nearlyOne.toMoney(), money("1"));
        // Equality ignores trailing zeros.
        QVERIFY(dec("0.1") == dec("0.10000"));
        QVERIFY(third < dec("0.3334"));
        QVERIFY(third > dec("0.3333"));
        QVERIFY(-third < Decimal());
        QVERIFY(dec("-2") < dec("-1.5"));
        // a tiny quotient is still above zero and keeps its digits
        const Decimal tiny = *third.dividedBy(dec("1000000000000000000000000000000"));
        QVERIFY(tiny > Decimal());
        QVERIFY(tiny < dec("0.000000000000000000000000000001"));
        // Multiplying back by 3×10^30 gives 0.999…, which is stored as exactly one.
        QCOMPARE((tiny * dec("3000000000000000000000000000000")).toMoney(), money("1"));
        // a large and a small term meet without losing the large one's digits
        const Decimal sum = Decimal::fromMoney(Money::maximum()) + tiny;
        QVERIFY(sum > Decimal::fromMoney(Money::maximum()));
        QCOMPARE(sum.toMoney(), Money::maximum());
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount"); // "bad" for refused text
        // Commas are accepted only as groups of three digits to the left of the point; the "group
        // of two", "group of four" and "first group too long" rows below show the limits.
        QTest::newRow("grouped") << "1,234.5"
                                 << "1234.5000";
        QTest::newRow("millions") << "12,345,678.9"
                                  << "12345678.9000";
        QTest::newRow("yuan sign") << "￥12.30"
                                   << "12.3000";
        QTest::newRow("half-width yuan sign") << "¥7"
                                              << "7.0000";
        // One sign is allowed on either side of the yuan sign, but "sign twice around yuan sign"
        // is refused.
        QTest::newRow("sign before yuan sign") << "-￥12.30"
                                               << "-12.3000";
        QTest::newRow("sign after yuan sign") << "￥-12.30"
                                              << "-12.3000";
        QTest::newRow("negative fraction") << "-0.005"
                                           << "-0.0050";
        QTest::newRow("no leading zero") << ".03"
                                         << "0.0300";
        QTest::newRow("trailing point") << "5."
                                        << "5.0000";
        QTest::newRow("plus") << "+8"
                              << "8.0000";
        QTest::newRow("spaces around") << "  42.1 "
                                       << "42.1000";
        // The ideographic space is trimmed like an ASCII space, while a space inside the digits is
        // refused.
        QTest::newRow("ideographic spaces") << "\u300012\u3000"
                                            << "12.0000";
        // Text with more than four decimals is rounded half to even at the fifth decimal, just as
        // a stored product is.
        QTest::newRow("fifth decimal half to even") << "2.00005"
                                                    << "2.0000";
        QTest::newRow("fifth decimal up") << "2.00015"
                                          << "2.0002";
        QTest::newRow("many decimals") << "0.123456789012345678901234567890123456789"
                                       << "0.1235";
        // Leading zeros do not count toward any digit limit: 42 digits here still parse as 1.5.
        QTest::newRow("leading zeros") << "000000000000000000000000000000000000000001.5"
                                       << "1.5000";
        QTest::newRow("largest") << "922,337,203,685,477.5807"
                                 << "922337203685477.5807";
        QTest::newRow("too large") << "922337203685477.5808"
                                   << "bad";
        QTest::newRow("empty") << ""
                               << "bad";
        QTest::newRow("only a sign") << "-"
                                     << "bad";
        QTest::newRow("only a point") << "."
                                      << "bad";
        QTest::newRow("only a yuan sign") << "￥"
                                          << "bad";
        QTest::newRow("two points") << "1.2.3"
                                    << "bad";
        QTest::newRow("two signs") << "--1"
                                   << "bad";
        QTest::newRow("sign twice around yuan sign") << "-￥-1"
                                                     << "bad";
        QTest::newRow("letters") << "12a"
                                 << "bad";
        QTest::newRow("exponent") << "1e3"
                                  << "bad";
        QTest::newRow("space inside") << "1 234"
                                      << "bad";
        QTest::newRow("group of two") << "12,34"
                                      << "bad";
        QTest::newRow("group of four") << "1,2345"
                                       << "bad";
        QTest::newRow("first group too long") << "1234,567"
                                              << "bad";
        QTest::newRow("leading comma") << ",123"
                                       << "bad";
        QTest::newRow("double comma") << "1,,234"
                                      << "bad";
        QTest::newRow("comma in decimals") << "1.234,5"
                                           << "bad";
        // Only ASCII digits are accepted, even though full-width spaces and yuan signs are
        // allowed.
        QTest::newRow("full-width digits") << "１２"
                                           << "bad";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, amount);
        const std::optional<Money> m = Money::parse(text);
        // A refused text yields no optional at all, so it shows as "bad" here rather than as an
        // invalid Money.
        QCOMPARE(m ? m->toString() : QStringLiteral("bad"), amount);
    }

    // Values as the database hands them over: a double by its shortest decimal text, so that
    // 1.00005 (a little above in binary) is the tie it was written as.
    void fromVariant_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("amount");
        // 0.1 + 0.2 is a double a little above 0.3; reading it by its shortest decimal text and
        // rounding at four places gives 0.3000.
        QTest::newRow("double sum") << QVariant(0.1 + 0.2) << "0.3000";
        // The binary double for 1.00005 is not exactly the decimal written, but its shortest text
        // is "1.00005", a tie that stays at the even 0.
        QTest::newRow("double tie as written") << QVariant(1.00005) << "1.0000";
        QTest::newRow("double tie up") << QVariant(1.00015) << "1.0002";
        // 2.675 has four places or fewer, so there is nothing to round; it comes back as written.
        QTest::newRow("double 2.675") << QVariant(2.675) << "2.6750";
        QTest::newRow("double large") << QVariant(12345678901.2345) << "12345678901.2345";
        QTest::newRow("double small") << QVariant(0.0001) << "0.0001";
        // 1e-9 is far below half a unit, so the amount becomes zero and is not refused.
        QTest::newRow("double tiny") << QVariant(1e-9) << "0.0000";
        QTest::newRow("double negative") << QVariant(-0.005) << "-0.0050";
        QTest::newRow("double below a billion") << QVariant(999999999.9999) << "999999999.9999";
        QTest::newRow("double above a billion") << QVariant(1000000000.0001) << "1000000000.0001";
        QTest::newRow("double negative four places") << QVariant(-1234.5678) << "-1234.5678";
        // 0.12345 read as written is a tie at the fifth place with an even 4, so it stays at
        // 0.1234.
        QTest::newRow("double fifth place tie") << QVariant(0.12345) << "0.1234";
        QTest::newRow("double fifth place above") << QVariant(7.00006) << "7.0001";
        QTest::newRow("double negative tie to even") << QVariant(-2.00025) << "-2.0002";
        QTest::newRow("double sixth place") << QVariant(12345.678951) << "12345.6790";
        // Values out of range, NaN and infinity all give no amount rather than a clamped one.
        QTest::newRow("double too large") << QVariant(1e300) << "none";
        QTest::newRow("double not a number") << QVariant(std::nan("")) << "none";
        QTest::newRow("double infinite") << QVariant(HUGE_VAL) << "none";
        QTest::newRow("int") << QVariant(12) << "12.0000";
        QTest::newRow("int64") << QVariant(qint64(-922337203685477)) << "-922337203685477.0000";
        // One whole yuan past the largest whole part is refused, while its negative counterpart in
        // the row above fits.
        QTest::newRow("int64 too large") << QVariant(qint64(922337203685478)) << "none";
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12345678901.2345")) << "12345678901.2345";
        QTest::newRow("numeric text negative") << QVariant(QStringLiteral("-0.0050")) << "-0.0050";
        // Numeric text follows the same rounding as parse: 0.00015 goes to the even 0.0002.
        QTest::newRow("numeric text more places") << QVariant(QStringLiteral("0.00015")) << "0.0002";
        QTest::newRow("numeric text one place") << QVariant(QStringLiteral("7.5")) << "7.5000";
        QTest::newRow("numeric text whole") << QVariant(QStringLiteral("-42")) << "-42.0000";
        QTest::newRow("numeric text spaced") << QVariant(QStringLiteral(" 12.5 ")) << "12.5000";
        QTest::newRow("numeric text fifteen digits")
            << QVariant(QStringLiteral("123456789012345.5")) << "123456789012345.5000";
        QTest::newRow("numeric text two signs") << QVariant(QStringLiteral("--1")) << "none";
        QTest::newRow("other text") << QVariant(QStringLiteral("abc")) << "none";
        // Unlike Money::parse, numeric text from the database refuses grouping commas.
        QTest::newRow("grouped text") << QVariant(QStringLiteral("1,234")) << "none";
        // A null QVariant that still has the Double type gives no amount, just like an empty
        // QVariant.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << "none";
        QTest::newRow("no value") << QVariant() << "none";
    }
    void fromVariant() {
        QFETCH(QVariant, value);
        QFETCH(QString, amount);
        const std::optional<Money> m = Money::fromVariant(value);
        QCOMPARE(m ? m->toString() : QStringLiteral("none"), amount);
    }

    // The binary number nearest to a decimal (what a workbook's number cell gets), and the decimal
    // a binary number read from a REAL column stands for.
    void doubles_data() {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<double>("binary");
        QTest::newRow("tenth") << "0.1" << 0.1;
        QTest::newRow("four places") << "1234.5678" << 1234.5678;
        QTest::newRow("negative unit") << "-0.0001" << -0.0001;
        // This value has more significant digits than a double holds, so the expected binary is
        // the nearest one, 1.2345678901234568e23.
        QTest::newRow("beyond 2^53") << "123456789012345678901234.5" << 1.2345678901234568e23;
        QTest::newRow("more places than powers") << "0.00000000000000000000000125" << 1.25e-24;
    }
    void doubles() {
        QFETCH(QString, decimal);
        QFETCH(double, binary);
        const Decimal d = *Decimal::fromText(decimal);
        QCOMPARE(d.toDouble(), binary);
        // Only texts shorter than sixteen characters are checked back through fromDouble, because
        // only for those does the shortest text of the double give the same decimal; this covers
        // the first three rows.
        if (decimal.size() < 16)
            QVERIFY2(*Decimal::fromDouble(binary) == d, qPrintable(Decimal::fromDouble(binary)->toString()));
    }

    void toText_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Text formatting rounds half to even: 1.005 goes to 1.00 and 1.015 to 1.02, unlike
        // shown() and the capitals, which round half away.
        QTest::newRow("fen down to even") << "1.005" << 2 << "1.00";
        QTest::newRow("fen up to even") << "1.015" << 2 << "1.02";
        QTest::newRow("fen 1.025") << "1.025" << 2 << "1.02";
        QTest::newRow("fen above half") << "1.0051" << 2 << "1.01";
        // A negative value that rounds to zero is written without a minus sign.
        QTest::newRow("negative to zero") << "-0.005" << 2 << "0.00";
        QTest::newRow("negative up") << "-0.015" << 2 << "-0.02";
        // 12.5 goes to the even 12 and 13.5 to the even 14.
        QTest::newRow("yuan 12.5") << "12.5" << 0 << "12";
        QTest::newRow("yuan 13.5") << "13.5" << 0 << "14";
        QTest::newRow("carry") << "99.995" << 2 << "100.00";
        QTest::newRow("four places") << "1.2" << 4 << "1.2000";
        QTest::newRow("one place") << "-7.25" << 1 << "-7.2";
        QTest::newRow("largest") << "922337203685477.5807" << 2 << "922337203685477.58";
        // Rounding to whole yuan gives -922337203685478, which is past the money range, yet
        // toString still prints it because the result is only text.
        QTest::newRow("smallest") << "-922337203685477.5807" << 0 << "-922337203685478";
    }
    void toText() {
        QFETCH(QString, amount);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(money(amount).toString(decimals), text);
    }

    void capitals_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("12345.67") << "12345.67"
                                  << "壹万贰仟叁佰肆拾伍元陆角柒分";
        QTest::newRow("zero") << "0"
                              << "零元整";
        QTest::newRow("whole") << "10"
                               << "壹拾元整";
        QTest::newRow("zero inside") << "1005"
                                     << "壹仟零伍元整";
        QTest::newRow("zeros inside") << "100.01"
                                      << "壹佰元零壹分";
        QTest::newRow("no jiao") << "1.05"
                                 << "壹元零伍分";
        QTest::newRow("no fen") << "1.5"
                                << "壹元伍角整";
        QTest::newRow("jiao only") << "0.5"
                                   << "伍角整";
        QTest::newRow("fen only") << "0.05"
                                  << "伍分";
        QTest::newRow("jiao and fen") << "0.56"
                                      << "伍角陆分";
        QTest::newRow("ten thousands") << "20000"
                                       << "贰万元整";
        QTest::newRow("zero after wan") << "10500"
                                        << "壹万零伍佰元整";
        QTest::newRow("wan ending in zeros") << "107000.53"
                                             << "壹拾万柒仟元伍角叁分";
        QTest::newRow("zero group") << "100000001"
                                    << "壹亿零壹元整";
        QTest::newRow("zero group then thousands") << "100001000"
                                                   << "壹亿零壹仟元整";
        QTest::newRow("zeros in both groups") << "2000010"
                                              << "贰佰万零壹拾元整";
        QTest::newRow("wan yi") << "1000000000000"
                                << "壹万亿元整";
        QTest::newRow("negative") << "-3.2"
                                  << "负叁元贰角整";
        QTest::newRow("negative rounds to zero") << "-0.001"
                                                 << "零元整";
        // the fen as every amount is shown: half away from zero
        QTest::newRow("fen half up from even") << "0.125"
                                               << "壹角叁分";
        QTest::newRow("fen half up from odd") << "0.135"
                                              << "壹角肆分";
        QTest::newRow("fen below half") << "174.0449"
                                        << "壹佰柒拾肆元零肆分";
        // Rounding 9.995 to the fen carries into the yuan: 10.00 gives 壹拾元整.
        QTest::newRow("rounds to a whole yuan") << "9.995"
                                                << "壹拾元整";
        QTest::newRow("largest") << "922337203685477.5807"
                                 << "玖佰贰拾贰万亿叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分";
    }
    void capitals() {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        QCOMPARE(moneyCapitals(money(amount)), text);
    }

    // An amount bound into a money column reads back as the same amount on either engine, and
    // the column holds a number that the database compares and sums as one.
    void databaseRoundTrip() {
        // The checks below count rows and compare them with amounts.size(), so the table has to
        // start empty when this TestDb opens it.
        TestDb db;
        QVERIFY(db.ok());
        const QStringList amounts = {"12345678901.2345", "0.0001", "-0.005", "99999999999.9999",
                                     "-123456789.0123",  "0.1",    "0.2"};
        QSqlQuery q(Database::db());
        for (const QString &a : amounts) {
            // F_Code holds the amount's own text, so each row read back can be matched with what
            // was bound without relying on row order.
            q.prepare(QStringLiteral("insert into wg_salaryREC (F_Code, F_gz100) values (?, ?)"));
            q.addBindValue(a);
            // The amount is bound as toSqlValue() and not as a string, so the column holds a
            // number on either engine.
            q.addBindValue(money(a).toSqlValue());
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QVERIFY(q.exec(QStringLiteral("select F_Code, F_gz100 from wg_salaryREC")));
        int rows = 0;
        while (q.next()) {
            const std::optional<Money> back = Money::fromVariant(q.value(1));
            QVERIFY2(back, qPrintable(q.value(0).toString()));
            // The expected value is the text run through money(), so -0.005 must come back as
            // -0.0050 and 0.1 as 0.1000.
            QCOMPARE(back->toString(), money(q.value(0).toString()).toString());
            ++rows;
        }
        QCOMPARE(rows, amounts.size());

        // numbers, not texts: compared with a number and summed by the database
        QVERIFY(
            q.exec(QStringLiteral("select count(*) from wg_salaryREC where F_gz100 > -1 and F_gz100 < 1")));
        QVERIFY(q.next());
        // 0.0001, -0.005, 0.1 and 0.2 lie strictly between -1 and 1, which makes four rows.
        QCOMPARE(q.value(0).toInt(), 4);
        q.prepare(QStringLiteral("select sum(F_gz100) from wg_salaryREC where F_Code in (?, ?)"));
        q.addBindValue(QStringLiteral("0.1"));
        q.addBindValue(QStringLiteral("0.2"));
        QVERIFY(q.exec() && q.next());
        // On a double column the database's own sum is 0.30000000000000004; read by its shortest
        // text and rounded at four places it is 0.3000.
        QCOMPARE(Money::fromVariant(q.value(0))->toString(), QStringLiteral("0.3000"));
        // a bound amount finds its row
        q.prepare(QStringLiteral("select F_Code from wg_salaryREC where F_gz100 = ?"));
        // An equality match on a bound amount only finds the row if binding the same amount gives
        // exactly the stored number.
        q.addBindValue(money("-0.005").toSqlValue());
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("-0.005"));
        // an invalid amount is refused by the column, never written as something else
        q.prepare(QStringLiteral("insert into wg_salaryREC (F_Code, F_gz100) values (?, ?)"));
        q.addBindValue(QStringLiteral("x"));
        // The invalid amount must make the insert fail rather than store zero or some other number
        // in the column.
        q.addBindValue(Money::invalid().toSqlValue());
        QVERIFY(!q.exec());
    }

    // The server's numeric(19,4) holds all nineteen digits of an amount bound as text; read as
    // numeric text (high precision) they come back unchanged.
    void serverKeepsNineteenDigits() {
        // The embedded engine cannot hold nineteen significant digits, so this test runs only
        // against the server.
        if (!TestDb::onServer())
            QSKIP("the embedded engine's REAL columns hold doubles (about sixteen digits)");
        TestDb db;
        QVERIFY(db.ok());
        const QStringList amounts = {"922337203685477.5807", "-123456789012345.6789", "0.0001"};
        QSqlQuery q(Database::db());
        for (const QString &a : amounts) {
            q.prepare(QStringLiteral("insert into wg_salaryREC (F_Code, F_gz100) values (?, ?)"));
            q.addBindValue(a);
            // Each amount has nineteen significant digits or is tiny; bound through toSqlValue,
            // every digit has to reach the numeric(19,4) column.
            q.addBindValue(money(a).toSqlValue());
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // With HighPrecision, Qt returns numeric values as text instead of converting them to
        // double; it has to be set before exec, and the values then go through fromVariant's
        // numeric-text path.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QVERIFY(q.exec(QStringLiteral("select F_Code, F_gz100 from wg_salaryREC")));
        int rows = 0;
        while (q.next()) {
            // The comparison covers every digit, including those past the sixteen or so a double
            // keeps.
            QCOMPARE(Money::fromVariant(q.value(1))->toString(), money(q.value(0).toString()).toString());
            ++rows;
        }
        QCOMPARE(rows, amounts.size());
    }
};

// The .moc include after this line supplies the meta-object code Q_OBJECT needs for the slots to
// be found as tests.
REGISTER_TEST(TestMoney)
#include "tst_money.moc"
