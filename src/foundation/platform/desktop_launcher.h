#pragma once

#include <QString>

namespace platform {

/// The user's desktop folder, or an empty text when there is none.
QString desktopFolder();

/// Puts a launcher for the program on the desktop (a freedesktop .desktop
/// file here). Returns false, and does nothing, when there is no desktop
/// folder or the file cannot be written.
bool createDesktopLauncher(const QString& desktop, const QString& name, const QString& program,
                           const QString& workingFolder, const QString& icon = {});

} // namespace platform
