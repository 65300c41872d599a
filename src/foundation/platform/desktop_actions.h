#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace platform {

/// Opens a file or folder with the desktop's handler for it.
bool openWithDesktop(const QString& path);
/// Why a document did not open with the desktop's program for it.
enum class OpenFailure {
    NoOpener,  ///< the desktop's opener (xdg-open) is not installed
    NoProgram, ///< no program on this machine opens that type (no browser for a page)
    Failed,    ///< the program was found but did not open it
};
/// Opens a document (the manual) with the desktop's program for its type.
/// The outcome comes later, from the event loop: `failed` is called when no
/// program opened it, unless `context` is gone by then. A program that
/// opened it keeps running after this one ends.
void openDocument(const QString& path, QObject* context, std::function<void(OpenFailure)> failed);
/// Opens a link (a chat link, a web page) with the desktop's handler.
bool openLink(const QString& url);
/// Starts the desktop's screen saver at once.
bool startScreenSaver();
/// Starts a program on its own, detached from this one, in its folder.
bool startProgram(const QString& program, const QStringList& arguments = {});

} // namespace platform
