#pragma once

#include <QString>

/// Copies the files that every installation starts with (the user manual)
/// into the folder; a file that is already there is kept.
void installInstallationFiles(const QString& folder);
