#pragma once

#include <QString>

class Settings;

namespace platform {

/// The device file the installation maps a Windows port name to ("COM1" …
/// "COM6", "LPT1", "LPT2"; letter case does not matter). Empty when the name
/// is not one of them or the installation maps it to nothing.
QString portDevicePath(const Settings& installation, const QString& portName);

} // namespace platform
