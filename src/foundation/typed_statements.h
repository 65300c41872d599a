#pragma once

class Store;

/// While it lives, statements typed by a user (the data analysis tool) run
/// against the studio's own data only: on SQLite the connection refuses to
/// attach other databases (which VACUUM INTO also does to write its copy)
/// and to load extensions, through the engine's authorizer, so that a typed
/// statement cannot create or read files elsewhere. On PostgreSQL the same
/// holds when the studio's role is not a superuser (see the README).
class TypedStatementScope
{
public:
    explicit TypedStatementScope(Store& store);
    ~TypedStatementScope();
    TypedStatementScope(const TypedStatementScope&) = delete;
    TypedStatementScope& operator=(const TypedStatementScope&) = delete;

private:
    struct sqlite3* m_handle = nullptr;
    int m_attachLimit = -1;
};
