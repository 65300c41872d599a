/*
 * Stands in for the main window when a test opens windows that need a WindowHost. Requests that
 * would change the application are merely recorded in public members, which the test reads
 * afterwards, while the work area, the shared windows and the template window are real objects.
 * The data module comes from the test and is held by reference, so it must outlive the host.
 */
#pragma once

#include "foundation/data_module.h"
#include "foundation/ui/shared_windows.h"
#include "foundation/ui/window_host.h"
#include "memberaccounts/ui/tjfxg.h"
#include "reports/ui/tgg_dj.h"

#include <QMdiArea>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace testsupport {

/// A host without menus, login or catalog: a work area, the shared windows
/// a test adds, the template window, and a record of the commands and
/// company refreshes the windows asked for.
class LightWindowHost : public QWidget, public WindowHost
{
public:
    // The work area and the template window are created here, so workArea() and templateSettings()
    // have an object to hand out from the start.
    explicit LightWindowHost(TDM_CS& dataModule) : m_dm(dataModule)
    {
        m_workArea = new QMdiArea(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_workArea);
        m_templateSettings = new TGG_DJ(m_dm, this);
        resize(1280, 860);
    }

    QWidget* hostWidget() override { return this; }
    QMdiArea* workArea() const override { return m_workArea; }
    SharedWindows& shared() override { return m_shared; }
    TGG_DJ& templateSettings() override { return *m_templateSettings; }
    void runCommand(const QString& commandId) override { commands << commandId; }
    TDM_CS& dataModule() override { return m_dm; }
    // Reports success without refreshing anything; a test sees the request in the counter.
    bool refreshCompany() override
    {
        ++companyRefreshes;
        return true;
    }
    bool setBackgroundPicture(const QString& path) override
    {
        backgroundPictures << path;
        return true;
    }

    QWidget* openPointsAdjustment(const QString& memberCode, QObject* receiver,
                                  std::function<void(const QString&)> adjusted) override
    {
        // openIn() is given the member pointer itself along with the host, so the window it opens
        // can be tracked between calls.
        return TJFXG::openIn(m_pointsAdjustment, m_dm, *this, memberCode, receiver,
                             std::move(adjusted));
    }

    QStringList commands;
    QStringList backgroundPictures;
    int companyRefreshes = 0;

private:
    TDM_CS& m_dm;
    QMdiArea* m_workArea = nullptr;
    TGG_DJ* m_templateSettings = nullptr;
    SharedWindows m_shared;
    // A QPointer turns null by itself when the window is deleted, so no dangling pointer is left
    // for the next call.
    QPointer<TJFXG> m_pointsAdjustment;
};

} // namespace testsupport
