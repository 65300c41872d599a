/*
 * Maps command ids to window factories or plain actions and runs them on request. Registration
 * fills one entry per id; running an id calls its action, or brings its open window forward, or
 * else builds one and places it in the work area or above the main window. Open windows are
 * tracked until Qt reports them destroyed, and listeners are told then.
 */
#include "app/command_dispatcher.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

CommandDispatcher::CommandDispatcher(QWidget* mainWindow, QMdiArea* workArea)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_workArea(workArea)
{
}

void CommandDispatcher::registerWindow(const QString& id, Placement placement, Factory factory)
{
    // Reuses an existing entry, so an action registered under the same id stays and run() prefers
    // it.
    Entry& e = m_entries[id];
    e.placement = placement;
    e.factory = std::move(factory);
}

void CommandDispatcher::registerAction(const QString& id, std::function<void()> action)
{
    m_entries[id].action = std::move(action);
}

bool CommandDispatcher::isAvailable(const QString& id) const
{
    const auto it = m_entries.constFind(id);
    return it != m_entries.cend() && (it->factory || it->action);
}

QWidget* CommandDispatcher::openWindow(const QString& id) const
{
    return m_open.value(id).data();
}

QWidget* CommandDispatcher::run(const QString& id)
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend())
        return nullptr;
    if (it->action) {
        it->action();
        return nullptr;
    }
    if (!it->factory)
        return nullptr;

    if (QWidget* open = openWindow(id)) {
        // A window in the work area has its frame as parent, a top-level one the main window; the
        // cast tells them apart.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
            sub->showNormal();
            m_workArea->setActiveSubWindow(sub);
        } else {
            open->showNormal();
            open->raise();
            open->activateWindow();
        }
        return open;
    }

    QWidget* window = it->factory();
    if (!window)
        return nullptr;
    // Closing must delete the window, as the destroyed signal is what clears its entry.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_open.insert(id, window);
    connect(window, &QObject::destroyed, this, [this, id] {
        // Removed before the signal, so a listener already finds the window gone.
        m_open.remove(id);
        Q_EMIT windowClosed(id);
    });

    if (it->placement == Placement::Child) {
        QMdiSubWindow* sub = m_workArea->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A window that closes itself ("退出[&E]") takes its frame along.
        connect(window, &QObject::destroyed, sub, [sub] { sub->close(); });
        sub->setWindowIcon(QApplication::windowIcon());
        sub->move(0, 0); // windows open at the top left of the work area
        sub->show();
        m_workArea->setActiveSubWindow(sub);
    } else {
        // A top-level window owned by the main window stays above it.
        window->setParent(m_mainWindow, window->windowFlags() | Qt::Window);
        window->show();
        window->raise();
        window->activateWindow();
    }
    return window;
}
