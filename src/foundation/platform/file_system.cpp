#include "foundation/platform/file_system.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <sys/vfs.h>
#endif

namespace platform {

bool isOnNetworkShare(const QString& path)
{
#if defined(Q_OS_WIN)
    return QDir::toNativeSeparators(path).startsWith(QLatin1String("\\\\"));
#elif defined(Q_OS_LINUX)
    QFileInfo info(path);
    const QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    struct statfs fs
    {
    };
    if (statfs(QFile::encodeName(probe).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and the like)
        return true;
    default:
        return false;
    }
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace platform
