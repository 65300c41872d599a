#pragma once

#include "foundation/store.h"

#include <QDateTime>
#include <QString>
#include <optional>

/// Backs up and restores a PostgreSQL store with the server's own tools
/// (pg_dump and pg_restore from postgresql-client). The tools run without a
/// shell; the password reaches them through a temporary password file, never
/// on the command line. Failures throw StoreError with the tool's text.
class PostgresBackup
{
public:
    /// Writes a dump of the store's schema (custom format) to the file,
    /// replacing it only once the dump is complete.
    static void dump(const ConnectionSpec& spec, const QString& file);

    /// Replaces the store's tables by those of the dump, in one transaction:
    /// a dump that is not one of this store, or that fails midway, leaves
    /// the data as it was.
    static void restore(const ConnectionSpec& spec, const QString& file);

    /// When the dump in the file was made, as the dump itself says (a copied
    /// file's own time is that of the copy); nullopt when it does not say.
    static std::optional<QDateTime> createdAt(const QString& file);

    /// The store's line of a password file (host:port:database:user:password,
    /// with ':' and '\' escaped).
    static QString passfileLine(const ConnectionSpec& spec);

    /// The schema the store's tables live in.
    static QString schemaOf(const ConnectionSpec& spec);
};
