// The churn reminder on both engines: who counts as lost for a range of N
// days, the count, the day box's rule and writing an edited row on leaving it.
#include "reminders/churn_reminder.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

class ChurnReminderTest : public QObject
{
    Q_OBJECT
public:
    explicit ChurnReminderTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    const QDate today{2026, 6, 15};

    void addMember(const QString& code, const QVariant& lastPurchase)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, ZJRQ) VALUES (?, ?, ?)"),
                           {code, QString(QStringLiteral("会员") + code), lastPurchase});
    }
    QStringList listed(ChurnReminder& r)
    {
        // Loads the rows not fetched yet, so that rowCount() covers the whole list.
        r.rows().fetchAll();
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
        // Last purchases are counted back from this day, so it must not move during a run.
        f->context().clock.setFixed(today);
    }
    void cleanup() { f.reset(); }

    void listsWhoseLastPurchaseIsOutsideTheRange_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("expected");
        // Members by days since their last purchase: 0010 = 400, 0020 = 100,
        // 0030 never, 0040 = exactly 365, 0050 = 366, 0060 bought tomorrow,
        // 0070 = today; the walk-in customer 999 = 500.
        QTest::newRow("365") << "365" << QStringList{"0010", "0050", "0060", "999"};
        // 0070, who bought today, is the one dated member missing here. 0030 has no purchase date
        // and appears in none of the rows.
        QTest::newRow("1: only today is inside")
            << "1" << QStringList{"0010", "0020", "0040", "0050", "0060", "999"};
        // Even the 500 days of 999 are inside now. 0060 stays listed, because a date after today
        // lies outside the range at its other end.
        QTest::newRow("1000: only a purchase after today") << "1000" << QStringList{"0060"};
        // 0020 bought 100 days ago and is not listed; in the row for 1 day the same member is.
        QTest::newRow("100: exactly N days is inside")
            << "100" << QStringList{"0010", "0040", "0050", "0060", "999"};
    }
    void listsWhoseLastPurchaseIsOutsideTheRange()
    {
        QFETCH(QString, days);
        QFETCH(QStringList, expected);
        addMember("0010", today.addDays(-400));
        addMember("0020", today.addDays(-100));
        addMember("0030", QVariant(QMetaType::fromType<QDate>()));
        addMember("0040", today.addDays(-365));
        addMember("0050", today.addDays(-366));
        addMember("0060", today.addDays(1));
        addMember("0070", today);
        // The walk-in customer is already in a new store, so the date is set by UPDATE.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZJRQ = ? WHERE BM = '999'"),
                           {today.addDays(-500)});
        ChurnReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(days));
        // The expected lists are in order of code as text, which puts 999 after 0060.
        QCOMPARE(listed(r), expected);
        QCOMPARE(r.countText(), QString::number(expected.size()));
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    // Two kinds of wrong input: a whole number outside 1 to 1000 gets the two-line message and
    // asks for the focus back, while text that is no whole number gets the hint alone and no
    // refocus. Both set the box to 1.
    void theDayBoxTakesOneToAThousand_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("refocus");
        QTest::addColumn<QString>("message");
        const QString hint = QStringLiteral("请输入1至1000之间的整数！");
        const QString twoLines = QStringLiteral("输入天数有误！\n") + hint;
        QTest::newRow("valid") << "365"
                               << "365" << false << QString();
        QTest::newRow("upper bound") << "1000"
                                     << "1000" << false << QString();
        QTest::newRow("1001") << "1001"
                              << "1" << true << twoLines;
        QTest::newRow("0") << "0"
                           << "1" << true << twoLines;
        QTest::newRow("negative") << "-3"
                                  << "1" << true << twoLines;
        QTest::newRow("emptied") << ""
                                 << "1" << false << hint;
        QTest::newRow("letters") << "3a"
                                 << "1" << false << hint;
        QTest::newRow("fraction") << "1.5"
                                  << "1" << false << hint;
        // Twenty digits do not fit a 64-bit integer, yet this must count as a number out of range
        // and not as text.
        QTest::newRow("huge") << "99999999999999999999"
                              << "1" << true << twoLines;
    }
    void theDayBoxTakesOneToAThousand()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(bool, refocus);
        QFETCH(QString, message);
        ChurnReminder r(f->dm(), f->dialogs);
        const dayrange::Check check = r.checkDays(typed);
        QCOMPARE(check.text, after);
        QCOMPARE(check.refocus, refocus);
        QCOMPARE(f->dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // There is a last dialog to look at just when a message was expected.
        if (!message.isEmpty())
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
    }

    void anEditedRowIsWrittenWhenTheCursorLeavesIt()
    {
        addMember("0010", today.addDays(-400));
        addMember("0020", today.addDays(-500));
        ChurnReminder r(f->dm(), f->dialogs);
        // 0010 and 0020 are both outside 365 days, so there is a second row to move to.
        QVERIFY(r.query(QStringLiteral("365")));
        QVERIFY(r.rows().setCurrentRow(0));
        const QModelIndex remark = r.rows().index(0, r.rows().fieldIndex(QStringLiteral("BZ")));
        QVERIFY(r.rows().setData(remark, QStringLiteral("已回访")));
        // The edit is still held in the list and not in the store. toString() makes NULL and an
        // empty text compare the same.
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT BZ FROM BM_KH WHERE BM = '0010'")).toString(),
            QString());
        QVERIFY(r.rows().setCurrentRow(1));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT BZ FROM BM_KH WHERE BM = '0010'")),
                 QVariant(QStringLiteral("已回访")));
    }

    void closingEmptiesTheListAndWritesTheRowLeftEdited()
    {
        addMember("0010", today.addDays(-400));
        ChurnReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(QStringLiteral("365")));
        QVERIFY(r.rows().setCurrentRow(0));
        QVERIFY(r.rows().setData(r.rows().index(0, r.rows().fieldIndex(QStringLiteral("BZ"))),
                                 QStringLiteral("回访")));
        // With a single row the cursor has no other row to go to, so closing is what writes the
        // edit. The store must get it before the rows are dropped, or the text would be lost.
        r.closeList();
        QCOMPARE(r.rows().rowCount(), 0);
        // A closed list shows no count at all, not 0.
        QCOMPARE(r.countText(), QString());
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT BZ FROM BM_KH WHERE BM = '0010'")),
                 QVariant(QStringLiteral("回访")));
    }
};

QINGHE_STORE_TEST(ChurnReminderTest)
#include "tst_churn_reminder.moc"
