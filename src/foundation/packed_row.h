#pragma once

#include "foundation/decimal.h"

#include <QByteArrayView>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

/// One row of a list in one small block: only the columns that hold a
/// value take room, texts stay UTF-8 as the store gave them until asked,
/// numbers take the bytes their size needs. The values come back in the
/// type they went in (QString, Decimal, qlonglong, bool, QDate …).
class PackedRow
{
public:
    PackedRow() = default;
    PackedRow(const PackedRow& other);
    PackedRow& operator=(const PackedRow& other);
    PackedRow(PackedRow&&) noexcept = default;
    PackedRow& operator=(PackedRow&&) noexcept = default;

    /// The row of these values, one per column (no value: an invalid QVariant).
    static PackedRow fromValues(const QVariantList& values);
    QVariant value(int column) const;
    /// Every column's value, `columnCount` of them.
    QVariantList values(int columnCount) const;
    /// The values of some columns (in ascending order) in one pass: out[i]
    /// for columns[i].
    void pick(const QList<int>& columns, QVariant* out) const;
    /// Replaces one column's value (the row is packed anew).
    void setValue(int column, const QVariant& value, int columnCount);
    bool isEmpty() const { return m_size == 0; }
    /// The bytes the values take.
    size_t byteSize() const { return m_size; }

    /// Writes a row cell by cell, in column order, while reading the store.
    class Builder
    {
    public:
        void text(int column, QByteArrayView utf8);
        void integer(int column, qint64 value);
        void decimal(int column, Decimal value);
        void variant(int column, const QVariant& value);
        PackedRow take();

    private:
        void start(int column, uint8_t tag);
        void number(quint64 value);
        std::vector<uint8_t> m_bytes;
    };

private:
    const uint8_t* find(int column) const;

    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size = 0;
};
