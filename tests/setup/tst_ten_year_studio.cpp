// The generated ten-year studio, small: every balance of members, products
// and suppliers is what its documents give, every stage and document kind
// is there, and the same seed makes the same studio on either engine.
#include "foundation/store.h"
#include "purchasing/stock_take.h"
#include "setup/store_preparation.h"
#include "setup/ten_year_studio.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {

// Passed to the generator as the current day and used below as the first date no order may have.
// It is a constant so that both studios, and every later run, start from the same day.
const QDate kToday(2024, 11, 18);

// The first studio and the repeated one both take their sizes from here. The counts asserted in
// the tests follow from these three figures, so a change here means changing those as well, for
// instance the 3000 order lines that belong to 600 orders.
TenYearStudioSize smallStudio()
{
    TenYearStudioSize size;
    size.members = 250;
    size.products = 120;
    size.photoOrders = 600;
    return size;
}

// Amounts are added and compared as Decimal, so equality can be asked for exactly, without the
// tolerance that sums of doubles would need.
Decimal exact(const QVariant& v)
{
    return Decimal::fromVariant(v);
}

// What the documents say about one member, added up apart from the totals stored in BM_KH. A
// member named in no document keeps the default values, and the stored balances must then equal
// those.
struct MemberSums
{
    Decimal spend, arrears, balance, points, redeemed;
};

// Quantity and value move together with each stock document, because the average cost is checked
// from the pair.
struct StockSums
{
    Decimal quantity, value;
};

/// Each member's balances, one line per member, for comparing two studios.
QStringList memberLedger(Store& store)
{
    QStringList rows;
    // The fixed order matters: the two lists are compared position by position, so the same
    // members in another order would count as a difference.
    QSqlQuery q = store.exec(QStringLiteral(
        "SELECT BM, MC, JB, LJXF, ZJF, DXJF, SYJF, ZHYE, ZHQK FROM BM_KH ORDER BY BM"));
    while (q.next()) {
        QStringList cells{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        // Columns 3 to 8 are amounts and go through Decimal before they become text, so both
        // studios' figures are written by the same conversion whichever engine they were read
        // from. The three before them are compared as plain text.
        for (int i = 3; i < 9; ++i)
            cells << exact(q.value(i)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

// One generated studio serves all the tests, built before the first and dropped after the last. Qt
// Test runs the slots in the order they are declared. The recalculation test is the one that
// changes rows through the program, and it passes only if they end up as they were, so the tests
// after it still see the generated state.
class TenYearStudioTest : public QObject
{
    Q_OBJECT
public:
    explicit TenYearStudioTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> m_fixture;
    // What the generator reported for the shared studio. It is checked against the table rows
    // first and later against the report of the second run.
    TenYearStudioCounts m_counts;

    // Valid from initTestCase to cleanupTestCase, since the fixture owns the store.
    Store& store() { return m_fixture->store(); }

    // A result that cannot be read as a number becomes 0, which is why the checks for presence ask
    // for more than 0.
    int count(const char* sql) { return store().scalar(QString::fromUtf8(sql)).toInt(); }

private slots:
    // The size, day and seed given here must be repeated exactly by theSameSeedMakesTheSameStudio,
    // or its comparison means nothing.
    void initTestCase()
    {
        m_fixture = std::make_unique<StudioFixture>(m_engine);
        // Comes before the first use of store(), which dereferences the fixture.
        QINGHE_REQUIRE_FIXTURE(m_fixture);
        // Starts below 0 so that a first report of 0 percent does not count as a step back.
        int lastPercent = -1;
        bool backwards = false;
        m_counts = addTenYearStudio(store(), smallStudio(), kToday, QStringLiteral("pw"), 7,
                                    [&](const QString&, int percent) {
                                        // Compared before lastPercent is overwritten. Repeats are
                                        // allowed: 40, 40, 55 passes, while 55, 54 sets the flag,
                                        // and it stays set. The result is carried out in a flag
                                        // because a QVERIFY in the lambda would leave only the
                                        // lambda and let the test go on.
                                        backwards = backwards || percent < lastPercent;
                                        lastPercent = percent;
                                    });
        QVERIFY(!backwards);
        QCOMPARE(lastPercent, 100);
    }
    void cleanupTestCase() { m_fixture.reset(); }

    void everyKindOfDocumentIsThere()
    {
        QCOMPARE(m_counts.members, 250);
        QCOMPARE(m_counts.products, 120);
        QCOMPARE(m_counts.photoOrders, 600);
        QCOMPARE(m_counts.photoOrderLines, 3000); // five lines each on average, exactly
        // The generator's own counts are not taken on trust; the rows in the tables must agree
        // with them.
        QCOMPARE(count("SELECT COUNT(*) FROM XSD_ZB"), 600);
        QCOMPARE(count("SELECT COUNT(*) FROM XSD_MX"), 3000);
        QCOMPARE(count("SELECT COUNT(*) FROM BM_KH"), 251); // and the walk-in customer
        // One row in each of these tables is enough here, and the message names the table that has
        // none. Several of the later tests add up these documents and would prove little if they
        // were missing.
        for (const char* table : {"RKD_ZB", "THD_ZB", "PDD_ZB", "SKD_ZB", "FKD_ZB", "CZD_ZB",
                                  "DJF_ZB", "XTD_ZB", "SRD_ZB", "ZCD_ZB"})
            QVERIFY2(store().scalar(QStringLiteral("SELECT COUNT(*) FROM %1")
                                        .arg(QString::fromLatin1(table)))
                             .toInt() > 0,
                     table);
        // Every stage, recent and old.
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE YYSH = 'T' AND SH = 'F'") > 0);
        // Together the five conditions on YYSH, SH, QX and WC ask for orders that stopped at each
        // point: none of the first two set, one set with the next still open, and finally WC set.
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE YYSH = 'F' AND SH = 'F'") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE SH = 'T' AND QX = 'F'") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE QX = 'T' AND WC = 'F'") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE WC = 'T'") > 0);
        // Some orders must still owe money and some must have had money repaid, otherwise the
        // checks of QK and HK below would compare zeros with zeros.
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE SH = 'T' AND QK > 0") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE HK > 0") > 0);
        // The checkout's payment texts only, the stored-value deduction among them.
        const QStringList methods{QStringLiteral("现金"),
                                  QStringLiteral("刷卡"),
                                  QStringLiteral("充值抵扣"),
                                  QStringLiteral("微信支付"),
                                  QStringLiteral("支付宝支付"),
                                  QStringLiteral("转账"),
                                  QStringLiteral("微信、支付宝条码支付")};
        QSet<QString> used;
        // Each payment text is read only where the flag of its own step is 'T', so whatever stands
        // in the column of a step not yet reached stays out of the set.
        QSqlQuery q = store().exec(QStringLiteral(
            "SELECT YYSK_FS FROM XSD_ZB WHERE YYSH = 'T' UNION SELECT SS_FS FROM XSD_ZB WHERE SH = "
            "'T' UNION SELECT QXSK_FS FROM XSD_ZB WHERE QX = 'T'"));
        while (q.next())
            used << q.value(0).toString();
        for (const QString& method : used)
            QVERIFY2(methods.contains(method), qPrintable(method));
        QVERIFY(used.contains(QStringLiteral("充值抵扣")));
        QVERIFY(used.contains(QStringLiteral("现金")));
        // Nothing dated today or later, so today's numbers start afresh.
        QCOMPARE(store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_ZB WHERE RQ >= ?"), {kToday})
                     .toInt(),
                 0);
        // With 600 rows in the table this also shows that no ID occurs twice. The totals below use
        // ID as the key of a map, where two orders with one ID would run together.
        QCOMPARE(count("SELECT COUNT(DISTINCT ID) FROM XSD_ZB"), 600);
    }

    // In SQL an empty string and NULL are different: "= ''" is true for the first and not for the
    // second. The count of empty strings must therefore be 0 while orders with NULL do exist.
    void whatNobodyFilledInIsNoValueAsTheProgramStoresIt()
    {
        // An order without a package has no package name, as the photo order
        // window leaves it; "非套系" finds exactly those.
        QCOMPARE(count("SELECT COUNT(*) FROM XSD_ZB WHERE TXMC = ''"), 0);
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE TXMC IS NULL") > 0);
        QVERIFY(count("SELECT COUNT(*) FROM XSD_ZB WHERE TXMC IS NOT NULL") > 0);
        // A NULL in one column does not hide an empty string in another, because NULL OR true is
        // true. One empty string in any of the listed columns is enough to fail.
        for (const char* sql :
             {"SELECT COUNT(*) FROM XSD_ZB WHERE BZ = '' OR SYZL = '' OR HZR = ''",
              "SELECT COUNT(*) FROM XSD_MX WHERE SCCJ = '' OR BZ = ''",
              "SELECT COUNT(*) FROM BM_SP WHERE SCCJ = '' OR BZ = '' OR TP = ''"})
            QVERIFY2(count(sql) == 0, sql);
    }

    void orderTotalsAreTheirLinesAndPayments()
    {
        // The sums are gathered in one pass per table before the orders are read, instead of one
        // query per order. Reading a missing key creates a zero entry, so an order without lines
        // must have a ZJE of zero.
        std::map<QString, Decimal> lineTotals;
        QSqlQuery lines = store().exec(QStringLiteral("SELECT ID, JE FROM XSD_MX"));
        while (lines.next())
            lineTotals[lines.value(0).toString()] += exact(lines.value(1));
        std::map<QString, Decimal> repaid;
        // The condition on DJLX keeps out lines that settle another kind of document, whose
        // amounts do not belong in an order's HK.
        QSqlQuery settled = store().exec(
            QStringLiteral("SELECT DJ_ID, BCSK FROM SKD_MX WHERE DJLX = '销售出库单'"));
        while (settled.next())
            repaid[settled.value(0).toString()] += exact(settled.value(1));
        QSqlQuery q =
            store().exec(QStringLiteral("SELECT ID, ZJE, YYSK, SS, QXSK, HK, QK, SH FROM XSD_ZB"));
        int checked = 0;
        while (q.next()) {
            const QString id = q.value(0).toString();
            QCOMPARE(exact(q.value(1)), lineTotals[id]);
            QCOMPARE(exact(q.value(5)), repaid[id]);
            // QK is held to the formula only once SH is 'T'. An order of 3000 with 500 in YYSK,
            // 1000 in SS, 800 in QXSK and 200 in HK must show a QK of 500.
            if (q.value(7).toString() == QLatin1String("T")) {
                QCOMPARE(exact(q.value(6)), exact(q.value(1)) - exact(q.value(2)) -
                                                exact(q.value(3)) - exact(q.value(4)) -
                                                exact(q.value(5)));
                ++checked;
            }
        }
        // Guards against a loop that passes because it met few or no orders with SH set.
        QVERIFY(checked > 100);
    }

    // Replays orders, returns, top-ups, vouchers and redemptions into one sum per member, and only
    // then reads BM_KH. A document that changed a member without being counted here, or the other
    // way round, shows up as a difference.
    void memberBalancesAreWhatTheDocumentsGive()
    {
        std::map<QString, MemberSums> expected;
        const QString storedValue = QStringLiteral("充值抵扣");
        QSqlQuery orders = store().exec(QStringLiteral(
            "SELECT KHBM, ZJE, QK, JF, YYSK, YYSK_FS, YYSH, SS, SS_FS, SH, QXSK, QXSK_FS, QX "
            "FROM XSD_ZB"));
        while (orders.next()) {
            MemberSums& m = expected[orders.value(0).toString()];
            const auto on = [&](int i) { return orders.value(i).toString() == QLatin1String("T"); };
            // Spending, arrears and points start with SH, whatever the payments did before that.
            if (on(9)) {
                m.spend += exact(orders.value(1));
                m.arrears += exact(orders.value(2));
                m.points += exact(orders.value(3));
            }
            // Each of the three payments is tested by its own flag. An order with YYSH 'T' and SH
            // 'F' paid from stored value already lowers the balance, although nothing has been
            // added to the member's spending.
            if (on(6) && orders.value(5).toString() == storedValue)
                m.balance -= exact(orders.value(4));
            if (on(9) && orders.value(8).toString() == storedValue)
                m.balance -= exact(orders.value(7));
            if (on(12) && orders.value(11).toString() == storedValue)
                m.balance -= exact(orders.value(10));
        }
        QSqlQuery returns =
            store().exec(QStringLiteral("SELECT KHBM, ZJE, QK, JF FROM XTD_ZB WHERE SH = 'T'"));
        // A return takes back spending, arrears and points, but leaves the stored value alone.
        while (returns.next()) {
            MemberSums& m = expected[returns.value(0).toString()];
            m.spend -= exact(returns.value(1));
            m.arrears -= exact(returns.value(2));
            m.points -= exact(returns.value(3));
        }
        QSqlQuery topUps =
            store().exec(QStringLiteral("SELECT KHBM, ZJE, ZSJF FROM CZD_ZB WHERE SH = 'T'"));
        while (topUps.next()) {
            MemberSums& m = expected[topUps.value(0).toString()];
            m.balance += exact(topUps.value(1));
            m.points += exact(topUps.value(2));
        }
        // A voucher lowers the arrears by what it settles, which the orders'
        // QK already show; what it takes from the stored value is its CS.
        std::map<QString, Decimal> settled;
        QSqlQuery voucherLines = store().exec(QStringLiteral("SELECT ID, BCSK FROM SKD_MX"));
        while (voucherLines.next())
            settled[voucherLines.value(0).toString()] += exact(voucherLines.value(1));
        QSqlQuery vouchers =
            store().exec(QStringLiteral("SELECT ID, KHBM, SS, CS FROM SKD_ZB WHERE SH = 'T'"));
        while (vouchers.next()) {
            // Cash and stored value together must cover the lines: with 300 in SS and 200 in CS
            // the lines add up to 500, and just the 200 leaves the member's balance.
            QCOMPARE(exact(vouchers.value(2)) + exact(vouchers.value(3)),
                     settled[vouchers.value(0).toString()]);
            expected[vouchers.value(1).toString()].balance -= exact(vouchers.value(3));
        }
        QSqlQuery redemptions =
            store().exec(QStringLiteral("SELECT KHBM, BCJF FROM DJF_ZB WHERE SH = 'T'"));
        // Redeemed points are kept apart and not taken off the points earned, because BM_KH stores
        // both figures and their difference, SYJF.
        while (redemptions.next())
            expected[redemptions.value(0).toString()].redeemed += exact(redemptions.value(1));

        struct LevelRow
        {
            QString name;
            Decimal from, to;
        };
        QList<LevelRow> levels;
        QSqlQuery l = store().exec(QStringLiteral("SELECT MC, QJF, ZJF FROM BM_KHJB"));
        while (l.next())
            levels.append({l.value(0).toString(), exact(l.value(1)), exact(l.value(2))});

        int withDocuments = 0, negativeBalance = 0;
        QSqlQuery q = store().exec(
            QStringLiteral("SELECT BM, LJXF, ZHQK, ZHYE, ZJF, DXJF, SYJF, JB, TSJ FROM BM_KH"));
        while (q.next()) {
            const QString code = q.value(0).toString();
            // A copy, with zeros for a member no document mentions, so the walk-in customer and
            // idle members are checked like the rest.
            const MemberSums m = expected[code];
            QCOMPARE(exact(q.value(1)), m.spend);
            QCOMPARE(exact(q.value(2)), m.arrears);
            QCOMPARE(exact(q.value(3)), m.balance);
            QCOMPARE(exact(q.value(4)), m.points);
            QCOMPARE(exact(q.value(5)), m.redeemed);
            QCOMPARE(exact(q.value(6)), m.points - m.redeemed);
            negativeBalance += m.balance.isNegative() ? 1 : 0;
            if (!m.spend.isZero())
                ++withDocuments;
            // The level follows from the points only where TSJ is set; for other members JB is not
            // compared.
            if (q.value(8).toBool()) {
                QString level;
                // The lower bound belongs to the level, the upper does not, and an upper bound of
                // zero means none. With rows 0 to 1000 and 1000 to 5000, a member with exactly
                // 1000 points gets the second. If no row fits, the level is left unchecked.
                for (const LevelRow& row : levels)
                    if (row.from <= m.points && (row.to > m.points || row.to.isZero()))
                        level = row.name;
                if (!level.isEmpty())
                    QCOMPARE(q.value(7).toString(), level);
            }
        }
        QVERIFY(withDocuments > 100);
        // The stored value never paid more than there was.
        QCOMPARE(negativeBalance, 0);
    }

    // The generator writes its balances itself, so this holds them against what RecalcMember works
    // out when given nothing new.
    void theProgramsRecalculationKeepsEveryMemberAsGenerated()
    {
        // Nothing to add: the program's own recalculation puts the level and
        // the remaining points where the generator left them.
        const QString columns = QStringLiteral("BM, JB, ZK, LJXF, ZJF, SYJF, ZHQK");
        // Called before and after the recalculation, so both snapshots are formed alike and can be
        // compared as lists.
        const auto rows = [&] {
            QStringList list;
            QSqlQuery q =
                store().exec(QStringLiteral("SELECT %1 FROM BM_KH ORDER BY BM").arg(columns));
            while (q.next()) {
                QStringList cells{q.value(0).toString(), q.value(1).toString()};
                for (int i = 2; i < 7; ++i)
                    cells << exact(q.value(i)).toString();
                list << cells.join(u'|');
            }
            return list;
        };
        const QStringList before = rows();
        QStringList codes;
        // The codes are read to the end before the first recalculation, so this query is not still
        // running on BM_KH while members are being recalculated.
        QSqlQuery q = store().exec(QStringLiteral("SELECT BM FROM BM_KH WHERE TSJ"));
        while (q.next())
            codes << q.value(0).toString();
        QVERIFY(codes.size() > 100);
        for (const QString& code : codes)
            m_fixture->dm().RecalcMember(code, true, Decimal(), Decimal(), Decimal());
        // Compares the whole table, so a recalculation that touched some other member would be
        // noticed too.
        QCOMPARE(rows(), before);
    }

    // Adds up the approved stock documents per product and compares the result with the stored
    // quantity, value and average cost.
    void stockAndCostAreWhatTheDocumentsGive()
    {
        std::map<QString, bool> tracked;
        QSqlQuery p = store().exec(QStringLiteral("SELECT BM, SLHS FROM BM_SP"));
        while (p.next())
            tracked[p.value(0).toString()] = p.value(1).toBool();
        std::map<QString, StockSums> expected;
        // The sign says whether the document brings stock in or takes it out. With onlyTracked,
        // lines of products whose SLHS is off are passed over.
        const auto add = [&](const char* sql, int sign, bool onlyTracked) {
            QSqlQuery q = store().exec(QString::fromUtf8(sql));
            while (q.next()) {
                const QString code = q.value(0).toString();
                if (onlyTracked && !tracked[code])
                    continue;
                expected[code].quantity += Decimal::fromInt(sign) * exact(q.value(1));
                expected[code].value += Decimal::fromInt(sign) * exact(q.value(2));
            }
        };
        add("SELECT m.SPBM, m.SL, m.JE FROM RKD_MX m JOIN RKD_ZB z ON z.ID = m.ID WHERE z.SH = 'T'",
            1, false);
        add("SELECT m.SPBM, m.SL, m.DJ * m.SL FROM THD_MX m JOIN THD_ZB z ON z.ID = m.ID "
            "WHERE z.SH = 'T'",
            -1, false);
        add("SELECT m.SPBM, m.YKSL, m.YKJE FROM PDD_MX m JOIN PDD_ZB z ON z.ID = m.ID "
            "WHERE z.SH = 'T'",
            1, false);
        // Stock leaves at JJ times the quantity, not at the line's JE, which makes up the order
        // total. Here and for the returns below, untracked products are left out; the three
        // documents above count for them as well.
        add("SELECT m.SPBM, m.SL, m.JJ * m.SL FROM XSD_MX m JOIN XSD_ZB z ON z.ID = m.ID "
            "WHERE z.SH = 'T'",
            -1, true);
        add("SELECT m.SPBM, m.SL, m.JJ * m.SL FROM XTD_MX m JOIN XTD_ZB z ON z.ID = m.ID "
            "WHERE z.SH = 'T'",
            1, true);

        int costed = 0;
        QSqlQuery q = store().exec(QStringLiteral("SELECT BM, KCSL, KCJE, CBJJ FROM BM_SP"));
        while (q.next()) {
            const QString code = q.value(0).toString();
            const StockSums s = expected[code];
            const Decimal quantity = exact(q.value(1));
            const Decimal value = exact(q.value(2));
            QCOMPARE(quantity, s.quantity);
            QCOMPARE(value, s.value);
            // The average needs a quantity above zero to divide by, so sold-out products are
            // skipped, as are negative values. A value of 100.00 over 3 pieces should give 33.33.
            if (tracked[code] && quantity > Decimal() && !value.isNegative()) {
                // The moving average to the cent, as the approvals round it.
                QCOMPARE(exact(q.value(3)), StockTakeRules::centRoundedCost(value, quantity));
                ++costed;
            }
        }
        QVERIFY(costed > 10);
    }

    // Checks each approved receipt on its own first, then the supplier totals, so a wrong receipt
    // is reported before the sum it would spoil.
    void supplierBalancesAreWhatTheDocumentsGive()
    {
        std::map<QString, Decimal> repaid;
        QSqlQuery settled = store().exec(
            QStringLiteral("SELECT DJ_ID, BCSK FROM FKD_MX WHERE DJLX = '采购入库单'"));
        while (settled.next())
            repaid[settled.value(0).toString()] += exact(settled.value(1));
        std::map<QString, std::pair<Decimal, Decimal>> expected; // total, owed
        QSqlQuery receipts = store().exec(
            QStringLiteral("SELECT ID, GHSBM, ZJE, SF, QK, HK FROM RKD_ZB WHERE SH = 'T'"));
        while (receipts.next()) {
            const Decimal total = exact(receipts.value(2));
            QCOMPARE(exact(receipts.value(5)), repaid[receipts.value(0).toString()]);
            // A receipt of 1000 with 400 in SF and 100 in HK must still show 500 in QK.
            QCOMPARE(exact(receipts.value(4)),
                     total - exact(receipts.value(3)) - exact(receipts.value(5)));
            auto& s = expected[receipts.value(1).toString()];
            s.first += total;
            s.second += exact(receipts.value(4));
        }
        QSqlQuery returns =
            store().exec(QStringLiteral("SELECT GHSBM, ZJE, QK FROM THD_ZB WHERE SH = 'T'"));
        while (returns.next()) {
            // Goods sent back lower both the total bought and the amount owed.
            auto& s = expected[returns.value(0).toString()];
            s.first -= exact(returns.value(1));
            s.second -= exact(returns.value(2));
        }
        QSqlQuery q = store().exec(QStringLiteral("SELECT BM, LJJE, ZHQK FROM BM_GHS"));
        while (q.next()) {
            const auto s = expected[q.value(0).toString()];
            QCOMPARE(exact(q.value(1)), s.first);
            QCOMPARE(exact(q.value(2)), s.second);
        }
    }

    void theSameSeedMakesTheSameStudio()
    {
        // A second studio of the same seed on SQLite: on PostgreSQL this
        // also shows that the engine makes no difference.
        QTemporaryDir dir;
        // Declared after the folder and therefore destroyed before it, so the database is gone
        // from use when the folder is removed.
        Store other;
        other.open(ConnectionSpec::sqlite(dir.filePath(QStringLiteral("again.db"))),
                   Store::OpenMode::Create);
        PreparationOptions options;
        options.adminPassword = QStringLiteral("x");
        options.backupFolder = QStringLiteral("backup/");
        // The new store has to be prepared before the generator runs, as it has no fixture to do
        // that.
        prepareStore(other, options);
        const TenYearStudioCounts again =
            addTenYearStudio(other, smallStudio(), kToday, QStringLiteral("pw"), 7);
        QCOMPARE(again.receiptVouchers, m_counts.receiptVouchers);
        QCOMPARE(again.salesReturns, m_counts.salesReturns);
        // Compares the balances member by member, which are the outcome of many documents, so a
        // single document that came out differently would most likely show here.
        QCOMPARE(memberLedger(other), memberLedger(store()));
        QCOMPARE(other.scalar(QStringLiteral("SELECT MAX(ID) FROM XSD_ZB")).toString(),
                 store().scalar(QStringLiteral("SELECT MAX(ID) FROM XSD_ZB")).toString());
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the moc output is included after it,
// at the end.
QINGHE_STORE_TEST(TenYearStudioTest)
#include "tst_ten_year_studio.moc"
