/*
 * Keeps two separate caches, one of Qt queries and one of raw SQLite statements, each with its own
 * limit of m_capacity. In both, a list holds the order of use and a map finds the list node by SQL
 * text; the two are changed together.
 */
#include "foundation/statement_cache.h"

#include <sqlite3.h>

QSqlQuery* StatementCache::prepared(const QSqlDatabase& db, const QString& sql, QSqlError* error)
{
    // The lookup ignores db, so a kept query stays tied to the connection it was prepared on.
    if (const auto found = m_bySql.find(sql); found != m_bySql.end()) {
        // splice() moves the node without invalidating the iterator stored in the map.
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return m_entries.front().query.get();
    }
    auto query = std::make_unique<QSqlQuery>(db);
    query->setForwardOnly(true);
    query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query->prepare(sql)) {
        if (error)
            *error = query->lastError();
        return nullptr;
    }
    // Room is made only after preparing succeeded, so a bad statement pushes nothing out. With
    // capacity 2 and A, then B used, C removes A.
    if (int(m_entries.size()) >= m_capacity) {
        m_bySql.erase(m_entries.back().sql);
        m_entries.pop_back();
    }
    m_entries.push_front(Entry{sql, std::move(query)});
    m_bySql.emplace(sql, m_entries.begin());
    return m_entries.front().query.get();
}

sqlite3_stmt* StatementCache::sqlitePrepared(sqlite3* db, const QString& sql, QString* error)
{
    if (const auto found = m_sqliteBySql.find(sql); found != m_sqliteBySql.end()) {
        m_sqlite.splice(m_sqlite.begin(), m_sqlite, found->second);
        return m_sqlite.front().stmt;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK ||
        !stmt) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (int(m_sqlite.size()) >= m_capacity) {
        sqlite3_finalize(m_sqlite.back().stmt);
        // The key is read from the last node, so this must come before pop_back().
        m_sqliteBySql.erase(m_sqlite.back().sql);
        m_sqlite.pop_back();
    }
    m_sqlite.push_front(SqliteEntry{sql, stmt});
    m_sqliteBySql.emplace(sql, m_sqlite.begin());
    return stmt;
}

void StatementCache::forget(const QString& sql)
{
    if (const auto found = m_bySql.find(sql); found != m_bySql.end()) {
        m_entries.erase(found->second);
        m_bySql.erase(found);
    }
    if (const auto found = m_sqliteBySql.find(sql); found != m_sqliteBySql.end()) {
        sqlite3_finalize(found->second->stmt);
        m_sqlite.erase(found->second);
        m_sqliteBySql.erase(found);
    }
}

void StatementCache::clear()
{
    m_bySql.clear();
    m_entries.clear();
    // Raw handles have no owner that frees them, unlike the queries, so they are finalized before
    // their entries go.
    for (const SqliteEntry& e : m_sqlite)
        sqlite3_finalize(e.stmt);
    m_sqliteBySql.clear();
    m_sqlite.clear();
}
