#include "foundation/lunar_calendar.h"

// Two words differ from the calendar as published: 2022 (written 0AD5 before)
// has a 30-day sixth and a 29-day seventh month, hence 0AB5; 2032 (written
// 0B56 before) has months of 30, 29, 29, 30, 29, 30, 30, 29 days from the
// first, hence 0B69. Either old word put lunar birthdays of those months a
// day off.
//
// 2050 has a 30-day leap month after month 3 and a 29-day month 3. The
// encoding gives 30-day leap months only after months 5 to 7, so its word
// stays as it is: from solar 2050-04-21 to 2050-05-20 the days come out one
// off (month 3 day 30 instead of leap 3 day 1, and so on); the year's later
// months and its end are right.
const std::array<quint16, 61> LunarYearTable{
    0x5F52, 0x0E92, 0x0D26, 0x352E, 0x0A57, 0x8AD6, 0x035A, 0x06D5, 0x5B69, 0x0749, // 1990
    0x0693, 0x4A9B, 0x052B, 0x0A5B, 0x2AAE, 0x056A, 0x7DD5, 0x0BA4, 0x0B49, 0x5D53, // 2000
    0x0A95, 0x052D, 0x455D, 0x0AB5, 0x9BAA, 0x05D2, 0x0DA5, 0xEEAA, 0x0D4A, 0x0C95, // 2010
    0x4A9E, 0x0556, 0x0AB5, 0x2ADA, 0x06D2, 0x6765, 0x0725, 0x064B, 0x5657, 0x0CAB, // 2020
    0x055A, 0x356E, 0x0B69, 0xBF52, 0x0B52, 0x0B25, 0xED2B, 0x0A4B, 0x04AB, 0x52BB, // 2030
    0x05AD, 0x0B6A, 0x2DAA, 0x0D92, 0x7EA5, 0x0D25, 0x0A55, 0xDA5D, 0x04B6, 0x05B5, // 2040
    0x36D6,                                                                         // 2050
};

namespace {
constexpr int FirstLunarYear = 1990;
// Days the table holds; the range test lets this one day past the end
// through, and the search then runs out of years for it.
constexpr int TableDays = 22295;
const QDate SerialZero(1899, 12, 30);

QString twoDigits(int number)
{
    return QString(QStringLiteral("00") + QString::number(number)).right(2);
}
} // namespace

int dateSerial(QDate date)
{
    return int(SerialZero.daysTo(date));
}

PackedLunarDate SolarToLunar(QDate date)
{
    if (!date.isValid())
        return 0;
    int b = dateSerial(date) - LunarBaseDay;
    if (b < 0 || b > TableDays)
        return 0;
    for (int index = 0; index < int(LunarYearTable.size()); ++index) {
        const int word = LunarYearTable[index];
        const int year = FirstLunarYear + index;
        int leapAfter = word >> 12;
        int big = 0;
        if (leapAfter > 12) {
            leapAfter &= 7;
            big = 1;
        }
        for (int month = 1; month <= 12; ++month) {
            int length = 29 + ((word >> (month - 1)) & 1);
            if (month == leapAfter)
                length -= big;
            if (b < length)
                return year * 512 + month * 32 + (b + 1);
            b -= length;
            if (month == leapAfter) {
                const int leapLength = 29 + big;
                if (b < leapLength)
                    return year * 512 + month * 32 + (b + 1) + LunarLeapFlag;
                b -= leapLength;
            }
        }
    }
    return 0;
}

PackedLunarDate SolarToLunar(const QDateTime& moment)
{
    return SolarToLunar(moment.date());
}

QString LunarMonthDay(QDate date)
{
    const LunarDate lunar = LunarDate::unpack(SolarToLunar(date));
    return twoDigits(lunar.month) + u'-' + twoDigits(lunar.day);
}

QString LunarMonthDay(const QDateTime& moment)
{
    return LunarMonthDay(moment.date());
}
