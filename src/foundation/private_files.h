#pragma once

#include <QFileDevice>
#include <QString>

/// The data file, its journal, the backups and the settings files hold
/// members' data and password hashes: they are created for their owner only,
/// and so are the folders of the installation.
namespace private_files {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

/// Creates an empty file that did not exist, with `mode` from the start (no
/// moment in which others could open it); false when it cannot.
bool createEmpty(const QString& path, QFileDevice::Permissions mode = OwnerOnly);

/// Makes a missing folder for its owner only (0700): the installation's
/// folders hold the data, the backups and the pictures. The folders above
/// it that are missing are made as any folder is. True when it is there.
bool makeFolder(const QString& path);

/// The mode of an existing file, OwnerOnly when there is none: a file that
/// replaces another keeps the one the installation gave it.
QFileDevice::Permissions modeOf(const QString& path);

} // namespace private_files
