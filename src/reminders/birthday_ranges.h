#pragma once

#include <QDate>
#include <QList>
#include <QString>

/// The month-day ranges ("MM-dd" texts, both bounds inclusive) that the
/// next N days starting today cover, in the solar and in the lunar calendar.
/// A range over the new year comes as two pieces: up to the year's end, and
/// from "01-01".
namespace birthdayranges {

struct MonthDayRange
{
    QString from;
    QString to;
    bool operator==(const MonthDayRange&) const = default;
};

/// A solar date's month-day text, as "03-07".
QString solarMonthDay(QDate date);

/// The solar month-days of today … today + days − 1.
QList<MonthDayRange> solar(QDate today, int days);

/// The lunar month-days of the same days. Over the lunar new year the first
/// piece ends at "12-30" when the solar range runs over the new year too, and
/// at "12-31" when only the lunar one does.
QList<MonthDayRange> lunar(QDate today, int days);

} // namespace birthdayranges
