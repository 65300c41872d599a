/*
 * Answers two questions about files through system calls: whether a path lies on a network file
 * system, and what a small regular file contains. The reader opens first and then examines the
 * open descriptor, so the file it checks is the one it reads. Each way out after a successful open
 * closes that descriptor.
 */
#include "foundation/platform/file_system.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <sys/vfs.h>
#endif
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isOnNetworkShare(const QString& path)
{
#if defined(Q_OS_WIN)
    return QDir::toNativeSeparators(path).startsWith(QLatin1String("\\\\"));
#elif defined(Q_OS_LINUX)
    QFileInfo info(path);
    // A file that is yet to be created is judged by its folder, because statfs fails on a path
    // that does not exist.
    const QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    struct statfs fs
    {
    };
    if (statfs(QFile::encodeName(probe).constData(), &fs) != 0)
        return false;
    // Unsigned, since the CIFS and SMB2 values have their top bit set and would be negative in a
    // 32-bit long.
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

SmallFile readSmallFile(const QString& path, qint64 maxBytes)
{
    SmallFile result;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer, and a device for its carrier.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR means that a parent in the path is itself not a folder, so no such file can
        // exist.
        if (error == ENOENT || error == ENOTDIR) {
            result.status = SmallFile::Status::Missing;
        } else {
            result.status = SmallFile::Status::Unreadable;
            result.why = error == EACCES ? QStringLiteral("没有读取权限")
                                         : QStringLiteral("无法打开（系统错误 %1）").arg(error);
        }
        return result;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = SmallFile::Status::NotRegular;
        result.why = QStringLiteral("不是普通文件");
        return result;
    }
    // A file of exactly maxBytes still passes.
    if (info.st_size > maxBytes) {
        ::close(fd);
        result.status = SmallFile::Status::TooLarge;
        return result;
    }
    // The size is read again as the bytes come: the file may grow meanwhile.
    QByteArray bytes;
    char chunk[16384];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            result.status = SmallFile::Status::Unreadable;
            result.why = QStringLiteral("读取失败（系统错误 %1）").arg(error);
            return result;
        }
        if (count == 0)
            break;
        bytes.append(chunk, count);
        // Checked after each chunk, so at most one chunk (16384 bytes) beyond the limit is held.
        // With a limit of 100, a file that has grown to 150 bytes is refused after its first read.
        if (bytes.size() > maxBytes) {
            ::close(fd);
            result.status = SmallFile::Status::TooLarge;
            return result;
        }
    }
    ::close(fd);
    result.status = SmallFile::Status::Read;
    // Filled only here, so bytes stays empty under every other status.
    result.bytes = std::move(bytes);
    return result;
}

} // namespace platform
