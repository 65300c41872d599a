#include "foundation/menu_permissions.h"

#include "foundation/command_table.h"
#include "foundation/data_module.h"

namespace menu_permissions {

bool itemEnabled(const QString& menuString, const QString& token, const QString& employeeCode)
{
    return employeeCode == QLatin1String("000") || menuString.isEmpty() ||
           menuString.contains(token);
}

QHash<QString, bool> SetupQX(TDM_CS& dm)
{
    const QString code = dm.login().employeeCode;
    const auto row = dm.store().firstRow(
        QStringLiteral("SELECT QX1, QX2, QX3, QX4 FROM BM_YG WHERE BM = ?"), {code});
    QHash<QString, bool> enabled;
    for (const MenuCommand& item : commands::all()) {
        if (item.menu > commands::guardedMenus)
            continue;
        // A row deleted while its employee is logged in grants nothing.
        const QString menuString =
            row ? row->value(item.menu - 1).toString() : QStringLiteral("null");
        enabled.insert(item.token(), itemEnabled(menuString, item.token(), code));
    }
    return enabled;
}

} // namespace menu_permissions
