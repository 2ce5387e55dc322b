#pragma once
#include <QString>

// Number display formats and rounding shared by every window.

// The amount in Chinese capital numerals (壹千贰佰叁拾肆元伍角陆分). Amounts of 10^12 or more
// cannot be written and give an empty text.
QString MoneyMinToBig(double amount);
// Builds the session's FmtAmount, FmtPrice and FmtTotal from its decimal places.
void BuildNumberFormats();
// The display format for quantities ("0.##") / totals (",0.00##") of places decimals.
QString AmountFormat(int places);
QString PriceFormat(int places);
// The display format of unit prices and rates: places decimals always shown and the others up to
// the four a price keeps when they are not zero (",0.00##" for 2), so that 0.085 shows as 0.085
// and never as a rounded 0.09.
QString RateFormat(int places);
// Formats value by a number pattern such as "0.##", ",0.00" or ",0.00##": "," anywhere asks for
// thousands separators, each "0" after the point is a digit always shown, each "#" one shown
// when not zero; rounding is half away from zero on the decimal value.
QString FormatFloat(const QString &pattern, double value);
// Rounds value to places decimals, half away from zero, on its shortest decimal text.
double RoundHalfUp(double value, int places);
// Rounds a money value to four places, half to even, as every stored amount is.
double RoundMoney(double value);
