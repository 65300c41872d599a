#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class Decimal;

class Store;

/// The rows of one SELECT read one by one straight from the engine's own
/// library on the store's connection, without the driver's copy of every
/// value: texts come as the engine gives them (UTF-8). Made by
/// Store::openStream(). While a stream is open the connection stays usable;
/// on PostgreSQL the store first keeps the rows still to come, so nothing
/// is lost when another statement runs. A closed store ends its streams.
class RowStream
{
public:
    /// How the engine gave the current row's value of a column.
    enum class Kind { Null, Integer, Real, Numeric, Text, Bool, Date, Time, DateTime, Bytes };

    virtual ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    const QStringList& columnNames() const { return m_names; }
    /// The column of that name (letter case ignored), or -1.
    int columnIndex(const QString& name) const;

    /// Moves to the next row; false after the last one. Throws StoreError
    /// when the engine fails while reading.
    virtual bool next() = 0;
    virtual Kind kind(int column) const = 0;
    /// The value as the engine wrote it: UTF-8 text, digits of a number.
    virtual QByteArrayView bytes(int column) const = 0;
    /// An integer value (Kind::Integer).
    virtual qint64 integer(int column) const = 0;
    /// The value as Qt's driver would have given it.
    QVariant variant(int column) const;

    // Values in their stored types, without the text and the QVariant that
    // variant() makes for them.

    /// A number as Decimal::fromVariant() reads variant() of it; nullopt
    /// where that fails (no number, out of range).
    std::optional<Decimal> decimal(int column) const;
    /// A day stored as "yyyy-MM-dd" text (SQLite, or the first ten
    /// characters of a longer text) or as a date (PostgreSQL): the date, an
    /// invalid one when there is no such day. Nullopt for a value in any
    /// other form, which then goes through variant().
    std::optional<QDate> isoDate(int column) const;

protected:
    explicit RowStream(const Store& store);
    /// A Kind::Real value as a Decimal, read as its text would be.
    virtual std::optional<Decimal> realDecimal(int column) const;
    /// Keeps what is left of the result so the connection is free (PostgreSQL).
    virtual void settle() {}
    /// Gives up the result; next() then ends with the store's error.
    virtual void detach() = 0;
    /// The store's open streams and whether they hold a transaction of
    /// their own (PostgreSQL's cursors outside the store's transactions).
    const std::vector<RowStream*>& openStreams() const;
    bool& streamsOwnTransaction() const;

    QStringList m_names;
    const Store* m_store;

private:
    friend class Store;
};
