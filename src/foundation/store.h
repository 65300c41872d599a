#pragma once

#include "foundation/decimal.h"
#include "foundation/statement_cache.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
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
    /// A password was stored for this installation but this account's key
    /// cannot read it (the folder was set up under another account).
    bool passwordUnreadable = false;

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
    enum class Kind {
        Other,
        DuplicateKey,   ///< the store refused a second row with the same key
        ConnectionLost, ///< the connection went away; what was not committed is gone
        Unreachable,    ///< the connection could not be opened (again)
        LockTimeout,    ///< another connection held the rows or the file past the wait limit
    };
    explicit StoreError(const QString& message, Kind kind = Kind::Other);
    /// The text to show: what happened and what to do, then the driver's
    /// own text as detail where there is one.
    const QString& message() const { return m_message; }
    Kind kind() const { return m_kind; }
    /// The store could not be reached: nothing about the data is known.
    bool isConnectionFailure() const
    {
        return m_kind == Kind::ConnectionLost || m_kind == Kind::Unreachable;
    }
    bool isLockTimeout() const { return m_kind == Kind::LockTimeout; }

    /// An error whose message is a summary followed by the driver's text.
    static StoreError withDetail(const QString& summary, const QString& detail,
                                 Kind kind = Kind::Other);

private:
    QString m_message;
    Kind m_kind = Kind::Other;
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

    /// How long a statement waits for rows or the file another connection
    /// holds before it fails with a LockTimeout; kept across reopening.
    static constexpr int DefaultLockWaitMs = 5000;
    void setLockWait(int milliseconds);
    int lockWait() const { return m_lockWaitMs; }
    const QString& connectionName() const { return m_name; }

    /// Opens the lost connection again on what it was opened on, with the
    /// session settings of open() (busy cursor meanwhile). Throws StoreError
    /// (Unreachable, with the reason) when it cannot. Whatever belongs to
    /// the old connection (prepared statements kept for reuse) must be
    /// forgotten here.
    void reopen() const;
    /// After a statement run outside exec() failed: when the connection is
    /// gone and no transaction is open, opens it again and returns true (the
    /// caller may run the statement once more); false when the connection is
    /// fine (the error is the statement's own). Throws StoreError when the
    /// connection is gone and cannot be opened again, or a transaction was lost.
    bool recoverConnection(const QSqlError& failure) const;
    /// Where reopen() reads the database password (it may have changed since
    /// open()); nullopt keeps the one the connection was opened with.
    void setPasswordSource(std::function<std::optional<QString>()> source)
    {
        m_passwordSource = std::move(source);
    }

    /// Runs a statement with positional "?" parameters; the query is
    /// positioned before its first row. When the connection turns out to be
    /// gone, it is opened again and the statement runs once more, if nothing
    /// of its transaction can have been written; otherwise a ConnectionLost
    /// error says the work was not saved.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {}) const;
    /// Rows affected by a data statement.
    int execute(const QString& sql, const QVariantList& params = {}) const;
    std::optional<QSqlRecord> firstRow(const QString& sql, const QVariantList& params = {}) const;
    /// First column of the first row; an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
    /// The rows of a SELECT read one at a time from the engine itself (see
    /// RowStream); throws StoreError when the statement fails. `firstRows`
    /// are read before anything else (PostgreSQL fetches them first).
    std::unique_ptr<RowStream> openStream(const QString& sql, const QVariantList& params = {},
                                          int firstRows = 300) const;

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
    void configureSqlite(bool sharedFolder) const;
    void setUpSession() const;
    void applyLockWait() const;
    /// One attempt, without recovery; `executed` says whether the statement
    /// got past being prepared (and so may have run).
    QSqlQuery run(const QString& sql, const QVariantList& params, QSqlError* failure,
                  bool* executed) const;
    bool isConnectionLoss(const QSqlError& error) const;
    QSqlError beginOnConnection() const;
    void runOrThrow(const QString& sql) const;
    /// Before a statement: a connection lost earlier is opened again (outside
    /// a transaction; inside one its work is gone and that is said).
    void startOnLiveConnection() const;
    /// After a statement failed on a lost connection: opens it again when
    /// the statement may run once more, otherwise throws.
    void afterLoss(const QString& sql, const QSqlError& failure, bool executed) const;
    /// A data statement through the kept prepared ones, with exec()'s
    /// recovery of a lost connection around `attempt`.
    void runKept(const QString& sql, const std::function<void(QSqlError*, bool*)>& attempt) const;
    /// One attempt through the kept prepared statement; finish() it after use.
    QSqlQuery* preparedRun(const QString& sql, const QVariantList& params, QSqlError* failure,
                           bool* executed) const;
    /// A data statement stepped with libsqlite3 itself (Qt's binding costs
    /// more than the statement); the rows it changed.
    int executeOnSqlite(const QString& sql, const QVariantList& params, QSqlError* failure,
                        bool* executed) const;
    QVariant bindableValue(const QVariant& value) const;
    /// Open streams keep the rest of their result before the connection runs anything else.
    void settleStreams() const;
    std::unique_ptr<RowStream> openStreamOnce(const QString& sql, const QVariantList& params,
                                              int firstRows) const;
    void endStreams() const;
    void forgetStream(RowStream* stream) const;

    mutable StatementCache m_statements;
    mutable std::vector<RowStream*> m_streams;
    /// PostgreSQL: the streams' cursors hold a transaction of their own
    /// (outside the store's), ended by the last of them.
    mutable bool m_streamTransaction = false;

    QString m_name;
    ConnectionSpec m_spec;
    StoreEngine m_engine = StoreEngine::Sqlite;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    /// Statements run in the open transaction; one that fails on a lost
    /// connection is only run again when it was the first.
    mutable int m_statementsInTransaction = 0;
    /// The connection was lost inside a transaction: nothing more runs in it,
    /// and the next statement after it opens the connection again.
    mutable bool m_lost = false;
    std::function<std::optional<QString>()> m_passwordSource;
    int m_lockWaitMs = DefaultLockWaitMs;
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
