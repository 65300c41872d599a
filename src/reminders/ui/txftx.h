#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "reminders/churn_reminder.h"

#include <QDialog>

class DataGrid;
class QLineEdit;

/// "客户流失提醒": made once at start-up, hidden, and kept above the main
/// window when shown; closing hides it. Every rule is in ChurnReminder.
class TXFTX : public QDialog
{
    Q_OBJECT
public:
    explicit TXFTX(TDM_CS& dataModule, QWidget* parent = nullptr);

    ChurnReminder& reminder() { return m_reminder; }
    DataGrid* grid() const { return m_grid; }
    QLineEdit* dayBox() const { return m_days; }

    /// The menu command: shown centred, raised.
    void showReminder();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Escape hides the window like closing it.
    void reject() override;

private:
    void daysChanged(const QString& text);
    void closing();

    WidgetUserDialogs m_dialogs;
    ChurnReminder m_reminder;
    DataGrid* m_grid;
    QLineEdit* m_days;
    QLineEdit* m_count;
};
