#include "foundation/decimal.h"

#include <QDebug>
#include <QLocale>
#include <QVarLengthArray>

#include <cmath>

namespace {

enum class ParseStatus { Ok, Malformed, OutOfRange };

struct ParseResult
{
    ParseStatus status = ParseStatus::Malformed;
    qint64 units = 0;
};

char16_t unitOf(QChar c)
{
    return c.unicode();
}

char16_t unitOf(char c)
{
    return char16_t(uchar(c));
}

template <typename Char> bool isAsciiDigit(Char c)
{
    return unitOf(c) >= u'0' && unitOf(c) <= u'9';
}

// Shared by user input (no exponent) and store text, where SQLite may write
// "1.5e-05". Works on the digit string, so the value is exact before the
// single rounding step to four places. The same for UTF-16 text and for the
// ASCII bytes a store gives.
template <typename View> ParseResult parseText(View text, bool allowExponent)
{
    text = text.trimmed();
    const qsizetype size = text.size();
    qsizetype i = 0;

    bool negative = false;
    if (i < size && (unitOf(text[i]) == u'+' || unitOf(text[i]) == u'-')) {
        negative = unitOf(text[i]) == u'-';
        ++i;
    }

    // Significant digits without leading zeros; fractionDigits counts every
    // digit after the point, including dropped leading zeros.
    QVarLengthArray<char, 32> digits;
    qint64 fractionDigits = 0;
    bool anyDigit = false;
    bool inFraction = false;
    for (; i < size; ++i) {
        const char16_t c = unitOf(text[i]);
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (inFraction)
                ++fractionDigits;
            if (!digits.isEmpty() || c != u'0')
                digits.append(char(c - u'0'));
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return {};

    qint64 exponent = 0;
    if (allowExponent && i < size && (unitOf(text[i]) == u'e' || unitOf(text[i]) == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < size && (unitOf(text[i]) == u'+' || unitOf(text[i]) == u'-')) {
            negativeExponent = unitOf(text[i]) == u'-';
            ++i;
        }
        if (i == size || !isAsciiDigit(text[i]))
            return {};
        // Saturate: anything this large is out of range or rounds to zero.
        constexpr qint64 limit = 1'000'000'000;
        for (; i < size && isAsciiDigit(text[i]); ++i)
            exponent = std::min(limit, exponent * 10 + (unitOf(text[i]) - u'0'));
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != size)
        return {};
    if (digits.isEmpty())
        return {ParseStatus::Ok, 0};

    // value = digits × 10^-(fractionDigits - exponent); units = value × 10^4.
    const qint64 shift = Decimal::Places - fractionDigits + exponent;
    const qint64 keep = digits.size() + std::min<qint64>(shift, 0);
    // More than 19 digits is at least 10^19 units, beyond 64 bits.
    if (keep + std::max<qint64>(shift, 0) > 19)
        return {ParseStatus::OutOfRange};

    // At most 19 digits plus one for rounding: below 2^64.
    quint64 units = 0;
    for (qint64 k = 0; k < keep; ++k)
        units = units * 10 + digits[k];
    for (qint64 k = 0; k < shift; ++k)
        units *= 10;
    // Half away from zero needs only the first dropped digit.
    if (keep >= 0 && keep < digits.size() && digits[keep] >= 5)
        units += 1;
    if (units > quint64(Decimal::MaxUnits))
        return {ParseStatus::OutOfRange};
    const qint64 magnitude = qint64(units);
    return {ParseStatus::Ok, negative ? -magnitude : magnitude};
}

Decimal fromStoreText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    const ParseResult result = parseText(QStringView(text), true);
    switch (result.status) {
    case ParseStatus::Ok:
        return Decimal::fromUnits(result.units);
    case ParseStatus::OutOfRange:
        throw std::overflow_error("Decimal out of range: " + text.toStdString());
    case ParseStatus::Malformed:
        break;
    }
    throw std::invalid_argument("Not a decimal number: " + text.toStdString());
}

Decimal fromDouble(double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("Not a decimal number: non-finite double");
    // The shortest text that reads back as the same double is what the value
    // was meant to be; more digits would only add binary noise.
    return fromStoreText(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// The magnitude as whole and four fraction digits, both as text.
void splitMagnitude(quint64 magnitude, QString& whole, QString& fraction)
{
    whole = QString::number(magnitude / quint64(Decimal::UnitsPerWhole));
    fraction = QStringLiteral("%1").arg(magnitude % quint64(Decimal::UnitsPerWhole),
                                        Decimal::Places, 10, QLatin1Char('0'));
}

} // namespace

std::optional<Decimal> Decimal::fromStoreBytes(QByteArrayView ascii)
{
    for (const char c : ascii)
        if (uchar(c) >= 0x80) { // white space of other scripts: as the text would be read
            try {
                return fromStoreText(QString::fromUtf8(ascii));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    if (ascii.trimmed().isEmpty())
        return Decimal();
    const ParseResult result = parseText(ascii, true);
    if (result.status != ParseStatus::Ok)
        return std::nullopt;
    return fromUnits(result.units);
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    return parse(text, nullptr);
}

std::optional<Decimal> Decimal::parse(QStringView text, bool* outOfRange)
{
    const ParseResult result = parseText(text, false);
    if (outOfRange)
        *outOfRange = result.status == ParseStatus::OutOfRange;
    if (result.status != ParseStatus::Ok)
        return std::nullopt;
    return fromUnits(result.units);
}

Decimal Decimal::fromVariant(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return fromInt(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong whole = value.toULongLong();
        if (whole > qulonglong(MaxUnits / UnitsPerWhole))
            throw std::overflow_error("Decimal out of range");
        return fromInt(qint64(whole));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return fromDouble(value.toDouble());
    case QMetaType::QString:
        return fromStoreText(value.toString());
    case QMetaType::QByteArray:
        return fromStoreText(QString::fromUtf8(value.toByteArray()));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    throw std::invalid_argument(std::string("Cannot read a decimal from ") +
                                value.metaType().name());
}

QString Decimal::format(const QString& pattern) const
{
    const qsizetype point = pattern.indexOf(u'.');
    const QStringView integerPattern =
        QStringView(pattern).left(point < 0 ? pattern.size() : point);
    const QStringView fractionPattern =
        point < 0 ? QStringView() : QStringView(pattern).mid(point + 1);

    int minIntegerDigits = 0;
    bool grouped = false;
    for (const QChar c : integerPattern) {
        if (c == u'0')
            ++minIntegerDigits;
        else if (c == u',')
            grouped = true;
        else if (c != u'#')
            return toString();
    }
    const qsizetype places = fractionPattern.size();
    qsizetype minPlaces = 0;
    for (qsizetype k = 0; k < places; ++k) {
        if (fractionPattern[k] == u'0')
            minPlaces = k + 1;
        else if (fractionPattern[k] != u'#')
            return toString();
    }

    // Round the magnitude here rather than through roundedHalfAwayFromZero()
    // so that display never throws, even at the edge of the range.
    quint64 magnitude = quint64(m_units < 0 ? -m_units : m_units);
    if (places < Places) {
        quint64 step = 1;
        for (qsizetype k = places; k < Places; ++k)
            step *= 10;
        const quint64 rest = magnitude % step;
        magnitude -= rest;
        if (2 * rest >= step)
            magnitude += step;
    }

    QString whole;
    QString fraction;
    splitMagnitude(magnitude, whole, fraction);
    fraction = fraction.left(places).leftJustified(places, u'0');
    while (fraction.size() > minPlaces && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole == u"0" && minIntegerDigits == 0 && !fraction.isEmpty())
        whole.clear();
    whole = whole.rightJustified(minIntegerDigits, u'0');
    if (grouped) {
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, u',');
    }

    QString text;
    if (m_units < 0 && magnitude != 0)
        text += u'-';
    text += whole;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

QString Decimal::toString() const
{
    QString whole;
    QString fraction;
    splitMagnitude(quint64(m_units < 0 ? -m_units : m_units), whole, fraction);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text;
    if (m_units < 0)
        text += u'-';
    text += whole;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

QDebug operator<<(QDebug debug, Decimal value)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Decimal(" << qPrintable(value.toString()) << ')';
    return debug;
}
