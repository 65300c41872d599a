#pragma once

#include "foundation/ini_file.h"
#include "foundation/settings.h"

/// Values that belong to the installation rather than to a workstation's
/// habits: the initial administrator password, the edition's developer and
/// support contact, and so on. qinghe-setup writes them into
/// Installation.ini beside the program; nothing of it is built into the code.
namespace install {
/// Protected form of the administrator's initial password.
inline constexpr SettingKey InitialPassword{"admin", "InitialPassword", ""};
inline constexpr SettingKey Developer{"brand", "Developer", "青禾软件工作室"};
inline constexpr SettingKey Contact{"brand", "Contact", "800012345"};
inline constexpr SettingKey ChatLink{"brand", "ChatLink", "im:%1"};
inline constexpr SettingKey SecondDeveloper{"brand2", "Developer", "映川软件"};
inline constexpr SettingKey SecondContact{"brand2", "Contact", "800067890"};
inline constexpr SettingKey SecondChatLink{"brand2", "ChatLink", "im:%1"};
/// Protected form (see SecretStore) of the PostgreSQL password, if any.
inline constexpr SettingKey DatabasePassword{"database", "Password", ""};
/// SMS gateway: "http://host:port" or "https://host:port" in front of
/// "/service.asmx/"; empty until the installer sets it.
inline constexpr SettingKey SmsGatewayAddress{"sms", "GatewayAddress", ""};
/// The enterprise Id sent with every gateway call (a short number).
inline constexpr SettingKey SmsEnterpriseId{"sms", "EnterpriseId", ""};
/// Gateway account the bulk SMS window starts with.
inline constexpr SettingKey SmsDefaultUser{"sms", "DefaultUser", ""};
/// Protected form (see SecretStore) of that account's password.
inline constexpr SettingKey SmsDefaultPassword{"sms", "DefaultPassword", ""};
/// The studio's own mobile number that receives a copy of every send.
inline constexpr SettingKey SmsTestNumber{"sms", "TestNumber", ""};
/// Who opens gateway accounts, named by the bulk SMS window.
inline constexpr SettingKey SmsSupplier{"sms", "Supplier", "青禾软件工作室"};
inline constexpr SettingKey SmsSupplierContact{"sms", "SupplierContact", "800012345"};
} // namespace install

class InstallationSettings : public Settings
{
public:
    using Settings::Settings;

    /// Writes every installation key that is still absent with its default.
    void fillDefaults() const;
};
