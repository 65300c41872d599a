/*
 * Gives an installation its starting values by writing the default of each listed key that is
 * still absent, leaving present ones as they are.
 */
#include "foundation/installation_settings.h"

#include <array>

void InstallationSettings::fillDefaults() const
{
    // One key a line: every installation key that has a default.
    static constexpr std::array defaults{
        install::Developer,         install::Contact,
        install::ChatLink,          install::SecondDeveloper,
        install::SecondContact,     install::SecondChatLink,
        install::Updater,           install::Manual,
        install::SmsGatewayAddress, install::SmsEnterpriseId,
        install::SmsDefaultUser,    install::SmsTestNumber,
        install::SmsSupplier,       install::SmsSupplierContact,
    };
    for (const SettingKey& key : defaults)
        if (!contains(key))
            setValue(key, QString::fromUtf8(key.defaultValue));
    // The ports come from their own array, so one added to PortDevices gets its default here
    // without an entry in the list above.
    for (const SettingKey& key : install::PortDevices)
        if (!contains(key))
            setValue(key, QString::fromUtf8(key.defaultValue));
}
