#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

/// The busy cursor for the length of a long operation. Logic also runs
/// without a screen (the tests, the setup tool) and off the screen's thread,
/// so it is only set when there is one and this is its thread.
class BusyCursor
{
public:
    BusyCursor()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        if (qobject_cast<const QGuiApplication*>(app) &&
            app->thread() == QThread::currentThread()) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_set = true;
        }
    }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    /// Back to the normal cursor before the guard ends (before a message).
    void release()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
        m_set = false;
    }

private:
    bool m_set = false;
};
