#pragma once

#include "foundation/login.h"
#include "foundation/program_title.h"
#include "foundation/ui/widget_user_dialogs.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDM_CS;

/// The login window. Accepted after a successful login; rejected by "退 出",
/// Escape, the close box or too many wrong passwords.
class Tdl : public QDialog
{
    Q_OBJECT
public:
    Tdl(TDM_CS& dataModule, const QString& programTitle, QWidget* parent = nullptr);

    /// Where the first run puts its launcher; the user's desktop by default.
    void setDesktopFolder(const QString& folder) { m_desktopFolder = folder; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void logIn();

    TDM_CS& m_dm;
    WidgetUserDialogs m_dialogs;
    Login m_login;
    QString m_title;
    QString m_desktopFolder;
    bool m_shown = false;

    QLabel* m_picture;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QCheckBox* m_remember;
    QCheckBox* m_reminder;
    QPushButton* m_logIn;
    QPushButton* m_exit;
};
