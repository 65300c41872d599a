/*
 * Works out which menu items the logged-in employee may use by looking for each item's token in
 * the employee's stored menu strings. SetupQX and holdsItem both go through granted(), which
 * queries BM_YG on each call, so a changed right counts from the next call on. SetupQX then adds
 * the items open to everyone, while holdsItem goes by the strings alone.
 */
#include "foundation/menu_permissions.h"

#include "foundation/command_table.h"
#include "foundation/data_module.h"

namespace menu_permissions {

bool itemEnabled(const QString& menuString, const QString& token, const QString& employeeCode)
{
    return employeeCode == QLatin1String("000") || menuString.isEmpty() ||
           menuString.contains(token);
}

namespace {

QHash<QString, bool> granted(TDM_CS& dm, bool* employeeExists = nullptr)
{
    const QString code = dm.login().employeeCode;
    const auto row = dm.store().firstRow(
        QStringLiteral("SELECT QX1, QX2, QX3, QX4 FROM BM_YG WHERE BM = ?"), {code});
    if (employeeExists)
        *employeeExists = row.has_value() || code == QLatin1String("000");
    QHash<QString, bool> enabled;
    for (const MenuCommand& item : commands::all()) {
        if (item.menu > commands::guardedMenus)
            continue;
        // A row deleted while its employee is logged in grants nothing.
        const QString menuString =
            row ? row->value(item.menu - 1).toString() : QStringLiteral("null");
        // Menus count from 1 and the row's columns from 0, so an item of menu 3 was checked
        // against QX3 at index 2.
        enabled.insert(item.token(), itemEnabled(menuString, item.token(), code));
    }
    return enabled;
}

} // namespace

QHash<QString, bool> SetupQX(TDM_CS& dm)
{
    bool exists = false;
    QHash<QString, bool> enabled = granted(dm, &exists);
    for (const MenuCommand& item : commands::all())
        if (item.openToEveryone && exists && enabled.contains(item.token()))
            enabled.insert(item.token(), true);
    return enabled;
}

bool holdsItem(TDM_CS& dm, const QString& commandId)
{
    const MenuCommand* item = commands::find(commandId);
    if (!item)
        return false;
    // Unguarded items are absent from granted()'s table, where the lookup below would answer
    // false.
    if (item->menu > commands::guardedMenus)
        return true;
    return granted(dm).value(item->token(), false);
}

} // namespace menu_permissions
