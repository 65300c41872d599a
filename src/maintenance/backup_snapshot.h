#pragma once

#include "foundation/store.h"

#include <QString>

/// Whole-store copies through the engine itself. A byte copy of an open
/// SQLite file can catch a write half-way, so every copy here is a
/// consistent snapshot (VACUUM INTO on SQLite, pg_dump on PostgreSQL), and
/// the data file is only ever replaced by a complete file renamed over it.
/// Failures throw StoreError with the reason.
class DataSnapshot
{
public:
    /// Writes a snapshot of the open store to the file, replacing an
    /// existing one only when the new copy is complete.
    static void write(Store& store, const QString& target);
    /// The same; on PostgreSQL the dump tool connects with `connection`
    /// (the store's, with the password as it is now).
    static void write(Store& store, const QString& target, const ConnectionSpec& connection);

    /// Replaces the store's data by the snapshot in the file. The store is
    /// closed meanwhile and opened again in every case; when the restore
    /// fails the data stay as they were.
    static void restore(Store& store, const QString& source);
    /// The same; on PostgreSQL the restore tool and the store connect with
    /// `connection` afterwards.
    static void restore(Store& store, const QString& source, const ConnectionSpec& connection);

    /// Compacts and checks the store with the engine's own means: on SQLite
    /// a copy into temp.db beside the data file (a stale one is removed
    /// first) that then takes the data file's place; on PostgreSQL VACUUM
    /// FULL of the program's tables. The store is open again afterwards.
    static void compact(Store& store);

    /// Where compact() builds the new SQLite file.
    static QString compactTempFile(const QString& dataFile);
};
