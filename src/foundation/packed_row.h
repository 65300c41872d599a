#pragma once

#include "foundation/decimal.h"

#include <QByteArrayView>
#include <QDate>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

/// Bytes kept one piece after the other in large blocks, freed all at once:
/// no allocation, and no allocator's overhead, per piece. A piece is never
/// split over two blocks.
class ByteBlocks
{
public:
    /// Where a piece lies (block, offset and length in one number).
    using Ref = quint64;

    Ref store(QByteArrayView bytes);
    QByteArrayView at(Ref ref) const
    {
        return QByteArrayView(m_blocks[size_t(ref >> 48)].get() + (ref & 0xfffff),
                              qsizetype((ref >> 20) & 0xfffffff));
    }
    void clear();
    /// The bytes the blocks take.
    size_t capacity() const;

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<size_t> m_sizes;
    size_t m_used = 0; ///< bytes used of the last block
};

/// Texts that many rows of a list share (an order's number on each of its
/// lines, a product's name on every line that sells it), each kept once.
class TextPool
{
public:
    /// The number of that text, added when it is new.
    quint32 add(QByteArrayView utf8);
    QByteArrayView text(quint32 id) const { return m_texts.at(m_refs[id]); }
    int size() const { return int(m_refs.size()); }
    void clear();

private:
    void grow();
    ByteBlocks m_texts;
    std::vector<ByteBlocks::Ref> m_refs;
    std::vector<quint32> m_slots; ///< open addressing: id + 1, 0 for a free slot
};

/// One row of a list in one small block: only the columns that hold a
/// value take room, texts stay UTF-8 as the store gave them until asked (or
/// a number of the list's TextPool), numbers take the bytes their size
/// needs. The values come back in the type they went in (QString, Decimal,
/// qlonglong, bool, QDate …). A row read from the store lies in the list's
/// ByteBlocks; a row made or edited holds its own bytes.
class PackedRow
{
public:
    PackedRow() = default;
    PackedRow(const PackedRow& other);
    PackedRow& operator=(const PackedRow& other);
    PackedRow(PackedRow&& other) noexcept { swap(other); }
    PackedRow& operator=(PackedRow&& other) noexcept
    {
        PackedRow gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~PackedRow();

    /// The row of these values, one per column (no value: an invalid QVariant).
    static PackedRow fromValues(const QVariantList& values);
    /// A column's value; `pool` is the one the row's shared texts are in.
    QVariant value(int column, const TextPool* pool = nullptr) const;
    /// The UTF-8 of a column that holds a text, an empty one for no value;
    /// false for a value of another type.
    bool textAt(int column, QByteArrayView* utf8, const TextPool* pool = nullptr) const;
    /// Every column's value, `columnCount` of them.
    QVariantList values(int columnCount, const TextPool* pool = nullptr) const;
    /// The values of some columns (in ascending order) in one pass: out[i]
    /// for columns[i].
    void pick(const QList<int>& columns, QVariant* out, const TextPool* pool = nullptr) const;
    /// Replaces one column's value (the row is packed anew, with its own bytes).
    void setValue(int column, const QVariant& value, int columnCount,
                  const TextPool* pool = nullptr);
    bool isEmpty() const { return m_size == 0; }
    /// The bytes the values take.
    size_t byteSize() const { return m_size; }

    /// A byte the holder of the row may use for its own (a row's state).
    uint8_t mark = 0;

    /// Writes a row cell by cell, in column order, while reading the store.
    class Builder
    {
    public:
        void text(int column, QByteArrayView utf8);
        /// A text of the pool the row is read with.
        void pooledText(int column, quint32 id);
        void integer(int column, qint64 value);
        void decimal(int column, Decimal value);
        void boolean(int column, bool value);
        void date(int column, const QDate& value); ///< a valid date
        void variant(int column, const QVariant& value);
        /// The row, its bytes in `blocks` (or its own without).
        PackedRow take(ByteBlocks* blocks = nullptr);

    private:
        void start(int column, uint8_t tag);
        void number(quint64 value);
        std::vector<uint8_t> m_bytes;
    };

private:
    void swap(PackedRow& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_owned, other.m_owned);
        std::swap(mark, other.mark);
    }
    const uint8_t* find(int column) const;

    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    bool m_owned = false; ///< m_data is the row's own, not in a list's blocks
};
