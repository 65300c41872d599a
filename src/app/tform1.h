#pragma once

#include "app/command_dispatcher.h"
#include "foundation/program_title.h"
#include "foundation/ui/shared_windows.h"
#include "foundation/ui/widget_user_dialogs.h"
#include "foundation/ui/window_host.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QPushButton;
class TDM_CS;
class BackgroundArea;
class TGG_DJ;
class TJFXG;
class WidgetReportPresenter;

/// The main window: menus, banner, shortcut buttons, background picture,
/// status bar and the work area that holds the other windows.
class Tform1 : public QMainWindow, public WindowHost
{
    Q_OBJECT
public:
    explicit Tform1(TDM_CS& dataModule, QWidget* parent = nullptr);
    ~Tform1() override;

    /// The login part of the window's creation; false when it was cancelled
    /// (the program then ends). Builds the rest of the window after it.
    bool runLogin();

    Edition edition() const { return m_edition; }
    QWidget* hostWidget() override { return this; }
    QMdiArea* workArea() const override;
    CommandDispatcher& dispatcher() { return *m_dispatcher; }
    TDM_CS& dataModule() override { return m_dm; }
    QAction* action(const QString& commandId) const { return m_actions.value(commandId); }
    /// The print template window, made once and shown by every "设计[&J]".
    TGG_DJ& templateSettings() override { return *m_templateSettings; }
    /// The pickers and other dialogs made once and reused.
    SharedWindows& shared() override { return m_shared; }

    /// Applies the logged-in employee's menu permissions (at show, and when
    /// the permission window closes).
    void SetupQX();
    /// Runs a command as its menu item would: nothing while it is disabled.
    void runCommand(const QString& commandId) override;
    /// Ctrl+F12: "导入导出" becomes visible for the rest of the run.
    void revealImportExport();

    /// Re-reads the company row: banner text and background picture.
    /// Returns false when the picture named there cannot be loaded.
    bool refreshCompany() override;
    /// The background picture, stretched over the work area.
    bool setBackgroundPicture(const QString& path) override;
    QWidget* openPointsAdjustment(const QString& memberCode, QObject* receiver,
                                  std::function<void(const QString&)> adjusted) override;

    /// What the close asks once every other window has closed (the backup
    /// question); true lets it close.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    /// Closes the child windows and the open separate windows, each asking
    /// about its own unsaved work; false as soon as one stays open.
    bool closeOtherWindows();

    /// The status bar's clock text for a moment: date, time and weekday.
    static QString clockText(const QDateTime& moment);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildBody();
    void buildStatusBar();
    void registerBuiltInActions();
    void softwareUpgrade();
    void showAbout();
    void openManual();
    QString developerText() const;
    QString contactNumber() const;

    TDM_CS& m_dm;
    WidgetUserDialogs m_dialogs;
    Edition m_edition;
    BackgroundArea* m_workArea = nullptr;
    CommandDispatcher* m_dispatcher = nullptr;
    QHash<QString, QAction*> m_actions;
    QLabel* m_banner = nullptr;
    QLabel* m_clock = nullptr;
    QPushButton* m_contact = nullptr;
    std::unique_ptr<WidgetReportPresenter> m_presenter;
    TGG_DJ* m_templateSettings = nullptr;
    QPointer<TJFXG> m_pointsAdjustment;
    SharedWindows m_shared;
    std::function<bool()> m_closeGuard;
    bool m_shown = false;
    bool m_importExportRevealed = false;
};
