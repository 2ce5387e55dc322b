/*
 * Checks a wage card number typed by a clerk. check() strips separators with normalized(), then
 * tests for emptiness, non-digits, length and the Luhn digit, in that order. problemText() turns
 * the first failure into the clerk's message.
 */
#include "bankcard.h"

namespace bankcard {

QString normalized(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QChar(0x3000))
            out += c;
    return out;
}

bool luhnValid(const QString &digits) {
    int sum = 0;
    bool twice = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = digits.at(i).unicode() - '0';
        if (d < 0 || d > 9)
            return false;
        // Every second digit from the right is doubled, so the last digit never is; "79927398713"
        // sums to 70 and passes.
        if (twice) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return !digits.isEmpty() && sum % 10 == 0;
}

Problem check(const QString &text) {
    const QString n = normalized(text);
    if (n.isEmpty())
        return Problem::Empty;
    for (const QChar c : n)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Problem::NotDigits;
    // Tested after the digit test, so "12a" reports NotDigits rather than Length.
    if (n.size() < 15 || n.size() > 19)
        return Problem::Length;
    return luhnValid(n) ? Problem::None : Problem::CheckDigit;
}

QString problemText(Problem problem, const QString &text) {
    const QString shown = text.trimmed();
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::Empty:
        return QStringLiteral("没有工资卡号");
    case Problem::NotDigits:
        return QStringLiteral("工资卡号“%1”只能由数字组成").arg(shown);
    case Problem::Length:
        return QStringLiteral("工资卡号“%1”有 %2 位，银行卡号应为 15 至 19 位")
            .arg(shown)
            .arg(normalized(text).size());
    case Problem::CheckDigit:
        return QStringLiteral("工资卡号“%1”的校验位不对，可能有数字输错或前后颠倒").arg(shown);
    }
    return QString();
}

} // namespace bankcard
