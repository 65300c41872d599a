// The shared services of the data module on both engines.
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
using testsupport::dec;
} // namespace

// Runs the document numbering, code check, pinyin and member total services of TDM_CS against a
// store and compares return values, table rows and recorded dialogs. Qt Test calls init() before
// each test function and each data row, so a case starts from a newly built fixture with employee
// 001 logged in, and cleanup() drops it again. Functions ending in _data fill the table that the
// function of the same base name fetches row by row. The expected document numbers depend on the
// fixture's clock standing at 2024-11-18 and on the current login.
class DataModuleTest : public QObject
{
    Q_OBJECT
public:
    // The engine is fixed for the life of the test object; init() passes it to each fixture it
    // builds.
    explicit DataModuleTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Owned here and valid only between init() and cleanup(). Tests reach the store, the data
    // module, the clock and the recorded dialogs through it.
    std::unique_ptr<StudioFixture> f;

    // Counts the GG_XZ rows for one employee and one document type. Both values are bound as
    // parameters, and a missing counter shows up as 0.
    int counterRows(const QString& employee, const QString& type)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM GG_XZ WHERE YGBM = ? AND DJLX = ?"),
                    {employee, type})
            .toInt();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        // Has to follow the construction directly, because the login below already uses the
        // fixture.
        QINGHE_REQUIRE_FIXTURE(f);
        // The employee code becomes part of the long document numbers, so the 001 in the expected
        // values comes from this login.
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"));
    }
    void cleanup() { f.reset(); }

    // A long number is the date, the employee code and a five-digit count: 20241118, 001, 00001.
    // Asking for a number only proposes it; the count moves on when the number is committed.
    void numbersFollowSavesNotProposals()
    {
        TDM_CS& dm = f->dm();
        const QString first = dm.NextDocumentNumber(QStringLiteral("XSD"));
        QCOMPARE(first, QStringLiteral("2024111800100001"));
        // A second "new" without a save proposes the same number.
        QCOMPARE(dm.NextDocumentNumber(QStringLiteral("XSD")), first);
        // Committing 00001 is what makes the next proposal 00002.
        dm.CommitDocumentNumber(QStringLiteral("XSD"), first);
        QCOMPARE(dm.NextDocumentNumber(QStringLiteral("XSD")), QStringLiteral("2024111800100002"));
        // Other types and other employees count on their own.
        QCOMPARE(dm.NextDocumentNumber(QStringLiteral("RKD")), QStringLiteral("2024111800100001"));
        // The login changes the employee part to 002, and the count starts at 00001 although 001
        // has already used one.
        f->loginAs(QStringLiteral("002"), QStringLiteral("李摄影"));
        QCOMPARE(dm.NextDocumentNumber(QStringLiteral("XSD")), QStringLiteral("2024111800200001"));
    }

    // The first proposal of a new day starts at 00001 again and replaces the stored counter of the
    // day before.
    void aNewDayStartsAgainAndDropsOldCounters()
    {
        TDM_CS& dm = f->dm();
        // The result is dropped on purpose: the call is needed because a commit without an
        // existing counter has no effect.
        dm.NextDocumentNumber(QStringLiteral("XSD"));
        dm.CommitDocumentNumber(QStringLiteral("XSD"), QStringLiteral("2024111800100007"));
        QCOMPARE(dm.NextDocumentNumber(QStringLiteral("XSD")), QStringLiteral("2024111800100008"));
        f->context().clock.setFixed(QDate(2024, 11, 19));
        QCOMPARE(dm.NextDocumentNumber(QStringLiteral("XSD")), QStringLiteral("2024111900100001"));
        // One row after the date change shows that the old day's counter did not stay beside the
        // new one.
        QCOMPARE(counterRows(QStringLiteral("001"), QStringLiteral("XSD")), 1);
        QCOMPARE(
            f->store()
                .scalar(QStringLiteral("SELECT RQ FROM GG_XZ WHERE YGBM = '001' AND DJLX = 'XSD'"))
                .toString(),
            QStringLiteral("20241119"));
    }

    void theCounterFollowsTheSavedNumber_data()
    {
        QTest::addColumn<bool>("shortNumbers");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("next");
        // The last five digits are read back from the saved number: 00245 leads to 00246.
        QTest::newRow("long") << false << "2024111800100245"
                              << "2024111800100246";
        // Short numbers have no employee part and a four-digit count, so 0245 after the date leads
        // to 0246.
        QTest::newRow("short") << true << "202411180245"
                               << "202411180246";
        // The first proposal was 00001, but the user saved 09000. The counter jumps to the saved
        // value instead of adding one to its own.
        QTest::newRow("changed by hand") << false << "2024111800109000"
                                         << "2024111800109001";
        // The tail ABCDE cannot be read as a count, so the counter stays where it was and 00001 is
        // proposed again.
        QTest::newRow("not a number") << false << "20241118001ABCDE"
                                      << "2024111800100001";
    }
    void theCounterFollowsTheSavedNumber()
    {
        QFETCH(bool, shortNumbers);
        QFETCH(QString, saved);
        QFETCH(QString, next);
        TDM_CS& dm = f->dm();
        // Must be set before the first proposal, since it decides the layout of the numbers
        // checked below.
        dm.setShortNumbers(shortNumbers);
        const QString first = dm.NextDocumentNumber(QStringLiteral("SKD"));
        QCOMPARE(first, shortNumbers ? QStringLiteral("202411180001")
                                     : QStringLiteral("2024111800100001"));
        dm.CommitDocumentNumber(QStringLiteral("SKD"), saved);
        QCOMPARE(dm.NextDocumentNumber(QStringLiteral("SKD")), next);
    }

    // FKD was never proposed here, so no counter exists. The commit must neither fail nor create
    // one.
    void committingWithoutACounterChangesNothing()
    {
        f->dm().CommitDocumentNumber(QStringLiteral("FKD"), QStringLiteral("2024111800100009"));
        QCOMPARE(counterRows(QStringLiteral("001"), QStringLiteral("FKD")), 0);
    }

    // Codes are compared as text, so 41 does not match 0041. A free code leaves the dialogs
    // untouched, while a taken one returns true and shows exactly one warning. A table name with
    // extra SQL in it raises StoreError.
    void codeExistsSaysSo()
    {
        TDM_CS& dm = f->dm();
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES ('0041', '李四')"));
        QVERIFY(!dm.CodeExists(QStringLiteral("BM_KH"), QStringLiteral("0042"), f->dialogs));
        QVERIFY(!dm.CodeExists(QStringLiteral("BM_KH"), QStringLiteral("41"), f->dialogs));
        QVERIFY(f->dialogs.entries.isEmpty());
        QVERIFY(dm.CodeExists(QStringLiteral("BM_KH"), QStringLiteral("0041"), f->dialogs));
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().text, QStringLiteral("您输入的编码已存在，请更改编码!"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        // Table names come from the program only.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 dm.CodeExists(QStringLiteral("BM_KH; DROP TABLE BM_YG"),
                                               QStringLiteral("1"), f->dialogs));
    }

    // Letters and digits pass through unchanged, and each Chinese character adds one capital
    // initial when one is known.
    void pinyinUsesTheLookupTableOutsideTheBuiltInRanges()
    {
        TDM_CS& dm = f->dm();
        QCOMPARE(dm.PinyinInitials(QStringLiteral("张三A8")), QStringLiteral("ZSA8"));
        // Characters of the gap before Y come from the prepared lookup rows.
        QCOMPARE(dm.PinyinInitials(QStringLiteral("薛雪")), QStringLiteral("XX"));
        // A second-level character has no initial until the table names it.
        const QString rare = QStringLiteral("亍");
        // An unknown character is left out of the result without an error, so two characters give
        // one letter.
        QCOMPARE(dm.PinyinInitials(QStringLiteral("王") + rare), QStringLiteral("W"));
        f->store().execute(QStringLiteral("INSERT INTO BM_JP (MC, JP) VALUES (?, ?)"),
                           {rare, QStringLiteral("chu")});
        // The same text now gives two letters, so the earlier miss was not remembered. From the
        // stored chu only the first letter is taken, as a capital.
        QCOMPARE(dm.PinyinInitials(QStringLiteral("王") + rare), QStringLiteral("WC"));
        QCOMPARE(dm.PinyinInitial(rare.at(0)), std::optional<QChar>(u'C'));
    }

    // Points are cut to whole numbers before they are added or taken away. A level covers its
    // lower bound but not its upper one, so 1000 already belongs to the second level.
    void recalcMember_data()
    {
        QTest::addColumn<QString>("startPoints");
        QTest::addColumn<bool>("autoLevel");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("points_after");
        QTest::addColumn<QString>("level_after");
        QTest::addColumn<QString>("discount_after");
        QTest::newRow("12.9 points add 12") << "100" << true << true << "12.9"
                                            << "112"
                                            << "普通"
                                            << "1";
        QTest::newRow("reversal of 3.7 takes 3") << "100" << true << false << "3.7"
                                                 << "97"
                                                 << "普通"
                                                 << "1";
        QTest::newRow("exactly 1000 is the next level") << "990" << true << true << "10"
                                                        << "1000"
                                                        << "银卡"
                                                        << "0.9";
        // 9.99 counts as 9, so the total is 999 and stays under the bound of 1000. Rounding to 10
        // would have raised the level.
        QTest::newRow("just below stays") << "990" << true << true << "9.99"
                                          << "999"
                                          << "普通"
                                          << "1";
        // With the flag off, the total still changes, but the level name and discount keep their
        // starting values.
        QTest::newRow("no auto level keeps it") << "990" << false << true << "10"
                                                << "1000"
                                                << "原级"
                                                << "0.8";
        QTest::newRow("reversal moves down") << "1000" << true << false << "1"
                                             << "999"
                                             << "普通"
                                             << "1";
        // The second level is stored with an upper bound of 0, which means no upper limit.
        QTest::newRow("open upper bound") << "50000" << true << true << "1"
                                          << "50001"
                                          << "银卡"
                                          << "0.9";
    }
    void recalcMember()
    {
        QFETCH(QString, startPoints);
        QFETCH(bool, autoLevel);
        QFETCH(bool, add);
        QFETCH(QString, points);
        QFETCH(QString, points_after);
        QFETCH(QString, level_after);
        QFETCH(QString, discount_after);
        Store& store = f->store();
        // QJF is the lower and ZJF the upper bound of a level; together the two rows cover all
        // totals from 0 up.
        store.execute(QStringLiteral(
            "INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES ('1', '普通', 1, 0, 1000)"));
        store.execute(QStringLiteral(
            "INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES ('2', '银卡', 0.9, 1000, 0)"));
        // The starting level name and the discount 0.8 match neither level row, so a level change
        // is visible. SYJF starts at 0, which does not fit the other totals, to show that it is
        // worked out anew.
        store.execute(
            QStringLiteral(
                "INSERT INTO BM_KH (BM, MC, JB, ZK, ZJF, DXJF, SYJF, LJXF, ZHQK, ZHYE, TSJ) "
                "VALUES ('0001', '张三', '原级', 0.8, ?, 40, 0, 500, 20, 77, ?)"),
            {dbValue(dec(startPoints.toLatin1())), autoLevel});

        f->dm().RecalcMember(QStringLiteral("0001"), add, dec("123.45"), dec("10.5"),
                             dec(points.toLatin1()));

        const auto row = store.firstRow(QStringLiteral("SELECT * FROM BM_KH WHERE BM = '0001'"));
        const auto value = [&](const char* column) {
            return Decimal::fromVariant(row->value(QString::fromLatin1(column)));
        };
        const Decimal total = dec(points_after.toLatin1());
        QCOMPARE(value("ZJF"), total);
        // Remaining points are the new total less the 40 in DXJF, for example 112 - 40 = 72.
        QCOMPARE(value("SYJF"), total - dec("40"));
        // The amount 123.45 is added to 500 or taken from it, depending on the direction; the 10.5
        // below does the same to 20.
        QCOMPARE(value("LJXF"), add ? dec("623.45") : dec("376.55"));
        QCOMPARE(value("ZHQK"), add ? dec("30.5") : dec("9.5"));
        QCOMPARE(value("ZHYE"), dec("77")); // balances are the callers' business
        QCOMPARE(row->value(QStringLiteral("JB")).toString(), level_after);
        QCOMPARE(value("ZK"), dec(discount_after.toLatin1()));
    }

    // The new total of 5005 lies beyond the only level, which ends at 1000. Level and discount
    // stay as they were although automatic levels are on, but the points are still stored.
    void recalcWithoutAMatchingLevelKeepsTheLevel()
    {
        Store& store = f->store();
        store.execute(QStringLiteral(
            "INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES ('1', '普通', 1, 0, 1000)"));
        store.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, JB, ZK, ZJF, DXJF, TSJ) "
                                     "VALUES ('0001', '张三', '金卡', 0.85, 5000, 0, ?)"),
                      {true});
        f->dm().RecalcMember(QStringLiteral("0001"), true, dec("0"), dec("0"), dec("5"));
        const auto row =
            store.firstRow(QStringLiteral("SELECT JB, ZK, ZJF FROM BM_KH WHERE BM = '0001'"));
        QCOMPARE(row->value(0).toString(), QStringLiteral("金卡"));
        QCOMPARE(Decimal::fromVariant(row->value(1)), dec("0.85"));
        QCOMPARE(Decimal::fromVariant(row->value(2)), dec("5005"));
    }

    // An unknown code must neither throw nor insert a member.
    void recalcOfAnUnknownMemberChangesNothing()
    {
        const auto before = f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH")).toInt();
        f->dm().RecalcMember(QStringLiteral("nobody"), true, dec("10"), dec("0"), dec("1"));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH")).toInt(), before);
    }

    // The insert names no totals, so the sums start from empty columns: 99.9 spent, and 9.9 points
    // cut to 9.
    void recalcOfEmptyTotalsCountsThemAsZero()
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES ('0002', '新会员')"));
        f->dm().RecalcMember(QStringLiteral("0002"), true, dec("99.9"), dec("0"), dec("9.9"));
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT LJXF, ZJF, SYJF FROM BM_KH WHERE BM = '0002'"));
        QCOMPARE(Decimal::fromVariant(row->value(0)), dec("99.9"));
        QCOMPARE(Decimal::fromVariant(row->value(1)), dec("9"));
        QCOMPARE(Decimal::fromVariant(row->value(2)), dec("9"));
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a source file.
QINGHE_STORE_TEST(DataModuleTest)
#include "tst_data_module.moc"
