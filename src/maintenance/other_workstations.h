#pragma once

#include <QString>

class Store;

/// Work that changes what every workstation works on (a restore, the
/// account-set upgrade) first says how many others are connected.
namespace other_workstations {

/// Connections of the program to the store's database but this one
/// (PostgreSQL); 0 on SQLite; -1 when it cannot be known.
int count(const Store& store);

/// The sentence of such a question about the others, for `count`.
QString sentence(int count);

} // namespace other_workstations
