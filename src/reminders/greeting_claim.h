#pragma once

#include <QDate>

class Store;

/// The day's birthday greeting is sent by one workstation of the
/// installation: the first to claim the day in the shared database.
namespace greetingclaim {

/// Claims `day` for this workstation; false when another one (or this one)
/// has claimed it already. The day is recorded by the same statement that
/// claims it. Throws StoreError.
bool claim(Store& store, QDate day);

} // namespace greetingclaim
