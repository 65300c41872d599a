/*
 * Builds the widgets that reminder windows have in common and does their shared handling. A window
 * makes its buttons, range row and grid here, joins them with layOut(), and later calls
 * showCentred() and applyDayCheck(). The widgets get the window as parent, so Qt deletes them with
 * it.
 */
#include "reminders/ui/reminder_window.h"

#include "foundation/ui/data_grid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace reminderwindow {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The & in a text such as "查询[&H]" also makes Alt+H the button's shortcut.
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(80, 28);
    return b;
}

RangeBar rangeBar(QWidget* parent, const QString& days, const QString& unit)
{
    RangeBar bar;
    // Has no owner until layOut() adds it to the window's layout.
    bar.layout = new QHBoxLayout;
    bar.layout->addWidget(new QLabel(QStringLiteral("查询范围："), parent));
    bar.days = new QLineEdit(days, parent);
    bar.days->setObjectName(QStringLiteral("Edit1"));
    bar.days->setMaximumWidth(60);
    bar.layout->addWidget(bar.days);
    bar.layout->addWidget(new QLabel(unit, parent));
    bar.layout->addSpacing(24);
    bar.layout->addWidget(new QLabel(QStringLiteral("客户数量："), parent));
    bar.count = new QLineEdit(parent);
    bar.count->setObjectName(QStringLiteral("Edit2"));
    bar.count->setReadOnly(true);
    bar.count->setMaximumWidth(90);
    bar.layout->addWidget(bar.count);
    return bar;
}

DataGrid* grid(QWidget* parent, RowFilterModel& shown, UserDialogs& dialogs)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QStringLiteral("DBGridEh1"));
    g->bind(&shown);
    g->routeMessagesTo(dialogs);
    return g;
}

void layOut(QWidget* window, QHBoxLayout* toolbar, QHBoxLayout* rangeRow, DataGrid* grid,
            QSize size)
{
    // Installs itself as the window's layout. A widget takes only one, so this runs once per
    // window.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addLayout(rangeRow);
    layout->addWidget(grid, 1);
    window->resize(size);
}

void showCentred(QWidget* window)
{
    // A window already on screen stays where the user put it. A hidden one of 794 x 512 on an
    // available area of 1920 x 1040 at (0, 0) goes to (563, 264).
    if (!window->isVisible()) {
        const QScreen* screen =
            window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = window->geometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void applyDayCheck(QLineEdit* box, const QString& typed, const dayrange::Check& check)
{
    // setText() emits textChanged, so the window's handler runs again inside this call. For a
    // typed "0" the inner run checks "1", finds it valid and changes nothing, which ends the
    // recursion; the outer run then sets the focus.
    if (check.text != typed)
        box->setText(check.text);
    if (check.refocus)
        box->setFocus();
}

} // namespace reminderwindow
