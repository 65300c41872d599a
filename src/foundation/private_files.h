#pragma once

#include <QFileDevice>
#include <QString>

/// The data file, its journal, the backups and the settings files hold
/// members' data and password hashes: they are created for their owner only.
namespace private_files {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

/// Creates an empty file that did not exist, with `mode` from the start (no
/// moment in which others could open it); false when it cannot.
bool createEmpty(const QString& path, QFileDevice::Permissions mode = OwnerOnly);

/// The mode of an existing file, OwnerOnly when there is none: a file that
/// replaces another keeps the one the installation gave it.
QFileDevice::Permissions modeOf(const QString& path);

} // namespace private_files
