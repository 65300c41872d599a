#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "reminders/birthday_reminder.h"

#include <QDialog>
#include <functional>

class DataGrid;
class QLineEdit;
class QRadioButton;

/// "生日提醒": made once at start-up with its list, hidden; shown by the menu
/// and after login, kept above the main window; closing hides it. Every rule
/// is in BirthdayReminder.
class TSRTX : public QDialog
{
    Q_OBJECT
public:
    explicit TSRTX(TDM_CS& dataModule, QWidget* parent = nullptr);

    BirthdayReminder& reminder() { return m_reminder; }
    DataGrid* grid() const { return m_grid; }
    QLineEdit* dayBox() const { return m_days; }

    /// The menu command: shown centred, raised.
    void showReminder();
    /// Hands the day's greeting to the bulk SMS window.
    void setGreetingStarter(std::function<void()> start) { m_startGreeting = std::move(start); }
    /// "自动短信", also run whenever the window closes.
    void checkGreeting();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Escape hides the window like closing it.
    void reject() override;

private:
    void query();
    void daysChanged(const QString& text);
    void closing();

    WidgetUserDialogs m_dialogs;
    BirthdayReminder m_reminder;
    QRadioButton* m_byBirthday;
    DataGrid* m_grid;
    QLineEdit* m_days;
    QLineEdit* m_count;
    std::function<void()> m_startGreeting;
};
