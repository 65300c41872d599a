#pragma once

#include "foundation/settings.h"

#include <QString>
#include <array>

class TDM_CS;
class UserDialogs;

/// The workstation's behaviour flags, the cash drawer connection and the
/// referral points, as the system settings window edits them in Default.ini.
/// Settings take effect when the windows that use them read them next; only
/// the short-number flag of the login follows a save at once.
class SystemSettings
{
public:
    enum class Flag {
        NewAfterApproval,
        AskOnArrears,
        FixedReceipt,
        DrawerAfterPayment,
        ForbidNegativeStock,
        AskCardAfterNew,
        PrintWithoutPreview,
        PrintAfterPayment,
        ForbidUnapprovedPrint,
        HideSupportContact,
        ShortNumbers,
        ShootingPaymentRequired,
    };
    static constexpr int flagCount = 12;

    /// What the window shows.
    struct Values
    {
        std::array<bool, flagCount> flags{};
        QString referrerPoints;
        QString drawerPort;
        QString drawerBaud;
        QString drawerCommand;
        QString drawerVariant;

        bool flag(Flag f) const { return flags[std::size_t(f)]; }
        void setFlag(Flag f, bool on) { flags[std::size_t(f)] = on; }
        bool operator==(const Values&) const = default;
    };

    /// The key behind a tick box.
    static const SettingKey& keyOf(Flag flag);
    /// Some boxes show ticked when their key is absent, although the windows
    /// acting on the flag read an absent key as "F" until the first save.
    static bool shownWhenAbsent(Flag flag);
    /// The referral points are written under this spelling.
    static constexpr SettingKey referrerPointsKey{"xsd", "jsjf", "0"};

    SystemSettings(TDM_CS& dataModule, UserDialogs& dialogs);

    /// Every key of the window, with the shown-when-absent values.
    Values load() const;

    /// Leaving the referral points box: a whole number from 1 to 10000 is
    /// kept; anything else is refused with a message and becomes "1".
    /// Returns whether the text was accepted.
    bool checkReferrerPoints(QString& text);

    /// "测试钱箱": the drawer with the values as shown, saved or not.
    void testDrawer(const Values& shown);

    /// "保 存[&S]": writes every key, sets the login's short-number flag to
    /// the stored one and says "保存成功！". False (with "保存失败！") when
    /// Default.ini cannot be written.
    bool save(const Values& values);

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
};
