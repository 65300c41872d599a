#pragma once

#include "foundation/ini_file.h"
#include "foundation/settings.h"

#include <array>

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
/// The separate upgrade program beside the program, started by "软件升级".
inline constexpr SettingKey Updater{"upgrade", "Program", "UPDate"};
/// The user manual beside the program, opened by "操作手册".
inline constexpr SettingKey Manual{"help", "Manual", "操作手册.html"};
/// Protected form (see SecretStore) of the PostgreSQL password, if any.
inline constexpr SettingKey DatabasePassword{"database", "Password", ""};
/// Device files behind the Windows port names that the drawer and receipt
/// settings of a workstation use ("COM1", "LPT1" …).
inline constexpr SettingKey PortCom1{"ports", "COM1", "/dev/ttyS0"};
inline constexpr SettingKey PortCom2{"ports", "COM2", "/dev/ttyS1"};
inline constexpr SettingKey PortCom3{"ports", "COM3", "/dev/ttyS2"};
inline constexpr SettingKey PortCom4{"ports", "COM4", "/dev/ttyS3"};
inline constexpr SettingKey PortCom5{"ports", "COM5", "/dev/ttyS4"};
inline constexpr SettingKey PortCom6{"ports", "COM6", "/dev/ttyS5"};
inline constexpr SettingKey PortLpt1{"ports", "LPT1", "/dev/lp0"};
inline constexpr SettingKey PortLpt2{"ports", "LPT2", "/dev/lp1"};
inline constexpr std::array PortDevices{PortCom1, PortCom2, PortCom3, PortCom4,
                                        PortCom5, PortCom6, PortLpt1, PortLpt2};
/// SMS gateway: "http://host:port" or "https://host:port" in front of
/// "/service.asmx/"; empty until the installer sets it.
inline constexpr SettingKey SmsGatewayAddress{"sms", "GatewayAddress", ""};
/// The enterprise Id sent with every gateway call (a short number).
inline constexpr SettingKey SmsEnterpriseId{"sms", "EnterpriseId", ""};
/// Gateway account the bulk SMS window starts with.
inline constexpr SettingKey SmsDefaultUser{"sms", "DefaultUser", ""};
/// Protected form (see SecretStore) of that account's password.
inline constexpr SettingKey SmsDefaultPassword{"sms", "DefaultPassword", ""};
/// The longest a gateway call may take in all, in seconds.
inline constexpr SettingKey SmsTimeoutSeconds{"sms", "TimeoutSeconds", "600"};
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
