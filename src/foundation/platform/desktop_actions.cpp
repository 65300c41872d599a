#include "foundation/platform/desktop_actions.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool openLink(const QString& url)
{
    const QUrl link(url, QUrl::StrictMode);
    return link.isValid() && QDesktopServices::openUrl(link);
}

bool startScreenSaver()
{
    // freedesktop's command asks whichever screen saver the desktop runs.
    const QString command = QStandardPaths::findExecutable(QStringLiteral("xdg-screensaver"));
    return !command.isEmpty() && QProcess::startDetached(command, {QStringLiteral("activate")});
}

bool startProgram(const QString& program, const QStringList& arguments)
{
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), arguments, info.absolutePath());
}

} // namespace platform
