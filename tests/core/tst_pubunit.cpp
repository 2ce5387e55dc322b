/*
 * Tests the number and text helpers used by windows and reports. MoneyMinToBig writes an amount in
 * Chinese capitals. Four formatting paths must give the same text for one pattern and value:
 * FormatFloat with a double, FormatStored with a QVariant, FormatDecimal with a Decimal, and
 * FormatMoney with a Money. StoredDecimal recovers the exact number behind a database or grid
 * value. BuildNumberFormats derives the session's amount, price and total patterns from their
 * decimal places. numberFormats writes into the shared session() and resets it afterwards so later
 * tests see the defaults. Smaller checks cover PeriodCaption, IsValidEmail and GetPictureType.
 */
#include "core/inputchecks.h"
#include "core/numberformat.h"
#include "core/periodpicker.h"
#include "core/session.h"
#include "support/testregistry.h"

#include <QTest>

class TestPubUnit : public QObject {
    Q_OBJECT
private slots:
    // The rows show that zero digits inside the amount keep their unit ("1005" gives 零佰零拾) and
    // that a whole amount ends in 整. An amount with cents writes both 角 and 分, even when one of
    // them is zero ("10.5" ends 伍角零分).
    void moneyMinToBig_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("1234.56") << "1234.56" << QString("壹千贰佰叁拾肆元伍角陆分");
        QTest::newRow("1005") << "1005" << QString("壹千零佰零拾伍元整");
        QTest::newRow("10.5") << "10.5" << QString("壹拾零元伍角零分");
        QTest::newRow("0") << "0" << QString("零元整");
        // The sign is not written: -3.2 gives the same text as 3.2.
        QTest::newRow("sign dropped") << "-3.2" << QString("叁元贰角零分");
        // 1.005 rounds half up to 1.01, so the last place becomes 壹分.
        QTest::newRow("rounded half up") << "1.005" << QString("壹元零角壹分");
        // 9.999 rounds to 10.00, which has no cents and so ends in 整 instead of 角分.
        QTest::newRow("rounds to whole") << "9.999" << QString("壹拾零元整");
        QTest::newRow("ten thousands") << "20000" << QString("贰万零千零佰零拾零元整");
        QTest::newRow("largest") << "999999999999.99"
                                 << QString("玖千玖佰玖十玖亿玖千玖佰玖拾玖万玖千玖佰玖拾玖元玖角玖分");
        // Amounts of 10^12 or more give empty text. The next row rounds 999999999999.995 up to
        // 10^12 and is refused in the same way.
        QTest::newRow("10^12 refused") << "1000000000000" << QString();
        QTest::newRow("rounds up to 10^12") << "999999999999.995" << QString();
        // Empty text does not parse, so value_or supplies Money::invalid(), which also gives empty
        // text.
        QTest::newRow("invalid") << "" << QString();
    }
    void moneyMinToBig() {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        QCOMPARE(MoneyMinToBig(Money::parse(amount).value_or(Money::invalid())), text);
    }

    // An amount by a pattern, and the same number held as a double (a quantity, a grid's value):
    // both round the decimal value as written, half away from zero.
    void formatNumber_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // In the patterns, "0" before the point is the required integer digit, "0" after it a
        // required place, "#" an optional place, and a leading "," asks for thousands separators;
        // for example "5" under "0.##" has no places left to show.
        QTest::newRow("0.## whole") << "0.##"
                                    << "5"
                                    << "5";
        QTest::newRow("0.## one place") << "0.##"
                                        << "5.1"
                                        << "5.1";
        QTest::newRow("0.## rounds") << "0.##"
                                     << "2.345"
                                     << "2.35";
        // "0." has no decimal places, so 2.5 rounds half away from zero to 3.
        QTest::newRow("0. no places") << "0."
                                      << "2.5"
                                      << "3";
        QTest::newRow(",0.00 thousands") << ",0.00"
                                         << "1234567.891"
                                         << "1,234,567.89";
        QTest::newRow(",0.00 small") << ",0.00"
                                     << "0.5"
                                     << "0.50";
        QTest::newRow(",0.00 negative") << ",0.00"
                                        << "-1234.5"
                                        << "-1,234.50";
        // Four places at most, two always: 1.23456 rounds to 1.2346, 1.2 is padded to 1.20, and
        // 1000.125 keeps its third place.
        QTest::newRow(",0.00## optional") << ",0.00##"
                                          << "1.23456"
                                          << "1.2346";
        QTest::newRow(",0.00## trims") << ",0.00##"
                                       << "1.2"
                                       << "1.20";
        QTest::newRow(",0.00## three") << ",0.00##"
                                       << "1000.125"
                                       << "1,000.125";
        // -0.001 rounds to zero and the minus sign is dropped, giving "0.00" rather than "-0.00".
        QTest::newRow("negative zero") << ",0.00"
                                       << "-0.001"
                                       << "0.00";
        // As a double, 1.005 lies just below 1.005, yet the expected text is 1.01, so the double
        // paths must round the decimal as written and not its binary value.
        QTest::newRow("binary half") << "0.00"
                                     << "1.005"
                                     << "1.01";
        // The rounding carry runs through every nine and adds a digit group: 999999.995 becomes
        // 1,000,000.00.
        QTest::newRow("carry through nines") << ",0.00"
                                             << "999999.995"
                                             << "1,000,000.00";
    }
    void formatNumber() {
        QFETCH(QString, pattern);
        QFETCH(QString, value);
        QFETCH(QString, text);
        // Every path must give the row's text: a double, a double inside a QVariant, the text
        // inside a QVariant as an exact numeric column returns it, and a Decimal parsed from the
        // text.
        QCOMPARE(FormatFloat(pattern, value.toDouble()), text);
        QCOMPARE(FormatStored(pattern, QVariant(value.toDouble())), text);
        QCOMPARE(FormatStored(pattern, QVariant(value)), text); // an exact numeric column's text
        // The dereference assumes every row's value parses as a Decimal.
        QCOMPARE(FormatDecimal(pattern, *Decimal::fromText(value)), text);
        // FormatMoney is compared only when Money parses the value and holds it unchanged; rows
        // Money cannot hold exactly skip that comparison.
        if (const auto amount = Money::parse(value);
            amount && amount->toDecimal() == *Decimal::fromText(value))
            QCOMPARE(FormatMoney(pattern, *amount), text);
    }

    // Amounts beyond the fifteen digits a double keeps are shown exactly.
    void formatMoneyIsExact() {
        // Nineteen significant digits, more than a double keeps, so only the Money and exact-text
        // paths can show every digit.
        const Money big = *Money::parse("123456789012345.6789");
        QCOMPARE(FormatMoney(",0.00##", big), QString("123,456,789,012,345.6789"));
        QCOMPARE(FormatStored(",0.00##", QVariant(QString("123456789012345.6789"))),
                 QString("123,456,789,012,345.6789"));
        // An invalid Money formats to empty text under any pattern.
        QCOMPARE(FormatMoney(",0.00", Money::invalid()), QString());
    }

    // The exact number behind a value as the database or a grid gives it (what exports write).
    void storedDecimal_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("exact"); // empty: no number
        QTest::newRow("numeric text")
            << QVariant(QString(" 123456789012345.6789 ")) << "123456789012345.6789";
        // A double with four or fewer decimal places gives that decimal exactly.
        QTest::newRow("REAL amount") << QVariant(1234.5678) << "1234.5678";
        // a float within its error of four places stands for those
        QTest::newRow("REAL sum of tenths") << QVariant(0.1 + 0.2) << "0.3";
        // Six places are kept when the double holds them, so the result is not always cut to four
        // places.
        QTest::newRow("REAL quantity of six places") << QVariant(1.234567) << "1.234567";
        QTest::newRow("REAL beyond a billion") << QVariant(12345678901.25) << "12345678901.25";
        // Integers convert directly, sign included.
        QTest::newRow("whole number") << QVariant(qint64(-42)) << "-42";
        QTest::newRow("no value") << QVariant() << "";
        // A null QVariant of double type gives no number, the same as an invalid QVariant.
        QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::Double)) << "";
        // Text that is not a decimal number, here Chinese numerals, gives no number.
        QTest::newRow("text") << QVariant(QString("十二")) << "";
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << "";
        QTest::newRow("date") << QVariant(QDate(2024, 1, 1)) << "";
    }
    void storedDecimal() {
        QFETCH(QVariant, value);
        QFETCH(QString, exact);
        const std::optional<Decimal> d = StoredDecimal(value);
        // An empty "exact" column means StoredDecimal must return nullopt; otherwise it must
        // return a value.
        QCOMPARE(d.has_value(), !exact.isEmpty());
        if (d)
            QVERIFY2(*d == *Decimal::fromText(exact), qPrintable(d->toString()));
    }

    // Quantities, prices and totals by their decimal places: a price or rate shows the decimals it
    // holds up to four (0.085 as 0.085), a total the places set.
    void numberFormats_data() {
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("priceShown"); // 0.085 as a price
        // Each row gives the places used for amount, price and total, then the three patterns
        // expected and how a price of 0.085 shows. With 0 places the price still shows 0.085
        // through its optional "#" places. With 4 places the price pads to 0.0850 and the total
        // becomes ",0.00##".
        QTest::newRow("0") << 0 << "0."
                           << ",0.####"
                           << ",0."
                           << "0.085";
        QTest::newRow("2") << 2 << "0.##"
                           << ",0.00##"
                           << ",0.00"
                           << "0.085";
        QTest::newRow("4") << 4 << "0.####"
                           << ",0.0000"
                           << ",0.00##"
                           << "0.0850";
    }
    void numberFormats() {
        QFETCH(int, places);
        QFETCH(QString, amount);
        QFETCH(QString, price);
        QFETCH(QString, total);
        QFETCH(QString, priceShown);
        // Sets the same places for all three kinds so one row can check all three patterns.
        session().iAmount = session().iPrice = session().iTotal = places;
        // Rebuilds FmtAmount, FmtPrice and FmtTotal in the session from iAmount, iPrice and
        // iTotal; the patterns are not updated until this is called.
        BuildNumberFormats();
        QCOMPARE(session().FmtAmount, amount);
        QCOMPARE(session().FmtPrice, price);
        QCOMPARE(session().FmtTotal, total);
        QCOMPARE(FormatFloat(session().FmtPrice, 0.085), priceShown);
        // Puts back a default Session, because session() is shared by every later test and by the
        // report rendering that reads FmtTotal.
        session() = Session();
    }

    void periodCaption() {
        // The third argument is the caption's prefix before 日期, and an empty or blank prefix
        // becomes 统计. A missing start date reads 启用系统 and a missing end date reads 记帐最后一天. Dates
        // are written as yyyy年MM月dd日 with zero padding.
        QCOMPARE(PeriodCaption(std::nullopt, std::nullopt, "培训"),
                 QString("培训日期：自 启用系统 至 记帐最后一天"));
        QCOMPARE(PeriodCaption(QDate(2026, 1, 5), QDate(2026, 12, 31), ""),
                 QString("统计日期：自 2026年01月05日 至 2026年12月31日"));
        QCOMPARE(PeriodCaption(QDate(2026, 3, 1), std::nullopt, " "),
                 QString("统计日期：自 2026年03月01日 至 记帐最后一天"));
    }

    // Each row gives an address and whether it is accepted. The rows expect a non-empty user part,
    // no doubled dot, and a domain whose parts are not too short. A final part of two letters is
    // refused, and so is a user part in Chinese characters.
    void isValidEmail_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "hr@lanhe.com" << true;
        QTest::newRow("no at") << "hr.lanhe.com" << false;
        QTest::newRow("empty user") << "@lanhe.com" << false;
        QTest::newRow("double dot") << "hr@lanhe..com" << false;
        QTest::newRow("short domain") << "hr@a.c" << false;
        QTest::newRow("short after dot") << "hr@lanhe.cn" << false;
        QTest::newRow("chinese") << "人事@lanhe.com" << false;
    }
    void isValidEmail() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(text), valid);
    }

    // The extension decides the number and its case is ignored (.BMP, .Jpg); .jpeg and .jpg give
    // the same number, and .png falls to 0.
    void pictureType() {
        QCOMPARE(GetPictureType("a.BMP"), 1);
        QCOMPARE(GetPictureType("a.jpeg"), 2);
        QCOMPARE(GetPictureType("a.Jpg"), 2);
        QCOMPARE(GetPictureType("a.gif"), 3);
        QCOMPARE(GetPictureType("a.png"), 0);
    }
};

// Adds the class to the test registry so the test runner executes it.
REGISTER_TEST(TestPubUnit)
#include "tst_pubunit.moc"
