#pragma once

#include "foundation/ini_file.h"

#include <QString>

/// One key of Default.ini with the default that the windows act on.
struct SettingKey
{
    const char* section;
    const char* key;
    const char* defaultValue;
};

/// Every key of Default.ini. Keys whose default depends on the installation
/// (the remembered password, the last exchange folder) carry an empty default
/// here; their readers supply it.
namespace keys {
inline constexpr SettingKey DlUser{"dl", "user", "sa"};
inline constexpr SettingKey DlPassword{"dl", "mm", ""};
inline constexpr SettingKey DlRememberPassword{"dl", "bcmm", "T"};
inline constexpr SettingKey DlBirthdayReminder{"dl", "srtx", "T"};
inline constexpr SettingKey DlLoginCount{"dl", "cs", "0"};
inline constexpr SettingKey DlEditionName{"DL", "RJMC", "2"};
inline constexpr SettingKey DlBrand{"DL", "tem", "2"};
inline constexpr SettingKey DbUsePath{"dbdz", "sfdz", "F"};
inline constexpr SettingKey DbPath{"dbdz", "Tdbdz", ""};
inline constexpr SettingKey MainHideContact{"ZJM", "TQQ", "F"};
inline constexpr SettingKey XsdShortNumbers{"xsd", "DDH", "F"};
inline constexpr SettingKey XsdPrintWithoutPreview{"xsd", "yl", "F"};
inline constexpr SettingKey XsdPrintAfterPayment{"xsd", "skdy", "F"};
inline constexpr SettingKey XsdFixedReceipt{"xsd", "gdxp", "F"};
inline constexpr SettingKey XsdNewAfterApproval{"xsd", "zdkd", "F"};
inline constexpr SettingKey XsdAskOnArrears{"xsd", "qk", "F"};
inline constexpr SettingKey XsdDrawerAfterPayment{"xsd", "tcqx", "F"};
inline constexpr SettingKey XsdDrawerPort{"xsd", "tcqx1", ""};
inline constexpr SettingKey XsdDrawerBaud{"xsd", "tcqx2", ""};
inline constexpr SettingKey XsdDrawerCommand{"xsd", "tcqx3", ""};
inline constexpr SettingKey XsdDrawerDriverVariant{"xsd", "tcqxFS", "1"};
inline constexpr SettingKey XsdForbidNegativeStock{"xsd", "NOFKC", "F"};
inline constexpr SettingKey XsdForbidUnapprovedPrint{"xsd", "dyqx", "F"};
inline constexpr SettingKey XsdAskCardAfterNew{"xsd", "KH_SK", "F"};
inline constexpr SettingKey XsdShootingPaymentRequired{"xsd", "SKTS", "F"};
inline constexpr SettingKey XsdReferrerPoints{"xsd", "JSJF", "0"};
// The ticket printer: a port name as the drawer's ("LPT1", "COM2", "打印机驱动").
inline constexpr SettingKey XsdReceiptPort{"xsd", "xpdk", "LPT1"};
inline constexpr SettingKey XsdReceiptBaud{"xsd", "xpbt", "9600"};
/// The print service's printer that the ticket and the drawer's pulse go to
/// on the port "打印机驱动"; empty: the system's default printer.
inline constexpr SettingKey XsdReceiptPrinter{"xsd", "xpdyj", ""};
inline constexpr SettingKey XsdExtraCopy1{"xsd", "dyld1", "F"};
inline constexpr SettingKey XsdExtraCopy2{"xsd", "dyld2", "F"};
inline constexpr SettingKey XsdExtraCopy1File{"xsd", "dyld1_DZ", ""};
inline constexpr SettingKey XsdExtraCopy2File{"xsd", "dyld2_DZ", ""};
inline constexpr SettingKey XsdWeddingDays{"XSD", "HQTX", "30"};
inline constexpr SettingKey XsdShootingDays{"XSD", "PSTX", "30"};
inline constexpr SettingKey XsdPickupDays{"XSD", "QXTX", "30"};
inline constexpr SettingKey XsdBirthdayDays{"XSD", "srtxS", "30"};
inline constexpr SettingKey ExchangeFolder{"dc", "tlj", ""};
// The bulk SMS window; the account keys take the installation's default account when empty.
inline constexpr SettingKey SmsUser{"dxqf", "UserNameEdt", ""};
inline constexpr SettingKey SmsPassword{"dxqf", "PwdMsk", ""};
inline constexpr SettingKey SmsCompany{"dxqf", "GSMM", "青禾软件"};
inline constexpr SettingKey SmsBirthdayFilterDays{"dxqf", "ts", "1"};
inline constexpr SettingKey SmsGreetingDaysAhead{"dxqf", "T_SRTS", "7"};
inline constexpr SettingKey SmsGreetingText{"dxqf", "T_SRLR", "生日快乐"};
inline constexpr SettingKey SmsGreetingAutomatic{"dxqf", "T_ZD", "F"};
inline constexpr SettingKey SmsGreetingLastSent{"dxqf", "T_SRTSRQ", "2010-01-01"};
} // namespace keys

/// Default.ini of this workstation, read through a fresh file object on
/// every access (no cache).
class Settings
{
public:
    explicit Settings(QString iniPath);

    const QString& path() const { return m_file.path(); }

    /// The stored value, or the key's default when absent.
    QString value(const SettingKey& key) const;
    /// The stored value, or `fallback` when absent.
    QString value(const SettingKey& key, const QString& fallback) const;
    /// Whether the key is present at all (some windows show absent keys ticked).
    bool contains(const SettingKey& key) const;
    /// "T" is true; anything else, and an absent key whose default is not "T", false.
    bool flag(const SettingKey& key) const;
    /// The value as a whole number; absent or garbage gives the default
    /// (or `fallback` when the default is not a number either).
    int number(const SettingKey& key, int fallback = 0) const;

    bool setValue(const SettingKey& key, const QString& value) const;
    bool setFlag(const SettingKey& key, bool on) const;
    bool remove(const SettingKey& key) const;

    /// Access to keys that are not in the table (bulk SMS settings and the like).
    const IniFile& file() const { return m_file; }

private:
    IniFile m_file;
};

inline QString flagText(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}
