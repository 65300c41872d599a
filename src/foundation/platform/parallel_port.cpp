/*
 * Opens a device file, writes the bytes and reports success only after the flush.
 */
#include "foundation/platform/parallel_port.h"

#include <QFile>

namespace platform {

bool writeParallelPort(const QString& devicePath, const QByteArray& bytes, QString* error)
{
    QFile device(devicePath);
    if (devicePath.isEmpty() || !device.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
        if (error)
            *error = devicePath.isEmpty() ? QStringLiteral("No such device") : device.errorString();
        return false;
    }
    // QFile buffers, so a device error may show only in flush(); part of the bytes may have gone
    // out by then.
    if (device.write(bytes) != bytes.size() || !device.flush()) {
        if (error)
            *error = device.errorString();
        return false;
    }
    device.close();
    return true;
}

} // namespace platform
