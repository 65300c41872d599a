// The demo studio's returns: items of approved member orders, made and
// approved through the return's logic, on both engines.
#include "photoorders/demo_returns.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using testsupport::dec;

// A test starts from the studio that init builds, adds orders or none, calls demo_returns::add
// once and reads the tables back. Products, members and orders are written by plain SQL, so the
// stock and account figures checked afterwards differ from the starting ones only by what the
// returns did.
class DemoReturnsTest : public QObject
{
    Q_OBJECT
public:
    explicit DemoReturnsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // The starting stock agrees with itself: 2 pieces at a cost of 40 make a stock value of 80.
    // The tracked flag goes into SLHS and decides whether an approved return changes KCSL.
    void addProduct(const char* code, bool tracked)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, LSJ, CBJJ, SLHS, KCSL, "
                                          "KCJE) VALUES (?, ?, 100, 40, ?, 2, 80)"),
                           {QString::fromLatin1(code), QString::fromLatin1(code), tracked});
    }
    // A member starts with 1000 in LJXF and 0 in ZHQK, so an approved return of 100 shows as 900,
    // and a half still owed to the member as -50.
    void addMember(const char* code)
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, JG, LJXF, ZJF, SYJF, DXJF, "
                           "ZHQK) VALUES (?, ?, ?, 1000, 100, 100, 0, 0)"),
            {QString::fromLatin1(code), QString::fromLatin1(code), QString::fromUtf8("原价")});
    }
    // The approval flag is written directly into SH, so no approval logic runs and the order
    // itself moves no stock. A line has quantity 1 and is given no price.
    void addOrder(const char* number, const char* member, const char* approved,
                  const QStringList& products)
    {
        f->store().execute(
            QStringLiteral("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, SH) VALUES (?, ?, ?, ?, ?)"),
            {QString::fromLatin1(number), QDate(2024, 11, 1), QString::fromLatin1(member),
             QString::fromLatin1(member), QString::fromLatin1(approved)});
        for (const QString& product : products)
            f->store().execute(
                QStringLiteral("INSERT INTO XSD_MX (ID, SPBM, SPMC, SL) VALUES (?, ?, ?, 1)"),
                {QString::fromLatin1(number), product, product});
    }
    QStringList returned()
    {
        QStringList items;
        // One string is built per line, so a return with two lines would appear twice; ordering by
        // the header's ID keeps the returns in number order.
        QSqlQuery q = f->store().exec(
            QStringLiteral("SELECT z.KHBM, m.SPBM, z.SH FROM XTD_ZB z JOIN XTD_MX m ON m.ID = "
                           "z.ID ORDER BY z.ID"));
        while (q.next())
            items << QStringLiteral("%1 %2 %3")
                         .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return items;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', "
                                          "'张经理', 'zhang', 'QX-10,12,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-10,12,"));
        // With a discount of 1 a returned item counts at its full price of 100.
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET TZK = 1, XJF = 10"));
        addProduct("P1", true);
        addProduct("P2", false);
        addProduct("P3", true);
        for (const char* member : {"M1", "M2", "M3", "M4", "M5"})
            addMember(member);
    }
    // Qt Test calls this after a failed test too, so the studio is released either way.
    void cleanup() { f.reset(); }

    void itemsOfApprovedMemberOrdersGoBack()
    {
        addOrder("XSD01", "M1", "T", {QStringLiteral("P1"), QStringLiteral("P2")});
        addOrder("XSD02", "999", "T", {QStringLiteral("P1")}); // walk-in: no account to credit
        addOrder("XSD03", "M2", "F", {QStringLiteral("P1")});  // not a sale yet
        addOrder("XSD04", "M3", "T", {QStringLiteral("P2")});
        addOrder("XSD05", "M4", "T", {QStringLiteral("P3")});
        addOrder("XSD06", "M5", "T", {QStringLiteral("P1")});
        addOrder("XSD07", "M5", "T", {QStringLiteral("P3")});
        const QStringList made = demo_returns::add(f->dm());
        // Four returns come from seven orders: XSD01 gives back only P1 of its two products, and
        // XSD07, the second order of M5, adds nothing. The fourth return stays unapproved.
        QCOMPARE(made.size(), 4);
        QCOMPARE(returned(), (QStringList{QStringLiteral("M1 P1 T"), QStringLiteral("M3 P2 T"),
                                          QStringLiteral("M4 P3 T"), QStringLiteral("M5 P1 F")}));
        // The first is half refunded, the rest owed to the member.
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT ZHQK FROM BM_KH WHERE BM = 'M1'"))),
                 dec("-50"));
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT LJXF FROM BM_KH WHERE BM = 'M3'"))),
                 dec("900"));
        // Stock back for the tracked product of the approved returns only.
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = 'P1'"))),
                 dec("3"));
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = 'P2'"))),
                 dec("2"));
    }

    void withoutOrdersTheFirstMembersReturnTrackedProducts()
    {
        const QStringList made = demo_returns::add(f->dm());
        QCOMPARE(made.size(), 4);
        // P2 is not tracked and is passed over, so P1 and P3 alternate over the first four
        // members.
        QCOMPARE(returned(), (QStringList{QStringLiteral("M1 P1 T"), QStringLiteral("M2 P3 T"),
                                          QStringLiteral("M3 P1 T"), QStringLiteral("M4 P3 F")}));
    }
};

QINGHE_STORE_TEST(DemoReturnsTest)
#include "tst_demo_returns.moc"
