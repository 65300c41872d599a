#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class Store;

/// Row locks that decide a change on the stored rows rather than on a
/// window's copy. Called inside a transaction: on PostgreSQL they take row
/// locks held to its end; on SQLite the transaction already holds the
/// file's write lock (BEGIN IMMEDIATE), so they only read.
namespace row_locks {

/// The stored approval flag of a document, read under a lock.
enum class StoredState {
    Missing,  ///< no stored header (never saved, or deleted meanwhile)
    Open,     ///< stored, not approved
    Approved, ///< stored, approved
};
/// An empty flag and "F" are both "not approved".
bool isApprovedFlag(const QVariant& flag);
StoredState lockDocument(Store& store, const QString& headerTable, const QString& number,
                         const QString& flagColumn = QStringLiteral("SH"));

/// Locks the rows of `table` whose `keyColumn` is one of `keys`, in the
/// order of the keys as the store sorts them. Every approval and reversal
/// locks its products this way, then its counterpart, so that two of them
/// touching the same rows in different line orders never deadlock.
void lockInOrder(Store& store, const QString& table, const QString& keyColumn, QStringList keys);

} // namespace row_locks
