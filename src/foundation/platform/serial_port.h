#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

/// Opens a serial port at the baud rate (8 data bits, no parity, one stop
/// bit, no flow control), writes the bytes, waits until they have left the
/// port and closes it. False when the port cannot be opened or set up, or the
/// bytes do not go out in time.
bool writeSerialPort(const QString& devicePath, qint32 baudRate, const QByteArray& bytes);

} // namespace platform
