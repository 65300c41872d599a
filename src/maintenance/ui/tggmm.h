/*
 * Declares a dialog with three password boxes around the PasswordChange that receives their texts.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/password_change.h"

#include <QDialog>

class QLineEdit;
class TDM_CS;

/// "修改密码": the logged-in employee changes its own password.
class Tggmm : public QDialog
{
    Q_OBJECT
public:
    explicit Tggmm(TDM_CS& dataModule, QWidget* parent = nullptr);

private:
    // Built before m_change, whose constructor takes it.
    WidgetUserDialogs m_dialogs;
    PasswordChange m_change;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_repeat;
};
