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
/// The separate upgrade program beside the program, started by "软件升级".
inline constexpr SettingKey Updater{"upgrade", "Program", "UPDate"};
/// The user manual beside the program, opened by "操作手册".
inline constexpr SettingKey Manual{"help", "Manual", "操作手册.html"};
/// Protected form (see SecretStore) of the PostgreSQL password, if any.
inline constexpr SettingKey DatabasePassword{"database", "Password", ""};
} // namespace install

class InstallationSettings : public Settings
{
public:
    using Settings::Settings;

    /// Writes every installation key that is still absent with its default.
    void fillDefaults() const;
};
