#include "foundation/platform/single_instance.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SingleInstanceLock::SingleInstanceLock(const QString& name)
{
    QString safe = name;
    safe.replace(u'/', u'_');
    m_path = QDir(QDir::tempPath()).filePath(safe + QStringLiteral(".lock"));
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the lock; the file stays for the next run
}

bool SingleInstanceLock::acquire()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    // Readable by everyone: another user's run only needs to open it to lock
    // it, and a lock on an open file is all it takes.
    int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (::fchmod(fd, 0644) != 0) {
        // Another user's file: it is theirs to change, and it can still be locked.
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace platform
