#include "foundation/ui/guarded_application.h"

#include "foundation/event_guard.h"
#include "foundation/ui/widget_user_dialogs.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    WidgetUserDialogs dialogs(QApplication::activeWindow());
    return event_guard::deliver([&] { return QApplication::notify(receiver, event); }, dialogs);
}
