#include "foundation/platform/desktop_actions.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace platform {

bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void openDocument(const QString& path, QObject* context, std::function<void(OpenFailure)> failed)
{
    const QPointer<QObject> guard(context);
    const auto fail = [guard, failed](OpenFailure why) {
        if (guard && failed)
            failed(why);
    };
    // xdg-open, not QDesktopServices: only its exit code tells that no
    // program took the file (the reason otherwise goes to standard error).
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        QTimer::singleShot(0, context, [fail] { fail(OpenFailure::NoOpener); });
        return;
    }
    // Without a parent: at this program's end the process object is not
    // destroyed, so the opener (and the viewer it started) is not killed.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, fail](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         fail(OpenFailure::NoOpener);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, fail](int code, QProcess::ExitStatus status) {
                         // xdg-open: 3 "a required tool could not be found".
                         if (status != QProcess::NormalExit || code != 0)
                             fail(code == 3 ? OpenFailure::NoProgram : OpenFailure::Failed);
                         process->deleteLater();
                     });
    process->start();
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
