#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

#include <compare>
#include <limits>
#include <optional>
#include <stdexcept>

class QDebug;

/// Exact fixed-point decimal with four places, for money, quantities and points.
///
/// Kept as a count of 0.0001 units in 64 bits. The range is symmetric, about
/// ±922,337,203,685,477.5807, so negation and abs() never overflow; any
/// arithmetic or rounding that would leave it throws std::overflow_error.
class Decimal
{
    // Intermediate width for products and quotients; the GNU extension keeps
    // -Wpedantic quiet.
    __extension__ typedef __int128 Wide;

public:
    static constexpr int Places = 4;
    static constexpr qint64 UnitsPerWhole = 10000;
    static constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();

    constexpr Decimal() = default;

    /// A whole number; throws std::overflow_error when out of range.
    static constexpr Decimal fromInt(qint64 whole) { return fromWide(Wide(whole) * UnitsPerWhole); }
    /// From a raw count of 0.0001 units; throws std::overflow_error for the
    /// one value outside the symmetric range.
    static constexpr Decimal fromUnits(qint64 units) { return fromWide(units); }
    /// Optional sign, digits, optional "." and any number of fraction digits;
    /// surrounding white space is ignored. Places beyond four round half away
    /// from zero. Empty, malformed or out-of-range text gives nullopt.
    static std::optional<Decimal> parse(QStringView text);
    /// As parse(); `outOfRange` tells a number too large for the range from
    /// text that is not a number.
    static std::optional<Decimal> parse(QStringView text, bool* outOfRange);
    /// A value read from the store. Null (including typed SQL NULL) and blank
    /// text give 0; integers are exact; text may carry an exponent ("1.5e-3");
    /// a double goes through its shortest round-trip text, so 0.1 + 0.2 comes
    /// back as 0.3. Throws std::invalid_argument for text that is not a number
    /// (also NaN and infinities) or an unsupported type, and
    /// std::overflow_error when the value is out of range.
    static Decimal fromVariant(const QVariant& value);
    /// The text of a number as a store gives it (PostgreSQL's numeric, the
    /// text SQLite writes for a real): fromVariant() of that text, without
    /// making a QString; nullopt where fromVariant() would throw.
    static std::optional<Decimal> fromStoreBytes(QByteArrayView ascii);
    /// The canonical text as a QString, which both store engines bind exactly.
    QVariant toVariant() const { return toString(); }

    /// The raw count of 0.0001 units.
    constexpr qint64 units() const { return m_units; }

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    constexpr Decimal abs() const { return Decimal(m_units < 0 ? -m_units : m_units); }
    /// The whole part, cut toward zero (-3.7 gives -3).
    constexpr qint64 wholePart() const { return m_units / UnitsPerWhole; }

    constexpr Decimal operator-() const { return Decimal(-m_units); }
    constexpr Decimal operator+(Decimal other) const
    {
        return fromWide(Wide(m_units) + other.m_units);
    }
    constexpr Decimal operator-(Decimal other) const
    {
        return fromWide(Wide(m_units) - other.m_units);
    }
    /// The exact product rounded half away from zero to four places.
    constexpr Decimal operator*(Decimal other) const
    {
        return fromWide(divideRounded(Wide(m_units) * other.m_units, UnitsPerWhole));
    }
    /// The quotient rounded half away from zero to four places; throws
    /// std::domain_error when dividing by zero.
    constexpr Decimal operator/(Decimal other) const
    {
        if (other.m_units == 0)
            throw std::domain_error("Decimal division by zero");
        return fromWide(divideRounded(Wide(m_units) * UnitsPerWhole, other.m_units));
    }
    /// The quotient rounded half away from zero straight to 0..4 places (one
    /// rounding, not two); throws std::domain_error when dividing by zero.
    constexpr Decimal dividedBy(Decimal other, int places) const
    {
        if (other.m_units == 0)
            throw std::domain_error("Decimal division by zero");
        const qint64 step = stepFor(places);
        return fromWide(divideRounded(Wide(m_units) * UnitsPerWhole, Wide(other.m_units) * step) *
                        step);
    }
    /// The operations that can leave the range, reporting it as nullopt
    /// instead of throwing: for arithmetic on values a user typed.
    constexpr std::optional<Decimal> plus(Decimal other) const
    {
        return checkedFromWide(Wide(m_units) + other.m_units);
    }
    constexpr std::optional<Decimal> minus(Decimal other) const
    {
        return checkedFromWide(Wide(m_units) - other.m_units);
    }
    /// As operator*, nullopt when out of range.
    constexpr std::optional<Decimal> times(Decimal other) const
    {
        return checkedFromWide(divideRounded(Wide(m_units) * other.m_units, UnitsPerWhole));
    }
    /// The exact product under the studio's cent rounding, rounded once:
    /// 0.99 × 0.005 (0.00495) gives 0.00, where rounding the product to four
    /// places first would give 0.01. Nullopt when out of range.
    constexpr std::optional<Decimal> timesRoundedToCents(Decimal other) const
    {
        // The exact product counts units of 10^-8; a cent is 10^6 of them.
        constexpr Wide cent = Wide(CentUnits) * UnitsPerWhole;
        const Wide exact = Wide(m_units) * other.m_units;
        return checkedFromWide((exact + cent / 2) / cent * CentUnits);
    }
    /// timesRoundedToCents() with the line amounts' further 0.01 off a
    /// negative result (as centRoundedLine()).
    constexpr std::optional<Decimal> timesCentRoundedLine(Decimal other) const
    {
        const std::optional<Decimal> cents = timesRoundedToCents(other);
        if (!cents || !cents->isNegative())
            return cents;
        return cents->minus(Decimal(CentUnits));
    }
    /// Whether the value has at most `digits` digits before the point, as a
    /// NUMERIC(18, 18 - digits) column holds (14 for four places, 16 for two);
    /// 0 or less sets no limit.
    constexpr bool fitsWholeDigits(int digits) const
    {
        if (digits <= 0)
            return true;
        qint64 limit = 1;
        for (int i = 0; i < digits && limit <= MaxUnits / UnitsPerWhole; ++i)
            limit *= 10;
        // Beyond the range every value fits.
        if (limit > MaxUnits / UnitsPerWhole)
            return true;
        return (m_units < 0 ? -m_units : m_units) < limit * UnitsPerWhole;
    }

    constexpr Decimal& operator+=(Decimal other) { return *this = *this + other; }
    constexpr Decimal& operator-=(Decimal other) { return *this = *this - other; }

    constexpr auto operator<=>(const Decimal&) const = default;

    /// The studio's cent rounding: value ÷ 0.01 + 0.5, cut toward zero,
    /// × 0.01. Not symmetric: -1.234 gives -1.22 and an exact -2.50 gives -2.49.
    constexpr Decimal roundedToCents() const
    {
        return fromWide((Wide(m_units) + CentUnits / 2) / CentUnits * CentUnits);
    }
    /// Cent rounding for line amounts: roundedToCents(), less a further 0.01
    /// when that result is negative.
    constexpr Decimal centRoundedLine() const
    {
        const Decimal cents = roundedToCents();
        return cents.isNegative() ? cents - Decimal(CentUnits) : cents;
    }
    /// Banker's rounding to 0..4 places; other places throw std::out_of_range.
    constexpr Decimal roundedHalfEven(int places) const
    {
        const qint64 step = stepFor(places);
        const qint64 rest = m_units % step;
        const qint64 twice = 2 * (rest < 0 ? -rest : rest);
        const bool odd = (m_units / step) % 2 != 0;
        return awayIf(step, twice > step || (twice == step && odd));
    }
    /// Rounding half away from zero to 0..4 places; other places throw
    /// std::out_of_range.
    constexpr Decimal roundedHalfAwayFromZero(int places) const
    {
        const qint64 step = stepFor(places);
        const qint64 rest = m_units % step;
        return awayIf(step, 2 * (rest < 0 ? -rest : rest) >= step);
    }
    /// Cut toward zero to 0..4 places; other places throw std::out_of_range.
    constexpr Decimal truncated(int places) const { return awayIf(stepFor(places), false); }

    /// Display text for a pattern built from "0", "#", "," and one ".":
    /// digits after the point set the places ("0" always shown, "#" only when
    /// not zero), "0"s before it the minimum integer digits, and a "," groups
    /// thousands, e.g. "0.00", "#0", "#,##0.00". Fewer places than four round
    /// half away from zero. Any other pattern gives toString().
    QString format(const QString& pattern) const;
    /// Canonical text without trailing zeros: "3", "12.5", "-0.25".
    QString toString() const;

private:
    static constexpr qint64 CentUnits = UnitsPerWhole / 100;

    explicit constexpr Decimal(qint64 units) : m_units(units) {}

    static constexpr Decimal fromWide(Wide units)
    {
        if (units > MaxUnits || units < -MaxUnits)
            throw std::overflow_error("Decimal out of range");
        return Decimal(qint64(units));
    }

    static constexpr std::optional<Decimal> checkedFromWide(Wide units)
    {
        if (units > MaxUnits || units < -MaxUnits)
            return std::nullopt;
        return Decimal(qint64(units));
    }

    static constexpr Wide divideRounded(Wide numerator, Wide denominator)
    {
        Wide quotient = numerator / denominator;
        const Wide rest = numerator % denominator;
        const Wide twice = 2 * (rest < 0 ? -rest : rest);
        if (twice >= (denominator < 0 ? -denominator : denominator))
            quotient += (numerator < 0) != (denominator < 0) ? -1 : 1;
        return quotient;
    }

    static constexpr qint64 stepFor(int places)
    {
        if (places < 0 || places > Places)
            throw std::out_of_range("Decimal rounding places must be 0..4");
        qint64 step = 1;
        for (int i = places; i < Places; ++i)
            step *= 10;
        return step;
    }

    // Cuts to a multiple of step toward zero, then one step away from zero
    // when asked.
    constexpr Decimal awayIf(qint64 step, bool away) const
    {
        Wide steps = m_units / step;
        if (away)
            steps += m_units < 0 ? -1 : 1;
        return fromWide(steps * step);
    }

    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Decimal)

inline size_t qHash(Decimal value, size_t seed = 0) noexcept
{
    return qHash(value.units(), seed);
}

QDebug operator<<(QDebug debug, Decimal value);
