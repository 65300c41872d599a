#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/account_set_upgrade.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class TDM_CS;

/// "账套升级": runs the upgrade script on the open store. The script and its
/// ticked list stay hidden until Ctrl+F12, which shows them, the script
/// editable; "开 始" runs the script as it then reads.
class Tztsj : public QDialog
{
    Q_OBJECT
public:
    explicit Tztsj(TDM_CS& dataModule, QWidget* parent = nullptr);

    static constexpr int closedHeight = 135;
    static constexpr int openHeight = 360;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void start();

    WidgetUserDialogs m_dialogs;
    AccountSetUpgrade m_upgrade;
    QWidget* m_panel;
    QPlainTextEdit* m_script;
    QListWidget* m_ticks;
};
