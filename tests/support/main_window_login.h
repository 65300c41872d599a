/*
 * Creates the main window and logs in by filling the real login window from a timer. The timer is
 * set before runLogin(), since it has to fire inside the login window's own event loop. A failed
 * login gives nullptr, so callers must check the result.
 */
#pragma once

#include "foundation/ui/tdl.h"
#include "foundation/ui/tform1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

/// A main window logged in through the real login window, shown.
inline std::unique_ptr<Tform1> logInMainWindow(TDM_CS& dataModule, const QString& name,
                                               const QString& password)
{
    auto main = std::make_unique<Tform1>(dataModule);
    // Name and password are captured by value, so the callback does not depend on the caller's
    // strings.
    QTimer::singleShot(0, [name, password] {
        auto* login = qobject_cast<Tdl*>(QApplication::activeModalWidget());
        if (!login)
            return;
        login->findChild<QLineEdit*>(QStringLiteral("Edit_dlmc"))->setText(name);
        login->findChild<QLineEdit*>(QStringLiteral("Edit_mm"))->setText(password);
        login->findChild<QPushButton*>(QStringLiteral("BitBtn_dl"))->click();
    });
    if (!main->runLogin())
        return nullptr;
    main->resize(1280, 860);
    main->show();
    return main;
}
