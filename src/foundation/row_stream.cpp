/*
 * Turns the raw values that a derived stream hands over into Qt and Decimal values. A derived
 * class supplies kind(), bytes() and integer() for the current row; variant() converts by kind,
 * while decimal() and isoDate() skip the QVariant for common forms and answer nullopt where they
 * cannot read a value. The stream also stands in its store's list of open streams and leaves it on
 * destruction.
 */
#include "foundation/row_stream.h"

#include "foundation/decimal.h"
#include "foundation/store.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

RowStream::RowStream(const Store& store) : m_store(&store) {}

RowStream::~RowStream()
{
    // A null m_store means there is no store left to sign off from.
    if (m_store)
        m_store->forgetStream(this);
}

const std::vector<RowStream*>& RowStream::openStreams() const
{
    return m_store->m_streams;
}

bool& RowStream::streamsOwnTransaction() const
{
    return m_store->m_streamTransaction;
}

int RowStream::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowStream::variant(int column) const
{
    switch (kind(column)) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return QVariant(integer(column));
    case Kind::Real:
    case Kind::Numeric:
    case Kind::Text:
        return QString::fromUtf8(bytes(column));
    case Kind::Bool: {
        const QByteArrayView b = bytes(column);
        return QVariant(!b.isEmpty() && (b[0] == 't' || b[0] == '1'));
    }
    case Kind::Date:
        return QDate::fromString(QString::fromLatin1(bytes(column)), Qt::ISODate);
    case Kind::Time:
        return QTime::fromString(QString::fromLatin1(bytes(column)), Qt::ISODateWithMs);
    case Kind::DateTime: {
        QString text = QString::fromLatin1(bytes(column));
        text.replace(u' ', u'T');
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    case Kind::Bytes:
        return bytes(column).toByteArray();
    }
    return {};
}

// Null gives a default Decimal, so nullopt is kept for values that cannot be read as a number in
// range.
std::optional<Decimal> RowStream::decimal(int column) const
{
    switch (kind(column)) {
    case Kind::Null:
        return Decimal();
    case Kind::Integer: {
        // Dividing the limit beforehand keeps the scaling to units from overflowing: whole numbers
        // beyond it are refused before fromInt() sees them.
        constexpr qint64 limit = Decimal::MaxUnits / Decimal::UnitsPerWhole;
        const qint64 whole = integer(column);
        if (whole < -limit || whole > limit)
            return std::nullopt;
        return Decimal::fromInt(whole);
    }
    case Kind::Real:
        return realDecimal(column);
    case Kind::Numeric:
    case Kind::Text:
        return Decimal::fromStoreBytes(bytes(column));
    default:
        try {
            return Decimal::fromVariant(variant(column));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
}

std::optional<Decimal> RowStream::realDecimal(int column) const
{
    return Decimal::fromStoreBytes(bytes(column));
}

std::optional<QDate> RowStream::isoDate(int column) const
{
    const Kind k = kind(column);
    if (k != Kind::Text && k != Kind::Date)
        return std::nullopt;
    const QByteArrayView b = bytes(column);
    // A date of the server is its whole text; a stored text counts by its
    // first ten characters, as QDate reads them.
    if (b.size() < 10 || (k == Kind::Date && b.size() != 10))
        return std::nullopt;
    const auto digit = [&](int i) { return b[i] >= '0' && b[i] <= '9'; };
    // The digits are tested before number() does arithmetic on them; the length test above makes
    // these indexes valid.
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!digit(i))
            return std::nullopt;
    if (b[4] != '-' || b[7] != '-')
        return std::nullopt;
    const auto number = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n = n * 10 + (b[i] - '0');
        return n;
    };
    const int year = number(0, 4);
    if (year == 0)
        return std::nullopt; // no such year for QDate: as it reads it
    // The text 2023-02-30 has the right form, so it comes back as an invalid date and not as
    // nullopt.
    return QDate(year, number(5, 2), number(8, 2));
}
