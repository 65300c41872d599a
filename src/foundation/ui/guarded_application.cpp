/*
 * Passes event delivery through event_guard, whose error text is shown in a dialog over the window
 * active at that moment.
 */
#include "foundation/ui/guarded_application.h"

#include "foundation/event_guard.h"
#include "foundation/ui/widget_user_dialogs.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return event_guard::guarded(
        [&] { return QApplication::notify(receiver, event); },
        [](const QString& text) { WidgetUserDialogs(QApplication::activeWindow()).error(text); });
}
