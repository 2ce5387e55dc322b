#pragma once
#include <QString>

// Wage card numbers (工资卡号). A bank card number of the UnionPay scheme is 15 to 19 digits, the
// last of them the Luhn check digit over the others; one transposed or mistyped digit fails it.
namespace bankcard {

enum class Problem { None, Empty, NotDigits, Length, CheckDigit };

// The number as banks want it: spaces and hyphens a clerk types between groups taken out.
QString normalized(const QString &text);
// What is wrong with the card number text (after normalized()); None for a good number.
Problem check(const QString &text);
// The clerk's message for a problem of text ("工资卡号“…”…"); empty for None.
QString problemText(Problem problem, const QString &text);
// Whether the digits pass the Luhn check (the last digit checks the others).
bool luhnValid(const QString &digits);

} // namespace bankcard
