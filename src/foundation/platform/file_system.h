#pragma once

#include <QString>

namespace platform {

/// Whether the file (or its folder) lies on a network share, where SQLite
/// must not use its write-ahead log.
bool isOnNetworkShare(const QString& path);

} // namespace platform

#include <QByteArray>

namespace platform {

/// What reading a small file of the installation gave.
struct SmallFile
{
    enum class Status {
        Read,       ///< bytes holds the whole file
        Missing,    ///< there is no such file
        NotRegular, ///< a folder, a FIFO, a device: never read (it might never end)
        TooLarge,   ///< more than the limit
        Unreadable, ///< it could not be opened or read; why says why
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString why;
};

/// Reads a regular file of at most \a maxBytes. It is opened without
/// blocking, so a FIFO or a device file at the path cannot hang the
/// caller, and anything that is not a regular file is refused unread.
SmallFile readSmallFile(const QString& path, qint64 maxBytes);

} // namespace platform
