#include "foundation/statement_cache.h"

QSqlQuery* StatementCache::prepared(const QSqlDatabase& db, const QString& sql, QSqlError* error)
{
    if (const auto found = m_bySql.find(sql); found != m_bySql.end()) {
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
    if (int(m_entries.size()) >= m_capacity) {
        m_bySql.erase(m_entries.back().sql);
        m_entries.pop_back();
    }
    m_entries.push_front(Entry{sql, std::move(query)});
    m_bySql.emplace(sql, m_entries.begin());
    return m_entries.front().query.get();
}

void StatementCache::forget(const QString& sql)
{
    const auto found = m_bySql.find(sql);
    if (found == m_bySql.end())
        return;
    m_entries.erase(found->second);
    m_bySql.erase(found);
}

void StatementCache::clear()
{
    m_bySql.clear();
    m_entries.clear();
}
