#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <list>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

/// Prepared statements of one connection, kept by their SQL text so that a
/// statement run again (a document line, a lookup per row) is not parsed
/// and planned again. The least recently used one goes when the cache is
/// full. A query handed out is used and finished before the next call;
/// nothing may hold on to it. clear() before the connection closes or
/// opens again, and after the tables change shape.
class StatementCache
{
public:
    explicit StatementCache(int capacity = 64) : m_capacity(qMax(1, capacity)) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    /// The prepared query of that text, prepared now when it is not kept;
    /// nullptr with the store's error when preparing fails.
    QSqlQuery* prepared(const QSqlDatabase& db, const QString& sql, QSqlError* error);
    /// The same for a data statement stepped with libsqlite3 on the
    /// driver's own handle; nullptr with SQLite's message when it fails.
    sqlite3_stmt* sqlitePrepared(sqlite3* db, const QString& sql, QString* error);
    /// Forgets one statement (its last run failed in a way that may have spoiled it).
    void forget(const QString& sql);
    void clear();
    ~StatementCache() { clear(); }
    int size() const { return int(m_entries.size() + m_sqlite.size()); }
    int capacity() const { return m_capacity; }

private:
    struct Entry
    {
        QString sql;
        std::unique_ptr<QSqlQuery> query;
    };
    int m_capacity;
    std::list<Entry> m_entries; ///< most recently used first
    std::unordered_map<QString, std::list<Entry>::iterator> m_bySql;

    struct SqliteEntry
    {
        QString sql;
        sqlite3_stmt* stmt;
    };
    std::list<SqliteEntry> m_sqlite; ///< most recently used first
    std::unordered_map<QString, std::list<SqliteEntry>::iterator> m_sqliteBySql;
};
