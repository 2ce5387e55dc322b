/*
 * Describes the 13 notes and coins that wages are paid out in, and splits one amount into counts
 * of each. denominations() pairs each value with its count column. BreakIntoDenominations fills
 * counts in the same order, and its two local value tables must stay in step with that list.
 */
#include "payroll/denominations.h"

// Built once on first call; its order (largest first) fixes the index of every count.
const std::array<Denomination, kDenominationCount> &denominations() {
    static const std::array<Denomination, kDenominationCount> list = {{
        {Money::fromYuan(100), QLatin1StringView("F_yibai")},
        {Money::fromYuan(50), QLatin1StringView("F_wushi")},
        {Money::fromYuan(20), QLatin1StringView("F_ershi")},
        {Money::fromYuan(10), QLatin1StringView("F_yishi")},
        {Money::fromYuan(5), QLatin1StringView("F_wuyuan")},
        {Money::fromYuan(2), QLatin1StringView("F_eryuan")},
        {Money::fromYuan(1), QLatin1StringView("F_yiyuan")},
        {Money::fromUnits(5000), QLatin1StringView("F_wujiao")},
        {Money::fromUnits(2000), QLatin1StringView("F_erjiao")},
        {Money::fromUnits(1000), QLatin1StringView("F_yijiao")},
        {Money::fromUnits(500), QLatin1StringView("F_wufen")},
        {Money::fromUnits(200), QLatin1StringView("F_erfen")},
        {Money::fromUnits(100), QLatin1StringView("F_yifen")},
    }};
    return list;
}

DenominationCounts BreakIntoDenominations(Money amount) {
    DenominationCounts counts{};
    // Zero, negative and invalid amounts all return thirteen zeros.
    if (!amount.isValid() || amount.units() <= 0)
        return counts;
    // the fen as the amount is shown and printed, so that the counts add up to the printed pay
    const Money paid = amount.shown(2);
    // Rounding can itself yield an invalid value, which also pays nothing.
    if (!paid.isValid())
        return counts;
    constexpr qint64 unitsPerFen = Money::kUnitsPerYuan / 100;
    qint64 yuan = paid.units() / Money::kUnitsPerYuan;
    // Example: 174.05 gives yuan 174 and fen 5. The notes are 100×1, 50×1, 20×1, 2×2; the coins
    // are one 5-fen.
    qint64 fen = paid.units() % Money::kUnitsPerYuan / unitsPerFen;

    // Notes take the whole yuan, coins the fen; neither spills into the other.
    static constexpr qint64 yuanNotes[] = {100, 50, 20, 10, 5, 2, 1};
    static constexpr qint64 fenCoins[] = {50, 20, 10, 5, 2, 1};
    // i runs over 7 notes then 6 coins, 13 slots in all, matching kDenominationCount.
    int i = 0;
    for (const qint64 v : yuanNotes) {
        counts[i++] = yuan / v;
        yuan %= v;
    }
    for (const qint64 v : fenCoins) {
        counts[i++] = fen / v;
        fen %= v;
    }
    return counts;
}
