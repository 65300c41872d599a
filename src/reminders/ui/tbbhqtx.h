/*
 * Declares the window that ties a WeddingReminder to its grid and day box, and holds the dialogs
 * the reminder speaks through.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "reminders/wedding_reminder.h"

#include <QWidget>

class DataGrid;
class QLineEdit;
class WindowHost;

/// "婚期提醒": a child window in the work area's top-left corner. Every
/// rule is in WeddingReminder.
class TBBHQTX : public QWidget
{
    Q_OBJECT
public:
    TBBHQTX(TDM_CS& dataModule, WindowHost& host, QWidget* parent = nullptr);

    WeddingReminder& reminder() { return m_reminder; }
    DataGrid* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowHost& m_host;
    // Declared before m_reminder, which receives a reference to it on construction and is
    // destroyed first.
    WidgetUserDialogs m_dialogs;
    WeddingReminder m_reminder;
    DataGrid* m_grid;
    QLineEdit* m_days;
    // Set by the first showEvent(), so that placing happens once.
    bool m_placed = false;
};
