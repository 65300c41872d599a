#pragma once

#include <QString>

namespace platform {

/// Whether the file (or its folder) lies on a network share, where SQLite
/// must not use its write-ahead log.
bool isOnNetworkShare(const QString& path);

} // namespace platform
