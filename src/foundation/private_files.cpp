#include "foundation/private_files.h"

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
