#pragma once

#include <QSize>
#include <QString>

class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QToolButton;
class QWidget;
class WindowHost;

/// The pieces the report windows are made of.
namespace reportwindow {

/// A toolbar button of the reports' size, added to the end of `toolbar`.
QToolButton* toolButton(QWidget* parent, QHBoxLayout* toolbar, const char* name, const char* text);

/// The day range "DateTimePicker1" "至" "DateTimePicker2" after the caption
/// `label`, added to the end of `row`. The caller ends the row.
struct DateRange
{
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
};
DateRange dateRange(QWidget* parent, QHBoxLayout* row, const QString& label);

/// The size the windows of figure boxes open at.
inline constexpr QSize FiguresSize(658, 430);

/// Lays a window of figure boxes out: the toolbar, the conditions row, a
/// gap, the boxes, the rest empty; then gives it `FiguresSize`.
void layOutFigures(QWidget* window, QHBoxLayout* toolbar, QHBoxLayout* conditions,
                   QGridLayout* figures);

/// Puts the window's frame at the work area's top left, sized `size`.
void placeTopLeft(QWidget* window, QSize size);

/// Lets the window's frame fill the work area.
void fillWorkArea(QWidget* window, WindowHost& host);

} // namespace reportwindow
