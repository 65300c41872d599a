/*
 * Lists members whose birthday or wedding day falls within the coming days, and decides whether
 * this workstation should send today's birthday greeting. Each condition is SQL text with
 * placeholders plus a list of values, and the two must be built in the same order. Stored dates
 * are compared by month and day only, so the year plays no part. query() loads the list, while
 * greetingDue() only counts matches and then tries to claim the day.
 */
#include "reminders/birthday_reminder.h"

#include "foundation/data_module.h"
#include "foundation/lunar_calendar.h"
#include "foundation/settings.h"
#include "foundation/user_dialogs.h"
#include "reminders/greeting_claim.h"

namespace {

// greetingDue() spells this table name out again in its own SQL, so the two must be changed
// together.
const QString Table = QStringLiteral("BM_KH");

// The month-day text of a stored date: dates read back as "yyyy-MM-dd" text
// on both engines, so the text from the sixth character is the month-day.
QString monthDayOf(const char* column)
{
    // SUBSTR counts from 1: "1990-03-07" gives "03-07". A null date stays null and matches no
    // comparison. The column name goes into the SQL as text, so callers pass fixed names only.
    return QStringLiteral("SUBSTR(CAST(%1 AS VARCHAR(10)), 6, 5)").arg(QLatin1String(column));
}

// Writes one bracketed test per range and appends its two bounds to values. A run over the new
// year has two ranges, and therefore four placeholders and four values.
QString inRanges(const char* column, const QList<birthdayranges::MonthDayRange>& ranges,
                 QVariantList& values)
{
    QStringList parts;
    for (const auto& r : ranges) {
        parts << QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(monthDayOf(column));
        values << r.from << r.to;
    }
    return parts.join(QStringLiteral(" OR "));
}

} // namespace

BirthdayReminder::BirthdayReminder(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MemberReminderList(dataModule, dialogs, columns(), parent)
{
}

QList<GridColumn> BirthdayReminder::columns()
{
    const QString birthday = QStringLiteral("生日（只能输入任意一个）");
    const QString money = QStringLiteral("#0.00");
    auto c = [](const char* field, const char* title) {
        return GridColumn::of(Table, QLatin1String(field)).withTitle(QString::fromUtf8(title));
    };
    return {
        c("BM", "编码").withWidth(70),
        c("MC", "名称").withWidth(80),
        c("LJ", "年龄"),
        c("XB", "性别"),
        c("DH", "电话").withWidth(100),
        c("QQ", "QQ").withWidth(90),
        c("SR", "公历生日").withGroup(birthday).withWidth(90),
        c("SRBAK", "农历生日").withGroup(birthday).withWidth(90),
        c("HQ", "结婚日期").withWidth(90),
        c("DW", "单位").withWidth(120),
        c("DZ", "地址").withWidth(160),
        c("JG", "适用价格"),
        c("ZK", "适用折扣"),
        c("ZJF", "总积分"),
        c("DXJF", "兑现积分"),
        c("SYJF", "剩余积分"),
        c("LJXF", "累计消费").withFormat(money).withWidth(90),
        c("ZHQK", "账户欠款").withFormat(money).withWidth(90),
        c("ZHYE", "账户余额").withFormat(money).withWidth(90),
        c("BZ", "备注").withWidth(120),
    };
}

QString BirthdayReminder::storedDays() const
{
    return m_dm.context().settings.value(keys::XsdBirthdayDays);
}

dayrange::Check BirthdayReminder::daysChanged(const QString& text)
{
    const dayrange::Check check = dayrange::check(text, MaxDays, m_dialogs);
    // Stores the text that came out of the check, not the one typed, so storedDays() returns the
    // checked form.
    m_dm.context().settings.setValue(keys::XsdBirthdayDays, check.text);
    return check;
}

QString BirthdayReminder::birthdayCondition(QDate today, int days, QVariantList& values)
{
    // The values follow the placeholders: the solar test first.
    const QString solar = inRanges("SR", birthdayranges::solar(today, days), values);
    // Kept as a statement of its own: as arguments of one call the two could be evaluated in
    // either order, and the solar and lunar values might change places.
    const QString lunar = inRanges("SRBAK", birthdayranges::lunar(today, days), values);
    return QStringLiteral("(%1) OR (%2)").arg(solar, lunar);
}

QString BirthdayReminder::greetingCondition(QDate day, QVariantList& values)
{
    // Solar first, then lunar, to match the two placeholders below.
    values << birthdayranges::solarMonthDay(day) << LunarMonthDay(day);
    return QStringLiteral("%1 = ? OR %2 = ?").arg(monthDayOf("SR"), monthDayOf("SRBAK"));
}

QString BirthdayReminder::weddingCondition(QDate today, int days, QVariantList& values)
{
    // The wedding date is tested against the solar calendar only.
    return inRanges("HQ", birthdayranges::solar(today, days), values);
}

bool BirthdayReminder::query(Mode mode, const QString& daysText)
{
    const int n = dayrange::days(daysText);
    const QDate today = m_dm.context().clock.today();
    QVariantList values;
    const QString condition = mode == Mode::Birthday ? birthdayCondition(today, n, values)
                                                     : weddingCondition(today, n, values);
    try {
        load(condition, values);
        // Inside the try block because reading the remaining rows can fail as well as the query
        // itself. All rows must be in before rowCount() is shown as the total.
        rows().fetchAll();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    setCount(QString::number(rows().rowCount()));
    return true;
}

bool BirthdayReminder::greetingDue()
{
    const Settings& settings = m_dm.context().settings;
    const QDate today = m_dm.context().clock.today();
    const QDate lastSent = QDate::fromString(settings.value(keys::SmsGreetingLastSent).trimmed(),
                                             QStringLiteral("yyyy-MM-dd"));
    // An empty or unreadable setting gives an invalid date, which never equals today, so the
    // checks go on.
    if (lastSent == today)
        return false;
    bool ok = false;
    const int ahead = settings.value(keys::SmsGreetingDaysAhead).trimmed().toInt(&ok);
    // An empty setting is no number either and ends here with the message.
    if (!ok) {
        m_dialogs.error(
            QStringLiteral("“%1”不是有效的整数！").arg(settings.value(keys::SmsGreetingDaysAhead)));
        return false;
    }
    QVariantList values;
    // Tests a single day, not a range: 1 means today, and 3 on 10 May looks for birthdays on 12
    // May.
    const QString condition = greetingCondition(today.addDays(ahead - 1), values);
    qlonglong members = 0;
    try {
        members =
            m_dm.store()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE ") + condition, values)
                .toLongLong();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    // Tested before the claim, so a workstation that has nobody to greet or does not send
    // automatically never takes the day from another.
    if (members == 0 || settings.value(keys::SmsGreetingAutomatic) != QLatin1String("T"))
        return false;
    // Several workstations may start at once; the greeting goes out from one.
    try {
        if (greetingclaim::claim(m_dm.store(), today))
            return true;
    } catch (const StoreError& e) {
        // The last-sent date stays unchanged after an error, so a later call tries again.
        m_dialogs.error(e.message());
        return false;
    }
    // Reached when the claim was not won. Noting today makes further calls on this day stop at the
    // first test; when the claim succeeds, the date is not written here.
    settings.setValue(keys::SmsGreetingLastSent, today.toString(QStringLiteral("yyyy-MM-dd")));
    return false;
}
