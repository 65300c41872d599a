/*
 * Finds a port's device path by comparing the trimmed name with the keys of the installation
 * settings.
 */
#include "foundation/platform/port_devices.h"

#include "foundation/installation_settings.h"

namespace platform {

QString portDevicePath(const Settings& installation, const QString& portName)
{
    const QString name = portName.trimmed();
    // The first matching key ends the search, even when its value is empty.
    for (const SettingKey& key : install::PortDevices)
        if (name.compare(QLatin1String(key.key), Qt::CaseInsensitive) == 0)
            return installation.value(key).trimmed();
    return {};
}

} // namespace platform
