/*
 * Puts an authorizer and a zero attach limit on an SQLite connection in the constructor and lifts
 * both in the destructor. When handleOf returns null, as for another engine or a closed store,
 * both ends do nothing. The raw handle is kept between them, so the connection must stay open for
 * the scope's life.
 */
#include "foundation/typed_statements.h"

#include "foundation/store.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {

int authorize(void*, int action, const char*, const char* second, const char*, const char*)
{
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_FUNCTION: // the second text is the function's name
        // SQL function names ignore case, so the comparison must too.
        if (second && sqlite3_stricmp(second, "load_extension") == 0)
            return SQLITE_DENY;
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

sqlite3* handleOf(Store& store)
{
    if (store.engine() != StoreEngine::Sqlite || !store.isOpen())
        return nullptr;
    const QVariant handle = store.database().driver()->handle();
    // The cast below reads the variant's bytes as this pointer type, so the name is checked first.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

TypedStatementScope::TypedStatementScope(Store& store) : m_handle(handleOf(store))
{
    if (!m_handle)
        return;
    sqlite3_set_authorizer(m_handle, authorize, nullptr);
    // Also when an authorizer is bypassed: no database can be attached at all.
    m_attachLimit = sqlite3_limit(m_handle, SQLITE_LIMIT_ATTACHED, 0);
}

TypedStatementScope::~TypedStatementScope()
{
    if (!m_handle)
        return;
    sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    sqlite3_limit(m_handle, SQLITE_LIMIT_ATTACHED, m_attachLimit);
}
