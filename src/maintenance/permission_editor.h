#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDM_CS;
class UserDialogs;

/// The logic of the permission window: an employee's menu items and the
/// nine other rights, as tick lists built from the main window's menus.
class PermissionEditor
{
public:
    PermissionEditor(TDM_CS& dataModule, UserDialogs& dialogs);

    /// The lines of the tick list of a guarded menu (1 to 4): every item in
    /// menu order, separators as "-", captions cut before a "(&" that
    /// follows their second character.
    static QStringList menuLines(int menu);
    static QStringList rightCaptions();
    /// "10" … "18", in the order of the tick boxes.
    static QStringList rightTokens();

    /// The names of all employees, the administrator included. When they
    /// cannot be read, says so and returns false.
    bool loadEmployees();
    const QStringList& employees() const { return m_employees; }

    /// Reads the employee's row and sets the ticks from its strings.
    void select(const QString& name);
    const QString& selected() const { return m_selected; }

    QList<bool>& menuTicks(int menu) { return m_menuTicks[menu - 1]; }
    QList<bool>& rightTicks() { return m_rights; }

    /// The strings that saving writes: tokens of the ticked lines, or "null".
    QString menuString(int menu) const;
    QString otherPermissionsString() const;

    /// Writes the five strings to the chosen employee in one statement,
    /// says "保存成功！" and reads the row again.
    bool save();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    QStringList m_employees;
    QString m_selected;
    QList<bool> m_menuTicks[4];
    QList<bool> m_rights;
};
