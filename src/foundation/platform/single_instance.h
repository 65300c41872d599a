#pragma once

#include <QString>

namespace platform {

/// A lock held for the whole run and shared by every user of the machine,
/// named after the program's default title. The operating system lets go of
/// it when its holder ends in any way (a crash, a kill), so nothing left
/// behind — not even a file another user made — keeps the program from
/// starting.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const QString& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// False when another running instance holds the lock.
    bool acquire();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace platform
