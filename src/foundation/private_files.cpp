#include "foundation/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace private_files {

bool createEmpty(const QString& path, QFileDevice::Permissions mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode))
        return false;
    file.close();
    // The process's umask may have taken away bits the mode asks for.
    return QFile::setPermissions(path, mode);
}

bool makeFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString absolute = info.absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(absolute).absolutePath()))
        return false;
    return QDir().mkdir(absolute,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           QFileInfo(absolute).isDir();
}

QFileDevice::Permissions modeOf(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return OwnerOnly;
    // Qt reports the owner's bits twice (as "user" too); keep the real ones.
    return QFile::permissions(path) &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace private_files
