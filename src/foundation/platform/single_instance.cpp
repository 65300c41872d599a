#include "foundation/platform/single_instance.h"

#include <QDir>

namespace platform {

SingleInstanceLock::SingleInstanceLock(const QString& name)
{
    QString safe = name;
    safe.replace(u'/', u'_');
    m_path = QDir(QDir::tempPath()).filePath(safe + QStringLiteral(".lock"));
}

bool SingleInstanceLock::acquire()
{
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
    return m_lock->tryLock(0);
}

} // namespace platform
