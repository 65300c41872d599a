#pragma once

#include <QHash>
#include <QString>

class TDM_CS;

namespace menu_permissions {

/// Whether an item with this token is enabled for the menu string: it is
/// when the string contains the token, when it is empty, or for the
/// administrator "000". "null" (nothing allowed) contains no token.
bool itemEnabled(const QString& menuString, const QString& token, const QString& employeeCode);

/// SetupQX: the enabled state of every item of the guarded menus (by token)
/// for the logged-in employee, read afresh from BM_YG. An employee whose row
/// is gone gets nothing but the administrator's exemption; an item open to
/// everyone is enabled for all. Throws StoreError.
QHash<QString, bool> SetupQX(TDM_CS& dataModule);

/// Whether the logged-in employee's menu strings grant the item's token
/// (also for an item open to everyone). Throws StoreError.
bool holdsItem(TDM_CS& dataModule, const QString& commandId);

} // namespace menu_permissions
