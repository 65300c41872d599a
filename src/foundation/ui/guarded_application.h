#pragma once

#include <QApplication>

/// The program's application object: every event is delivered through
/// event_guard, so no exception leaves an event handler.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
