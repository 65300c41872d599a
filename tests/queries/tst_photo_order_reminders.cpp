// The shooting and pickup reminders and the progress query on both engines.
#include "queries/photo_order_reminders.h"
#include "query_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using querytest::insert;
using querytest::Today;

namespace {

// Returns the IDs in the order the user would see them. All rows are fetched first so that a
// partly loaded result can't pass for the full list.
QStringList listed(DocumentQuery& q)
{
    q.rows().fetchAll();
    QStringList out;
    // The shown model may order or leave out rows, so each shown row is traced back to its source
    // row before the ID is read.
    for (int row = 0; row < q.shown().rowCount(); ++row)
        out << q.rows().value(q.shown().sourceRowOf(row), QStringLiteral("ID")).toString();
    return out;
}

} // namespace

// Checks which photo orders the two reminders and the progress query list, and how their columns
// look. init() stores a small set of orders whose names tell the case, S for shootings and P for
// pickups. A reminder doesn't hold rows itself: it sets the range of a DocumentQuery and runs it,
// so the tests act on the reminder and read the result from the query. The query has to be made
// first, with the member that belongs to the reminder's kind.
class PhotoOrderRemindersTest : public QObject
{
    Q_OBJECT
public:
    explicit PhotoOrderRemindersTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    using Kind = PhotoOrderReminder::Kind;

    // Stores an order with defaults that `more` may override. The order date lies ten days back,
    // outside every reminder range, so an order can only be listed because of its shooting or
    // pickup date.
    void order(const char* id, const QVariantMap& more)
    {
        QVariantMap values{{QStringLiteral("ID"), QString::fromLatin1(id)},
                           {QStringLiteral("RQ"), Today.addDays(-10)},
                           {QStringLiteral("KHBM"), QStringLiteral("0001")},
                           {QStringLiteral("KHMC"), QStringLiteral("张三")}};
        for (auto it = more.begin(); it != more.end(); ++it)
            values.insert(it.key(), it.value());
        insert(*f, QStringLiteral("XSD_ZB"), values);
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->context().clock.setFixed(Today);
        // The user signed in below carries the rights text 'QX-'; the test of the withheld margin
        // column relies on it.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-"));
        // The orders below never carry a phone number, so the DH that the progress query shows has
        // to come from this customer.
        insert(*f, QStringLiteral("BM_KH"),
               {{QStringLiteral("BM"), QStringLiteral("0001")},
                {QStringLiteral("MC"), QStringLiteral("张三")},
                {QStringLiteral("DH"), QStringLiteral("13800000001")}});
        const QString T = QStringLiteral("T");
        // Shootings: S1 today, S2 tomorrow, S3 today but approved, S4 yesterday.
        order("S1", {{"YYRQ", Today}, {"SH", "F"}});
        // No SH is given, and the two-day list still expects S2: a missing flag counts as not
        // approved. The S orders have no pickup date and the P orders no shooting date, which
        // keeps the two lists apart.
        order("S2", {{"YYRQ", Today.addDays(1)}});
        order("S3", {{"YYRQ", Today}, {"SH", T}});
        order("S4", {{"YYRQ", Today.addDays(-1)}});
        // Pickups: approved P1 today with no QX, P2 tomorrow, P3 picked up, P4 not approved.
        order("P1", {{"QXRQ", Today}, {"SH", T}});
        // QX is "F" here and missing in P1; both mean not yet picked up and both have to be
        // listed.
        order("P2", {{"QXRQ", Today.addDays(1)}, {"SH", T}, {"QX", "F"}});
        order("P3", {{"QXRQ", Today}, {"SH", T}, {"QX", T}});
        order("P4", {{"QXRQ", Today}, {"SH", "F"}});
    }
    void cleanup() { f.reset(); }

    // The number of days includes today, so "1" means today alone and "2" adds tomorrow. S4, dated
    // yesterday, appears in no row.
    void remindersListTheComingDays_data()
    {
        QTest::addColumn<bool>("shooting");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("shooting, 1 day: only today") << true << "1" << QStringList{"S1"};
        QTest::newRow("shooting, 2 days") << true << "2" << QStringList{"S1", "S2"};
        QTest::newRow("pickup, 1 day: no QX value is listed") << false << "1" << QStringList{"P1"};
        QTest::newRow("pickup, 30 days") << false << "30" << QStringList{"P1", "P2"};
    }
    void remindersListTheComingDays()
    {
        QFETCH(bool, shooting);
        QFETCH(QString, days);
        QFETCH(QStringList, expected);
        const Kind kind = shooting ? Kind::Shooting : Kind::Pickup;
        DocumentQuery q(f->dm(), f->dialogs, PhotoOrderReminder::member(kind));
        PhotoOrderReminder reminder(f->dm(), f->dialogs, kind, q);
        QVERIFY(reminder.showing(days));
        QCOMPARE(listed(q), expected);
        QCOMPARE(q.fromDate(), Today);
        // For "30" the last day is today + 29.
        QCOMPARE(q.toDate(), Today.addDays(days.toInt() - 1));
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    // The approval of S3 is withdrawn directly in the store, behind the query's back. The next
    // search has to find the order, so it can't rest on the earlier result.
    void anUnapprovedShootingIsListedAgain()
    {
        DocumentQuery q(f->dm(), f->dialogs, PhotoOrderReminder::member(Kind::Shooting));
        PhotoOrderReminder reminder(f->dm(), f->dialogs, Kind::Shooting, q);
        QVERIFY(reminder.showing(QStringLiteral("1")));
        QCOMPARE(listed(q), QStringList{QStringLiteral("S1")});
        f->store().execute(QStringLiteral("UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S3'"));
        QVERIFY(reminder.search(QStringLiteral("1")));
        QCOMPARE(listed(q), QStringList({"S1", "S3"}));
    }

    void theDayRangeIsKept()
    {
        DocumentQuery q(f->dm(), f->dialogs, PhotoOrderReminder::member(Kind::Pickup));
        PhotoOrderReminder reminder(f->dm(), f->dialogs, Kind::Pickup, q);
        // Nothing has been stored yet, so this is the default of 30 days.
        QCOMPARE(reminder.storedDays(), QStringLiteral("30"));
        reminder.daysChanged(QStringLiteral("7"));
        // Each kind keeps its number under its own key; changing the pickup days to 7 must leave
        // the shooting days at 30. The value is kept as text.
        QCOMPARE(f->context().settings.value(keys::XsdPickupDays), QStringLiteral("7"));
        QCOMPARE(f->context().settings.value(keys::XsdShootingDays), QStringLiteral("30"));
    }

    // The whole text has to be a number: "2x" is refused with an error and not read as 2. The
    // valid search before it provides a list that must survive the refusal.
    void aDayBoxThatIsNoNumberRunsNothing()
    {
        DocumentQuery q(f->dm(), f->dialogs, PhotoOrderReminder::member(Kind::Shooting));
        PhotoOrderReminder reminder(f->dm(), f->dialogs, Kind::Shooting, q);
        QVERIFY(reminder.search(QStringLiteral("2")));
        QVERIFY(!reminder.search(QStringLiteral("2x")));
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QCOMPARE(listed(q), QStringList({"S1", "S2"}));
    }

    // The two kinds share their fields but lead with the date that matters to them, YYRQ for
    // shootings and QXRQ for pickups.
    void columnOrders_data()
    {
        QTest::addColumn<bool>("shooting");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("shooting") << true << QStringList{"ID", "YYRQ", "RQ",   "KHBM", "KHMC",
                                                         "DH", "QXRQ", "QXSJ", "JBR"};
        QTest::newRow("pickup") << false << QStringList{"ID",   "QXRQ", "QXSJ", "RQ",
                                                        "KHBM", "KHMC", "DH",   "JBR"};
    }
    void columnOrders()
    {
        QFETCH(bool, shooting);
        QFETCH(QStringList, first);
        const QueryMember m = PhotoOrderReminder::member(shooting ? Kind::Shooting : Kind::Pickup);
        QStringList shown;
        // Hidden columns are skipped, so only the order on screen counts and a hidden field may
        // stand anywhere.
        for (const GridColumn& c : m.columns)
            if (!c.hidden)
                shown << c.field;
        // Compares just the leading columns; those between them and the last one can change
        // without breaking the test.
        QCOMPARE(shown.mid(0, first.size()), first);
        QCOMPARE(shown.last(), shooting ? QStringLiteral("QX") : QStringLiteral("YYRQ"));
        QCOMPARE(m.templateCode, QStringLiteral("bb_xsd"));
    }

    // The user lacks the cost right, so ZML has to be withheld, while HK in the same rows stays
    // both readable and visible.
    void noMarginWithoutTheCostRightButTheRepayment()
    {
        DocumentQuery q(f->dm(), f->dialogs, PhotoOrderReminder::member(Kind::Pickup));
        PhotoOrderReminder reminder(f->dm(), f->dialogs, Kind::Pickup, q);
        QVERIFY(reminder.showing(QStringLiteral("30")));
        QVERIFY(q.rows().column(q.rows().fieldIndex(QStringLiteral("ZML"))).withheld);
        const GridColumn& hk = q.rows().column(q.rows().fieldIndex(QStringLiteral("HK")));
        QVERIFY(!hk.withheld && !hk.hidden);
    }

    void progressShowsTheStages()
    {
        // QX is left out, so the test also covers a stage with no value at all; it has to read 未取相
        // like an "F".
        order("J1", {{"YYSH", "T"}, {"SH", "F"}, {"WC", "F"}});
        DocumentQuery q(f->dm(), f->dialogs, ProgressQuery::member());
        ProgressQuery progress(q);
        QVERIFY(progress.lookUp(QStringLiteral("J1")));
        QCOMPARE(listed(q), QStringList{QStringLiteral("J1")});
        // Reads the display text of the first row, because the stages are shown as words and not
        // as the stored "T" and "F".
        auto text = [&q](const char* field) {
            return q.rows().text(0, q.rows().fieldIndex(QString::fromLatin1(field)));
        };
        QCOMPARE(text("YYSH"), QStringLiteral("已预约"));
        QCOMPARE(text("SH"), QStringLiteral("未审核"));
        QCOMPARE(text("WC"), QStringLiteral("未完成"));
        QCOMPARE(text("QX"), QStringLiteral("未取相"));
        QCOMPARE(text("DH"), QStringLiteral("13800000001"));
        QCOMPARE(q.rows().column(q.rows().fieldIndex(QStringLiteral("SH"))).title,
                 QStringLiteral("照相审核"));
        // An empty or unknown number, or one that only begins the same, lists nothing.
        for (const char* number : {"", "J", "J2"}) {
            // Finding nothing is still a successful lookup. "J" would match J1 as a prefix, so the
            // empty result shows that the number is compared as a whole; J1 from the lookup before
            // has to be gone too.
            QVERIFY(progress.lookUp(QString::fromLatin1(number)));
            QCOMPARE(q.rows().rowCount(), 0);
        }
    }
};

// The class takes an engine in its constructor, as this registration needs.
QINGHE_STORE_TEST(PhotoOrderRemindersTest)
#include "tst_photo_order_reminders.moc"
