#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

/// A lock held for the whole run and shared by every user of the machine,
/// named after the program's default title. A lock left by a crashed run is
/// taken over.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const QString& name);
    /// False when another running instance holds the lock.
    bool acquire();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
