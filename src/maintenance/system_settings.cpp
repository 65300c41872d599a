/*
 * Moves the settings window's values between the stored settings and a Values struct. One table,
 * flagEntries, ties each flag to its key and to how it shows when the key is absent; load and save
 * both walk it, so a new flag needs an entry there. save writes the points text as given, so
 * checkReferrerPoints is to be called on it first. testDrawer works on the values passed in and
 * stores nothing.
 */
#include "maintenance/system_settings.h"

#include "foundation/cash_drawer.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

namespace {

// One row per tick box; load falls back on shownWhenAbsent when the key is missing.
struct FlagEntry
{
    SystemSettings::Flag flag;
    SettingKey key;
    bool shownWhenAbsent;
};

constexpr std::array<FlagEntry, SystemSettings::flagCount> flagEntries{{
    {SystemSettings::Flag::NewAfterApproval, keys::XsdNewAfterApproval, true},
    {SystemSettings::Flag::AskOnArrears, keys::XsdAskOnArrears, true},
    {SystemSettings::Flag::FixedReceipt, keys::XsdFixedReceipt, false},
    {SystemSettings::Flag::DrawerAfterPayment, keys::XsdDrawerAfterPayment, false},
    {SystemSettings::Flag::ForbidNegativeStock, keys::XsdForbidNegativeStock, false},
    {SystemSettings::Flag::AskCardAfterNew, keys::XsdAskCardAfterNew, false},
    {SystemSettings::Flag::PrintWithoutPreview, keys::XsdPrintWithoutPreview, true},
    {SystemSettings::Flag::PrintAfterPayment, keys::XsdPrintAfterPayment, true},
    {SystemSettings::Flag::ForbidUnapprovedPrint, keys::XsdForbidUnapprovedPrint, false},
    {SystemSettings::Flag::HideSupportContact, keys::MainHideContact, false},
    {SystemSettings::Flag::ShortNumbers, keys::XsdShortNumbers, false},
    {SystemSettings::Flag::ShootingPaymentRequired, keys::XsdShootingPaymentRequired, false},
}};

// entryOf indexes the table by the flag's number, so ForbidNegativeStock, value 4, has to stand at
// index 4. An entry left out would leave a zero-filled last row, and its flag value 0 fails the
// check too.
constexpr bool inFlagOrder()
{
    for (std::size_t i = 0; i < flagEntries.size(); ++i)
        if (std::size_t(flagEntries[i].flag) != i)
            return false;
    return true;
}
static_assert(inFlagOrder(), "the entries are looked up by the flag's value");

const FlagEntry& entryOf(SystemSettings::Flag flag)
{
    return flagEntries[std::size_t(flag)];
}

} // namespace

const SettingKey& SystemSettings::keyOf(Flag flag)
{
    return entryOf(flag).key;
}

bool SystemSettings::shownWhenAbsent(Flag flag)
{
    return entryOf(flag).shownWhenAbsent;
}

SystemSettings::SystemSettings(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
}

SystemSettings::Values SystemSettings::load() const
{
    const Settings& settings = m_dm.context().settings;
    Values values;
    for (const FlagEntry& entry : flagEntries) {
        // Stored text such as "F" leaves the box unticked, whatever shownWhenAbsent says.
        const QString absent = flagText(entry.shownWhenAbsent);
        values.setFlag(entry.flag, settings.value(entry.key, absent) == QLatin1String("T"));
    }
    values.referrerPoints = settings.value(referrerPointsKey);
    values.drawerPort = settings.value(keys::XsdDrawerPort, QString());
    values.drawerBaud = settings.value(keys::XsdDrawerBaud, QString());
    values.drawerCommand = settings.value(keys::XsdDrawerCommand, QString());
    values.drawerVariant = settings.value(keys::XsdDrawerDriverVariant, QStringLiteral("1"));
    return values;
}

bool SystemSettings::checkReferrerPoints(QString& text)
{
    bool isNumber = false;
    // Surrounding blanks are ignored by the check but stay in the text: " 500 " passes as it is.
    // "0", "10001", "2.5" and an empty box fail and are replaced by "1".
    const int points = text.trimmed().toInt(&isNumber);
    if (isNumber && points >= 1 && points <= 10000)
        return true;
    m_dialogs.warn(QStringLiteral("请输入1至10000之间的整数！"), QStringLiteral("提示"));
    text = QStringLiteral("1");
    return false;
}

void SystemSettings::testDrawer(const Values& shown)
{
    CashDrawer(m_dm.context(), m_dialogs)
        .OpenCashDrawer(shown.drawerPort, shown.drawerBaud, shown.drawerCommand,
                        shown.drawerVariant);
}

bool SystemSettings::save(const Values& values)
{
    const Settings& settings = m_dm.context().settings;
    bool written = true;
    // The write stands to the left of "&& written": the other way round, the first failure would
    // skip the writes after it.
    for (const FlagEntry& entry : flagEntries)
        written = settings.setFlag(entry.key, values.flag(entry.flag)) && written;
    written = settings.setValue(referrerPointsKey, values.referrerPoints) && written;
    written = settings.setValue(keys::XsdDrawerPort, values.drawerPort) && written;
    written = settings.setValue(keys::XsdDrawerBaud, values.drawerBaud) && written;
    written = settings.setValue(keys::XsdDrawerCommand, values.drawerCommand) && written;
    written = settings.setValue(keys::XsdDrawerDriverVariant, values.drawerVariant) && written;
    // What is stored decides, so a failed write never leaves the login out of step.
    m_dm.setShortNumbers(settings.flag(keys::XsdShortNumbers));
    // By now the other keys may have been stored, and the login's flag is refreshed after a
    // failure as well.
    if (!written) {
        m_dialogs.warn(QStringLiteral("保存失败！"), QStringLiteral("提示"));
        return false;
    }
    m_dialogs.inform(QStringLiteral("保存成功！"), QStringLiteral("提示"));
    return true;
}
