/*
 * Packs the values of a list row into one run of bytes and reads them back, with shared texts held
 * once in a pool. A Builder appends cells in ascending column order, and take() turns its bytes
 * into a PackedRow that either owns them or points into ByteBlocks. Cells have no index, so
 * reading walks them from the start: find() stops at one column, while values() and pick() serve
 * several in one pass. Rows pointing into blocks are valid only until those blocks are cleared,
 * and a row with pooled texts must be read with the pool that numbered them.
 */
#include "foundation/packed_row.h"

#include <QDataStream>
#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QTime>
#include <algorithm>
#include <cstring>

// A cell is its column number, a tag and the value; numbers are written in
// seven-bit groups, signed ones folded so that small magnitudes stay short.
namespace {

// The tag alone tells a reader how far the value reaches. A new tag whose value is not a single
// number needs its own case in skipValue, or the cells after it are misread.
enum Tag : uint8_t {
    TextTag,
    IntegerTag,
    DecimalTag,
    FalseTag,
    TrueTag,
    DateTag,
    TimeTag,
    VariantTag,    ///< anything else, as QDataStream writes it
    PooledTextTag, ///< a number of the list's TextPool
};

constexpr size_t BlockSize = size_t(1) << 20;

// Moves the sign into bit 0, so 0, -1, 1 and -3 become 0, 1, 2 and 5. Unfolded, a negative number
// would have its top bits set and take ten bytes.
quint64 fold(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unfold(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// The lowest seven bits come first, and a set top bit says that more follow: 300 is stored as 0xAC
// 0x02 and read as 0x2C + (2 << 7). Leaves p just past the number.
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
    // Every remaining tag, PooledTextTag included, is followed by exactly one number.
    default:
        readNumber(p);
        break;
    }
}

// Expects p at the tag and takes it by value, so a caller that goes on to the next cell still has
// to skip this one. The pool may be null only when the cell is not a pooled text.
QVariant readValue(const uint8_t* p, const TextPool* pool)
{
    const uint8_t tag = *p++;
    switch (tag) {
    case TextTag: {
        const quint64 length = readNumber(p);
        return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(length));
    }
    case PooledTextTag:
        return QString::fromUtf8(pool->text(quint32(readNumber(p))));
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
        // Wraps the row's bytes without copying them; the stream is done with them before the
        // function returns.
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

// --- ByteBlocks -----------------------------------------------------------------------

ByteBlocks::Ref ByteBlocks::store(QByteArrayView bytes)
{
    const size_t length = size_t(bytes.size());
    // A piece that does not fit the rest of the last block starts a new one, and one longer than 1
    // MiB gets a block of its own size. Blocks already filled stay where they are in memory, so
    // earlier views remain valid while more is stored.
    if (m_blocks.empty() || m_used + length > m_sizes.back()) {
        const size_t size = std::max(BlockSize, length);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_sizes.push_back(size);
        m_used = 0;
    }
    if (length)
        std::memcpy(m_blocks.back().get() + m_used, bytes.data(), length);
    // 20 bits of offset in a block, 28 of length, 16 of the block.
    const Ref ref = (Ref(m_blocks.size() - 1) << 48) | (Ref(length) << 20) | m_used;
    m_used += length;
    return ref;
}

void ByteBlocks::clear()
{
    m_blocks.clear();
    m_sizes.clear();
    m_used = 0;
}

size_t ByteBlocks::capacity() const
{
    size_t total = 0;
    for (const size_t size : m_sizes)
        total += size;
    return total;
}

// --- TextPool -------------------------------------------------------------------------

quint32 TextPool::add(QByteArrayView utf8)
{
    // Keeps at least half of the slots free, so the probing below always reaches a free slot for a
    // new text. With 512 texts in 1024 slots, 1024 < 1026 and the table doubles to 2048.
    if (m_slots.size() < 2 * (m_refs.size() + 1))
        grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t at = qHash(utf8) & mask;; at = (at + 1) & mask) {
        const quint32 slot = m_slots[at];
        if (slot == 0) {
            const auto id = quint32(m_refs.size());
            m_refs.push_back(m_texts.store(utf8));
            m_slots[at] = id + 1;
            return id;
        }
        // Different texts can land on the same slot, so the bytes decide, not the hash.
        if (text(slot - 1) == utf8)
            return slot - 1;
    }
}

// The size starts at 1024 and doubles, staying a power of two as the mask requires. Texts keep
// their ids and only the slots are worked out again, so numbers already packed into rows still
// hold.
void TextPool::grow()
{
    std::vector<quint32> table(std::max<size_t>(1024, m_slots.size() * 2), 0);
    const size_t mask = table.size() - 1;
    for (quint32 id = 0; id < quint32(m_refs.size()); ++id) {
        size_t at = qHash(text(id)) & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        table[at] = id + 1;
    }
    m_slots = std::move(table);
}

// Ids start again from 0 afterwards, so rows that refer to this pool must be dropped with it.
void TextPool::clear()
{
    m_texts.clear();
    m_refs = {};
    m_slots = {};
}

// --- PackedRow ------------------------------------------------------------------------

PackedRow::PackedRow(const PackedRow& other) : mark(other.mark), m_size(other.m_size)
{
    // The copy gets its own bytes even when the other row lies in a list's blocks, so it may
    // outlive them. Pooled texts in it still need their pool.
    if (m_size) {
        auto* data = new uint8_t[m_size];
        std::memcpy(data, other.m_data, m_size);
        m_data = data;
        m_owned = true;
    }
}

PackedRow& PackedRow::operator=(const PackedRow& other)
{
    if (this != &other)
        *this = PackedRow(other);
    return *this;
}

PackedRow::~PackedRow()
{
    if (m_owned)
        delete[] m_data;
}

// Returns the position of the cell's tag, or null when the column holds no value.
const uint8_t* PackedRow::find(int column) const
{
    const uint8_t* p = m_data;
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

QVariant PackedRow::value(int column, const TextPool* pool) const
{
    const uint8_t* p = find(column);
    return p ? readValue(p, pool) : QVariant();
}

bool PackedRow::textAt(int column, QByteArrayView* utf8, const TextPool* pool) const
{
    const uint8_t* p = find(column);
    if (!p) {
        *utf8 = QByteArrayView();
        return true;
    }
    const uint8_t tag = *p++;
    if (tag == PooledTextTag) {
        *utf8 = pool->text(quint32(readNumber(p)));
        return true;
    }
    if (tag != TextTag)
        return false;
    const quint64 length = readNumber(p);
    *utf8 = QByteArrayView(reinterpret_cast<const char*>(p), qsizetype(length));
    return true;
}

QVariantList PackedRow::values(int columnCount, const TextPool* pool) const
{
    QVariantList out(columnCount);
    const uint8_t* p = m_data;
    const uint8_t* end = p + m_size;
    while (p < end) {
        const quint64 at = readNumber(p);
        // Decodes from a copy of p, which stays at the tag for the skip below. Cells beyond
        // columnCount are left out.
        if (at < quint64(columnCount))
            out[qsizetype(at)] = readValue(p, pool);
        const uint8_t tag = *p++;
        skipValue(p, tag);
    }
    return out;
}

// Walks the cells and the wanted columns side by side. For columns {1, 4, 6} and cells 0, 4 and 5,
// cell 4 moves next past column 1 and fills out[1]; out[0] and out[2] stay invalid. Columns out of
// order would be missed, as next never goes back.
void PackedRow::pick(const QList<int>& columns, QVariant* out, const TextPool* pool) const
{
    for (int i = 0; i < columns.size(); ++i)
        out[i] = QVariant();
    const uint8_t* p = m_data;
    const uint8_t* end = p + m_size;
    int next = 0;
    while (p < end && next < columns.size()) {
        const quint64 at = readNumber(p);
        while (next < columns.size() && quint64(columns[next]) < at)
            ++next;
        if (next < columns.size() && quint64(columns[next]) == at)
            out[next++] = readValue(p, pool);
        const uint8_t tag = *p++;
        skipValue(p, tag);
    }
}

// Unpacks all columns, changes one and packs them again. Pooled texts are written back as plain
// ones, so the new row needs no pool, and an invalid value removes the cell. A column past
// columnCount widens the list: column 5 with a count of 3 gives six values.
void PackedRow::setValue(int column, const QVariant& value, int columnCount, const TextPool* pool)
{
    QVariantList all = values(qMax(columnCount, column + 1), pool);
    all[column] = value;
    // The packed row comes with mark 0, which the assignment would take over.
    const uint8_t keep = mark;
    *this = fromValues(all);
    mark = keep;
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

// Begins each cell. Columns must be written in ascending order, because find() gives up at the
// first larger one.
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

void PackedRow::Builder::pooledText(int column, quint32 id)
{
    start(column, PooledTextTag);
    number(id);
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

void PackedRow::Builder::boolean(int column, bool value)
{
    start(column, value ? TrueTag : FalseTag);
}

void PackedRow::Builder::date(int column, const QDate& value)
{
    start(column, DateTag);
    number(fold(value.toJulianDay()));
}

// The type held by the QVariant picks the tag, so that it comes back unchanged: a qlonglong is
// packed as an integer, while an int goes through QDataStream and returns as an int. An invalid
// value writes no cell.
void PackedRow::Builder::variant(int column, const QVariant& v)
{
    if (v.isNull())
        return;
    // Decimal's type id is assigned at run time, so it cannot be a case label below.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return decimal(column, v.value<Decimal>());
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return text(column, static_cast<const QString*>(v.constData())->toUtf8());
    case QMetaType::LongLong:
        return integer(column, v.toLongLong());
    case QMetaType::Bool:
        return boolean(column, v.toBool());
    case QMetaType::QDate:
        return date(column, v.toDate());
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

PackedRow PackedRow::Builder::take(ByteBlocks* blocks)
{
    PackedRow row;
    row.m_size = uint32_t(m_bytes.size());
    if (row.m_size && blocks) {
        // The row points at the copy inside the blocks and m_owned stays false, so its destructor
        // leaves those bytes alone.
        const QByteArrayView kept = blocks->at(blocks->store(
            QByteArrayView(reinterpret_cast<const char*>(m_bytes.data()), qsizetype(row.m_size))));
        row.m_data = reinterpret_cast<const uint8_t*>(kept.data());
    } else if (row.m_size) {
        auto* data = new uint8_t[row.m_size];
        std::memcpy(data, m_bytes.data(), row.m_size);
        row.m_data = data;
        row.m_owned = true;
    }
    // Clearing keeps the vector's capacity, so one Builder can pack row after row without
    // allocating its buffer anew.
    m_bytes.clear();
    return row;
}
