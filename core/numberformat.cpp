#include "numberformat.h"

#include "session.h"

#include <QLocale>
#include <QVarLengthArray>
#include <cmath>

namespace {

// The digits of a number without its sign, as plain decimal text ("1234.5"): a double by its
// shortest decimal text, never its binary expansion.
QString magnitudeText(double value) {
    return QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
}
QString magnitudeText(const Decimal &value) {
    QString text = value.toString();
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}

// The digits of a magnitude (plain decimal text) rounded half away from zero to places
// decimals: integer part and fraction text.
void roundDecimal(const QString &text, int places, QString *intPart, QString *fracPart) {
    const int dot = text.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? text : text.left(dot);
    QString fp = dot < 0 ? QString() : text.mid(dot + 1);
    if (fp.size() > places) {
        const bool up = fp.at(places) >= QLatin1Char('5');
        fp.truncate(places);
        if (up) {
            QString digits = ip + fp;
            int i = digits.size() - 1;
            while (i >= 0) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                    --i;
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                digits.prepend(QLatin1Char('1'));
            ip = digits.left(digits.size() - fp.size());
            fp = digits.right(fp.size());
        }
    }
    while (fp.size() < places)
        fp += QLatin1Char('0');
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    *intPart = ip;
    *fracPart = fp;
}

// A display pattern's parts: thousands separators, the least integer digits and the least and
// most decimals. Read once for the many cells of a column shown with the same pattern.
struct PatternParts {
    bool thousands = false;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
};

PatternParts patternParts(const QString &pattern) {
    thread_local QString lastPattern;
    thread_local PatternParts last;
    thread_local bool known = false;
    if (known && pattern == lastPattern)
        return last;
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    PatternParts p;
    p.thousands = intPat.contains(QLatin1Char(','));
    p.minInt = int(intPat.count(QLatin1Char('0')));
    p.minFrac = int(fracPat.count(QLatin1Char('0')));
    p.maxFrac = p.minFrac + int(fracPat.count(QLatin1Char('#')));
    lastPattern = pattern;
    last = p;
    known = true;
    return p;
}

// The number whose magnitude is text (negative when negative) by a pattern: see FormatFloat.
// The digits are rounded half away from zero to the pattern's most decimals, trailing zeros
// dropped down to its least decimals, and the integer part padded to its least digits.
QString formatMagnitude(const QString &pattern, const QString &text, bool negative) {
    const PatternParts p = patternParts(pattern);
    const int dot = int(text.indexOf(QLatin1Char('.')));
    const int intLen = dot < 0 ? int(text.size()) : dot;
    const int fracLen = dot < 0 ? 0 : int(text.size()) - dot - 1;
    // the integer digits, then exactly maxFrac decimals
    QVarLengthArray<char16_t, 64> d;
    for (int i = 0; i < intLen; ++i)
        d.append(text.at(i).unicode());
    for (int i = 0; i < p.maxFrac; ++i)
        d.append(i < fracLen ? text.at(dot + 1 + i).unicode() : u'0');
    int ipLen = intLen;
    if (fracLen > p.maxFrac && text.at(dot + 1 + p.maxFrac) >= QLatin1Char('5')) {
        int i = int(d.size()) - 1;
        while (i >= 0 && d[i] == u'9')
            d[i--] = u'0';
        if (i >= 0) {
            ++d[i];
        } else {
            d.insert(d.begin(), u'1');
            ++ipLen;
        }
    }
    if (ipLen == 0) {
        d.insert(d.begin(), u'0');
        ipLen = 1;
    }
    int fpLen = p.maxFrac;
    while (fpLen > p.minFrac && d[ipLen + fpLen - 1] == u'0')
        --fpLen;
    int ipStart = 0;
    while (ipLen - ipStart > 1 && d[ipStart] == u'0')
        ++ipStart;
    int ipCount = ipLen - ipStart;
    if (ipCount == 1 && d[ipStart] == u'0' && p.minInt == 0)
        ipCount = 0;
    const int pad = qMax(0, p.minInt - ipCount);
    const int intDigits = pad + ipCount;

    bool zero = true;
    QString out;
    out.reserve(intDigits + intDigits / 3 + fpLen + 3);
    if (negative)
        out += QLatin1Char('-');
    for (int k = 0; k < intDigits; ++k) {
        if (p.thousands && k > 0 && (intDigits - k) % 3 == 0)
            out += QLatin1Char(',');
        const char16_t c = k < pad ? u'0' : d[ipStart + k - pad];
        zero = zero && c == u'0';
        out += QChar(c);
    }
    if (fpLen > 0) {
        out += QLatin1Char('.');
        for (int k = 0; k < fpLen; ++k) {
            const char16_t c = d[ipLen + k];
            zero = zero && c == u'0';
            out += QChar(c);
        }
    }
    if (negative && zero)
        out.remove(0, 1);
    if (out.isEmpty())
        out = QStringLiteral("0");
    return out;
}

} // namespace

QString MoneyMinToBig(Money amount) {
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QStringList units = {QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"),
                                      QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("千"),
                                      QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"),
                                      QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
                                      QStringLiteral("佰"), QStringLiteral("千")};
    if (!amount.isValid())
        return QString();
    QString ip, fp;
    roundDecimal(magnitudeText(amount.toDecimal()), 2, &ip, &fp);
    const QString text = ip + fp; // digits without the point
    if (ip.size() > 12)
        return QString(); // 10^12 and more cannot be written with these units
    QString result;
    for (int k = 0; k < text.size(); ++k) {
        const QChar ch = text.at(text.size() - 1 - k);
        result.prepend(digits.at(ch.digitValue()) + units.at(k));
    }
    if (fp == QLatin1String("00"))
        result = result.left(result.size() - 4) + QStringLiteral("整");
    return result;
}

QString AmountFormat(int places) {
    return QStringLiteral("0.") + QString(qMax(0, places), QLatin1Char('#'));
}

QString PriceFormat(int places) {
    QString f = QStringLiteral(",0.");
    for (int i = 0; i < places; ++i)
        f += i < 2 ? QLatin1Char('0') : QLatin1Char('#');
    return f;
}

QString RateFormat(int places) {
    const int fixed = qBound(0, places, 4);
    return QStringLiteral(",0.") + QString(fixed, QLatin1Char('0')) + QString(4 - fixed, QLatin1Char('#'));
}

void BuildNumberFormats() {
    Session &s = session();
    s.FmtAmount = AmountFormat(s.iAmount);
    s.FmtPrice = RateFormat(s.iPrice);
    s.FmtTotal = PriceFormat(s.iTotal);
}

QString FormatFloat(const QString &pattern, double value) {
    if (!std::isfinite(value))
        return QString();
    return formatMagnitude(pattern, magnitudeText(value), value < 0);
}

QString FormatDecimal(const QString &pattern, const Decimal &value) {
    return formatMagnitude(pattern, magnitudeText(value), value.sign() < 0);
}

QString FormatMoney(const QString &pattern, Money amount) {
    return amount.isValid() ? FormatDecimal(pattern, amount.toDecimal()) : QString();
}

std::optional<Decimal> StoredDecimal(const QVariant &value) {
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Decimal::fromText(value.toString().trimmed());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Decimal::fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(value.toDouble());
    default:
        return std::nullopt;
    }
}

QString FormatStored(const QString &pattern, const QVariant &value) {
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        if (const auto exact = Decimal::fromText(value.toString().trimmed()))
            return FormatDecimal(pattern, *exact);
    }
    return FormatFloat(pattern, value.toDouble());
}
