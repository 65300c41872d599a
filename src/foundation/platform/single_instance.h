#pragma once

#include <QString>

namespace platform {

/// The lock that keeps one installation from running twice: the kernel's
/// lock on the file "qinghe.lock" in the installation folder, held for the
/// whole run. Installations in other folders (every user's own, with the
/// Debian package) run side by side. The system lets go of the lock when
/// its holder ends in any way (a crash, a kill), so nothing left behind
/// keeps the program from starting.
class SingleInstanceLock
{
public:
    enum class Result {
        Acquired,
        HeldElsewhere, ///< another run of this installation holds it
        Unavailable,   ///< the lock file cannot be made or opened (error() says why)
    };

    explicit SingleInstanceLock(const QString& installationFolder);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    Result acquire();
    QString lockFilePath() const { return m_path; }
    /// Why the lock file could not be opened, after Unavailable.
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace platform
