#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

/// Runs the main window's commands: opens each window once (a second
/// command brings the open one forward; closing frees it) or runs an action.
class CommandDispatcher : public QObject
{
    Q_OBJECT
public:
    enum class Placement {
        Child,    ///< inside the main window's work area
        TopLevel, ///< a separate window kept above the main window
    };
    using Factory = std::function<QWidget*()>;

    CommandDispatcher(QWidget* mainWindow, QMdiArea* workArea);

    void registerWindow(const QString& id, Placement placement, Factory factory);
    void registerAction(const QString& id, std::function<void()> action);
    /// Whether the command has a window or an action behind it yet.
    bool isAvailable(const QString& id) const;

    /// Opens (or brings forward) the window, or runs the action. Returns
    /// the window, or nullptr for an action or an unavailable command.
    QWidget* run(const QString& id);
    /// The command's window when it is open.
    QWidget* openWindow(const QString& id) const;

Q_SIGNALS:
    /// A window opened by a command has been closed and freed.
    void windowClosed(const QString& id);

private:
    struct Entry
    {
        Placement placement = Placement::Child;
        Factory factory;
        std::function<void()> action;
    };

    QWidget* m_mainWindow;
    QMdiArea* m_workArea;
    QHash<QString, Entry> m_entries;
    QHash<QString, QPointer<QWidget>> m_open;
};
