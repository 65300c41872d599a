// The end-of-shift cash-up on both engines: three cashiers' takings by
// method on one day, their sum agreeing with the cash daily report, the
// stored record, the period that starts after the last cash-up, and its
// print on the "jbjz" template.
#include "foundation/audit_trail.h"
#include "foundation/store.h"
#include "queries/cash_daily_report.h"
#include "queries/shift_cash_up.h"
#include "reports/default_templates.h"
#include "reports/engine/prepared_report.h"
#include "reports/report_presenter.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTest>

using testsupport::dec;

namespace {

QVariant money(const char* text)
{
    return testsupport::decValue(text);
}

// Stands in for the print preview: it keeps a copy of the report and shows nothing. Its answer of
// false does not make print() fail; the print test below expects true with it.
struct Presenter : ReportPresenter
{
    QList<PreparedReport> previewed;
    bool preview(const PreparedReport& report) override
    {
        previewed << report;
        return false;
    }
    bool printDirectly(const PreparedReport&) override { return false; }
};

// These names go into ZDR of the documents and are passed to compute() unchanged; the two must
// match for a document to count for its cashier.
const QString Zhang = QStringLiteral("张收银");
const QString Li = QStringLiteral("李收银");
const QString Wang = QStringLiteral("王收银");

// Every field of the figures, to add them up over the cashiers.
constexpr Decimal CashFigures::*kFields[] = {
    &CashFigures::purchaseReceipts, &CashFigures::purchaseReturns, &CashFigures::sales,
    &CashFigures::salesReturns,     &CashFigures::receiptVouchers, &CashFigures::paymentVouchers,
    &CashFigures::otherIncome,      &CashFigures::otherExpenses,   &CashFigures::topUps,
    &CashFigures::cashIncome,       &CashFigures::totalIncome};

} // namespace

class ShiftCashUpTest : public QObject
{
    Q_OBJECT
public:
    explicit ShiftCashUpTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    const QDate day{2026, 5, 12};
    int m_number = 0;

    // Adds one document row. Table and column names go into the SQL text, the values are bound.
    // QVariantMap is sorted by key, and keys() and the loop follow the same order, so the n-th
    // mark and value belong to the n-th column whatever order the caller wrote them in.
    void insert(const char* table, QVariantMap values)
    {
        values.insert(QStringLiteral("ID"), QStringLiteral("D%1").arg(++m_number));
        QStringList marks;
        QVariantList params;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            marks << QStringLiteral("?");
            params << it.value();
        }
        f->store().execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(table), values.keys().join(u','), marks.join(u',')),
            params);
    }
    static QVariantMap m(std::initializer_list<std::pair<const char*, QVariant>> pairs)
    {
        QVariantMap map;
        for (const auto& [k, v] : pairs)
            map.insert(QString::fromLatin1(k), v);
        return map;
    }
    QVariant T() const { return QStringLiteral("T"); }

    // Three cashiers' day: cash, card, stored value and WeChat across the
    // photo-order stages, and one of each other money document, each made
    // by one of them; a payment of the day before counts for nobody.
    void threeCashiers()
    {
        insert("XSD_ZB", m({{"RQ", day},
                            {"KHBM", "999"},
                            {"ZDR", Zhang},
                            {"YYSK", money("100")},
                            {"YYSK_FS", QStringLiteral("现金")},
                            {"YYSK_RQ", day},
                            {"YYSH", T()},
                            {"SS", money("300")},
                            {"SS_FS", QStringLiteral("刷卡")},
                            {"SS_RQ", day},
                            {"SH", T()}}));
        // SS of 200 is paid from stored value, QXSK of 150 in cash. Li's cash starts from 150, and
        // the 200 shows under its own method without entering totalIncome.
        insert("XSD_ZB", m({{"RQ", day},
                            {"KHBM", "999"},
                            {"ZDR", Li},
                            {"SS", money("200")},
                            {"SS_FS", QStringLiteral("充值抵扣")},
                            {"SS_RQ", day},
                            {"SH", T()},
                            {"QXSK", money("150")},
                            {"QXSK_FS", QStringLiteral("现金")},
                            {"QXSK_RQ", day},
                            {"QX", T()}}));
        // RQ is today, but YYSK of 50 has its own day, YYSK_RQ, which is yesterday. The stage's
        // day decides, so just the 80 of SS counts; going by RQ would make Wang's cash 510 instead
        // of 460.
        insert("XSD_ZB", m({{"RQ", day},
                            {"KHBM", "999"},
                            {"ZDR", Wang},
                            {"YYSK", money("50")},
                            {"YYSK_FS", QStringLiteral("现金")},
                            {"YYSK_RQ", day.addDays(-1)},
                            {"YYSH", T()},
                            {"SS", money("80")},
                            {"SS_FS", QStringLiteral("微信支付")},
                            {"SS_RQ", day},
                            {"SH", T()}}));
        // The documents from here on name no payment method and go into cash. SRD_ZB adds its 20;
        // XTD_ZB and RKD_ZB take away 30 and 60, which brings Zhang from 100 to 30.
        insert("SRD_ZB", m({{"RQ", day}, {"JE", money("20")}, {"ZDR", Zhang}}));
        insert("XTD_ZB", m({{"RQ", day}, {"SH", T()}, {"SF", money("30")}, {"ZDR", Zhang}}));
        insert("RKD_ZB", m({{"RQ", day}, {"SH", T()}, {"SF", money("60")}, {"ZDR", Zhang}}));
        // ZCD_ZB lowers Li's cash by 15, SKD_ZB and THD_ZB raise it by 70 and 10: 150 becomes 215.
        // SRD_ZB and ZCD_ZB are inserted without the SH flag and still count.
        insert("ZCD_ZB", m({{"RQ", day}, {"JE", money("15")}, {"ZDR", Li}}));
        insert("SKD_ZB", m({{"RQ", day}, {"SH", T()}, {"SS", money("70")}, {"ZDR", Li}}));
        insert("THD_ZB", m({{"RQ", day}, {"SH", T()}, {"SS", money("10")}, {"ZDR", Li}}));
        insert("CZD_ZB", m({{"RQ", day}, {"SH", T()}, {"JE", money("500")}, {"ZDR", Wang}}));
        insert("FKD_ZB", m({{"RQ", day}, {"SH", T()}, {"SS", money("40")}, {"ZDR", Wang}}));
    }

    qint64 records() const
    {
        return f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM GG_JB")).toLongLong();
    }

private slots:
    // Qt Test calls this before each test function and each data row, so none sees the documents
    // of another. The clock is fixed so that today is the day of the documents, and the login is a
    // user who makes none of them.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->context().clock.setFixed(day);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        m_number = 0;
    }
    void cleanup() { f.reset(); }

    void eachCashierTakesTheirOwnDocuments_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QStringList>("amounts"); // in the order of methods()
        QTest::addColumn<QString>("total");
        // cash 100 − 30 + 20 − 60; card 300
        QTest::newRow("cash and card")
            << Zhang << QStringList{"30", "300", "0", "0", "0", "0", "0"} << "330";
        // cash 150 − 15 + 70 + 10; the stored value counts in no total
        QTest::newRow("cash and stored value")
            << Li << QStringList{"215", "0", "200", "0", "0", "0", "0"} << "215";
        // top-up 500 − payment 40; the appointment paid the day before is out
        QTest::newRow("top-up and WeChat")
            << Wang << QStringList{"460", "0", "0", "80", "0", "0", "0"} << "540";
        // This is the user init() logs in. The zeros show that the figures follow the employee
        // passed to compute() and not the login.
        QTest::newRow("someone who took nothing")
            << QStringLiteral("系统管理员") << QStringList{"0", "0", "0", "0", "0", "0", "0"}
            << "0";
    }
    void eachCashierTakesTheirOwnDocuments()
    {
        QFETCH(QString, employee);
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        threeCashiers();
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QVERIFY(cashUp.compute(employee, day, day));
        QCOMPARE(cashUp.byMethod().size(), ShiftCashUp::methods().size());
        // Name and amount are compared by position: cash is first, then card, stored value and
        // WeChat. The last three methods stay at 0 in these rows.
        for (int i = 0; i < amounts.size(); ++i) {
            QCOMPARE(cashUp.byMethod().at(i).first, ShiftCashUp::methods().at(i));
            QVERIFY2(cashUp.byMethod().at(i).second == dec(amounts.at(i).toUtf8().constData()),
                     qPrintable(ShiftCashUp::methods().at(i)));
        }
        QCOMPARE(cashUp.expectedCash(), dec(amounts.first().toUtf8().constData()));
        QCOMPARE(cashUp.figures().totalIncome, dec(total.toUtf8().constData()));
        // Until a count is entered there is no difference, which is not the same as a difference
        // of 0.
        QVERIFY(!cashUp.difference());
        QVERIFY(cashUp.setCounted(QStringLiteral("25.5")));
        // The difference is counted less expected, negative when cash is short: for Zhang 25.5 −
        // 30 = −4.5.
        QCOMPARE(*cashUp.difference(), dec("25.5") - dec(amounts.first().toUtf8().constData()));
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    void theCashiersAddUpToTheCashDailyReport()
    {
        threeCashiers();
        CashDailyReport report(f->dm(), f->dialogs);
        QVERIFY(report.compute(day, day));
        CashFigures sum;
        for (const QString& employee : {Zhang, Li, Wang}) {
            ShiftCashUp cashUp(f->dm(), f->dialogs);
            QVERIFY(cashUp.compute(employee, day, day));
            // Adds field by field through member pointers. A field added to CashFigures must go
            // into kFields too, or it would keep its starting value in sum.
            for (auto field : kFields)
                sum.*field = sum.*field + cashUp.figures().*field;
        }
        QCOMPARE(sum, report.figures());
        // Cash is 30 + 215 + 460 = 705. The total is 330 + 215 + 540 = 1085: the 380 on top is 300
        // by card and 80 by WeChat, without Li's 200 from stored value.
        QCOMPARE(report.figures().cashIncome, dec("705"));
        QCOMPARE(report.figures().totalIncome, dec("1085"));
    }

    void savingStoresTheRecordOnce()
    {
        threeCashiers();
        f->context().clock.setFixed(QDateTime(day, QTime(18, 30, 5)));
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        // Nothing computed, nothing counted: said, nothing stored.
        QVERIFY(!cashUp.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("请先计算交班收入"));
        // save() asks for the figures first and for the count second, so after compute() its
        // message changes.
        QVERIFY(cashUp.compute(Zhang, day, day));
        QVERIFY(!cashUp.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("请输入实点现金"));
        // A text that is no number is refused and leaves the count unset, so save() still stores
        // nothing.
        QVERIFY(!cashUp.setCounted(QStringLiteral("三十")));
        QVERIFY(!cashUp.save());
        QCOMPARE(records(), 0);

        QVERIFY(cashUp.setCounted(QStringLiteral("28.00")));
        QVERIFY(cashUp.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("交班记录已保存"));
        QCOMPARE(cashUp.savedNumber(), 1);
        // The values are read by position below, so this column order must match the indexes and
        // the list of amounts.
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT XH, SJ, YGMC, RQ1, RQ2, XJ, SK, CZDK, WX, XJSR, SDXJ, CE, "
                           "SRHJ FROM GG_JB"));
        QVERIFY(row);
        QCOMPARE(row->value(0).toLongLong(), 1);
        QCOMPARE(row->value(1).toString(), QStringLiteral("2026-05-12 18:30:05"));
        QCOMPARE(row->value(2).toString(), Zhang);
        QCOMPARE(row->value(3).toString().left(10), day.toString(Qt::ISODate));
        QCOMPARE(row->value(4).toString().left(10), day.toString(Qt::ISODate));
        // In the order from XJ to SRHJ, columns 5 to 12. SDXJ is the 28 counted, CE is 28 − 30 =
        // −2. Rounding to two decimals keeps the check independent of how many places an engine
        // returns.
        const char* const stored[] = {"30", "300", "0", "0", "30", "28", "-2", "330"};
        for (int i = 0; i < 8; ++i)
            QVERIFY2(Decimal::fromVariant(row->value(5 + i)).roundedHalfAwayFromZero(2) ==
                         dec(stored[i]),
                     qPrintable(QString::number(i)));

        // The operations log has it, in the same transaction.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT NR FROM GG_RZ WHERE LX = ?"),
                             {audit_trail::kind::cashUp})
                     .toString()
                     .section(u' ', 1),
                 QStringLiteral("应有现金 30.00 实点 28.00 差额 -2.00"));

        // The same cash-up is not stored twice; computing again makes a new one.
        QVERIFY(!cashUp.save());
        QCOMPARE(records(), 1);
        QVERIFY(cashUp.compute(Li, day, day));
        QVERIFY(cashUp.setCounted(QStringLiteral("215")));
        QVERIFY(cashUp.save());
        // The number runs on over the cashiers: this is Li's first record, yet it gets 2.
        QCOMPARE(cashUp.savedNumber(), 2);
        QCOMPARE(records(), 2);
    }

    void theNextCashUpStartsAfterTheLastOne()
    {
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QCOMPARE(cashUp.defaultFrom(Zhang), day); // none yet: today
        QVERIFY(!cashUp.lastCashUpDay(Zhang));
        // QVERIFY inside the lambda returns from the lambda alone: a failure is recorded and the
        // test goes on. There are no documents in this test, so a count of 0 matches the expected
        // cash.
        auto saveFor = [&](const QString& who, QDate from, QDate to) {
            QVERIFY(cashUp.compute(who, from, to));
            QVERIFY(cashUp.setCounted(QStringLiteral("0")));
            QVERIFY(cashUp.save());
        };
        // The records are saved with the clock on 12 May, while Zhang's periods end on 7 and 9
        // May. The next start must therefore come from the last day of the latest period and not
        // from the day of saving: 9 May gives 10 May.
        saveFor(Zhang, day.addDays(-9), day.addDays(-5));
        saveFor(Zhang, day.addDays(-4), day.addDays(-3));
        saveFor(Li, day, day);
        QCOMPARE(*cashUp.lastCashUpDay(Zhang), day.addDays(-3));
        QCOMPARE(cashUp.defaultFrom(Zhang), day.addDays(-2));
        // Another cashier's record is theirs alone; one that closed today
        // starts again today (the documents carry days only).
        QCOMPARE(cashUp.defaultFrom(Wang), day);
        QCOMPARE(cashUp.defaultFrom(Li), day);
    }

    void thePrintShowsTheFiguresOnItsTemplate()
    {
        threeCashiers();
        const QString folder = f->context().folder.printFormatFolder();
        QVERIFY(QDir().mkpath(folder));
        defaulttemplates::install(folder,
                                  {{ShiftCashUp::TemplateCode, QStringLiteral("jbjz.json")}});
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("jbjz.json"))));
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT DZ FROM GG_DJ WHERE DM = 'jbjz'")).toString(),
            QStringLiteral("jbjz.json"));

        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QVERIFY(!cashUp.print());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("请先计算交班收入"));
        QVERIFY(cashUp.compute(Wang, day, day));
        // 470 − 460 gives the 10.00 looked for in the print. Nothing is saved first: print() needs
        // computed figures, not a stored record.
        QVERIFY(cashUp.setCounted(QStringLiteral("470")));
        Presenter presenter;
        f->dm().setReportPresenter(&presenter);
        QVERIFY(cashUp.print());
        // The presenter is a local object, so the pointer is taken back before it goes out of
        // scope.
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        const QString all = presenter.previewed.first().texts().join(u'|');
        for (const char* shown :
             {"王收银", "460.00", "80.00", "540.00", "470.00", "10.00", "2026-05-12"})
            QVERIFY2(all.contains(QString::fromUtf8(shown)), qPrintable(all));
    }
};

QINGHE_STORE_TEST(ShiftCashUpTest)

#include "tst_shift_cash_up.moc"
