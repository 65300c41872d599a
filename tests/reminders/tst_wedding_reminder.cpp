// The wedding-date reminder on both engines: the whole date with its year
// decides, the walk-in customer is not left out, the day box is stored, a
// bad range changes nothing, the cached edits and the close question, the
// member code rules and the export right.
#include "foundation/settings.h"
#include "reminders/wedding_reminder.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using Answer = UserDialogs::Answer;

// Drives WeddingReminder without its window, once for each engine handed to the constructor.
// f->dialogs stands in for the user: a test queues answers before the call that asks, then reads
// from entries or texts() what was shown. With the clock fixed, the edges of a range fall on known
// dates. Edits live in the reminder's rows until confirmClose saves them, so the tests compare the
// rows with what the store holds.
class WeddingReminderTest : public QObject
{
    Q_OBJECT
public:
    explicit WeddingReminderTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // The fixture's clock is set to this day. A range of 30 therefore ends on 14 July 2026, which
    // is today + 29.
    const QDate today{2026, 6, 15};

    // The name is built from the code, such as 会员0010, and later checks compare with it. The date
    // is a QVariant so that a null one can be passed.
    void addMember(const QString& code, const QVariant& wedding)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, HQ) VALUES (?, ?, ?)"),
                           {code, QString(QStringLiteral("会员") + code), wedding});
    }
    // fetchAll comes first so that rowCount covers the whole result and not just a part loaded so
    // far.
    QStringList listed(WeddingReminder& r)
    {
        r.rows().fetchAll();
        QStringList codes;
        for (int row = 0; row < r.rows().rowCount(); ++row)
            codes << r.rows().value(row, QStringLiteral("BM")).toString();
        return codes;
    }
    // Members on both sides of each edge. 0040 and 0070 married last year, on today's date and
    // three days later; they would show up if the year were ignored. 0050 was yesterday and 0060
    // has no date. Member 999 is already in the fixture's store, so it is updated and not
    // inserted.
    void addWeddings()
    {
        addMember("0010", today);
        addMember("0020", today.addDays(29));
        addMember("0030", today.addDays(30));
        addMember("0040", today.addYears(-1));
        addMember("0050", today.addDays(-1));
        addMember("0060", QVariant(QMetaType::fromType<QDate>()));
        addMember("0070", today.addYears(-1).addDays(3));
        f->store().execute(QStringLiteral("UPDATE BM_KH SET HQ = ? WHERE BM = '999'"),
                           {today.addDays(2)});
    }
    // Asks the store directly, past the cached rows, so it shows what has really been saved.
    QVariant storedName(const char* code)
    {
        return f->store().scalar(QStringLiteral("SELECT MC FROM BM_KH WHERE BM = ?"),
                                 {QString::fromLatin1(code)});
    }
    // Edits through setData, the way a cell editor does; the result tells whether the model took
    // the value.
    bool typeName(WeddingReminder& r, int row, const QString& name)
    {
        return r.rows().setData(r.rows().index(row, r.rows().fieldIndex(QStringLiteral("MC"))),
                                name);
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Set before any reminder is made, so that every query of the test counts from the same
        // day.
        f->context().clock.setFixed(today);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
    }
    void cleanup() { f.reset(); }

    void listsTheWeddingsOfTheComingDaysYearIncluded_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("expected");
        // The range counts today as day one, so 1 reaches no further than 0010.
        QTest::newRow("1: today only") << "1" << QStringList{"0010"};
        // 0020 at today + 29 is the last day inside; 0030, one day later, needs the 31 of the next
        // row.
        QTest::newRow("30 days up to today + 29") << "30" << QStringList{"0010", "0020", "999"};
        QTest::newRow("31") << "31" << QStringList{"0010", "0020", "0030", "999"};
        // Three days end at today + 2, which is the date given to 999.
        QTest::newRow("3: the walk-in customer too") << "3" << QStringList{"0010", "999"};
    }
    void listsTheWeddingsOfTheComingDaysYearIncluded()
    {
        QFETCH(QString, days);
        QFETCH(QStringList, expected);
        addWeddings();
        WeddingReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(days));
        QCOMPARE(listed(r), expected);
    }

    void aRangeThatIsNoWholeNumberKeepsTheRowsSilently_data()
    {
        QTest::addColumn<QString>("days");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("fraction") << "2.5";
    }
    void aRangeThatIsNoWholeNumberKeepsTheRowsSilently()
    {
        QFETCH(QString, days);
        addWeddings();
        WeddingReminder r(f->dm(), f->dialogs);
        // A good query first, so that there is a row to lose. The refused one must then return
        // false, leave 0010 listed and show no message.
        QVERIFY(r.query(QStringLiteral("1")));
        QVERIFY(!r.query(days));
        QCOMPARE(listed(r), QStringList{"0010"});
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    void theDayBoxIsStoredOnEveryChange()
    {
        WeddingReminder r(f->dm(), f->dialogs);
        // With nothing stored yet the range is 30.
        QCOMPARE(r.storedDays(), QStringLiteral("30"));
        r.daysChanged(QStringLiteral("7"));
        QCOMPARE(f->context().settings.value(keys::XsdWeddingDays), QStringLiteral("7"));
        r.daysChanged(QString());
        // The fallback x tells a stored empty text from a missing entry: had the empty box not
        // been stored, x would come back.
        QCOMPARE(f->context().settings.value(keys::XsdWeddingDays, QStringLiteral("x")), QString());
        // Made before the range changes to 12 and still reports 12, so storedDays reads the
        // settings when it is called, not when the object is built.
        WeddingReminder again(f->dm(), f->dialogs);
        r.daysChanged(QStringLiteral("12"));
        QCOMPARE(again.storedDays(), QStringLiteral("12"));
    }

    void closingWithEditsAsksAndYesNoCancelDoWhatTheySay_data()
    {
        QTest::addColumn<Answer>("answer");
        // closes is what confirmClose returns, stored the name the store holds afterwards. No and
        // Cancel leave the same name but differ in whether the window may close.
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes saves") << Answer::Yes << true << QStringLiteral("新名字");
        QTest::newRow("no drops") << Answer::No << true << QStringLiteral("会员0010");
        QTest::newRow("cancel stays") << Answer::Cancel << false << QStringLiteral("会员0010");
    }
    void closingWithEditsAsksAndYesNoCancelDoWhatTheySay()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        addWeddings();
        WeddingReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(QStringLiteral("30")));
        QVERIFY(!r.hasPendingChanges());
        // Row 0 is 0010, the first code of the list.
        QVERIFY(typeName(r, 0, QStringLiteral("新名字")));
        QVERIFY(r.rows().setCurrentRow(1));
        // Cached: leaving the row writes nothing yet.
        QCOMPARE(storedName("0010"), QVariant(QStringLiteral("会员0010")));
        QVERIFY(r.hasPendingChanges());
        // Queued before confirmClose, which puts the question while it runs.
        f->dialogs.answers = {answer};
        QCOMPARE(r.confirmClose(), closes);
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.entries.first().kind, ScriptedUserDialogs::Kind::Question);
        QCOMPARE(f->dialogs.entries.first().text, QStringLiteral("当前还没有保存，是否现在保存？"));
        QCOMPARE(f->dialogs.entries.first().title, QStringLiteral("提示"));
        QCOMPARE(storedName("0010"), QVariant(stored));
    }

    void closingWithoutEditsDoesNotAsk()
    {
        addWeddings();
        WeddingReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(QStringLiteral("30")));
        QVERIFY(r.confirmClose());
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    void aSaveThatFailsKeepsTheWindowAndTheEdits()
    {
        addWeddings();
        // Married three years ago, so the member is in the store but not in the list.
        addMember("0011", today.addYears(-3));
        WeddingReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(QStringLiteral("30")));
        // A new row under the code of a member the list does not show.
        const int row = r.appendMember();
        // setValue takes the used code without a message, unlike setData in the next test. The
        // clash is thus met when the save runs.
        QVERIFY(r.rows().setValue(row, QStringLiteral("BM"), QStringLiteral("0011")));
        f->dialogs.answers = {Answer::Yes};
        QVERIFY(!r.confirmClose());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存失败！")});
        // A failed save must not drop the edits, or the user could not correct them and try again.
        QVERIFY(r.hasPendingChanges());
        // Seven members from addWeddings, 0011 and 999 make nine; the rejected row is not among
        // them.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH")).toInt(), 9);
    }

    void aNewRowTakesTheNextCodeAndATypedCodeMustBeFree()
    {
        addWeddings();
        WeddingReminder r(f->dm(), f->dialogs);
        QVERIFY(r.query(QStringLiteral("30")));
        // The last code shown is the walk-in customer's; the width stays.
        const int row = r.appendMember();
        // The code after 999 would be 1000; kept to three digits it is 000.
        QCOMPARE(r.rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("000"));
        QCOMPARE(r.rows().value(row, QStringLiteral("JG")).toString(), QStringLiteral("原价"));
        const QModelIndex code = r.rows().index(row, r.rows().fieldIndex(QStringLiteral("BM")));
        // 0040 is in the store but not in the list, so the check has to look beyond the rows
        // shown.
        QVERIFY(!r.rows().setData(code, QStringLiteral("0040")));
        // The message may come after setData has returned, hence the wait. The cell keeps its
        // former code.
        QTRY_COMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(r.rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("000"));
        // A code that changes resets the price list and the discount.
        QVERIFY(r.rows().setValue(row, QStringLiteral("JG"), QStringLiteral("售价二")));
        QVERIFY(r.rows().setData(code, QStringLiteral("0200")));
        QCOMPARE(r.rows().value(row, QStringLiteral("JG")).toString(), QStringLiteral("原价"));
        f->dialogs.answers = {Answer::Yes};
        QVERIFY(r.confirmClose());
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT JG FROM BM_KH WHERE BM = '0200'")),
                 QVariant(QStringLiteral("原价")));
    }

    void exportNeedsTheExportRight()
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('007', '员工', 'e7', "
                           "'QX-10,')"));
        // Replaces the login made in init with an employee who holds QX-10 and nothing else, which
        // is not enough to export.
        f->loginAs(QStringLiteral("007"), QStringLiteral("员工"), QStringLiteral("QX-10,"));
        WeddingReminder r(f->dm(), f->dialogs);
        QVERIFY(!r.exportRows());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("您没有导出权！")});
    }
};

QINGHE_STORE_TEST(WeddingReminderTest)
#include "tst_wedding_reminder.moc"
