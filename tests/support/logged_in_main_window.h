#pragma once

#include "app/tdl.h"
#include "app/tform1.h"
#include "support/studio_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace testsupport {

/// The main window after a login through the real login window, shown, as
/// the start-up leaves it; nullptr when the login did not succeed.
inline std::unique_ptr<Tform1>
loggedInMainWindow(StudioFixture& fixture, const QString& loginName = QStringLiteral("sa"),
                   const QString& password = QString::fromLatin1(StudioFixture::adminPassword))
{
    auto main = std::make_unique<Tform1>(fixture.dm());
    QTimer::singleShot(0, [loginName, password] {
        auto* login = qobject_cast<Tdl*>(QApplication::activeModalWidget());
        if (!login)
            return;
        login->findChild<QLineEdit*>(QStringLiteral("Edit_dlmc"))->setText(loginName);
        login->findChild<QLineEdit*>(QStringLiteral("Edit_mm"))->setText(password);
        login->findChild<QPushButton*>(QStringLiteral("BitBtn_dl"))->click();
    });
    if (!main->runLogin())
        return nullptr;
    main->resize(1280, 860); // room for windows that fill the work area
    main->show();
    return main;
}

} // namespace testsupport
