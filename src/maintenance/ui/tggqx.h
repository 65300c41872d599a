/*
 * Declares a widget that mirrors the ticks held by its PermissionEditor in four lists and a column
 * of check boxes.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/permission_editor.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QListWidget;
class TDM_CS;

/// "权限设置": an employee's menu items and other rights.
class TGGQX : public QWidget
{
    Q_OBJECT
public:
    explicit TGGQX(TDM_CS& dataModule, QWidget* parent = nullptr);

    PermissionEditor& editor() { return m_editor; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showTicks();
    void takeTicks();
    void choose(const QString& name);
    void save();

    WidgetUserDialogs m_dialogs;
    PermissionEditor m_editor;
    QComboBox* m_employee;
    // Indexed by menu number less one, and filled up to commands::guardedMenus.
    QListWidget* m_lists[4];
    QList<QCheckBox*> m_rights;
    // Set at the first showing, which loads the initial employee.
    bool m_shown = false;
};
