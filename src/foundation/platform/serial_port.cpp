#include "foundation/platform/serial_port.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace platform {

namespace {
constexpr int writeTimeoutMs = 3000;
}

bool writeSerialPort(const QString& devicePath, qint32 baudRate, const QByteArray& bytes)
{
    if (devicePath.isEmpty() || baudRate <= 0)
        return false;
    QSerialPort port;
    port.setPortName(devicePath);
    // Set before opening, so the line never runs at another rate in between.
    port.setBaudRate(baudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::WriteOnly))
        return false;
    if (port.write(bytes) != bytes.size())
        return false;
    const QDeadlineTimer deadline(writeTimeoutMs);
    while (port.bytesToWrite() > 0)
        if (!port.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
#ifdef Q_OS_UNIX
    // Closing puts the port's old settings back at once; the pulse must have
    // left the line at our baud rate before that.
    ::tcdrain(port.handle());
#endif
    port.close();
    return true;
}

} // namespace platform
