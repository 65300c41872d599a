/*
 * Supplies shared building blocks for report windows: toolbar buttons, a pair of date boxes, a
 * standard vertical layout and placement inside an MDI area. The functions keep no state; a caller
 * fills its rows with the first helpers, hands them to the layout function and places the window
 * once it has a frame.
 */
#include "queries/ui/report_window_parts.h"

#include "foundation/ui/window_host.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

namespace reportwindow {

namespace {

QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

QToolButton* toolButton(QWidget* parent, QHBoxLayout* toolbar, const char* name, const char* text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // Captions are decoded as UTF-8 because they hold Chinese text; the object name above is plain
    // Latin-1.
    b->setText(QString::fromUtf8(text));
    b->setMinimumSize(80, 28);
    toolbar->addWidget(b);
    return b;
}

// The object names are fixed, so a second range in the same window would share them. No dates are
// set and no signals connected here; both are left to the caller.
DateRange dateRange(QWidget* parent, QHBoxLayout* row, const QString& label)
{
    DateRange range;
    row->addWidget(new QLabel(label, parent));
    range.from = dateBox(parent, "DateTimePicker1");
    row->addWidget(range.from);
    row->addWidget(new QLabel(QStringLiteral("至"), parent));
    range.to = dateBox(parent, "DateTimePicker2");
    row->addWidget(range.to);
    return range;
}

// The window must not have a layout yet, and the three passed in must not belong to another one:
// addLayout() makes them children of the new layout.
void layOutFigures(QWidget* window, QHBoxLayout* toolbar, QHBoxLayout* conditions,
                   QGridLayout* figures)
{
    figures->setHorizontalSpacing(16);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addLayout(conditions);
    layout->addSpacing(12);
    layout->addLayout(figures);
    layout->addStretch();
    window->resize(FiguresSize);
}

// The size is that of the whole frame, title bar included. A window that is not inside a
// QMdiSubWindow is left as it is.
void placeTopLeft(QWidget* window, QSize size)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        sub->move(0, 0);
        sub->resize(size);
    }
}

void fillWorkArea(QWidget* window, WindowHost& host)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        if (QMdiArea* area = host.workArea()) {
            // A viewport of 1280 by 720 gives a frame of 1276 by 716.
            const QSize size = area->viewport()->size();
            sub->setGeometry(QRect(0, 0, size.width() - 4, size.height() - 4));
        }
}

} // namespace reportwindow
