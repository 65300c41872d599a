/*
 * Turns a run of days into one or two spans of month-day text. Plain string comparison orders the
 * texts because month and day are zero-padded, and an end that sorts before its start means the
 * run crosses a new year.
 */
#include "reminders/birthday_ranges.h"

#include "foundation/lunar_calendar.h"

namespace birthdayranges {

QString solarMonthDay(QDate date)
{
    return date.toString(QStringLiteral("MM-dd"));
}

QList<MonthDayRange> solar(QDate today, int days)
{
    const QString first = solarMonthDay(today);
    // Today counts as the first day: five days from 12-30 end on 01-03.
    const QString last = solarMonthDay(today.addDays(days - 1));
    if (last >= first)
        return {{first, last}};
    return {{first, QStringLiteral("12-31")}, {QStringLiteral("01-01"), last}};
}

QList<MonthDayRange> lunar(QDate today, int days)
{
    const QDate end = today.addDays(days - 1);
    const QString first = LunarMonthDay(today);
    const QString last = LunarMonthDay(end);
    if (last >= first)
        return {{first, last}};
    const bool solarWraps = solarMonthDay(end) < solarMonthDay(today);
    return {{first, solarWraps ? QStringLiteral("12-30") : QStringLiteral("12-31")},
            {QStringLiteral("01-01"), last}};
}

} // namespace birthdayranges
