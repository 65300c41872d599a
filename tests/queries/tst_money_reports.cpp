// The profit report and the cash daily report on both engines: every figure
// over one set of documents, the approval and date rules of each kind, the
// photo-order payments counted by stage and method, a failed store keeping
// the figures, and the cash report's variables and print.
#include "foundation/store.h"
#include "queries/cash_daily_report.h"
#include "queries/profit_report.h"
#include "reports/default_templates.h"
#include "reports/engine/prepared_report.h"
#include "reports/print_templates.h"
#include "reports/report_presenter.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTest>

using testsupport::dec;

namespace {

// Takes the amount as text, so that 35.5 or 66.6 is not first rounded to a binary floating-point
// value in the test itself.
QVariant money(const char* text)
{
    return testsupport::decValue(text);
}

// Stands in for the screen when a report is printed. It keeps each previewed report for the test
// to read and refuses direct printing, so a print can succeed here only by way of the preview.
struct Presenter : ReportPresenter
{
    QList<PreparedReport> previewed;
    bool preview(const PreparedReport& report) override
    {
        previewed << report;
        // The answer plays the user's part: true means the report was printed out of the preview,
        // false that the preview was closed without printing.
        return printsFromPreview;
    }
    bool printsFromPreview = true;
    bool printDirectly(const PreparedReport&) override { return false; }
};

} // namespace

// Fills a fresh store with money documents, computes the profit report and the cash daily report
// over a date range, and compares their figures with sums worked out by hand. The fixture, the
// fixed day and the document counter are shared by the helpers and renewed before each test. Most
// amounts come from everyKindOfDocument(), so a changed amount there has to be followed through
// the expected figures of several tests. A report has to be computed before its figures mean
// anything, and computing it again replaces them.
class MoneyReportsTest : public QObject
{
    Q_OBJECT
public:
    explicit MoneyReportsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // The one day the documents and ranges are built around; the neighbouring dates are always
    // derived from it with addDays().
    const QDate day{2026, 5, 12};
    // Number of the last document inserted. It runs on across all tables, so no two documents of a
    // test share an ID.
    int m_number = 0;

    // Builds the INSERT from the map's keys, so a document names only the columns that matter to
    // it. {RQ, JE} for ZCD_ZB becomes "INSERT INTO ZCD_ZB (ID,JE,RQ) VALUES (?,?,?)". The map is
    // taken by value because the ID is added to it. Table and column names go into the SQL as they
    // are and have to be plain names; the values are bound.
    void insert(const char* table, QVariantMap values)
    {
        // Replaces an ID the caller may have put in, since inserting into a QVariantMap overwrites
        // an existing key.
        values.insert(QStringLiteral("ID"), QStringLiteral("D%1").arg(++m_number));
        QStringList marks;
        QVariantList params;
        // A QVariantMap iterates in key order, the same order keys() gives below, which is what
        // keeps each parameter under its own column.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            marks << QStringLiteral("?");
            params << it.value();
        }
        f->store().execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(table), values.keys().join(u','), marks.join(u',')),
            params);
    }
    // A photo order of `day`, approved for shooting; the stages' payments
    // come in through `values`.
    void photoOrder(QVariantMap values)
    {
        // Set without looking at `values`, so a caller can't choose another KHBM; RQ and SH below
        // are only defaults.
        values.insert(QStringLiteral("KHBM"), QStringLiteral("999"));
        if (!values.contains(QStringLiteral("RQ")))
            values.insert(QStringLiteral("RQ"), day);
        // Approval is the default here, so a test that wants an unapproved order has to pass SH as
        // "F" itself.
        if (!values.contains(QStringLiteral("SH")))
            values.insert(QStringLiteral("SH"), QStringLiteral("T"));
        insert("XSD_ZB", values);
    }
    // Lets a document be written as a list of plain literals by turning the keys into QString. If
    // a key is given twice, the later value wins.
    static QVariantMap m(std::initializer_list<std::pair<const char*, QVariant>> pairs)
    {
        QVariantMap map;
        for (const auto& [k, v] : pairs)
            map.insert(QString::fromLatin1(k), v);
        return map;
    }
    // Flags are stored as the text "T" or "F", not as booleans. A column left out is a third case,
    // which some documents below use on purpose.
    QVariant T() const { return QStringLiteral("T"); }
    QVariant F() const { return QStringLiteral("F"); }

    // One of every kind of money document on `day`, and each also once
    // unapproved (where that matters) and once the day before and after.
    void everyKindOfDocument()
    {
        // Three equal sets on neighbouring days show where a range ends: a range of one day has to
        // find 600 paid on purchase receipts, the range of all three 1800.
        for (const QDate& d : {day.addDays(-1), day, day.addDays(1)}) {
            // Paid and owed add up to the amount, 600 + 400 = 1000, but each is stored and summed
            // from its own column.
            insert("RKD_ZB", m({{"RQ", d},
                                {"SH", T()},
                                {"ZJE", money("1000")},
                                {"SF", money("600")},
                                {"QK", money("400")}}));
            // The negative ZML is deliberate: the profit report subtracts the returns' profit, so
            // this -20 has to raise the result by 20.
            insert("XTD_ZB", m({{"RQ", d},
                                {"SH", T()},
                                {"ZJE", money("150")},
                                {"SF", money("120")},
                                {"QK", money("30")},
                                {"ZML", money("-20")}}));
            insert("ZCD_ZB", m({{"RQ", d}, {"JE", money("35.5")}}));
            // Vouchers carry only a paid amount, no ZJE, so they have to appear under cash and
            // leave the total at zero.
            insert("FKD_ZB", m({{"RQ", d}, {"SH", T()}, {"SS", money("250")}}));
            insert("THD_ZB", m({{"RQ", d},
                                {"SH", T()},
                                {"ZJE", money("80")},
                                {"SS", money("50")},
                                {"QK", money("30")}}));
            insert("SRD_ZB", m({{"RQ", d}, {"JE", money("66.6")}}));
            insert("CZD_ZB", m({{"RQ", d}, {"SH", T()}, {"JE", money("500")}}));
            insert("SKD_ZB", m({{"RQ", d}, {"SH", T()}, {"SS", money("70")}}));
        }
        // Unapproved documents of the day count nowhere (expenses and other
        // income have no approval and always count).
        insert("RKD_ZB", m({{"RQ", day},
                            {"SH", F()},
                            {"ZJE", money("9000")},
                            {"SF", money("9000")},
                            {"QK", money("9000")}}));
        // This receipt has no SH at all. The receipts still have to come to 1000, so a missing
        // flag counts as not approved, just like "F" above. The amount of 9000 is large enough to
        // make any slip obvious.
        insert("RKD_ZB", m({{"RQ", day}, {"ZJE", money("9000")}, {"SF", money("9000")}}));
        insert("XTD_ZB", m({{"RQ", day},
                            {"SH", F()},
                            {"ZJE", money("9000")},
                            {"SF", money("9000")},
                            {"ZML", money("9000")}}));
        insert("FKD_ZB", m({{"RQ", day}, {"SH", F()}, {"SS", money("9000")}}));
        insert("THD_ZB",
               m({{"RQ", day}, {"SH", F()}, {"ZJE", money("9000")}, {"SS", money("9000")}}));
        insert("CZD_ZB", m({{"RQ", day}, {"SH", F()}, {"JE", money("9000")}}));
        insert("SKD_ZB", m({{"RQ", day}, {"SH", F()}, {"SS", money("9000")}}));

        // Photo orders: the day's approved ones make the total, arrears and
        // profit; each payment counts on its own date with its own flag.
        photoOrder(m({{"ZJE", money("2000")},
                      {"QK", money("300")},
                      {"ZML", money("900")},
                      {"YYSK", money("100")},
                      {"YYSK_FS", QStringLiteral("现金")},
                      {"YYSK_RQ", day.addDays(-3)},
                      {"YYSH", T()},
                      {"SS", money("1600")},
                      {"SS_FS", QStringLiteral("现金")},
                      {"SS_RQ", day}}));
        // One order paid in two ways: 500 by card at the shooting and 300 in cash at the pickup.
        // Only the 300 belongs in the cash figures, while the full 800 goes into the order total
        // and the 500 into the total income of the cash report.
        photoOrder(m({{"ZJE", money("800")},
                      {"QK", money("0")},
                      {"ZML", money("200")},
                      {"SS", money("500")},
                      {"SS_FS", QStringLiteral("刷卡")},
                      {"SS_RQ", day},
                      {"QXSK", money("300")},
                      {"QXSK_FS", QStringLiteral("现金")},
                      {"QXSK_RQ", day},
                      {"QX", T()}}));
        // Shot earlier; the pickup payment of the day in cash counts, the
        // order's amount does not.
        photoOrder(m({{"RQ", day.addDays(-20)},
                      {"ZJE", money("5000")},
                      {"ZML", money("5000")},
                      {"QXSK", money("45")},
                      {"QXSK_FS", QStringLiteral("现金")},
                      {"QXSK_RQ", day},
                      {"QX", T()}}));
        // An appointment only: its deposit counts once the appointment is approved.
        photoOrder(m({{"SH", F()},
                      {"ZJE", money("7000")},
                      {"QK", money("7000")},
                      {"YYSK", money("40")},
                      {"YYSK_FS", QStringLiteral("微信支付")},
                      {"YYSK_RQ", day},
                      {"YYSH", T()}}));
        // Paid from stored value: counts in no cash nor income figure.
        photoOrder(m({{"ZJE", money("10")},
                      {"SS", money("10")},
                      {"SS_FS", QStringLiteral("充值抵扣")},
                      {"SS_RQ", day}}));
        // Not approved: neither the deposit nor the shooting payment counts.
        photoOrder(m({{"SH", F()},
                      {"YYSK", money("11")},
                      {"YYSK_FS", QStringLiteral("现金")},
                      {"YYSK_RQ", day},
                      {"YYSH", F()},
                      {"SS", money("12")},
                      {"SS_FS", QStringLiteral("现金")},
                      {"SS_RQ", day}}));
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no test sees the
    // documents or dialogs of another.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Anything that asks the studio's clock for today now gets the date the documents carry,
        // whatever day the test runs on.
        f->context().clock.setFixed(day);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        // The store is new as well, so the first document can be D1 again.
        m_number = 0;
    }
    void cleanup() { f.reset(); }

    // Computes a single day and checks each row, then the four results made from the rows. The
    // sums in the comments below follow the documents of everyKindOfDocument().
    void theProfitReportAddsUpEveryKindOfDocument()
    {
        everyKindOfDocument();
        ProfitReport report(f->dm(), f->dialogs);
        QVERIFY(report.compute(day, day));
        const ProfitFigures& p = report.figures();
        using Row = ProfitFigures::Row;
        // The order within a row is total, cash, arrears, profit; an empty pair of braces stands
        // for zero.
        QCOMPARE(p.purchaseReceipts, (Row{dec("1000"), dec("600"), dec("400"), {}}));
        QCOMPARE(p.salesReturns, (Row{dec("150"), dec("120"), dec("30"), dec("-20")}));
        // Expenses have the single amount JE, which therefore fills both total and cash; other
        // income and top-ups do the same.
        QCOMPARE(p.expenses, (Row{dec("35.5"), dec("35.5"), {}, {}}));
        // Without a total of its own a voucher changes only the cash result: 250 is missing from
        // the sum for `total` but is subtracted in `cash`.
        QCOMPARE(p.paymentVouchers, (Row{{}, dec("250"), {}, {}}));
        QCOMPARE(p.purchaseReturns, (Row{dec("80"), dec("50"), dec("30"), {}}));
        // 2000 + 800 + 10; cash 1600 + 300 + 45.
        QCOMPARE(p.photoOrders, (Row{dec("2810"), dec("1945"), dec("300"), dec("1100")}));
        QCOMPARE(p.otherIncome, (Row{dec("66.6"), dec("66.6"), {}, {}}));
        QCOMPARE(p.topUps, (Row{dec("500"), dec("500"), {}, {}}));
        QCOMPARE(p.receiptVouchers, (Row{{}, dec("70"), {}, {}}));
        // 80 + 500 + 2810 + 66.6 - 1000 - 150 - 35.5
        QCOMPARE(p.total, dec("2271.1"));
        // 50 + 500 + 1945 + 66.6 + 70 - 600 - 250 - 120 - 35.5
        QCOMPARE(p.cash, dec("1626.1"));
        // 30 + 300 - 400 - 30
        QCOMPARE(p.arrears, dec("-100"));
        // 1100 - (-20): a return's negative profit raises the profit
        QCOMPARE(p.profit, dec("1120"));
        // A successful computation has to stay silent; a dialog here would mean that a query
        // failed on the way.
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    // The same documents seen from the cash side. The cash income has to equal the cash result of
    // the profit report, 1626.1, although the two reports list their figures separately.
    void theCashReportAddsUpEveryKindOfDocument()
    {
        everyKindOfDocument();
        CashDailyReport report(f->dm(), f->dialogs);
        QVERIFY(report.compute(day, day));
        const CashFigures& c = report.figures();
        // The paid part only, not the 1000 the receipt was made out for; returns and vouchers are
        // taken the same way.
        QCOMPARE(c.purchaseReceipts, dec("600"));
        QCOMPARE(c.purchaseReturns, dec("50"));
        // Photo orders by payment date and method: 1600 at a shooting plus 300 and 45 at pickups.
        // The 45 belongs to an order taken twenty days earlier.
        QCOMPARE(c.sales, dec("1945"));
        QCOMPARE(c.salesReturns, dec("120"));
        QCOMPARE(c.receiptVouchers, dec("70"));
        QCOMPARE(c.paymentVouchers, dec("250"));
        QCOMPARE(c.otherIncome, dec("66.6"));
        QCOMPARE(c.otherExpenses, dec("35.5"));
        QCOMPARE(c.topUps, dec("500"));
        // 50 - 600 + 1945 - 120 + 70 - 250 + 66.6 - 35.5 + 500
        QCOMPARE(c.cashIncome, dec("1626.1"));
        // + 500 by card and 40 by WeChat; stored value counts nowhere
        QCOMPARE(c.totalIncome, dec("2166.1"));
        // The text form pads to two decimals, so 66.6 reads 66.60 while the figure itself stays as
        // it was.
        QCOMPARE(CashDailyReport::text(c.otherIncome), QStringLiteral("66.60"));
    }

    // Both end days belong to the range. The first range catches all three sets; the second starts
    // on the day after and must catch just the last set.
    void aRangeOfSeveralDaysTakesBothEndDays()
    {
        everyKindOfDocument();
        CashDailyReport cash(f->dm(), f->dialogs);
        QVERIFY(cash.compute(day.addDays(-1), day.addDays(1)));
        // Three approved receipts of 600 each. The unapproved 9000s of the middle day stay out
        // here too.
        QCOMPARE(cash.figures().purchaseReceipts, dec("1800"));
        // Three times 35.5.
        QCOMPARE(cash.figures().otherExpenses, dec("106.5"));
        ProfitReport profit(f->dm(), f->dialogs);
        QVERIFY(profit.compute(day.addDays(1), day.addDays(5)));
        QCOMPARE(profit.figures().topUps.total, dec("500"));
        // The photo orders are dated `day` or earlier, so none of them reaches a range that starts
        // a day later.
        QCOMPARE(profit.figures().photoOrders.total, dec("0"));
    }

    // The store is full, but the latest document is dated one day after `day`, so a range ten days
    // later finds nothing. That has to give real zeros, shown as 0.00, and still count as a
    // successful computation.
    void aRangeWithoutDocumentsGivesZeroEverywhere()
    {
        everyKindOfDocument();
        const QDate empty = day.addDays(10);
        ProfitReport profit(f->dm(), f->dialogs);
        QVERIFY(profit.compute(empty, empty));
        // Compares the whole structure with a freshly made one, so a field added to it later is
        // held to zero as soon as its comparison includes it.
        QCOMPARE(profit.figures(), ProfitFigures{});
        QCOMPARE(ProfitReport::text(profit.figures().cash), QStringLiteral("0.00"));
        CashDailyReport cash(f->dm(), f->dialogs);
        QVERIFY(cash.compute(empty, empty));
        QCOMPARE(cash.figures(), CashFigures{});
        QCOMPARE(CashDailyReport::text(cash.figures().totalIncome), QStringLiteral("0.00"));
    }

    // Sets the two approval rules side by side: the receipt of 100 has a flag and fails it, the
    // expense of 20 has none and counts. Cash therefore ends at 0 - 20 = -20 in both reports.
    void anUnapprovedReceiptDoesNotCountAnExpenseAlwaysDoes()
    {
        insert("RKD_ZB",
               m({{"RQ", day}, {"SH", F()}, {"ZJE", money("100")}, {"SF", money("100")}}));
        insert("ZCD_ZB", m({{"RQ", day}, {"JE", money("20")}}));
        ProfitReport profit(f->dm(), f->dialogs);
        QVERIFY(profit.compute(day, day));
        QCOMPARE(profit.figures().purchaseReceipts.total, dec("0"));
        QCOMPARE(profit.figures().expenses.total, dec("20"));
        QCOMPARE(profit.figures().cash, dec("-20"));
        CashDailyReport cash(f->dm(), f->dialogs);
        QVERIFY(cash.compute(day, day));
        QCOMPARE(cash.figures().purchaseReceipts, dec("0"));
        QCOMPARE(cash.figures().cashIncome, dec("-20"));
    }

    // An order's amount follows the order date, its payment the payment date. The order of `day`
    // gives 1000 and no cash on that day, and no amount but 400 in cash on the next.
    void aShootingPaymentAfterTheRangeCountsInTheTotalNotInTheCash()
    {
        photoOrder(m({{"ZJE", money("1000")},
                      {"SS", money("400")},
                      {"SS_FS", QStringLiteral("现金")},
                      {"SS_RQ", day.addDays(1)}}));
        ProfitReport profit(f->dm(), f->dialogs);
        QVERIFY(profit.compute(day, day));
        QCOMPARE(profit.figures().photoOrders.total, dec("1000"));
        QCOMPARE(profit.figures().photoOrders.cash, dec("0"));
        // The same object is computed again for another range, so the figures of the first run
        // have to be replaced, not added to.
        QVERIFY(profit.compute(day.addDays(1), day.addDays(1)));
        QCOMPARE(profit.figures().photoOrders.total, dec("0"));
        QCOMPARE(profit.figures().photoOrders.cash, dec("400"));
    }

    void twoHundredInCashAndThreeHundredByCard()
    {
        photoOrder(m({{"SS", money("200")}, {"SS_FS", QStringLiteral("现金")}, {"SS_RQ", day}}));
        // The order is a week old and only its pickup payment falls on `day`. Paid by card, it has
        // to miss the cash sales of 200 but raise the total income to 500.
        photoOrder(m({{"RQ", day.addDays(-7)},
                      {"QXSK", money("300")},
                      {"QXSK_FS", QStringLiteral("刷卡")},
                      {"QXSK_RQ", day},
                      {"QX", T()}}));
        CashDailyReport cash(f->dm(), f->dialogs);
        QVERIFY(cash.compute(day, day));
        QCOMPARE(CashDailyReport::text(cash.figures().sales), QStringLiteral("200.00"));
        QCOMPARE(cash.figures().totalIncome, cash.figures().cashIncome + dec("300"));
        QCOMPARE(CashDailyReport::text(cash.figures().totalIncome), QStringLiteral("500.00"));
    }

    void aPurchaseReceiptPaidMakesTheCashIncomeSmaller()
    {
        photoOrder(m({{"SS", money("200")}, {"SS_FS", QStringLiteral("现金")}, {"SS_RQ", day}}));
        CashDailyReport cash(f->dm(), f->dialogs);
        QVERIFY(cash.compute(day, day));
        // Copied before the second run, because computing again changes the figures of the report.
        // It holds 200 here.
        const Decimal before = cash.figures().cashIncome;
        insert("RKD_ZB",
               m({{"RQ", day}, {"SH", T()}, {"ZJE", money("800")}, {"SF", money("500")}}));
        // The report has to read the store afresh: 200 - 500 gives -300, where remembered sums
        // would still say 200.
        QVERIFY(cash.compute(day, day));
        QCOMPARE(cash.figures().cashIncome, before - dec("500"));
    }

    // Each method is summed over the appointment, shooting and pickup payments of the approved
    // stages.
    void theOtherMethodBoxSumsTheStagesOfThatMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("expected");
        // Equal to the cash in the photo order row, 1600 + 300 + 45. The deposit of 100 lies three
        // days before the range and the unapproved 11 and 12 are left out.
        QTest::newRow("现金") << "现金"
                              << "1945.00";
        QTest::newRow("刷卡") << "刷卡"
                              << "500.00";
        QTest::newRow("微信支付: the approved appointment") << "微信支付"
                                                            << "40.00";
        // Stored value counts in no income figure, yet asking for it by name still has to find its
        // 10.
        QTest::newRow("充值抵扣") << "充值抵扣"
                                  << "10.00";
        // A method nobody used gives a sum of zero, which is different from the missing result the
        // test guards against.
        QTest::newRow("转账: none") << "转账"
                                    << "0.00";
    }
    void theOtherMethodBoxSumsTheStagesOfThatMethod()
    {
        QFETCH(QString, method);
        QFETCH(QString, expected);
        everyKindOfDocument();
        ProfitReport profit(f->dm(), f->dialogs);
        const auto sum = profit.paymentsBy(method, day, day);
        // The result can be empty, so it has to be checked before it is dereferenced in the next
        // comparison.
        QVERIFY(sum);
        QCOMPARE(ProfitReport::text(*sum), expected);
        QVERIFY(ProfitReport::paymentMethods().contains(method));
    }

    // A failed computation has to report false, show one error and leave the previous figures
    // untouched, so a half-finished set of sums never replaces a good one.
    void aStoreErrorIsShownAndTheFiguresStay()
    {
        everyKindOfDocument();
        ProfitReport profit(f->dm(), f->dialogs);
        CashDailyReport cash(f->dm(), f->dialogs);
        QVERIFY(profit.compute(day, day));
        QVERIFY(cash.compute(day, day));
        const ProfitFigures profitBefore = profit.figures();
        const CashFigures cashBefore = cash.figures();
        // Other income is only one of the tables both reports read, so other sums may already have
        // been made when this one fails.
        f->store().execute(QStringLiteral("DROP TABLE SRD_ZB"));
        // A wider range than before, on purpose: with two days the purchase receipts would total
        // 2000 instead of 1000, so figures overwritten halfway would show up in the comparison.
        QVERIFY(!profit.compute(day.addDays(-1), day));
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QCOMPARE(profit.figures(), profitBefore);
        QVERIFY(!cash.compute(day.addDays(-1), day));
        QCOMPARE(f->dialogs.entries.size(), 2);
        QCOMPARE(cash.figures(), cashBefore);
    }

    void theCashReportPrintsItsTemplateWithItsVariables()
    {
        everyKindOfDocument();
        CashDailyReport cash(f->dm(), f->dialogs);
        QVERIFY(cash.compute(day, day));
        // The figures come from the computation for one day; the dates passed here only fill kdrq1
        // and kdrq2. Giving a different end day shows that the two variables aren't mixed up.
        const ReportData data = cash.reportData(day, day.addDays(1));
        const QList<std::pair<const char*, const char*>> expected{
            {"RKJE", "600"},   {"THJE", "50"},     {"XSJE", "1945"},
            {"XTJE", "120"},   {"FKJE", "250"},    {"QTSJE", "66.6"},
            {"QTFJE", "35.5"}, {"TZJE", "1626.1"}, {"SKJE", "2166.1"}};
        for (const auto& [name, value] : expected) {
            const auto v = data.variable(QString::fromLatin1(name));
            // The variable may be missing, so this check must precede the dereference; the message
            // names the one that failed.
            QVERIFY2(v, name);
            QCOMPARE(v->value<Decimal>(), dec(value));
        }
        QCOMPARE(data.variable(QStringLiteral("kdrq1"))->toDate(), day);
        QCOMPARE(data.variable(QStringLiteral("kdrq2"))->toDate(), day.addDays(1));

        // The fixed template as setup installs it, then printed: the preview
        // and "打印成功".
        const QString folder = f->context().folder.printFormatFolder();
        QVERIFY(QDir().mkpath(folder));
        defaulttemplates::install(folder, {});
        QVERIFY(QFileInfo::exists(cash.templatePath()));
        QCOMPARE(QFileInfo(cash.templatePath()).fileName(), PrintTemplates::cashReportFile());
        Presenter presenter;
        f->dm().setReportPresenter(&presenter);
        QVERIFY(cash.print(day, day));
        // The presenter is a local object while the fixture lives until cleanup(), so the pointer
        // is taken back before the function ends.
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        const QString all = presenter.previewed.first().texts().join(u'|');
        // The template prints two decimals, so 1626.1 is looked for as 1626.10. The joined text
        // serves as the message, which shows what was printed instead.
        for (const char* figure : {"600.00", "1945.00", "1626.10", "2166.10", "2026-05-12"})
            QVERIFY2(all.contains(QLatin1String(figure)), qPrintable(all));
        QCOMPARE(f->dialogs.last().text, QStringLiteral("打印成功"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
    }

    // Nothing installs the templates here. Printing has to go on with an empty report and return
    // true, but must not claim success when nothing was printed.
    void aMissingCashTemplatePreviewsAnEmptyReport()
    {
        CashDailyReport cash(f->dm(), f->dialogs);
        QVERIFY(!QFileInfo::exists(cash.templatePath()));
        Presenter presenter;
        presenter.printsFromPreview = false; // there is nothing to print in it
        f->dm().setReportPresenter(&presenter);
        QVERIFY(cash.print(day, day));
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        QVERIFY(presenter.previewed.first().isEmpty());
        QVERIFY(!f->dialogs.texts().contains(QStringLiteral("打印成功")));
    }
};

// Registers the class for the store engines; its constructor has to accept the engine for that.
QINGHE_STORE_TEST(MoneyReportsTest)

#include "tst_money_reports.moc"
