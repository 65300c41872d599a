#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

/// Writes the bytes to the device file of a parallel port and flushes them.
/// The file is never created: a missing device is an error, not a new file.
/// False, with the reason in \a error, when it cannot be opened or written.
bool writeParallelPort(const QString& devicePath, const QByteArray& bytes, QString* error);

} // namespace platform
