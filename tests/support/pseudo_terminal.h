#pragma once
// A pseudo terminal standing in for a serial port: the program under test
// opens the slave side like /dev/ttyS0, the test reads the master side.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        termios raw{};
        ::cfmakeraw(&raw);
        ::cfsetspeed(&raw, initialSpeed);
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == 0)
            m_path = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        if (m_watcher.joinable())
            m_watcher.join();
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return !m_path.isEmpty(); }
    const QString& devicePath() const { return m_path; }

    /// Closing a serial port puts its old settings back, so its baud rate can
    /// only be seen while the writer holds it open. This stops the port's
    /// output until the rate changes, notes the new rate and lets the bytes go.
    void watchBaudRate()
    {
        ::tcflow(m_slave, TCOOFF);
        m_watcher = std::thread([this] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < end) {
                termios now{};
                // On the master side this reads the slave's settings.
                if (::tcgetattr(m_master, &now) == 0 && ::cfgetospeed(&now) != initialSpeed) {
                    m_baud = baudOf(::cfgetospeed(&now));
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::tcflow(m_slave, TCOON);
        });
    }
    /// The rate seen by watchBaudRate(); 0 when the port was never set up.
    int observedBaudRate()
    {
        if (m_watcher.joinable())
            m_watcher.join();
        return m_baud;
    }

    /// What has arrived at the master side: waits up to \a firstByteMs for
    /// something, then takes whatever follows without a pause.
    QByteArray read(int firstByteMs = 2000) const
    {
        QByteArray bytes;
        int wait = firstByteMs;
        for (;;) {
            pollfd fd{m_master, POLLIN, 0};
            if (::poll(&fd, 1, wait) <= 0 || !(fd.revents & POLLIN))
                return bytes;
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return bytes;
            bytes.append(buffer, n);
            wait = 100;
        }
    }

private:
    static constexpr speed_t initialSpeed = B38400;

    static int baudOf(speed_t speed)
    {
        switch (speed) {
        case B1200:
            return 1200;
        case B1800:
            return 1800;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        default:
            return -1;
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::thread m_watcher;
    std::atomic<int> m_baud{0};
};
