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
/// is gone gets nothing but the administrator's exemption. Throws StoreError.
QHash<QString, bool> SetupQX(TDM_CS& dataModule);

} // namespace menu_permissions
