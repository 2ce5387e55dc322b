#include "money.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

using u128 = unsigned __int128;
using u64 = quint64;

constexpr int kMaxPow = 38; // 10^38 is the largest power of ten below 2^128

struct Pow10Table {
    u128 v[kMaxPow + 1];
    constexpr Pow10Table() : v() {
        u128 r = 1;
        for (int i = 0; i <= kMaxPow; ++i) {
            v[i] = r;
            r *= 10;
        }
    }
};
constexpr Pow10Table kPow10;

constexpr u128 pow10(int k) {
    return kPow10.v[k];
}

constexpr u128 kLimit = pow10(Decimal::kDigits); // magnitudes stay below it
constexpr int kSnapDigits = 32;                  // digits an approximate value is rounded to first

int bitLength(u128 x) {
    const u64 hi = u64(x >> 64);
    if (hi)
        return 128 - __builtin_clzll(hi);
    const u64 lo = u64(x);
    return lo ? 64 - __builtin_clzll(lo) : 0;
}

// Number of decimal digits of x (0 for 0).
int digitCount(u128 x) {
    if (x == 0)
        return 0;
    const int t = (bitLength(x) * 1233) >> 12; // about bits × log10(2)
    return t + (x >= pow10(t) ? 1 : 0);
}

// x with its last k digits dropped. When a dropped digit is not zero and the last kept digit is
// 0 or 5, that digit is raised by one: the shortened value then still tells a later rounding to
// fewer digits which side of a half-way point the exact value lies on.
u128 dropDigits(u128 x, int k, bool sticky = false, bool *dropped = nullptr) {
    if (k <= 0) {
        if (dropped)
            *dropped = sticky;
        return x;
    }
    u128 q = 0;
    if (k > kMaxPow) {
        sticky = sticky || x != 0;
    } else {
        q = x / pow10(k);
        sticky = sticky || x % pow10(k) != 0;
    }
    if (sticky) {
        const int last = int(q % 10);
        if (last == 0 || last == 5)
            ++q;
    }
    if (dropped)
        *dropped = sticky;
    return q;
}

// A 256-bit unsigned number in four 64-bit words, lowest first: the full product of two
// magnitudes.
struct U256 {
    u64 w[4] = {0, 0, 0, 0};
};

U256 multiply(u128 a, u128 b) {
    const u64 a0 = u64(a), a1 = u64(a >> 64), b0 = u64(b), b1 = u64(b >> 64);
    const u128 p00 = u128(a0) * b0, p01 = u128(a0) * b1, p10 = u128(a1) * b0, p11 = u128(a1) * b1;
    U256 r;
    r.w[0] = u64(p00);
    const u128 mid = (p00 >> 64) + u64(p01) + u64(p10);
    r.w[1] = u64(mid);
    const u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + u64(p11);
    r.w[2] = u64(high);
    r.w[3] = u64((high >> 64) + (p11 >> 64));
    return r;
}

// Divides x by d in place; returns the remainder.
u64 divideInPlace(U256 &x, u64 d) {
    u128 r = 0;
    for (int i = 3; i >= 0; --i) {
        const u128 cur = (r << 64) | x.w[i];
        x.w[i] = u64(cur / d);
        r = cur % d;
    }
    return u64(r);
}

QString digitsOf(u128 x) {
    if (x == 0)
        return QStringLiteral("0");
    char buf[48];
    int n = 0;
    while (x) {
        buf[n++] = char('0' + int(x % 10));
        x /= 10;
    }
    QString s;
    s.reserve(n);
    while (n > 0)
        s += QLatin1Char(buf[--n]);
    return s;
}

u128 magnitudeOf(qint64 v) {
    return v < 0 ? u128(0) - u128(v) : u128(v);
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// ---- Decimal ---------------------------------------------------------------------------------

Decimal Decimal::shortened(u128 mag, int scale, bool negative, bool approximate) {
    if (mag >= kLimit) {
        const int drop = digitCount(mag) - kDigits;
        bool dropped;
        mag = dropDigits(mag, drop, false, &dropped);
        scale -= drop;
        approximate = approximate || dropped;
    }
    return Decimal(mag, scale, negative, approximate);
}

std::optional<Decimal> Decimal::fromText(QStringView text) {
    int i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+'))) {
        negative = text.at(0) == QLatin1Char('-');
        ++i;
    }
    u128 mag = 0;
    int significant = 0, scale = 0;
    bool point = false, anyDigit = false, sticky = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.')) {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (!isAsciiDigit(c))
            return std::nullopt;
        anyDigit = true;
        const int d = c.unicode() - '0';
        if (significant < kDigits) {
            if (mag != 0 || d != 0) {
                mag = mag * 10 + u128(d);
                ++significant;
            }
            if (point)
                ++scale;
        } else {
            sticky = sticky || d != 0;
            if (!point)
                --scale; // a whole-number digit beyond the kept ones
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (sticky)
        mag = dropDigits(mag * 10, 1, true); // the 0/5 rule on the last kept digit
    return Decimal(mag, scale, negative);
}

std::optional<Decimal> Decimal::ratio(qint64 numerator, qint64 denominator) {
    return fromInt(numerator).dividedBy(fromInt(denominator));
}

Decimal Decimal::operator-() const {
    return Decimal(m_mag, m_scale, !m_neg, m_approx);
}

Decimal Decimal::abs() const {
    return Decimal(m_mag, m_scale, false, m_approx);
}

Decimal addMagnitudes(const Decimal &a, const Decimal &b, bool negateB) {
    using u128 = Decimal::u128;
    const bool bNeg = b.m_neg != negateB;
    if (b.m_mag == 0)
        return Decimal(a.m_mag, a.m_scale, a.m_neg, a.m_approx || b.m_approx);
    if (a.m_mag == 0)
        return Decimal(b.m_mag, b.m_scale, bNeg, a.m_approx || b.m_approx);
    u128 ma = a.m_mag, mb = b.m_mag;
    int scale = a.m_scale;
    bool approximate = a.m_approx || b.m_approx;
    if (a.m_scale != b.m_scale) {
        // Bring the operand of the smaller scale to the larger one; when that would not fit,
        // meet at the finest scale it can reach and shorten the other operand to it.
        const bool aLow = a.m_scale < b.m_scale;
        u128 *low = aLow ? &ma : &mb;
        u128 *high = aLow ? &mb : &ma;
        const int lowScale = aLow ? a.m_scale : b.m_scale;
        const int highScale = aLow ? b.m_scale : a.m_scale;
        const int room = Decimal::kDigits + 1 - digitCount(*low);
        if (highScale - lowScale <= room) {
            *low *= pow10(highScale - lowScale);
            scale = highScale;
        } else {
            *low *= pow10(room);
            scale = lowScale + room;
            bool dropped;
            *high = dropDigits(*high, highScale - scale, false, &dropped);
            approximate = approximate || dropped;
        }
    }
    if (a.m_neg == bNeg)
        return Decimal::shortened(ma + mb, scale, a.m_neg, approximate);
    if (ma >= mb)
        return Decimal::shortened(ma - mb, scale, a.m_neg, approximate);
    return Decimal::shortened(mb - ma, scale, bNeg, approximate);
}

Decimal operator+(const Decimal &a, const Decimal &b) {
    return addMagnitudes(a, b, false);
}

Decimal operator-(const Decimal &a, const Decimal &b) {
    return addMagnitudes(a, b, true);
}

Decimal operator*(const Decimal &a, const Decimal &b) {
    using u128 = Decimal::u128;
    if (a.m_mag == 0 || b.m_mag == 0)
        return Decimal();
    const bool negative = a.m_neg != b.m_neg;
    const int scale = a.m_scale + b.m_scale;
    const bool approximate = a.m_approx || b.m_approx;
    if ((a.m_mag >> 64) == 0 && (b.m_mag >> 64) == 0)
        return Decimal::shortened(a.m_mag * b.m_mag, scale, negative, approximate);
    U256 p = multiply(a.m_mag, b.m_mag);
    // First down to at most 37 digits (the product has as many digits as both factors or one
    // less), then shortened() keeps exactly 36. The 0/5 rule carries what the first step
    // dropped into the second.
    const int drop = std::max(0, digitCount(a.m_mag) + digitCount(b.m_mag) - (Decimal::kDigits + 1));
    bool sticky = false;
    for (int k = drop; k > 0;) {
        const int step = std::min(k, 19);
        sticky = divideInPlace(p, u64(pow10(step))) != 0 || sticky;
        k -= step;
    }
    const u128 q = (u128(p.w[1]) << 64) | p.w[0];
    return Decimal::shortened(dropDigits(q * 10, 1, sticky), scale - drop, negative, approximate || sticky);
}

std::optional<Decimal> Decimal::dividedBy(const Decimal &divisor) const {
    if (divisor.m_mag == 0)
        return std::nullopt;
    if (m_mag == 0)
        return Decimal();
    u128 d = divisor.m_mag;
    int scale = m_scale - divisor.m_scale;
    while (d % 10 == 0) {
        d /= 10;
        ++scale;
    }
    const int divisorDigits = digitCount(d);
    u128 q = m_mag / d, r = m_mag % d;
    // Long division, as many digits at a time as the remainder can take, up to 36 digits.
    while (r != 0) {
        const int room = kDigits - digitCount(q);
        if (room <= 0)
            break;
        const int step = std::min(room, kMaxPow - divisorDigits);
        r *= pow10(step);
        q = q * pow10(step) + r / d;
        r %= d;
        scale += step;
    }
    if (r != 0)
        q = dropDigits(q * 10, 1, true);
    return Decimal(q, scale, m_neg != divisor.m_neg, m_approx || divisor.m_approx || r != 0);
}

int Decimal::compareScaled(const Decimal &other) const {
    const int sa = sign(), sb = other.sign();
    if (sa != sb)
        return sa < sb ? -1 : 1;
    if (sa == 0)
        return 0;
    int c;
    if (m_scale == other.m_scale) {
        c = m_mag < other.m_mag ? -1 : (m_mag > other.m_mag ? 1 : 0);
    } else {
        // The position of the leading digit decides, else the digits aligned to one scale.
        const int ea = digitCount(m_mag) - m_scale, eb = digitCount(other.m_mag) - other.m_scale;
        if (ea != eb) {
            c = ea < eb ? -1 : 1;
        } else {
            u128 a = m_mag, b = other.m_mag;
            if (m_scale < other.m_scale)
                a *= pow10(other.m_scale - m_scale);
            else
                b *= pow10(m_scale - other.m_scale);
            c = a < b ? -1 : (a > b ? 1 : 0);
        }
    }
    return sa > 0 ? c : -c;
}

namespace {

// The magnitude and scale of an approximate value brought back to the 32 digits it stands for:
// digits beyond the 32nd are noise of the shortening and are rounded away (half to even).
void snapApproximate(u128 *m, int *scale) {
    if (*m < pow10(kSnapDigits))
        return;
    const int k = digitCount(*m) - kSnapDigits;
    const u128 d = pow10(k);
    const u128 r = *m % d;
    *m /= d;
    if (r * 2 > d || (r * 2 == d && (*m & 1)))
        ++*m;
    *scale -= k;
}

} // namespace

Decimal Decimal::rounded(int places, Rounding mode) const {
    places = std::clamp(places, 0, 4);
    u128 m = m_mag;
    int scale = m_scale;
    if (m_approx)
        snapApproximate(&m, &scale);
    if (scale <= places)
        return Decimal(m, scale, m_neg, false);
    const int k = scale - places;
    if (k > kMaxPow) // far below the last place kept
        return Decimal();
    const u128 d = pow10(k);
    const u128 r = m % d;
    m /= d;
    if ((mode == Rounding::HalfAwayFromZero && r * 2 >= d) || (mode == Rounding::AwayFromZero && r != 0))
        ++m;
    return Decimal(m, places, m_neg, false);
}

Money Decimal::toMoney() const {
    u128 m = m_mag;
    int scale = m_scale;
    if (m_approx)
        snapApproximate(&m, &scale);
    if (scale > 4) {
        const int k = scale - 4;
        if (k > kMaxPow) {
            m = 0;                             // below a thousandth of the last place
        } else if ((m >> 64) == 0 && k < 20) { // the common case, in 64 bits
            const u64 d = u64(pow10(k));
            const u64 r = u64(m) % d;
            u64 q = u64(m) / d;
            if (r > d - r || (r == d - r && (q & 1)))
                ++q;
            m = q;
        } else {
            const u128 d = pow10(k);
            const u128 r = m % d;
            m /= d;
            if (r * 2 > d || (r * 2 == d && (m & 1)))
                ++m;
        }
    } else if (scale < 4 && m != 0) {
        const int k = 4 - scale;
        if (k > kMaxPow || m > u128(std::numeric_limits<qint64>::max()) / pow10(k))
            return Money::invalid();
        m *= pow10(k);
    }
    if (m > u128(std::numeric_limits<qint64>::max()))
        return Money::invalid();
    const qint64 units = qint64(m);
    return Money::fromUnits(m_neg ? -units : units);
}

QString Decimal::toString() const {
    QString digits = digitsOf(m_mag);
    if (m_mag != 0) {
        if (m_scale <= 0) {
            digits += QString(-m_scale, QLatin1Char('0'));
        } else {
            if (digits.size() <= m_scale)
                digits.prepend(QString(m_scale - digits.size() + 1, QLatin1Char('0')));
            digits.insert(digits.size() - m_scale, QLatin1Char('.'));
        }
    }
    return m_neg ? QLatin1Char('-') + digits : digits;
}

double Decimal::toDouble() const {
    // both operands exact, so the one division rounds correctly to the nearest binary number
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (m_mag < (u128(1) << 53) && m_scale >= 0 && m_scale <= 22) {
        const double d = double(quint64(m_mag)) / kPowers[m_scale];
        return m_neg ? -d : d;
    }
    return toString().toDouble();
}

// ---- Money -----------------------------------------------------------------------------------

Money Money::fromYuan(qint64 yuan) {
    qint64 units;
    if (__builtin_mul_overflow(yuan, kUnitsPerYuan, &units) || units == kInvalid)
        return invalid();
    return Money(units);
}

Money Money::operator*(qint64 factor) const {
    qint64 r;
    if (!isValid() || __builtin_mul_overflow(m_units, factor, &r) || r == kInvalid)
        return invalid();
    return Money(r);
}

std::optional<Money> Money::parse(const QString &input) {
    const QString text = input.trimmed();
    int i = 0;
    bool negative = false, hasSign = false;
    auto takeSign = [&] {
        if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
            negative = text.at(i) == QLatin1Char('-');
            hasSign = true;
            ++i;
        }
    };
    takeSign();
    if (i < text.size() && (text.at(i) == QChar(0xFFE5) || text.at(i) == QChar(0x00A5))) {
        ++i;
        if (!hasSign)
            takeSign();
    }
    const QStringView body = QStringView(text).mid(i);
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QStringView whole = dot < 0 ? body : body.left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : body.mid(dot + 1);
    QString plain;
    plain.reserve(body.size());
    // Thousands separators only between groups of three digits of the whole part.
    int group = 0;
    bool grouped = false;
    for (const QChar c : whole) {
        if (c == QLatin1Char(',')) {
            if (group == 0 || (grouped && group != 3) || (!grouped && group > 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else if (isAsciiDigit(c)) {
            plain += c;
            ++group;
        } else {
            return std::nullopt;
        }
    }
    if (grouped && group != 3)
        return std::nullopt;
    if (dot >= 0) {
        plain += QLatin1Char('.');
        for (const QChar c : fraction) {
            if (!isAsciiDigit(c))
                return std::nullopt;
            plain += c;
        }
    }
    const std::optional<Decimal> d = Decimal::fromText(plain);
    if (!d)
        return std::nullopt;
    const Money m = (negative ? -*d : *d).toMoney();
    if (!m.isValid())
        return std::nullopt;
    return m;
}

namespace {

// A float that is a whole number of ten-thousandths, as a four-place amount is read back,
// without the detour through its text; false for any other float. Below a billion the product
// is within a thousandth of its true value, so a product this close to a whole number belongs
// to a value whose shortest text rounds to that number.
bool unitsOfFloat(double d, qint64 *units) {
    if (!(std::fabs(d) < 1e9))
        return false;
    const double x = d * 10000.0;
    const double r = std::nearbyint(x);
    if (std::fabs(x - r) >= 1e-6)
        return false;
    *units = qint64(r);
    return true;
}

// Plain decimal text with at most four places ("-123.45", as a server sends a numeric(19,4))
// read straight into units; false for any other text, which the general reader takes.
bool unitsOfPlainText(QStringView text, qint64 *units) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.front() == QLatin1Char('-');
    if (negative)
        ++i;
    qint64 whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits)
        whole = whole * 10 + (text[i].unicode() - '0');
    if (digits == 0 || digits > 14)
        return false;
    qint64 fraction = 0;
    int places = 0;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        for (++i; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++places)
            fraction = fraction * 10 + (text[i].unicode() - '0');
        if (places == 0 || places > 4)
            return false;
    }
    if (i != text.size())
        return false;
    static constexpr qint64 kScale[] = {10000, 1000, 100, 10, 1};
    const qint64 u = whole * 10000 + fraction * kScale[places];
    *units = negative ? -u : u;
    return true;
}

} // namespace

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    qint64 units = 0;
    if (unitsOfFloat(value, &units))
        return fromScaled(units, 4);
    return fromText(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

std::optional<Money> Money::fromVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    QString text;
    qint64 units = 0;
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        if (unitsOfFloat(d, &units))
            return fromUnits(units);
        text = QString::number(d, 'f', QLocale::FloatingPointShortest);
        break;
    }
    case QMetaType::QString:
        text = value.toString();
        if (unitsOfPlainText(text, &units))
            return fromUnits(units);
        text = text.trimmed();
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong: {
        const Money m = fromYuan(value.toLongLong());
        return m.isValid() ? std::optional<Money>(m) : std::nullopt;
    }
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        const Money m = u > qulonglong(std::numeric_limits<qint64>::max()) ? invalid() : fromYuan(qint64(u));
        return m.isValid() ? std::optional<Money>(m) : std::nullopt;
    }
    default:
        text = value.toString().trimmed(); // numeric text, a float by its shortest text
        break;
    }
    const std::optional<Decimal> d = Decimal::fromText(text);
    if (!d)
        return std::nullopt;
    const Money m = d->toMoney();
    return m.isValid() ? std::optional<Money>(m) : std::nullopt;
}

QString Money::toString(int decimals) const {
    if (!isValid())
        return QString();
    decimals = std::clamp(decimals, 0, 4);
    static constexpr u64 kPow[] = {1, 10, 100, 1000, 10000};
    const u64 unit = kPow[4 - decimals];
    u64 q = u64(magnitudeOf(m_units) / unit);
    const u64 r = u64(magnitudeOf(m_units) % unit);
    if (r * 2 > unit || (r * 2 == unit && (q & 1)))
        ++q;
    QString text;
    if (m_units < 0 && q != 0)
        text += QLatin1Char('-');
    text += QString::number(q / kPow[decimals]);
    if (decimals > 0)
        text +=
            QLatin1Char('.') + QString::number(q % kPow[decimals]).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

Money Money::shown(int decimals) const {
    if (!isValid())
        return *this;
    decimals = std::clamp(decimals, 0, 4);
    static constexpr u64 kPow[] = {1, 10, 100, 1000, 10000};
    const u64 unit = kPow[4 - decimals];
    u64 q = u64(magnitudeOf(m_units) / unit);
    if (u64(magnitudeOf(m_units) % unit) * 2 >= unit)
        ++q;
    if (q > u64(std::numeric_limits<qint64>::max()) / unit)
        return invalid(); // the very edge of the range, rounded up beyond it
    const qint64 units = qint64(q * unit);
    return Money::fromUnits(m_units < 0 ? -units : units);
}

QVariant Money::toSqlValue() const {
    return isValid() ? QVariant(toString(4)) : QVariant();
}

// ---- Chinese capitals ------------------------------------------------------------------------

QString moneyCapitals(Money amount) {
    if (!amount.isValid())
        return QString();
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString places[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                     QStringLiteral("仟")};
    static const QString groups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"),
                                     QStringLiteral("万亿")};

    // fen, rounded as every amount is shown
    u64 fen = u64(magnitudeOf(amount.shown(2).units()) / 100);
    if (fen == 0)
        return QStringLiteral("零元整");
    u64 yuan = fen / 100;
    const int jiao = int(fen / 10 % 10), cents = int(fen % 10);

    QString text;
    if (amount.units() < 0)
        text += QStringLiteral("负");
    if (yuan > 0) {
        int parts[4] = {0, 0, 0, 0}; // groups of four digits, lowest first
        for (int g = 0; g < 4 && yuan > 0; ++g, yuan /= 10000)
            parts[g] = int(yuan % 10000);
        bool written = false, zeroPending = false;
        for (int g = 3; g >= 0; --g) {
            const int part = parts[g];
            if (part == 0) {
                zeroPending = zeroPending || written;
                continue;
            }
            if (written && (zeroPending || part < 1000))
                text += digits.at(0);
            bool innerZero = false, inGroup = false;
            for (int p = 3, div = 1000; p >= 0; --p, div /= 10) {
                const int d = part / div % 10;
                if (d == 0) {
                    innerZero = innerZero || inGroup;
                    continue;
                }
                if (innerZero)
                    text += digits.at(0);
                text += digits.at(d) + places[p];
                innerZero = false;
                inGroup = true;
            }
            text += groups[g];
            written = true;
            zeroPending = false;
        }
        text += QStringLiteral("元");
        if (jiao == 0 && cents != 0)
            text += digits.at(0);
    }
    if (jiao != 0)
        text += digits.at(jiao) + QStringLiteral("角");
    if (cents != 0)
        text += digits.at(cents) + QStringLiteral("分");
    else
        text += QStringLiteral("整");
    return text;
}
