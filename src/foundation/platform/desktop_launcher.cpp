/*
 * Writes a freedesktop .desktop file that starts a program from the desktop. desktopFolder tells
 * where such a file may go, and its result suits the first parameter of createDesktopLauncher,
 * which refuses an empty or absent folder. The entry is built in memory first, with one helper
 * quoting the command and another flattening line breaks, and then takes its place on disk in one
 * step.
 */
#include "foundation/platform/desktop_launcher.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

// Exec= quoting of the desktop entry format.
QString quotedArgument(const QString& text)
{
    QString quoted;
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

// Values of a desktop entry may not hold line breaks.
QString entryValue(QString text)
{
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
}

} // namespace

QString desktopFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The home folder counts as no desktop: xdg-user-dirs points a disabled desktop folder there,
    // and launchers would land among the user's own files.
    if (folder.isEmpty() || !QDir(folder).exists() ||
        QDir(folder) == QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)))
        return {};
    return folder;
}

bool createDesktopLauncher(const QString& desktop, const QString& name, const QString& program,
                           const QString& workingFolder, const QString& icon)
{
    if (desktop.isEmpty() || !QDir(desktop).exists())
        return false;
    QString fileName = name;
    // A slash would name a subfolder: "A/B" is stored as A_B.desktop, while Name= below keeps the
    // slash.
    fileName.replace(u'/', u'_');
    const QString path = QDir(desktop).filePath(fileName + QStringLiteral(".desktop"));

    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    entry += QStringLiteral("Name=") + entryValue(name) + u'\n';
    entry += QStringLiteral("Exec=") + quotedArgument(program) + u'\n';
    entry += QStringLiteral("Path=") + entryValue(workingFolder) + u'\n';
    if (!icon.isEmpty())
        entry += QStringLiteral("Icon=") + entryValue(icon) + u'\n';
    entry += QStringLiteral("Terminal=false\nCategories=Office;Finance;\n");

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then fails
    // and leaves a file already at the path as it was.
    file.write(entry.toUtf8());
    if (!file.commit())
        return false;
    // Desktops only start launchers that are marked executable.
    QFile::setPermissions(path,
                          QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

} // namespace platform
