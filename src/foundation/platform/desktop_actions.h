#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// Opens a file or folder with the desktop's handler for it.
bool openWithDesktop(const QString& path);
/// Opens a link (a chat link, a web page) with the desktop's handler.
bool openLink(const QString& url);
/// Starts the desktop's screen saver at once.
bool startScreenSaver();
/// Starts a program on its own, detached from this one, in its folder.
bool startProgram(const QString& program, const QStringList& arguments = {});

} // namespace platform
