#pragma once
#include "core/money.h"

#include <QLatin1StringView>
#include <array>

// The notes and coins wages are paid out in, largest first: 100, 50, 20, 10, 5, 2 and 1 yuan,
// 5, 2 and 1 jiao, 5, 2 and 1 fen.
struct Denomination {
    Money value;
    QLatin1StringView column; // its count column in tempWagePutOut
};
constexpr int kDenominationCount = 13;
const std::array<Denomination, kDenominationCount> &denominations();

// How many notes and coins of each denomination (in the order of denominations()) pay one amount,
// always as many of the largest as fit. The amount is paid as it is shown and printed: rounded to
// the fen half away from zero (Money::shown), whole yuan with notes and the fen with coins, so
// that a net pay of 174.045 printed as 174.05 is paid as 174.05. Nothing is paid out for an
// amount of 0 or below, or one below half a fen; an invalid amount pays nothing either.
using DenominationCounts = std::array<qint64, kDenominationCount>;
DenominationCounts BreakIntoDenominations(Money amount);
