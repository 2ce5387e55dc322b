#pragma once
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>
#include <limits>
#include <optional>

class Money;

// An exact decimal for results on their way to a money column: a magnitude of at most 36
// significant digits with a decimal scale (value = ±magnitude × 10^-scale). Sums, differences
// and products of money values and rates are exact; only a result that needs more than 36
// significant digits (a quotient such as 1/3, a product of two such quotients) is shortened to
// 36, in a way that never decides a later rounding to four places (the last kept digit records
// that something was dropped). The one rounding that money sees, half to even to four places,
// happens in toMoney(). A value that arithmetic had to shorten is first rounded to 32 digits
// there, so that 1/30 × 0.0045 is the half-way 0.00015 it stands for, not 0.000149999….
class Decimal {
public:
    static constexpr int kDigits = 36;

    constexpr Decimal() = default;
    static Decimal fromInt(qint64 value) { return fromScaled(value, 0); }
    static Decimal fromMoney(Money value);
    // mantissa × 10^-scale.
    static Decimal fromScaled(qint64 mantissa, int scale) {
        return Decimal(mantissa < 0 ? u128(0) - u128(mantissa) : u128(mantissa), scale, mantissa < 0);
    }
    // Plain decimal text: an optional sign, digits with an optional point ("12", "0.03", ".5",
    // "-7."); nothing else, not even spaces. Digits beyond the 36th are kept as described above.
    static std::optional<Decimal> fromText(QStringView text);
    // The decimal a binary number stands for, as a REAL column gives back what was written: a
    // whole number of ten-thousandths (within the float's error) as exactly that, anything else
    // by its shortest decimal text; nullopt when it is not finite.
    static std::optional<Decimal> fromDouble(double value);
    // numerator / denominator; nullopt when the denominator is 0.
    static std::optional<Decimal> ratio(qint64 numerator, qint64 denominator);

    bool isZero() const { return m_mag == 0; }
    // -1, 0 or 1.
    int sign() const { return m_mag == 0 ? 0 : (m_neg ? -1 : 1); }
    Decimal operator-() const;
    Decimal abs() const;

    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    Decimal &operator-=(const Decimal &other) { return *this = *this - other; }
    // The quotient; nullopt when divisor is zero.
    std::optional<Decimal> dividedBy(const Decimal &divisor) const;

    // -1, 0 or 1 as this value is below, equal to or above other (exactly, whatever the scales).
    int compare(const Decimal &other) const {
        if (m_scale == other.m_scale && m_neg == other.m_neg) { // the common case: same sign and scale
            const int c = m_mag < other.m_mag ? -1 : (m_mag > other.m_mag ? 1 : 0);
            return m_neg ? -c : c;
        }
        return compareScaled(other);
    }
    friend bool operator==(const Decimal &a, const Decimal &b) { return a.compare(b) == 0; }
    friend bool operator!=(const Decimal &a, const Decimal &b) { return a.compare(b) != 0; }
    friend bool operator<(const Decimal &a, const Decimal &b) { return a.compare(b) < 0; }
    friend bool operator<=(const Decimal &a, const Decimal &b) { return a.compare(b) <= 0; }
    friend bool operator>(const Decimal &a, const Decimal &b) { return a.compare(b) > 0; }
    friend bool operator>=(const Decimal &a, const Decimal &b) { return a.compare(b) >= 0; }

    // The value rounded once, half to even, to four places; an invalid Money when it lies
    // outside the range of money.
    Money toMoney() const;

    // How rounded() treats the digits beyond the places kept.
    enum class Rounding {
        HalfAwayFromZero, // 四舍五入: 2.345 → 2.35, -2.345 → -2.35
        TowardZero,       // 舍去: 2.349 → 2.34, -2.349 → -2.34
        AwayFromZero      // 进位: 2.341 → 2.35, -2.341 → -2.35
    };
    // The value with at most places decimals (0 to 4). A value that arithmetic had to shorten is
    // first brought back to the 32 digits it stands for, as toMoney() does, so that 1/3 × 3 is
    // rounded as 1, not as 0.999….
    Decimal rounded(int places, Rounding mode) const;
    // The exact value as plain text ("-0.0125", "33.333333333333333333333333333333333333").
    QString toString() const;
    // The binary number nearest to the value, for the places that can hold nothing else (a
    // workbook's number cell).
    double toDouble() const;

private:
    using u128 = unsigned __int128;
    Decimal(u128 mag, int scale, bool negative, bool approximate = false)
        : m_mag(mag), m_scale(scale), m_neg(negative && mag != 0), m_approx(approximate) {}
    static Decimal shortened(u128 mag, int scale, bool negative, bool approximate);
    int compareScaled(const Decimal &other) const;
    friend Decimal addMagnitudes(const Decimal &a, const Decimal &b, bool negateB);

    u128 m_mag = 0;
    int m_scale = 0;
    bool m_neg = false;
    bool m_approx = false; // arithmetic dropped digits that were not zero
};

// An amount of money: a whole number of ten-thousandths of a yuan in 64 bits, the four decimal
// places every money column keeps. Sums and differences are exact; an amount that leaves the
// range (about ±922 万亿 yuan) makes the result invalid instead of wrapping, and an invalid
// operand keeps every result invalid, so a whole calculation is checked once at its end.
// Products with rates and quotients go through Decimal and are rounded once, when they become
// Money again.
class Money {
public:
    static constexpr qint64 kUnitsPerYuan = 10000;

    constexpr Money() = default;
    // units ten-thousandths of a yuan.
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    // A whole number of yuan (invalid when out of range).
    static Money fromYuan(qint64 yuan);
    static constexpr Money invalid() { return Money(kInvalid); }
    static constexpr Money maximum() { return Money(std::numeric_limits<qint64>::max()); }
    static constexpr Money minimum() { return Money(-std::numeric_limits<qint64>::max()); }

    constexpr qint64 units() const { return m_units; }
    constexpr bool isValid() const { return m_units != kInvalid; }
    bool isZero() const { return m_units == 0; }

    // An amount typed or imported as text: surrounding spaces, an optional sign, an optional
    // currency sign (￥ or ¥), digits with optional thousands separators in groups of three, an
    // optional point and decimals ("1,234.5", "￥12.30", "-0.005", ".03"). More than four
    // decimals are rounded half to even. nullopt for anything else, also for empty text and
    // for an amount out of range.
    static std::optional<Money> parse(const QString &text);
    // A value read from the database: a number (a double by its shortest decimal text, never
    // its binary expansion), an integer, or numeric text, rounded half to even to four places.
    // nullopt for no value (NULL), text that is not a number, or an amount out of range.
    static std::optional<Money> fromVariant(const QVariant &value);

    // Plain text with decimals places (0 to 4), rounded half to even: "-1234.50". Empty for an
    // invalid amount.
    QString toString(int decimals = 4) const;
    // The amount as it is shown and paid with decimals places (0 to 4): rounded half away from
    // zero (四舍五入), the one rule of every display, payslip, amount in capitals and cash
    // split, so that what is paid always adds up to what is printed. Invalid stays invalid.
    Money shown(int decimals) const;
    // The value bound into a statement for a money column: its exact decimal text with four
    // places. PostgreSQL's numeric(19,4) takes the text exactly; SQLite's REAL columns turn it
    // into the nearest double, which reads back as the same amount.
    QVariant toSqlValue() const;

    Decimal toDecimal() const { return Decimal::fromMoney(*this); }

    Money operator-() const { return isValid() ? Money(-m_units) : invalid(); }
    Money abs() const { return m_units < 0 ? -*this : *this; }
    Money operator+(Money other) const {
        qint64 r;
        if (!isValid() || !other.isValid() || __builtin_add_overflow(m_units, other.m_units, &r) ||
            r == kInvalid)
            return invalid();
        return Money(r);
    }
    Money operator-(Money other) const {
        qint64 r;
        if (!isValid() || !other.isValid() || __builtin_sub_overflow(m_units, other.m_units, &r) ||
            r == kInvalid)
            return invalid();
        return Money(r);
    }
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    // Times a whole number, exact (invalid when out of range).
    Money operator*(qint64 factor) const;
    // Times a rate: the exact product, to be rounded once by toMoney().
    Decimal operator*(const Decimal &rate) const { return toDecimal() * rate; }
    // The exact quotient (36 significant digits); nullopt when divisor is zero.
    std::optional<Decimal> dividedBy(const Decimal &divisor) const { return toDecimal().dividedBy(divisor); }

    friend constexpr bool operator==(Money a, Money b) { return a.m_units == b.m_units; }
    friend constexpr bool operator!=(Money a, Money b) { return a.m_units != b.m_units; }
    friend constexpr bool operator<(Money a, Money b) { return a.m_units < b.m_units; }
    friend constexpr bool operator<=(Money a, Money b) { return a.m_units <= b.m_units; }
    friend constexpr bool operator>(Money a, Money b) { return a.m_units > b.m_units; }
    friend constexpr bool operator>=(Money a, Money b) { return a.m_units >= b.m_units; }

    // The sum of a list of amounts; invalid when any is invalid or the sum leaves the range.
    template <typename Range> static Money sum(const Range &amounts) {
        Money total;
        for (const Money &m : amounts)
            total += m;
        return total;
    }

private:
    static constexpr qint64 kInvalid = std::numeric_limits<qint64>::min();
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

inline Decimal Decimal::fromMoney(Money value) {
    return fromScaled(value.units(), 4);
}

// The amount in Chinese capitals as written on payslips and cheques, to the fen as it is shown
// (Money::shown): "壹万贰仟叁佰肆拾伍元陆角柒分", "壹仟零伍元整", "壹元零伍分", "伍角整", "零元整",
// "负叁元贰角整". One 零 stands for a run of zeros inside the number; 整 ends an amount without
// fen. Empty for an invalid amount.
QString moneyCapitals(Money amount);
