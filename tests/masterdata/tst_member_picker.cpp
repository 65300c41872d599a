// The member picker's logic: every member with the walk-in customer, read
// afresh each time, the filter, and the choice delivered to the caller
// named by the tag.
#include "masterdata/member_picker.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

// Tests the picker's logic without its window. open() reads the members, fetchAll() brings in the
// whole list, and the filter narrows shown() while rows() keeps everything. A choice names a row
// of rows() and travels through the fixture's pickerCallers() to the callback connected under the
// picker's tag. Callers are tied to a context object, whose end also ends the connection.
class MemberPickerTest : public QObject
{
    Q_OBJECT
public:
    explicit MemberPickerTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // The codes in the order shown. Each filtered row is mapped back to its row in the full list,
    // because the values are read from there.
    QStringList shownCodes(MemberPicker& picker)
    {
        QStringList codes;
        for (int r = 0; r < picker.shown().rowCount(); ++r)
            codes << picker.rows()
                         .value(picker.shown().sourceRowOf(r), QStringLiteral("BM"))
                         .toString();
        return codes;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // 0001 has every figure, while 0002 has NULL for balance and points, which the test of the
        // choice needs. 999 is not inserted here, but the tests count on it as a third row.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, KH, DH, JP, ZHYE, SYJF, ZHQK) VALUES "
                           "('0001', '张三', 'K1', '13800000001', 'ZS', 120.5, 70, 0), "
                           "('0002', '李四', 'K2', '13900000002', 'LS', NULL, NULL, 30)"));
    }
    void cleanup() { f.reset(); }

    void everyMemberIsListedWithTheWalkInCustomer()
    {
        MemberPicker picker(f->dm(), f->dialogs);
        picker.open();
        // Without this the list might hold only the rows read so far, and the comparison needs
        // them all.
        picker.rows().fetchAll();
        QCOMPARE(shownCodes(picker), (QStringList{"0001", "0002", "999"}));
        const int balance = picker.rows().fieldIndex(QStringLiteral("ZHYE"));
        // The list shows the balance with two decimals, so 120.5 reads 120.50.
        QCOMPARE(picker.rows().text(0, balance), QStringLiteral("120.50"));
        QCOMPARE(picker.rows().column(picker.rows().fieldIndex(QStringLiteral("MC"))).title,
                 QStringLiteral("姓名"));
        // Read afresh at the next showing.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES ('0003', '王五')"));
        // The same picker is opened a second time, so a list kept from the first opening would
        // lack 0003.
        picker.open();
        picker.rows().fetchAll();
        QCOMPARE(shownCodes(picker), (QStringList{"0001", "0002", "0003", "999"}));
    }

    void theFilterStartsWithTheSearchTextAndIsEmptiedOnClose_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // The member's initials are stored as LS, so the match must ignore case, as it must for
        // card K1 below.
        QTest::newRow("initials") << "ls" << QStringList{"0002"};
        QTest::newRow("phone") << "1380" << QStringList{"0001"};
        QTest::newRow("card") << "k1" << QStringList{"0001"};
        QTest::newRow("name of the walk-in customer") << "普通" << QStringList{"999"};
    }
    void theFilterStartsWithTheSearchTextAndIsEmptiedOnClose()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        MemberPicker picker(f->dm(), f->dialogs);
        picker.open(text);
        picker.rows().fetchAll();
        QCOMPARE(shownCodes(picker), codes);
        // closed() alone must clear the filter: all three rows are back without another open().
        picker.closed();
        QCOMPARE(picker.shown().rowCount(), 3);
    }

    void theChoiceGoesToTheCallerWithTheTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("points");
        QTest::newRow("top-up") << "TCZD" << 0 << "0001"
                                << "120.5"
                                << "70";
        // Row 1 is 0002, whose NULL balance and points must reach the caller as 0.
        QTest::newRow("no figures read as 0") << "TDXD" << 1 << "0002"
                                              << "0"
                                              << "0";
        QTest::newRow("quick add") << "TTJKH" << 2 << "999"
                                   << "0"
                                   << "0";
    }
    // Two callers are connected, and only the one under the picker's tag may receive the row,
    // exactly once.
    void theChoiceGoesToTheCallerWithTheTag()
    {
        QFETCH(QString, tag);
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(QString, balance);
        QFETCH(QString, points);
        // The callbacks write to these lists by reference, so the lists have to outlive the
        // choice.
        QObject caller, other;
        QList<QVariantMap> received, elsewhere;
        f->dm().pickerCallers().connect(tag, &caller, [&](const QVariantMap& r) { received << r; });
        // TXSD is not among the tags in the table, so this caller must stay empty in each run.
        f->dm().pickerCallers().connect(QStringLiteral("TXSD"), &other,
                                        [&](const QVariantMap& r) { elsewhere << r; });
        MemberPicker picker(f->dm(), f->dialogs);
        picker.setCallerTag(tag);
        picker.open();
        picker.rows().fetchAll();
        QVERIFY(picker.choose(row));
        QCOMPARE(received.size(), 1);
        QVERIFY(elsewhere.isEmpty());
        const QVariantMap& chosen = received.first();
        QCOMPARE(chosen.value(QStringLiteral("BM")).toString(), code);
        QCOMPARE(chosen.value(QStringLiteral("MC")).toString(),
                 picker.rows().value(row, QStringLiteral("MC")).toString());
        // Compared as Decimal and not as text, so 120.5 and 120.50 count as equal.
        QCOMPARE(chosen.value(QStringLiteral("ZHYE")).value<Decimal>(), *Decimal::parse(balance));
        QCOMPARE(chosen.value(QStringLiteral("SYJF")).value<Decimal>(), *Decimal::parse(points));
    }

    void aChoiceWithoutAnOpenCallerGoesNowhere()
    {
        MemberPicker picker(f->dm(), f->dialogs);
        picker.open();
        picker.setCallerTag(QStringLiteral("TSKD"));
        // No caller is connected under this tag yet, so the choice must report failure. In the
        // next line -1 stands for no row.
        QVERIFY(!picker.choose(0));
        QVERIFY(!picker.choose(-1));
        {
            // The block destroys the caller's context object while its tag stays set in the
            // picker. The choice after it must find no caller, not run a callback whose owner has
            // gone.
            QObject closedCaller;
            f->dm().pickerCallers().connect(QStringLiteral("TSKD"), &closedCaller,
                                            [](const QVariantMap&) {});
        }
        QVERIFY(!picker.choose(0)); // the caller's window has gone
    }
};

QINGHE_STORE_TEST(MemberPickerTest)
#include "tst_member_picker.moc"
