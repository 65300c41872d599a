#pragma once

#include <QStringList>

class TDM_CS;

/// The demo studio's sales returns, made through the return's own logic so
/// that stock, average costs and the members' accounts agree with them.
namespace demo_returns {

/// One item each of a few approved photo orders of members goes back: the
/// first return refunded in part (the rest owed to the member), the others
/// in full, the last one saved but not approved. Without approved orders
/// the studio's first members return stock-tracked products instead. Runs
/// as the logged-in employee of `dm`; the numbers of the returns made. A
/// step that fails throws StoreError with the message it showed.
QStringList add(TDM_CS& dm);

} // namespace demo_returns
