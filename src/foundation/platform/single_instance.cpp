#include "foundation/platform/single_instance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

QString reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("目录不存在");
    case EROFS:
        return QStringLiteral("目录只读");
    case ELOOP:
        return QStringLiteral("锁文件是一个符号链接");
    default:
        return QStringLiteral("系统错误 %1").arg(error);
    }
}

} // namespace

SingleInstanceLock::SingleInstanceLock(const QString& installationFolder)
    : m_path(QDir(installationFolder).filePath(QStringLiteral("qinghe.lock")))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the lock; the file stays for the next run
}

SingleInstanceLock::Result SingleInstanceLock::acquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    const QByteArray path = QFile::encodeName(m_path);
    // Readable by all: on an installation shared by hand between accounts,
    // the others only need to open the file to lock it. It holds nothing.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        m_error = reason(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::HeldElsewhere;
        m_error = reason(error);
        return Result::Unavailable;
    }
    m_fd = fd;
    return Result::Acquired;
}

} // namespace platform
