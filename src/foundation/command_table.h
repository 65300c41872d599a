#pragma once

#include <QList>
#include <QString>

/// One item of the main window's menus. The menus, the shortcut buttons and
/// the permission window are all built from this one table, so an item's
/// position and token are defined once.
struct MenuCommand
{
    QString id;       ///< our own name for the command; empty for separators
    int menu = 0;     ///< 1 to 5
    int position = 0; ///< within its menu, counting separators and hidden items
    QString caption;  ///< "-" for a separator
    bool separator = false;
    /// Hidden until revealed (Ctrl+F12 reveals "导入导出").
    bool hiddenUntilRevealed = false;
    /// Enabled for every employee; its token grants more inside the window
    /// ("交班结账": everyone cashes up their own shift, the token another's).
    bool openToEveryone = false;

    /// The digit of the menu, the two digits of position + 10 and a comma.
    QString token() const;
};

namespace commands {

/// Every item of every menu, in menu and position order.
const QList<MenuCommand>& all();
/// The items of one menu in position order.
QList<MenuCommand> menu(int menu);
/// The item with that id, or nullptr.
const MenuCommand* find(const QString& id);
/// The title of menu 1 to 5.
QString menuTitle(int menu);
/// The guarded menus are 1 to 4; menu 5 is never restricted.
constexpr int guardedMenus = 4;

QString token(int menu, int position);

} // namespace commands
