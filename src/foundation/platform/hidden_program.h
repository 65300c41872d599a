#pragma once

#include <QString>

namespace platform {

/// Starts a program of a command line without a window or terminal and
/// returns at once. The line is never given to a shell: when the whole text
/// names an executable file (spaces and all) that file is run; otherwise the
/// text is split into a program and its arguments with the usual quoting.
/// False when there is nothing to run or it cannot be started.
bool runHidden(const QString& commandLine);

} // namespace platform
