#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <array>

/// Solar-to-lunar conversion over the built-in year table (lunar years 1990
/// to 2050, solar days 1990-01-27 to 2051-02-10).

/// A lunar day packed into one integer: day in bits 0-4, month in bits 5-8,
/// year in bits 9-20, and bit 21 set for a day of the leap month that follows
/// that month. 0 means the day lies outside the table.
using PackedLunarDate = qint32;

inline constexpr PackedLunarDate LunarLeapFlag = 1 << 21;

/// Solar 1990-01-27 (lunar 1990, month 1, day 1) as a day serial counted from
/// 1899-12-30 as day 0.
inline constexpr int LunarBaseDay = 32900;

/// Day serial of a date, counted from 1899-12-30 as day 0.
int dateSerial(QDate date);

/// One word per lunar year from 1990 to 2050. Bits 0-11: months 1-12, set for
/// 30 days, clear for 29. Bits 12-15: leap-month code L; 1-12 puts a 29-day
/// leap month after month L, 13-15 a 30-day leap month after month L AND 7
/// (whose regular month then has one day less than its bit says).
extern const std::array<quint16, 61> LunarYearTable;

/// The lunar day of a solar day, or 0 outside the table.
PackedLunarDate SolarToLunar(QDate date);
/// The time of day is dropped: only the whole day counts.
PackedLunarDate SolarToLunar(const QDateTime& moment);

/// Lunar month and day as "MM-DD" (the leap flag is not shown), or "00-00"
/// outside the table. Compared as plain text with stored month-day texts.
QString LunarMonthDay(QDate date);
QString LunarMonthDay(const QDateTime& moment);

/// The fields of a packed lunar date.
struct LunarDate
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;

    static LunarDate unpack(PackedLunarDate packed)
    {
        return {(packed >> 9) & 0xFFF, (packed >> 5) & 0xF, packed & 0x1F,
                (packed & LunarLeapFlag) != 0};
    }
};
