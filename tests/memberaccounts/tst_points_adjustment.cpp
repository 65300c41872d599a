// The points adjustment on both engines: the log number per employee and
// day, the consistency check, the log row with the figures before and after
// written with the member's figures in one transaction, and the right "15".
#include "foundation/audit_trail.h"
#include "memberaccounts/points_adjustment.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

// Runs PointsAdjustment against a real store and reads back what it left there. init() seeds two
// employees and two members and logs in 001, who holds right 15; a test then opens a member, sets
// new figures and confirms. The outcome is judged from three places: the member's row through
// figures(), the adjustment log through logRows(), and the messages recorded by the fixture's
// dialogs. New figures stay in the PointsAdjustment object until confirm(), so a test that expects
// a refusal checks that the stored row still holds the old ones.
class PointsAdjustmentTest : public QObject
{
    Q_OBJECT
public:
    explicit PointsAdjustmentTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    // Passed to each new fixture in init(), and read again where a test needs SQL that differs
    // between the engines.
    testsupport::Engine m_engine;
    // Built anew in init() and dropped in cleanup(), so rows, log numbers and recorded dialogs do
    // not carry over from one test or data row to the next.
    std::unique_ptr<StudioFixture> f;

    // The parse result is dereferenced unchecked, so the text must be a valid number.
    static Decimal d(const QString& text) { return *Decimal::parse(text); }
    // Gives the member's row as one string, total/redeemed/remaining, then level and discount,
    // such as "50/10/40 普通 1". The row is dereferenced without a check, so the member must still
    // exist.
    QString figures(const QString& code)
    {
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT ZJF, DXJF, SYJF, JB, ZK FROM BM_KH WHERE BM = ?"), {code});
        return QStringLiteral("%1/%2/%3 %4 %5")
            .arg(Decimal::fromVariant(row->value(0)).toString(),
                 Decimal::fromVariant(row->value(1)).toString(),
                 Decimal::fromVariant(row->value(2)).toString(), row->value(3).toString(),
                 Decimal::fromVariant(row->value(4)).toString());
    }
    // One string per log row, in ID order so that the list can be compared as a whole. Columns 0
    // to 3 are taken as text and date; 4 to 9 are the three old figures followed by the three new
    // ones, passed through Decimal so they print as the expected values do.
    QStringList logRows()
    {
        QStringList rows;
        QSqlQuery q =
            f->store().exec(QStringLiteral("SELECT ID, RQ, KHBM, KHMC, ZJF, DXJF, SYJF, X_ZJF, "
                                           "X_DXJF, X_SYJF FROM JF_XG ORDER BY ID"));
        while (q.next()) {
            QStringList parts{q.value(0).toString(), q.value(1).toDate().toString(Qt::ISODate),
                              q.value(2).toString(), q.value(3).toString()};
            for (int i = 4; i < 10; ++i)
                parts << Decimal::fromVariant(q.value(i)).toString();
            rows << parts.join(u' ');
        }
        return rows;
    }
    // Sets all three figures and confirms. The && chain stops at the first refused figure, so
    // false can mean either a bad figure or a failed confirm(). The adjustment must be open
    // already.
    bool adjust(PointsAdjustment& a, const char* total, const char* redeemed, const char* remaining)
    {
        return a.setAfter(PointsAdjustment::Total, QString::fromLatin1(total)) &&
               a.setAfter(PointsAdjustment::Redeemed, QString::fromLatin1(redeemed)) &&
               a.setAfter(PointsAdjustment::Remaining, QString::fromLatin1(remaining)) &&
               a.confirm();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Only 001 has QX-15; 002 has other rights, which makes it the employee for the refusal
        // test.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES "
            "('001', '张经理', 'zhang', 'QX-15,'), ('002', '李摄影', 'li', 'QX-10,11,')"));
        // 0001 has figures that add up, 50 - 10 = 40. 0002 has NULL in all three and no level, to
        // show that missing figures count as zero.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF, JB, ZK, TSJ) VALUES "
                           "('0001', '张三', 50, 10, 40, '普通', 1, TRUE), ('0002', '李四', NULL, "
                           "NULL, NULL, NULL, 1, FALSE)"));
        // The two levels meet at 80 points. A new total of 100 lies beyond that, so a level worked
        // out during an adjustment would show up as a change from 普通 in figures().
        f->store().execute(QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES "
                                          "('01', '普通', 1, 0, 80), ('02', '金卡', 0.8, 80, 0)"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"));
    }
    void cleanup() { f.reset(); }

    void openingStartsFromTheMembersFigures()
    {
        PointsAdjustment a(f->dm(), f->dialogs);
        QVERIFY(a.open(QStringLiteral("0001")));
        // The number is the day, the employee and a five-digit counter: 20241118 + 001 + 00001.
        QCOMPARE(a.number(), QStringLiteral("2024111800100001"));
        QCOMPARE(a.date(), QDate(2024, 11, 18));
        QCOMPARE(a.memberName(), QStringLiteral("张三"));
        QCOMPARE(a.before(PointsAdjustment::Total), d("50"));
        QCOMPARE(a.before(PointsAdjustment::Redeemed), d("10"));
        QCOMPARE(a.before(PointsAdjustment::Remaining), d("40"));
        // The new figures start as copies of the old ones, which is what lets an untouched
        // confirmation be recognised as no change.
        for (auto figure :
             {PointsAdjustment::Total, PointsAdjustment::Redeemed, PointsAdjustment::Remaining})
            QCOMPARE(a.after(figure), a.before(figure));
    }

    void theNewFiguresMustAddUp_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("redeemed");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("100 - 30 = 70") << "100"
                                       << "30"
                                       << "70" << true;
        QTest::newRow("100 - 30 is not 60") << "100"
                                            << "30"
                                            << "60" << false;
        QTest::newRow("fractions add up exactly") << "10.1"
                                                  << "0.2"
                                                  << "9.9" << true;
        // The check has no tolerance: 10 - 0 is 10, and 9.99 is refused.
        QTest::newRow("one hundredth off") << "10"
                                           << "0"
                                           << "9.99" << false;
        // Only the sum is checked, not the sign: 10 - 30 = -20 is accepted.
        QTest::newRow("negative remaining") << "10"
                                            << "30"
                                            << "-20" << true;
    }
    void theNewFiguresMustAddUp()
    {
        QFETCH(QString, total);
        QFETCH(QString, redeemed);
        QFETCH(QString, remaining);
        QFETCH(bool, accepted);
        PointsAdjustment a(f->dm(), f->dialogs);
        // The spy must be connected before confirm(), or the signal would be missed.
        QSignalSpy adjusted(&a, &PointsAdjustment::adjusted);
        QVERIFY(a.open(QStringLiteral("0001")));
        // Each figure is accepted by itself although the three do not add up in between: after the
        // total becomes 100, the others are still 10 and 40. The sum is therefore tested in
        // confirm() and not in setAfter().
        QVERIFY(a.setAfter(PointsAdjustment::Total, total));
        QVERIFY(a.setAfter(PointsAdjustment::Redeemed, redeemed));
        QVERIFY(a.setAfter(PointsAdjustment::Remaining, remaining));
        QCOMPARE(a.confirm(), accepted);
        // Exactly one message appears either way, the success or the refusal.
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        if (accepted) {
            QCOMPARE(f->dialogs.last().text, QStringLiteral("修改成功！"));
            // Only the three figures change: no level is worked out here.
            QCOMPARE(
                figures(QStringLiteral("0001")),
                QStringLiteral("%1/%2/%3 普通 1")
                    .arg(d(total).toString(), d(redeemed).toString(), d(remaining).toString()));
            QCOMPARE(logRows(),
                     QStringList{
                         QStringLiteral("2024111800100001 2024-11-18 0001 张三 50 10 40 %1 %2 %3")
                             .arg(d(total).toString(), d(redeemed).toString(),
                                  d(remaining).toString())});
            QCOMPARE(adjusted.count(), 1);
            // The signal carries the member's code.
            QCOMPARE(adjusted.first().first().toString(), QStringLiteral("0001"));
        } else {
            QCOMPARE(f->dialogs.last().text,
                     QStringLiteral("总积分减去兑现积分应该等于剩余积分！"));
            QCOMPARE(figures(QStringLiteral("0001")), QStringLiteral("50/10/40 普通 1"));
            QVERIFY(logRows().isEmpty());
            QCOMPARE(adjusted.count(), 0);
        }
    }

    void clearingSetsEveryFigureToZeroAndLogsTheOldOnes()
    {
        PointsAdjustment a(f->dm(), f->dialogs);
        QVERIFY(a.open(QStringLiteral("0001")));
        // Changes only the new figures; the old ones stay available for the log row. 0 - 0 = 0
        // also passes the sum check.
        a.clearPoints();
        QVERIFY(a.confirm());
        QCOMPARE(figures(QStringLiteral("0001")), QStringLiteral("0/0/0 普通 1"));
        QCOMPARE(logRows(), QStringList{QStringLiteral(
                                "2024111800100001 2024-11-18 0001 张三 50 10 40 0 0 0")});
    }

    void aConfirmationWithNothingChangedWritesNothing_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("typed");
        QTest::newRow("figures as read") << "0001"
                                         << "";
        // 50.00 equals the stored 50 as a number, so a different spelling is not a change.
        QTest::newRow("the same figures typed again") << "0001"
                                                      << "50.00";
        // The stored NULL reads as zero, so typing 0 changes nothing, and the columns are left as
        // they were.
        QTest::newRow("a member without figures") << "0002"
                                                  << "0";
    }
    void aConfirmationWithNothingChangedWritesNothing()
    {
        QFETCH(QString, member);
        QFETCH(QString, typed);
        PointsAdjustment a(f->dm(), f->dialogs);
        QSignalSpy adjusted(&a, &PointsAdjustment::adjusted);
        QVERIFY(a.open(member));
        const QString before = figures(member);
        // An empty entry here means that setAfter() is not called at all. Calling it with an empty
        // text would set the total to zero, which is a real change.
        if (!typed.isEmpty())
            QVERIFY(a.setAfter(PointsAdjustment::Total, typed));
        // Doing nothing still counts as success: confirm() returns true and closes the adjustment,
        // with no message and no signal.
        QVERIFY(a.confirm());
        QVERIFY(logRows().isEmpty());
        QCOMPARE(figures(member), before);
        QCOMPARE(adjusted.count(), 0);
        QCOMPARE(f->dialogs.entries.size(), 0);
        QVERIFY(!a.isOpen());
        // A later change is logged under the first number of the day.
        QVERIFY(a.open(member));
        // 90 - 0 = 90 differs from the figures of both members, so this confirmation is logged.
        QVERIFY(adjust(a, "90", "0", "90"));
        QCOMPARE(logRows().size(), 1);
        QVERIFY(logRows().first().startsWith(QStringLiteral("2024111800100001 ")));
    }

    void numbersCountPerEmployeeAndDay()
    {
        // Each a real change: an unchanged confirmation logs nothing.
        const std::pair<const char*, const char*> adjustments[] = {{"2024111800100001", "10"},
                                                                   {"2024111800100002", "20"}};
        // The second number depends on the row logged in the first round, so each round must
        // confirm before the next one opens. The figures go from nothing to 10, then from 10 to
        // 20.
        for (const auto& [expected, points] : adjustments) {
            PointsAdjustment a(f->dm(), f->dialogs);
            QVERIFY(a.open(QStringLiteral("0002")));
            QCOMPARE(a.number(), QString::fromLatin1(expected));
            QVERIFY(adjust(a, points, "0", points));
        }
        // Another employee and another day start at 00001; other IDs do not count.
        f->store().execute(QStringLiteral("INSERT INTO JF_XG (ID) VALUES ('20241118001000x9'), "
                                          "('202411180010000099'), ('2024111800200041')"));
        // The highest number that counts for 001 is still 00002, so 00003 follows. Of the inserted
        // IDs, one has a letter in its counter and one is two digits too long.
        QCOMPARE(
            PointsAdjustment::nextNumber(f->store(), QDate(2024, 11, 18), QStringLiteral("001")),
            QStringLiteral("2024111800100003"));
        // Employee 002 continues from the inserted 00041.
        QCOMPARE(
            PointsAdjustment::nextNumber(f->store(), QDate(2024, 11, 18), QStringLiteral("002")),
            QStringLiteral("2024111800200042"));
        QCOMPARE(
            PointsAdjustment::nextNumber(f->store(), QDate(2024, 11, 19), QStringLiteral("001")),
            QStringLiteral("2024111900100001"));
        // The prefix 2024111800 also begins the numbers of 001 and 002, but those are 16
        // characters long and a number for "00" has 15. They must not be counted, so "00" starts
        // at 00001.
        QCOMPARE(
            PointsAdjustment::nextNumber(f->store(), QDate(2024, 11, 18), QStringLiteral("00")),
            QStringLiteral("202411180000001"));
    }

    void aTypedValueThatIsNoNumberIsRefusedAndTheOldOneStays()
    {
        PointsAdjustment a(f->dm(), f->dialogs);
        QVERIFY(a.open(QStringLiteral("0001")));
        QVERIFY(!a.setAfter(PointsAdjustment::Total, QStringLiteral("12a")));
        QCOMPARE(a.after(PointsAdjustment::Total), d("50"));
        QCOMPARE(f->dialogs.entries.size(), 1);
        // An empty text is not an error like "12a" but stands for zero.
        QVERIFY(a.setAfter(PointsAdjustment::Total, QString()));
        QCOMPARE(a.after(PointsAdjustment::Total), Decimal());
    }

    void withoutRight15NothingOpensOrChanges()
    {
        // Replaces the login of 001 made in init().
        f->loginAs(QStringLiteral("002"), QStringLiteral("李摄影"));
        PointsAdjustment a(f->dm(), f->dialogs);
        QVERIFY(!a.open(QStringLiteral("0001")));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("您没有权操作，请联系管理员！")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        // A refused open() leaves nothing to confirm.
        QVERIFY(!a.confirm());

        // A right taken away while the dialog is open stops the change too.
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"));
        QVERIFY(a.open(QStringLiteral("0001")));
        // The login came before this update, so the refusal below shows that confirm() reads the
        // right from the employee's row again.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-' WHERE BM = '001'"));
        // Makes a real change, so the figures would become 0/0/0 if the confirmation went through.
        a.clearPoints();
        QVERIFY(!a.confirm());
        QCOMPARE(figures(QStringLiteral("0001")), QStringLiteral("50/10/40 普通 1"));
    }

    // Every adjustment is also a row of the operations log, written with the
    // figures: a log that refuses the row leaves the member as it was.
    void anAdjustmentIsInTheOperationsLog_data()
    {
        QTest::addColumn<bool>("logRefuses");
        QTest::newRow("logged") << false;
        QTest::newRow("the log refuses the row") << true;
    }
    void anAdjustmentIsInTheOperationsLog()
    {
        QFETCH(bool, logRefuses);
        if (logRefuses) {
            // The trigger makes every insert into GG_RZ fail. SQLite takes the body inside the
            // trigger, while PostgreSQL needs a separate trigger function, created first.
            if (m_engine == testsupport::Engine::Sqlite) {
                f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON GG_RZ "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            } else {
                f->store().exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ "
                                               "BEGIN RAISE EXCEPTION 'refused'; END $$ "
                                               "LANGUAGE plpgsql"));
                f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON GG_RZ FOR "
                                               "EACH ROW EXECUTE FUNCTION refuse()"));
            }
        }
        PointsAdjustment a(f->dm(), f->dialogs);
        QVERIFY(a.open(QStringLiteral("0001")));
        QCOMPARE(adjust(a, "100", "30", "70"), !logRefuses);
        if (logRefuses) {
            // The figures add up, so the only message is the one for a failed write.
            QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("修改失败！")});
            // The member's update and the JF_XG row are both undone along with the refused log
            // row; a partial write would show in one of these two checks.
            QCOMPARE(figures(QStringLiteral("0001")), QStringLiteral("50/10/40 普通 1"));
            QVERIFY(logRows().isEmpty());
            return;
        }
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT LX, DJ_ID, YGMC, NR FROM GG_RZ WHERE LX = ?"),
            {audit_trail::kind::pointsAdjustment});
        QVERIFY(row);
        // The operations log refers to the adjustment by its number in JF_XG.
        QCOMPARE(row->value(1).toString(), QStringLiteral("2024111800100001"));
        QCOMPARE(row->value(2).toString(), QStringLiteral("张经理"));
        QCOMPARE(row->value(3).toString(),
                 QStringLiteral("客户 0001 张三：总积分 50→100，兑现积分 10→30，剩余积分 40→70"));
        // The new row must also leave the log's own verification without a broken entry.
        QVERIFY(!audit_trail::verify(f->store()).firstBroken);
    }

    void aFailureWritesNeitherTheLogNorTheFigures()
    {
        PointsAdjustment a(f->dm(), f->dialogs);
        QVERIFY(a.open(QStringLiteral("0001")));
        // The member goes away on another workstation before the confirmation.
        f->store().execute(QStringLiteral("DELETE FROM BM_KH WHERE BM = '0001'"));
        // A real change is needed here, because an unchanged confirmation would succeed without
        // touching the missing row.
        a.clearPoints();
        QVERIFY(!a.confirm());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("修改失败！")});
        QVERIFY(logRows().isEmpty());

        // Cleared so that the count below covers only the message from opening a member who no
        // longer exists.
        f->dialogs.clear();
        QVERIFY(!a.open(QStringLiteral("0001")));
        QCOMPARE(f->dialogs.entries.size(), 1);
    }
};

QINGHE_STORE_TEST(PointsAdjustmentTest)
#include "tst_points_adjustment.moc"
