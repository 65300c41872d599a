#pragma once

#include "reminders/day_range.h"

#include <QSize>
#include <QString>

class DataGrid;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;
class RowFilterModel;
class UserDialogs;

/// The pieces the reminder windows are made of.
namespace reminderwindow {

/// A text-only toolbar button of the reminders' size.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text);

/// The range row: "查询范围：", the day box "Edit1" holding `days`, the unit
/// text after it, then "客户数量：" and the read-only count box "Edit2".
/// The caller ends the row.
struct RangeBar
{
    QHBoxLayout* layout = nullptr;
    QLineEdit* days = nullptr;
    QLineEdit* count = nullptr;
};
RangeBar rangeBar(QWidget* parent, const QString& days, const QString& unit);

/// The grid "DBGridEh1" over `shown`, its messages to `dialogs`.
DataGrid* grid(QWidget* parent, RowFilterModel& shown, UserDialogs& dialogs);

/// Lays the window out: the toolbar, the range row, the grid taking the
/// rest; then gives the window its starting size.
void layOut(QWidget* window, QHBoxLayout* toolbar, QHBoxLayout* rangeRow, DataGrid* grid,
            QSize size);

/// Shows the window in front, centred on its screen when it was hidden.
void showCentred(QWidget* window);

/// Puts the day box right after a change checked as `check`.
void applyDayCheck(QLineEdit* box, const QString& typed, const dayrange::Check& check);

} // namespace reminderwindow
