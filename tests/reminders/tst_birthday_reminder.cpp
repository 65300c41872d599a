// The birthday reminder: its solar and lunar month-day ranges over the new
// year, and on both engines the members listed by birthday and by wedding
// anniversary, the count, the range box with its stored value and writing an
// edited row on leaving it.
#include "foundation/lunar_calendar.h"
#include "foundation/settings.h"
#include "reminders/birthday_reminder.h"
#include "reminders/greeting_claim.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <chrono>
#include <optional>
#include <thread>

using Range = birthdayranges::MonthDayRange;
using Ranges = QList<Range>;
Q_DECLARE_METATYPE(Ranges)

class BirthdayRangesTest : public QObject
{
    Q_OBJECT
private slots:
    // A range of N days includes today, so it ends N − 1 days later. Ranges hold month and day as
    // text without a year; one that passes the new year is therefore split in two, the part up to
    // the year's end first.
    void ranges_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<Ranges>("solar");
        QTest::addColumn<Ranges>("lunar");
        // Lunar new years: 2026-02-17, 2027-02-06.
        QTest::newRow("one day: today only")
            << QDate(2026, 6, 15) << 1 << Ranges{{"06-15", "06-15"}} << Ranges{{"05-01", "05-01"}};
        // 12 days in December and 18 in January make 30. The lunar range ends before 6 February,
        // the next lunar new year, and stays whole.
        QTest::newRow("December 20 + 30: solar over the new year")
            << QDate(2026, 12, 20) << 30 << Ranges{{"12-20", "12-31"}, {"01-01", "01-18"}}
            << Ranges{{"11-12", "12-11"}};
        // Lunar new year falls on the eighth day: 12-23 to 12-29 are seven days, 01-01 to 01-07
        // the other seven. The first range still runs to 12-31, past the 29 days this last month
        // has.
        QTest::newRow("lunar over its new year, solar not: up to 12-31")
            << QDate(2026, 2, 10) << 14 << Ranges{{"02-10", "02-23"}}
            << Ranges{{"12-23", "12-31"}, {"01-01", "01-07"}};
        // 12 + 31 + 17 days reach 17 February, the twelfth day of the lunar year that starts on 6
        // February. Here the first lunar range ends at 12-30, unlike the row before.
        QTest::newRow("both over the new year: lunar up to 12-30")
            << QDate(2026, 12, 20) << 60 << Ranges{{"12-20", "12-31"}, {"01-01", "02-17"}}
            << Ranges{{"11-12", "12-30"}, {"01-01", "01-12"}};
        QTest::newRow("180 days") << QDate(2026, 3, 1) << 180 << Ranges{{"03-01", "08-27"}}
                                  << Ranges{{"01-13", "07-15"}};
    }
    void ranges()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(Ranges, solar);
        QFETCH(Ranges, lunar);
        QCOMPARE(birthdayranges::solar(today, days), solar);
        QCOMPARE(birthdayranges::lunar(today, days), lunar);
    }
};

class BirthdayReminderTest : public QObject
{
    Q_OBJECT
public:
    explicit BirthdayReminderTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // SR takes the solar birthday, SRBAK the lunar one and HQ the wedding day. A wedding left out
    // is a null of type QDate, stored as NULL.
    void addMember(const QString& code, const QVariant& solar, const QVariant& lunar,
                   const QVariant& wedding = QVariant(QMetaType::fromType<QDate>()))
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, SR, SRBAK, HQ) VALUES (?, ?, ?, ?, ?)"),
            {code, QString(QStringLiteral("会员") + code), solar, lunar, wedding});
    }
    static QVariant none() { return QVariant(QMetaType::fromType<QDate>()); }
    // A stored lunar birthday: the lunar month and day in a date of any year.
    static QDate lunarBirthday(QDate solarDay)
    {
        // For 20 December 2026 this is lunar 11-12, stored as 1988-11-12. The month and day must
        // exist in 1988, a leap year: 02-29 does, 02-30 would give an invalid date.
        const LunarDate l = LunarDate::unpack(SolarToLunar(solarDay));
        return QDate(1988, l.month, l.day);
    }
    // Keeps the order of the list, so the comparisons check the order as well as the members.
    QStringList listed(BirthdayReminder& r)
    {
        QStringList codes;
        for (int row = 0; row < r.rows().rowCount(); ++row)
            codes << r.rows().value(row, QStringLiteral("BM")).toString();
        return codes;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void listsTheMembersOfTheRange_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("byWedding");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one day") << QDate(2026, 12, 20) << 1 << false
                                 << QStringList{"0001", "0006"};
        // The range is 12-20 to 01-18. 0002, born on 01-05, comes in through the January part;
        // 0003, born on 01-19, misses it by one day.
        QTest::newRow("December 20 + 30") << QDate(2026, 12, 20) << 30 << false
                                          << QStringList{"0001", "0002", "0004", "0005", "0006"};
        // 12-25 and 01-18, the last day of the range, are in. 0001 and 0005 have birthdays in the
        // range but weddings in June and March, so they are left out.
        QTest::newRow("by wedding: HQ only")
            << QDate(2026, 12, 20) << 30 << true << QStringList{"0003", "0007"};
    }
    void listsTheMembersOfTheRange()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(bool, byWedding);
        QFETCH(QStringList, expected);
        f->context().clock.setFixed(today);
        const QDate t(2026, 12, 20);
        addMember("0001", QDate(1990, 12, 20), none(), QDate(2001, 6, 1));
        addMember("0002", QDate(1985, 1, 5), none());
        addMember("0003", QDate(1985, 1, 19), none(), QDate(2010, 12, 25));
        // No solar birthday, a lunar one ten days ahead.
        addMember("0004", none(), lunarBirthday(t.addDays(10)));
        // Both: the solar one outside, the lunar one inside.
        addMember("0005", QDate(1980, 7, 1), lunarBirthday(t.addDays(20)), QDate(2020, 3, 3));
        // A lunar birthday today.
        addMember("0006", none(), lunarBirthday(t));
        addMember("0007", none(), none(), QDate(2015, 1, 18));
        // Without dates this member belongs in neither list: a null must not match a range.
        addMember("0008", none(), none());
        BirthdayReminder r(f->dm(), f->dialogs);
        QVERIFY(
            r.query(byWedding ? BirthdayReminder::Mode::Wedding : BirthdayReminder::Mode::Birthday,
                    QString::number(days)));
        QCOMPARE(listed(r), expected);
        QCOMPARE(r.countText(), QString::number(expected.size()));
    }

    void aLunarRangeOverTheLunarNewYear()
    {
        const QDate today(2026, 2, 10);
        f->context().clock.setFixed(today);
        addMember("0001", none(), QDate(1970, 12, 30)); // lunar 12-30: inside up to 12-31
        // These dates hold the lunar month and day directly. The ranges are 12-23 to 12-31 and
        // 01-01 to 01-07, so 01-05 is in, while 01-09 and 12-20 are out by two and three days.
        addMember("0002", none(), QDate(1970, 1, 5));
        addMember("0003", none(), QDate(1970, 1, 9));
        addMember("0004", none(), QDate(1970, 12, 20));
        BirthdayReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(BirthdayReminder::Mode::Birthday, QStringLiteral("14")));
        QCOMPARE(listed(r), (QStringList{"0001", "0002"}));
    }

    void theRangeBoxTakesOneToOneHundredEightyAndIsStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        const QString hint = QStringLiteral("请输入1至180之间的整数！");
        QTest::newRow("valid") << "45"
                               << "45" << QString();
        // A number out of range gets two lines of message, an emptied box just the hint; both fall
        // back to 1.
        QTest::newRow("0") << "0"
                           << "1" << QStringLiteral("输入天数有误！\n") + hint;
        QTest::newRow("181") << "181"
                             << "1" << QStringLiteral("输入天数有误！\n") + hint;
        QTest::newRow("emptied") << ""
                                 << "1" << hint;
    }
    void theRangeBoxTakesOneToOneHundredEightyAndIsStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, message);
        BirthdayReminder r(f->dm(), f->dialogs);
        QCOMPARE(r.storedDays(), QStringLiteral("30"));
        QCOMPARE(r.daysChanged(typed).text, after);
        QCOMPARE(f->dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // What is stored is the value after correction: typing 181 stores 1, not 181.
        QCOMPARE(f->context().settings.value(keys::XsdBirthdayDays), after);
    }

    // A greeting is due when automatic sending is on, none went out today and a member has a
    // birthday on the greeting day. Each row after the first breaks one of these conditions.
    void whenTheGreetingIsDue_data()
    {
        QTest::addColumn<QString>("lastSent");
        QTest::addColumn<QString>("automatic");
        QTest::addColumn<int>("birthdayOffset");
        QTest::addColumn<bool>("due");
        QTest::newRow("due") << "2026-06-14"
                             << "T" << 6 << true;
        QTest::newRow("already sent today") << "2026-06-15"
                                            << "T" << 6 << false;
        QTest::newRow("not automatic") << "2010-01-01"
                                       << "F" << 6 << false;
        // Five days ahead is 20 June, one day before the greeting day of 21 June.
        QTest::newRow("nobody on the greeting day") << "2010-01-01"
                                                    << "T" << 5 << false;
    }
    void whenTheGreetingIsDue()
    {
        QFETCH(QString, lastSent);
        QFETCH(QString, automatic);
        QFETCH(int, birthdayOffset);
        QFETCH(bool, due);
        const QDate today(2026, 6, 15);
        f->context().clock.setFixed(today);
        f->context().settings.setValue(keys::SmsGreetingLastSent, lastSent);
        f->context().settings.setValue(keys::SmsGreetingAutomatic, automatic);
        // T_SRTS = 7 by default: the greeting day is six days ahead.
        addMember("0001", QDate(1990, 6, 15).addDays(birthdayOffset), none());
        BirthdayReminder r(f->dm(), f->dialogs);
        QCOMPARE(r.greetingDue(), due);
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    void aLunarBirthdayOnTheGreetingDayCounts()
    {
        const QDate today(2026, 6, 15);
        f->context().clock.setFixed(today);
        f->context().settings.setValue(keys::SmsGreetingAutomatic, QStringLiteral("T"));
        // 15 June 2026 is lunar 05-01, so the greeting day is 05-07. No solar birthday is stored
        // that could make the result true.
        addMember("0001", none(), lunarBirthday(today.addDays(6)));
        BirthdayReminder r(f->dm(), f->dialogs);
        QVERIFY(r.greetingDue());
    }

    void theGreetingGoesOutOnceWhenTwoWorkstationsCheckTheSameDay()
    {
        const QDate today(2026, 6, 15);
        f->context().clock.setFixed(today);
        f->context().settings.setValue(keys::SmsGreetingAutomatic, QStringLiteral("T"));
        addMember("0001", QDate(1990, 6, 21), none());
        BirthdayReminder first(f->dm(), f->dialogs);
        // greetingDue() is more than a question: a true answer also claims the day in the store,
        // which is why the second check fails below.
        QVERIFY(first.greetingDue());
        // The second workstation has its own settings, where no greeting went out today.
        f->context().settings.setValue(keys::SmsGreetingLastSent, QStringLiteral("2010-01-01"));
        BirthdayReminder second(f->dm(), f->dialogs);
        // The claim in the store decides, whatever the workstation's own settings say. The refused
        // check also writes today's date to them, as the next comparison shows.
        QVERIFY(!second.greetingDue());
        QCOMPARE(f->context().settings.value(keys::SmsGreetingLastSent),
                 QStringLiteral("2026-06-15"));
        // The next day is free again.
        f->context().clock.setFixed(today.addDays(1));
        addMember("0002", QDate(1990, 6, 22), none());
        QVERIFY(second.greetingDue());
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    // The very first greeting of an installation, claimed by two
    // workstations at the same moment: the second waits for the first's
    // transaction and finds the day taken.
    void theFirstEverClaimIsTakenByOneWorkstationOnly()
    {
        const QDate today(2026, 6, 15);
        // The case depends on there being no row yet: the two claims then compete to create the
        // first one.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM GG_XZ WHERE DJLX = 'SRZF'"))
                     .toInt(),
                 0);
        // Opened before the claim, so the claim stays uncommitted until commit() below.
        Transaction first(f->store());
        QVERIFY(greetingclaim::claim(f->store(), today));
        // Stays empty if the thread gets no result, which tells a failed call from a refused
        // claim.
        std::optional<bool> secondClaimed;
        QString secondFailure;
        // The thread opens a Store of its own on the same database to act as the other
        // workstation. StoreError is caught here because an exception leaving a std::thread ends
        // the process. Put no QVERIFY between here and join(): its early return would destroy a
        // thread not yet joined, which also ends the process.
        std::thread second([&] {
            try {
                Store other;
                other.open(f->store().openedSpec());
                secondClaimed = greetingclaim::claim(other, today);
            } catch (const StoreError& e) {
                secondFailure = e.message();
            }
        });
        // Gives the second claim time to start while the first is still uncommitted.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        first.commit();
        second.join();
        QCOMPARE(secondFailure, QString());
        QVERIFY(secondClaimed.has_value());
        QVERIFY(!*secondClaimed);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM GG_XZ WHERE DJLX = 'SRZF'"))
                     .toInt(),
                 1);
    }

    void anEditedRowIsWrittenWhenTheCursorLeavesIt()
    {
        const QDate today(2026, 6, 15);
        f->context().clock.setFixed(today);
        addMember("0001", QDate(1990, 6, 15), none());
        addMember("0002", QDate(1991, 6, 16), none());
        BirthdayReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(BirthdayReminder::Mode::Birthday, QStringLiteral("5")));
        // The edit belongs to the current row, so row 0 is made current first; moving to row 1 is
        // what writes it. Five days from 15 June hold both birthdays, which gives the cursor a row
        // to move to.
        QVERIFY(r.rows().setCurrentRow(0));
        QVERIFY(r.rows().setData(r.rows().index(0, r.rows().fieldIndex(QStringLiteral("DH"))),
                                 QStringLiteral("13900000001")));
        QVERIFY(r.rows().setCurrentRow(1));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT DH FROM BM_KH WHERE BM = '0001'")),
                 QVariant(QStringLiteral("13900000001")));
    }
};

// The ranges are plain date arithmetic and need no store, so this class runs without an engine.
QINGHE_TEST(BirthdayRangesTest)
QINGHE_STORE_TEST(BirthdayReminderTest)
#include "tst_birthday_reminder.moc"
