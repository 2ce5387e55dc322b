#pragma once
#include "money.h"

#include <QString>
#include <QVariant>

// Number display formats and rounding shared by every window.

// The amount in Chinese capital numerals, one digit and its unit after another as report
// templates have always written them (壹千贰佰叁拾肆元伍角陆分, 壹千零佰零拾伍元整), to the fen as
// it is shown (Money::shown); the sign is dropped. Amounts of 10^12 or more cannot be written
// and give an empty text, as does an invalid amount. (Payslips use moneyCapitals.)
QString MoneyMinToBig(Money amount);
// Builds the session's FmtAmount, FmtPrice and FmtTotal from its decimal places.
void BuildNumberFormats();
// The display format for quantities ("0.##") / totals (",0.00##") of places decimals.
QString AmountFormat(int places);
QString PriceFormat(int places);
// The display format of unit prices and rates: places decimals always shown and the others up to
// the four a price keeps when they are not zero (",0.00##" for 2), so that 0.085 shows as 0.085
// and never as a rounded 0.09.
QString RateFormat(int places);
// Formats an exact number by a number pattern such as "0.##", ",0.00" or ",0.00##": "," anywhere
// asks for thousands separators, each "0" after the point is a digit always shown, each "#" one
// shown when not zero; rounding is half away from zero (四舍五入), as Money::shown rounds.
QString FormatDecimal(const QString &pattern, const Decimal &value);
// An amount by a pattern (FormatDecimal); empty for an invalid amount.
QString FormatMoney(const QString &pattern, Money amount);
// The exact number a value holds as the database or a grid gives it: numeric text (an exact
// numeric column) exactly as written, a whole number as it is, a binary number as the decimal it
// stands for (Decimal::fromDouble: REAL columns give back amounts written with four places);
// nullopt for no value and anything that is not a number.
std::optional<Decimal> StoredDecimal(const QVariant &value);
// A value as the database or a grid holds it by a pattern: numeric text (an exact numeric column)
// exactly as written, anything else as a number (FormatFloat).
QString FormatStored(const QString &pattern, const QVariant &value);
// A quantity, hours or another measured number by a pattern, on its shortest decimal text (0.1
// is 0.1, never its binary expansion); empty when it is not a finite number.
QString FormatFloat(const QString &pattern, double value);
