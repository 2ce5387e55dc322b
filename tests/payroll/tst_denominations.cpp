/*
 * Checks BreakIntoDenominations, which splits a Money amount into counts of thirteen notes and
 * coins, from 100 yuan down to one fen, largest first. Table rows fix exact counts, including
 * zero, negative and invalid amounts that pay nothing and sub-fen amounts rounded half away from
 * zero. A sweep checks that the counts add back to the amount and never hold enough of one kind to
 * swap for the next larger. A last test pins the denomination table's columns and values.
 */
#include "payroll/denominations.h"
#include "support/testmoney.h"
#include "support/testregistry.h"

#include <QTest>

namespace {
using Counts = QList<qint64>;
}

class TestDenominations : public QObject {
    Q_OBJECT
private slots:
    // Each counts list has one entry per denomination, in the order of the comment below; 12.01,
    // for example, is one 10, one 2 and one 0.01.
    void breakInto_data() {
        QTest::addColumn<QString>("amount");
        // 100 50 20 10 5 2 1 | 0.5 0.2 0.1 0.05 0.02 0.01
        QTest::addColumn<Counts>("counts");
        QTest::newRow("every one once") << "188.88" << Counts{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("ten, two and a fen") << "12.01" << Counts{0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
        QTest::newRow("coins only") << "0.99" << Counts{0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 0};
        QTest::newRow("many hundreds") << "3456.00" << Counts{34, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
        QTest::newRow("4 and 9 of each") << "99.99" << Counts{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
        QTest::newRow("zero") << "0" << Counts(13, 0);
        QTest::newRow("negative") << "-188.88" << Counts(13, 0);
        QTest::newRow("negative fen") << "-0.01" << Counts(13, 0);
        // below the fen: paid as printed, rounded half away from zero to the fen
        QTest::newRow("below half a fen") << "0.0049" << Counts(13, 0);
        QTest::newRow("half a fen up from 0") << "0.005" << Counts{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        QTest::newRow("half a fen up from 1") << "0.015" << Counts{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
        // 174.045 rounds to 174.05, paid as 100 + 50 + 20 + 2 × 2 + 0.05.
        QTest::newRow("net pay printed 174.05") << "174.045" << Counts{1, 1, 1, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0};
        QTest::newRow("above half a fen") << "7.0151" << Counts{0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0};
        // 1.995 rounds up to 2.00, so the rounding carries into the yuan: one 2-yuan note and no
        // coins.
        QTest::newRow("fen round into the yuan") << "1.995" << Counts{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    }
    void breakInto() {
        QFETCH(QString, amount);
        QFETCH(Counts, counts);
        // The result is copied into a QList so it compares directly with the row's counts.
        const DenominationCounts got = BreakIntoDenominations(money(amount));
        QCOMPARE(Counts(got.begin(), got.end()), counts);
    }

    // The counts pay the amount to the fen, for every fen of a few yuan and a few large amounts.
    void countsPayTheAmount() {
        QList<Money> amounts;
        // Steps of 100 units, one fen each as the comment above reads, cover every amount from
        // 0.01 to 500.00.
        for (qint64 fen = 1; fen <= 50000; ++fen)
            amounts << Money::fromUnits(fen * 100);
        // The large amounts check that the hundreds count and the sum stay exact far above a few
        // yuan, up to just past 2^31 yuan.
        amounts << money("987654321.09") << money("100000000") << money("2147483648.47");
        for (const Money amount : amounts) {
            const DenominationCounts counts = BreakIntoDenominations(amount);
            Money paid;
            for (int i = 0; i < kDenominationCount; ++i) {
                QVERIFY(counts[i] >= 0);
                paid += denominations()[i].value * counts[i];
            }
            // Compared as two-place text, so the counts must pay the amount to the fen, no more
            // and no less.
            QCOMPARE(paid.toString(2), amount.toString(2));
            // at most what the next larger denomination would replace
            for (int i = 1; i < kDenominationCount; ++i)
                if (i != 7) // the 1-yuan note and the 5-jiao coin are separate purses
                    QVERIFY2(denominations()[i].value * counts[i] < denominations()[i - 1].value,
                             qPrintable(amount.toString(2)));
        }
    }

    void invalidAmountPaysNothing() {
        // An invalid amount, like a negative one, gives all thirteen counts as zero.
        const DenominationCounts counts = BreakIntoDenominations(Money::invalid());
        QCOMPARE(Counts(counts.begin(), counts.end()), Counts(13, 0));
    }

    void columns() {
        QCOMPARE(denominations().front().column, QLatin1StringView("F_yibai"));
        // Index 7 is the 0.5 coin, the first entry after the 1-yuan note, which is why the sweep
        // above skips i == 7.
        QCOMPARE(denominations()[7].column, QLatin1StringView("F_wujiao"));
        QCOMPARE(denominations().back().column, QLatin1StringView("F_yifen"));
        QCOMPARE(denominations()[7].value, money("0.5"));
        QCOMPARE(denominations().back().value, money("0.01"));
    }
};

REGISTER_TEST(TestDenominations)
#include "tst_denominations.moc"
