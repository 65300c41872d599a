#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

class Store;

/// The members whose code, card number, name, initials or phone contain the
/// text (in code order): what a document's member box finds for a typed text.
/// Throws StoreError when the members cannot be read.
QList<QSqlRecord> findMembersContaining(Store& store, const QString& text);
