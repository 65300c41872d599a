/*
 * Picks the installation's root folder once and builds the other paths from it.
 */
#include "foundation/program_folder.h"

#include <QCoreApplication>
#include <QDir>

ProgramFolder::ProgramFolder(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

ProgramFolder ProgramFolder::locate()
{
    const QString home = qEnvironmentVariable("QINGHE_HOME");
    // A variable set to nothing counts as unset, so the executable's folder is used.
    if (!home.isEmpty())
        return ProgramFolder(QDir(home).absolutePath());
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::filePath(const QString& relative) const
{
    return QDir(m_root).filePath(relative);
}
