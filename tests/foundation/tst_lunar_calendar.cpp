/*
 * Converts Gregorian days to packed lunar dates and to month-day texts and compares both with
 * known values, then walks the whole table day by day. Chosen rows pin the places where a table
 * can slip: both ends, leap months, month lengths and new years. The walk then proves that nothing
 * between those rows jumps or repeats. Throughout, 0 and "00-00" are the answers for a day the
 * table does not cover. The expected numbers are built by a helper here, so the packing itself is
 * checked from outside the converter.
 */
#include "foundation/lunar_calendar.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// The day takes the low 5 bits, the month the next 4 and the year starts at bit 9, so the fields
// add up without overlapping. The leap flag is bit 21, out of reach for years below 4096. Leap
// month 6, day 1 of 2017 gives 1032704 + 192 + 1 + 2097152 = 3130049.
PackedLunarDate packed(int year, int month, int day, bool leap)
{
    return year * 512 + month * 32 + day + (leap ? 2097152 : 0);
}
} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data only fills the rows for the
// slot of the same name without that ending.
class LunarCalendarTest : public QObject
{
    Q_OBJECT
private slots:
    void conversion_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("text");

        // Rows made here are at midnight; the rows that need another time of day are added by hand
        // below.
        auto row = [](const char* name, QDate day, int expected, const char* text) {
            QTest::newRow(name) << QDateTime(day, QTime(0, 0)) << expected
                                << QString::fromLatin1(text);
        };
        row("day before the table", QDate(1990, 1, 26), 0, "00-00");
        // These two rows fix the first and last covered day. The table ends with lunar 2050, which
        // reaches into February 2051, so the Gregorian year alone does not tell whether a day is
        // covered.
        row("first day", QDate(1990, 1, 27), packed(1990, 1, 1, false), "01-01");
        row("last day", QDate(2051, 2, 10), packed(2050, 12, 29, false), "12-29");
        row("day after the table", QDate(2051, 2, 11), 0, "00-00");
        row("long after the table", QDate(2099, 6, 1), 0, "00-00");
        row("long before the table", QDate(1900, 1, 1), 0, "00-00");
        // The leap month repeats the number of the month before it. Day 29 on 22 July is followed
        // by day 1 of leap month 6 on 23 July, so a month counted one day too long would shift
        // everything after it.
        row("2017 month 6 is one day short", QDate(2017, 7, 22), packed(2017, 6, 29, false),
            "06-29");
        // The text does not show the leap flag: "06-01" stands for the regular and the leap month
        // alike. Only the packed value tells them apart.
        row("2017 leap 6 first day", QDate(2017, 7, 23), packed(2017, 6, 1, true), "06-01");
        row("2017 leap 6 has 30 days", QDate(2017, 8, 21), packed(2017, 6, 30, true), "06-30");
        row("2017 month 7 after the leap", QDate(2017, 8, 22), packed(2017, 7, 1, false), "07-01");
        row("2023 month 2 last day", QDate(2023, 3, 21), packed(2023, 2, 30, false), "02-30");
        row("2023 leap 2 first day", QDate(2023, 3, 22), packed(2023, 2, 1, true), "02-01");
        row("2023 leap 2 has 29 days", QDate(2023, 4, 19), packed(2023, 2, 29, true), "02-29");
        row("2023 month 3 after the leap", QDate(2023, 4, 20), packed(2023, 3, 1, false), "03-01");
        row("2033 month 11 last day", QDate(2033, 12, 21), packed(2033, 11, 30, false), "11-30");
        row("2033 leap 11 first day", QDate(2033, 12, 22), packed(2033, 11, 1, true), "11-01");
        // The packed year is the lunar one. 9 February 2024 still belongs to 2023, and the year
        // changes on the next day.
        row("lunar 2023 ends", QDate(2024, 2, 9), packed(2023, 12, 30, false), "12-30");
        row("lunar 2024 begins", QDate(2024, 2, 10), packed(2024, 1, 1, false), "01-01");
        row("2022 month 6 has 30 days", QDate(2022, 7, 28), packed(2022, 6, 30, false), "06-30");
        row("2022 month 7 begins", QDate(2022, 7, 29), packed(2022, 7, 1, false), "07-01");
        row("2022 month 7 has 29 days", QDate(2022, 8, 26), packed(2022, 7, 29, false), "07-29");
        row("2022 month 8 begins", QDate(2022, 8, 27), packed(2022, 8, 1, false), "08-01");
        row("2032 month 1 has 30 days", QDate(2032, 3, 11), packed(2032, 1, 30, false), "01-30");
        row("2032 month 2 has 29 days", QDate(2032, 4, 9), packed(2032, 2, 29, false), "02-29");
        row("2032 month 3 begins", QDate(2032, 4, 10), packed(2032, 3, 1, false), "03-01");
        row("2032 month 6 has 30 days", QDate(2032, 8, 5), packed(2032, 6, 30, false), "06-30");
        row("2032 month 7 begins", QDate(2032, 8, 6), packed(2032, 7, 1, false), "07-01");
        row("new year 1991", QDate(1991, 2, 15), packed(1991, 1, 1, false), "01-01");
        row("new year 2020", QDate(2020, 1, 25), packed(2020, 1, 1, false), "01-01");
        row("new year 2050", QDate(2050, 1, 23), packed(2050, 1, 1, false), "01-01");

        // A time just before midnight must give the same day as midnight does, with no rounding
        // up. The next two rows ask the same at the edges, where rounding would step over the end
        // of the table or into its start.
        QTest::newRow("time of day is dropped")
            << QDateTime(QDate(2017, 7, 23), QTime(23, 59, 59, 999)) << packed(2017, 6, 1, true)
            << QStringLiteral("06-01");
        QTest::newRow("time of day on the last day")
            << QDateTime(QDate(2051, 2, 10), QTime(18, 30)) << packed(2050, 12, 29, false)
            << QStringLiteral("12-29");
        QTest::newRow("time of day before the table")
            << QDateTime(QDate(1990, 1, 26), QTime(23, 0)) << 0 << QStringLiteral("00-00");
    }
    void conversion()
    {
        QFETCH(QDateTime, moment);
        QFETCH(int, expected);
        QFETCH(QString, text);
        // The overloads for QDateTime and QDate must agree, so each row goes through both.
        QCOMPARE(SolarToLunar(moment), expected);
        QCOMPARE(SolarToLunar(moment.date()), expected);
        QCOMPARE(LunarMonthDay(moment), text);
        QCOMPARE(LunarMonthDay(moment.date()), text);
    }

    void baseDayIsTheFirstTableDay()
    {
        // Serials count days from 30 December 1899. That puts 27 January 1990 at 32900, which
        // LunarBaseDay has to equal, or every lookup would be shifted.
        QCOMPARE(dateSerial(QDate(1899, 12, 30)), 0);
        QCOMPARE(dateSerial(QDate(1990, 1, 27)), LunarBaseDay);
    }

    void invalidDateIsOutsideTheTable()
    {
        // A null QDate or QDateTime is answered like a day outside the table.
        QCOMPARE(SolarToLunar(QDate()), 0);
        QCOMPARE(LunarMonthDay(QDateTime()), QStringLiteral("00-00"));
    }

    // Every day of the table, walked in order: the text is well formed and
    // agrees with the packed value, the days of each month run 1, 2, 3 …
    // to 29 or 30, months follow each other (a leap month right after its
    // regular month), and the years follow each other from 1990 to 2050.
    void wholeRange()
    {
        static const QRegularExpression monthDay(
            QStringLiteral("^(0[1-9]|1[0-2])-([0-2][0-9]|30)$"));
        const QDate first(1990, 1, 27);
        const QDate last(2051, 2, 10);
        // Day 0 makes the first step expect day 1. If the first day does come out as day 1,
        // neither branch below runs for it; its year and month are pinned by the "first day" row
        // of conversion_data().
        LunarDate previous{1990, 1, 0, false};
        int days = 0;
        int leapMonths = 0;
        for (QDate day = first; day <= last; day = day.addDays(1), ++days) {
            const PackedLunarDate value = SolarToLunar(day);
            QVERIFY2(value != 0, qPrintable(day.toString(Qt::ISODate)));
            const LunarDate lunar = LunarDate::unpack(value);
            const QString text = LunarMonthDay(day);
            QVERIFY2(monthDay.match(text).hasMatch(), qPrintable(day.toString(Qt::ISODate) + text));
            QCOMPARE(text, QStringLiteral("%1-%2")
                               .arg(lunar.month, 2, 10, QLatin1Char('0'))
                               .arg(lunar.day, 2, 10, QLatin1Char('0')));

            if (lunar.day != 1) {
                QCOMPARE(lunar.year, previous.year);
                QCOMPARE(lunar.month, previous.month);
                QCOMPARE(lunar.leap, previous.leap);
                QCOMPARE(lunar.day, previous.day + 1);
                QVERIFY(lunar.day <= 30);
            } else if (day != first) {
                QVERIFY2(previous.day == 29 || previous.day == 30,
                         qPrintable(day.toString(Qt::ISODate)));
                // The leap case comes first because a leap month keeps the month number, and a
                // month after it counts on from that same number: 6, leap 6, 7.
                if (lunar.leap) {
                    ++leapMonths;
                    QCOMPARE(lunar.year, previous.year);
                    QCOMPARE(lunar.month, previous.month);
                    QVERIFY(!previous.leap);
                } else if (previous.month == 12) {
                    QCOMPARE(lunar.year, previous.year + 1);
                    QCOMPARE(lunar.month, 1);
                } else {
                    QCOMPARE(lunar.year, previous.year);
                    QCOMPARE(lunar.month, previous.month + 1);
                }
            }
            previous = lunar;
        }
        // Both ends count: 61 years of 365 days, 15 leap days and 14 days from 27 January to 10
        // February make 22294 steps, so 22295 days.
        QCOMPARE(days, 22295);
        QCOMPARE(previous.year, 2050);
        QCOMPARE(previous.month, 12);
        // One leap month for every code in the table that is not 0.
        int leapCodes = 0;
        // The top four bits of a year's word are 0 when it has no leap month; the comparison adds
        // 1 for each other word.
        for (quint16 word : LunarYearTable)
            leapCodes += (word >> 12) != 0;
        QCOMPARE(leapMonths, leapCodes);
    }
};

QINGHE_TEST(LunarCalendarTest)
#include "tst_lunar_calendar.moc"
