#include "foundation/packed_row.h"

#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <QTime>
#include <cstring>

// A cell is its column number, a tag and the value; numbers are written in
// seven-bit groups, signed ones folded so that small magnitudes stay short.
namespace {

enum Tag : uint8_t {
    TextTag,
    IntegerTag,
    DecimalTag,
    FalseTag,
    TrueTag,
    DateTag,
    TimeTag,
    VariantTag, ///< anything else, as QDataStream writes it
};

quint64 fold(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unfold(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

quint64 readNumber(const uint8_t*& p)
{
    quint64 value = 0;
    int shift = 0;
    for (;;) {
        const uint8_t b = *p++;
        value |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return value;
        shift += 7;
    }
}

// Moves past the value of a cell whose tag was just read.
void skipValue(const uint8_t*& p, uint8_t tag)
{
    switch (tag) {
    case TextTag:
    case VariantTag: {
        const quint64 length = readNumber(p);
        p += length;
        break;
    }
    case FalseTag:
    case TrueTag:
        break;
    default:
        readNumber(p);
        break;
    }
}

QVariant readValue(const uint8_t* p)
{
    const uint8_t tag = *p++;
    switch (tag) {
    case TextTag: {
        const quint64 length = readNumber(p);
        return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(length));
    }
    case IntegerTag:
        return QVariant(qlonglong(unfold(readNumber(p))));
    case DecimalTag:
        return QVariant::fromValue(Decimal::fromUnits(unfold(readNumber(p))));
    case FalseTag:
        return QVariant(false);
    case TrueTag:
        return QVariant(true);
    case DateTag:
        return QVariant(QDate::fromJulianDay(unfold(readNumber(p))));
    case TimeTag:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(readNumber(p))));
    case VariantTag: {
        const quint64 length = readNumber(p);
        QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char*>(p), qsizetype(length));
        QDataStream in(&bytes, QIODevice::ReadOnly);
        QVariant v;
        in >> v;
        return v;
    }
    default:
        return {};
    }
}

} // namespace

PackedRow::PackedRow(const PackedRow& other) : m_size(other.m_size)
{
    if (m_size) {
        m_data = std::make_unique_for_overwrite<uint8_t[]>(m_size);
        std::memcpy(m_data.get(), other.m_data.get(), m_size);
    }
}

PackedRow& PackedRow::operator=(const PackedRow& other)
{
    if (this != &other)
        *this = PackedRow(other);
    return *this;
}

const uint8_t* PackedRow::find(int column) const
{
    const uint8_t* p = m_data.get();
    const uint8_t* end = p + m_size;
    while (p < end) {
        const quint64 at = readNumber(p);
        if (at == quint64(column))
            return p;
        if (at > quint64(column))
            return nullptr; // cells are in column order
        const uint8_t tag = *p++;
        skipValue(p, tag);
    }
    return nullptr;
}

QVariant PackedRow::value(int column) const
{
    const uint8_t* p = find(column);
    return p ? readValue(p) : QVariant();
}

QVariantList PackedRow::values(int columnCount) const
{
    QVariantList out(columnCount);
    const uint8_t* p = m_data.get();
    const uint8_t* end = p + m_size;
    while (p < end) {
        const quint64 at = readNumber(p);
        if (at < quint64(columnCount))
            out[qsizetype(at)] = readValue(p);
        const uint8_t tag = *p++;
        skipValue(p, tag);
    }
    return out;
}

void PackedRow::pick(const QList<int>& columns, QVariant* out) const
{
    for (int i = 0; i < columns.size(); ++i)
        out[i] = QVariant();
    const uint8_t* p = m_data.get();
    const uint8_t* end = p + m_size;
    int next = 0;
    while (p < end && next < columns.size()) {
        const quint64 at = readNumber(p);
        while (next < columns.size() && quint64(columns[next]) < at)
            ++next;
        if (next < columns.size() && quint64(columns[next]) == at)
            out[next++] = readValue(p);
        const uint8_t tag = *p++;
        skipValue(p, tag);
    }
}

void PackedRow::setValue(int column, const QVariant& value, int columnCount)
{
    QVariantList all = values(qMax(columnCount, column + 1));
    all[column] = value;
    *this = fromValues(all);
}

PackedRow PackedRow::fromValues(const QVariantList& values)
{
    Builder b;
    for (int c = 0; c < values.size(); ++c)
        b.variant(c, values[c]);
    return b.take();
}

// --- Builder ----------------------------------------------------------------------

void PackedRow::Builder::number(quint64 value)
{
    while (value >= 0x80) {
        m_bytes.push_back(uint8_t(value) | 0x80);
        value >>= 7;
    }
    m_bytes.push_back(uint8_t(value));
}

void PackedRow::Builder::start(int column, uint8_t tag)
{
    number(quint64(column));
    m_bytes.push_back(tag);
}

void PackedRow::Builder::text(int column, QByteArrayView utf8)
{
    start(column, TextTag);
    number(quint64(utf8.size()));
    m_bytes.insert(m_bytes.end(), reinterpret_cast<const uint8_t*>(utf8.data()),
                   reinterpret_cast<const uint8_t*>(utf8.data()) + utf8.size());
}

void PackedRow::Builder::integer(int column, qint64 value)
{
    start(column, IntegerTag);
    number(fold(value));
}

void PackedRow::Builder::decimal(int column, Decimal value)
{
    start(column, DecimalTag);
    number(fold(value.units()));
}

void PackedRow::Builder::variant(int column, const QVariant& v)
{
    if (v.isNull())
        return;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return decimal(column, v.value<Decimal>());
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return text(column, static_cast<const QString*>(v.constData())->toUtf8());
    case QMetaType::LongLong:
        return integer(column, v.toLongLong());
    case QMetaType::Bool:
        start(column, v.toBool() ? TrueTag : FalseTag);
        return;
    case QMetaType::QDate:
        start(column, DateTag);
        number(fold(v.toDate().toJulianDay()));
        return;
    case QMetaType::QTime:
        start(column, TimeTag);
        number(quint64(v.toTime().msecsSinceStartOfDay()));
        return;
    default: {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << v;
        start(column, VariantTag);
        number(quint64(bytes.size()));
        m_bytes.insert(m_bytes.end(), bytes.cbegin(), bytes.cend());
        return;
    }
    }
}

PackedRow PackedRow::Builder::take()
{
    PackedRow row;
    row.m_size = uint32_t(m_bytes.size());
    if (row.m_size) {
        row.m_data = std::make_unique_for_overwrite<uint8_t[]>(row.m_size);
        std::memcpy(row.m_data.get(), m_bytes.data(), row.m_size);
    }
    m_bytes.clear();
    return row;
}
