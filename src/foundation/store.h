#pragma once

#include "foundation/decimal.h"
#include "foundation/statement_cache.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class RowStream;

enum class StoreEngine { Sqlite, Postgresql };

/// Where the data lives: a SQLite file, or a PostgreSQL database named by a
/// URL of the form postgresql://user@host:port/dbname[?schema=name].
struct ConnectionSpec
{
    StoreEngine engine = StoreEngine::Sqlite;
    QString sqliteFile;
    /// SQLite on a shared folder uses the rollback journal instead of WAL,
    /// which needs shared memory that network file systems do not offer.
    bool sharedFolder = false;

    QString host;
    int port = 5432;
    QString user;
    QString database;
    QString schema;
    QString password; // never shown or logged

    static ConnectionSpec sqlite(const QString& file, bool sharedFolder = false);
    /// Parses a postgresql:// URL; a URL that carries a password is refused
    /// (the password belongs in the protected installation setting).
    static std::optional<ConnectionSpec> fromPostgresUrl(const QString& url, QString* error);
    static bool isPostgresUrl(const QString& text);

    /// A description without the password, for messages.
    QString describe() const;
};

/// A failed statement or connection, with the store's own text.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// The program's one database connection. Every statement takes bound
/// parameters; table and column names come only from the program's own
/// constants. Failures throw StoreError.
class Store
{
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    enum class OpenMode {
        Prepared, ///< the data must already be there (the program's only mode)
        Create,   ///< an empty store that is about to be prepared (the setup tool)
    };

    /// Opens the connection; throws StoreError with the store's text. In
    /// the Prepared mode a missing SQLite file, or a store without the
    /// program's tables, is an error: nothing creates a data file here.
    void open(const ConnectionSpec& spec, OpenMode mode = OpenMode::Prepared);
    void close();
    bool isOpen() const;
    /// What the connection was last opened on; kept after close(), so that
    /// maintenance can close the store, replace its data and open it again.
    const ConnectionSpec& openedSpec() const { return m_spec; }

    StoreEngine engine() const { return m_engine; }
    QSqlDatabase database() const;
    const QString& connectionName() const { return m_name; }

    /// Runs a statement with positional "?" parameters; the query is
    /// positioned before its first row.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {}) const;
    /// Rows affected by a data statement.
    int execute(const QString& sql, const QVariantList& params = {}) const;
    std::optional<QSqlRecord> firstRow(const QString& sql, const QVariantList& params = {}) const;
    /// First column of the first row; an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
    /// The rows of a SELECT read one at a time from the engine itself (see
    /// RowStream); throws StoreError when the statement fails.
    std::unique_ptr<RowStream> openStream(const QString& sql,
                                          const QVariantList& params = {}) const;

    // Transactions; use the Transaction guard rather than these.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    /// The statements kept prepared on this connection.
    const StatementCache& statements() const { return m_statements; }

private:
    friend class Transaction;
    friend class RowStream;
    QVariant bindableValue(const QVariant& value) const;
    /// Open streams keep the rest of their result before the connection runs anything else.
    void settleStreams() const;
    void endStreams();
    void forgetStream(RowStream* stream) const;
    void configureSqlite(bool sharedFolder);
    /// Runs a statement through the kept prepared ones; finish() it after use.
    QSqlQuery& run(const QString& sql, const QVariantList& params) const;
    /// A data statement stepped with libsqlite3 itself (Qt's binding costs
    /// more than the statement); the rows it changed.
    int executeOnSqlite(const QString& sql, const QVariantList& params) const;

    mutable StatementCache m_statements;
    mutable std::vector<RowStream*> m_streams;

    QString m_name;
    ConnectionSpec m_spec;
    StoreEngine m_engine = StoreEngine::Sqlite;
    int m_depth = 0;
    bool m_rollbackOnly = false;
};

/// Begins a transaction, rolls it back when left without commit(). A guard
/// opened inside another one joins it; leaving the inner one without commit
/// dooms the outer one, whose commit() then throws.
class Transaction
{
public:
    explicit Transaction(Store& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Store& m_store;
    bool m_done = false;
};

/// A Decimal as a statement parameter. The store binds it exactly on
/// PostgreSQL and as a number on SQLite, so that comparisons with numeric
/// expressions work there too.
inline QVariant dbValue(const Decimal& value)
{
    return QVariant::fromValue(value);
}

/// Reads a text column; a missing value reads as "".
inline QString textOf(const QSqlRecord& record, const char* column)
{
    return record.value(QString::fromLatin1(column)).toString();
}
