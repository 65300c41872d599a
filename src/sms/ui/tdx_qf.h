/*
 * Declares the window that passes user actions to its own BulkSms object and keeps pointers to the
 * widgets it must read or update after they are built.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "sms/bulk_sms.h"
#include "sms/ui/sms_busy_dialog.h"

#include <QWidget>

class DataGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class WindowHost;

/// "短信群发": a child window that fills the work area. Every rule is in BulkSms.
class TDX_QF : public QWidget
{
    Q_OBJECT
public:
    TDX_QF(TDM_CS& dataModule, WindowHost& host, QWidget* parent = nullptr);

    BulkSms& sms() { return m_sms; }
    DataGrid* grid() const { return m_grid; }

    /// "查询并发送", also started by the birthday reminder's greeting.
    void queryAndSend();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* accountBar();
    QWidget* messagePanel();
    QWidget* filterBar();
    void messageEdited();

    WindowHost& m_host;
    WidgetUserDialogs m_dialogs;
    SmsBusyDialog m_busy;
    // Must stay below m_dialogs and m_busy: its constructor receives both, and members are built
    // in this order and destroyed in reverse, so both outlive it.
    BulkSms m_sms;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_company = nullptr;
    QPlainTextEdit* m_recipients = nullptr;
    QLineEdit* m_typed = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_counter = nullptr;
    QLineEdit* m_greetingDays = nullptr;
    QPlainTextEdit* m_greeting = nullptr;
    QCheckBox* m_automatic = nullptr;
    QLineEdit* m_filter = nullptr;
    QCheckBox* m_onlyBirthdays = nullptr;
    QLineEdit* m_birthdayDays = nullptr;
    DataGrid* m_grid = nullptr;
    // True from the first showEvent on, so later ones leave the geometry alone.
    bool m_placed = false;
};
