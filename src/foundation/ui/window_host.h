#pragma once

#include <functional>

class QMdiArea;
class QObject;
class QString;
class QWidget;
class SharedWindows;
class TDM_CS;
class TGG_DJ;

/// What a window needs of the window that holds it: the work area for its
/// children, the dialogs made once and shared, the print template window,
/// the commands of the menus and the data module. The main window is the
/// host of the program; a test may hand a window a lighter one.
class WindowHost
{
public:
    virtual ~WindowHost() = default;

    /// The widget that owns the shared dialogs and that they centre on.
    virtual QWidget* hostWidget() = 0;
    /// Where child windows are placed.
    virtual QMdiArea* workArea() const = 0;
    /// The pickers and other dialogs made once and reused.
    virtual SharedWindows& shared() = 0;
    /// The print template window, made once and shown by every "设计[&J]".
    virtual TGG_DJ& templateSettings() = 0;
    /// Runs a command as its menu item would: nothing while it is disabled.
    virtual void runCommand(const QString& commandId) = 0;
    virtual TDM_CS& dataModule() = 0;

    /// Re-reads the company row: banner text and background picture.
    /// Returns false when the picture named there cannot be loaded.
    virtual bool refreshCompany() = 0;
    /// The background picture, stretched over the work area.
    virtual bool setBackgroundPicture(const QString& path) = 0;

    /// "积分修改" for one member: the points adjustment lives on a floor above
    /// the member list, so the list asks its host. The window is made on first
    /// use and reused while it stays open; `adjusted` runs after each confirmed
    /// change while `receiver` lives. Returns the window, or nullptr.
    virtual QWidget* openPointsAdjustment(const QString& memberCode, QObject* receiver,
                                          std::function<void(const QString&)> adjusted) = 0;
};
