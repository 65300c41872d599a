// The end-of-shift cash-up on both engines: three cashiers' takings on one
// day, each payment to whoever took it, the parts of the expected cash and
// the other methods, their sum agreeing with the cash daily report, every
// payment counted by one cash-up only, the stored record, the period that
// starts at the last cash-up, the right to cash up others, and its print on
// the "jbjz" template.
#include "foundation/audit_trail.h"
#include "foundation/command_table.h"
#include "foundation/menu_permissions.h"
#include "foundation/store.h"
#include "memberaccounts/member_topup.h"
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

const QString Zhang = QStringLiteral("张收银");
const QString Li = QStringLiteral("李收银");
const QString Wang = QStringLiteral("王收银");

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
    // photo-order stages, a pickup that one cashier took for another's
    // order, top-ups in cash and by card, and one of each other money
    // document, each made by one of them; a payment of the day before counts
    // for nobody.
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
        // Zhang's order, its pickup taken by Wang: Wang's money.
        insert("XSD_ZB", m({{"RQ", day},
                            {"KHBM", "999"},
                            {"ZDR", Zhang},
                            {"SH", T()},
                            {"SS_SKR", Zhang},
                            {"QXSK", money("90")},
                            {"QXSK_FS", QStringLiteral("现金")},
                            {"QXSK_RQ", day},
                            {"QXSK_SKR", Wang},
                            {"QX", T()}}));
        insert("SRD_ZB", m({{"RQ", day}, {"JE", money("20")}, {"ZDR", Zhang}}));
        insert("XTD_ZB", m({{"RQ", day}, {"SH", T()}, {"SF", money("30")}, {"ZDR", Zhang}}));
        insert("RKD_ZB", m({{"RQ", day}, {"SH", T()}, {"SF", money("60")}, {"ZDR", Zhang}}));
        insert("ZCD_ZB", m({{"RQ", day}, {"JE", money("15")}, {"ZDR", Li}}));
        insert("SKD_ZB", m({{"RQ", day}, {"SH", T()}, {"SS", money("70")}, {"ZDR", Li}}));
        insert("THD_ZB", m({{"RQ", day}, {"SH", T()}, {"SS", money("10")}, {"ZDR", Li}}));
        insert("CZD_ZB", m({{"RQ", day},
                            {"SH", T()},
                            {"JE", money("200")},
                            {"FS", QStringLiteral("刷卡")},
                            {"ZDR", Li}}));
        // Stored before top-ups kept their method: cash.
        insert("CZD_ZB", m({{"RQ", day}, {"SH", T()}, {"JE", money("500")}, {"ZDR", Wang}}));
        insert("FKD_ZB", m({{"RQ", day}, {"SH", T()}, {"SS", money("40")}, {"ZDR", Wang}}));
    }
    static QStringList texts(const QList<Decimal>& amounts)
    {
        QStringList list;
        for (const Decimal& a : amounts)
            list << a.format(QStringLiteral("0.00"));
        return list;
    }
    static QStringList partsOf(const ShiftCashUp& cashUp)
    {
        QList<Decimal> amounts;
        for (const ShiftCashUp::Part& p : ShiftCashUp::cashParts(cashUp.figures()))
            amounts << p.amount;
        return texts(amounts);
    }
    static QStringList amounts(const char* list)
    {
        QStringList out;
        for (const QString& t : QString::fromLatin1(list).split(u' '))
            out << dec(t.toUtf8().constData()).format(QStringLiteral("0.00"));
        return out;
    }
    void addEmployee(const char* code, const QString& name, const char* menu4)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QX4, QXQT) VALUES "
                                          "(?, ?, ?, ?, 'QX-')"),
                           {QString::fromLatin1(code), name, QString::fromLatin1(code),
                            QString::fromLatin1(menu4)});
    }

    qint64 records() const
    {
        return f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM GG_JB")).toLongLong();
    }

private slots:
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
        // appointment, shooting, pickup, top-ups, receipt vouchers, other
        // income, purchase returns; paid out: sales returns, expenses,
        // purchase receipts, payment vouchers
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("methods"); // in the order of otherMethods()
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("total");
        QTest::newRow("cash and card") << Zhang << "100 0 0 0 0 20 0 -30 0 -60 0"
                                       << "300 0 0 0 0 0"
                                       << "30"
                                       << "330";
        // The stored value counts in no total; a top-up by card only in it.
        QTest::newRow("cash, stored value, a top-up by card") << Li << "0 0 150 0 70 0 10 0 -15 0 0"
                                                              << "200 200 0 0 0 0"
                                                              << "215"
                                                              << "415";
        // The pickup taken for Zhang's order; the appointment of the day before is out.
        QTest::newRow("a pickup for another, a top-up and WeChat")
            << Wang << "0 0 90 500 0 0 0 0 0 0 -40"
            << "0 0 80 0 0 0"
            << "550"
            << "630";
        QTest::newRow("someone who took nothing")
            << QStringLiteral("系统管理员") << "0 0 0 0 0 0 0 0 0 0 0"
            << "0 0 0 0 0 0"
            << "0"
            << "0";
    }
    void eachCashierTakesTheirOwnDocuments()
    {
        QFETCH(QString, employee);
        QFETCH(QString, parts);
        QFETCH(QString, methods);
        QFETCH(QString, expected);
        QFETCH(QString, total);
        threeCashiers();
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QVERIFY(cashUp.compute(employee, day, day));
        QCOMPARE(partsOf(cashUp), amounts(parts.toLatin1().constData()));
        QList<Decimal> byMethod;
        for (const QString& method : ShiftCashUp::otherMethods())
            byMethod << cashUp.amountOf(method);
        QCOMPARE(texts(byMethod), amounts(methods.toLatin1().constData()));
        QCOMPARE(cashUp.expectedCash(), dec(expected.toUtf8().constData()));
        QCOMPARE(cashUp.figures().totalIncome(), dec(total.toUtf8().constData()));
        QVERIFY(!cashUp.difference());
        QVERIFY(cashUp.setCounted(QStringLiteral("25.5")));
        QCOMPARE(*cashUp.difference(), dec("25.5") - dec(expected.toUtf8().constData()));
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    // Every payment counts to exactly one cashier: the cash-ups add up to
    // the cash daily report, less the top-up paid by card (the report counts
    // every top-up as cash), and their totals to its total.
    void theCashiersAddUpToTheCashDailyReport()
    {
        threeCashiers();
        CashDailyReport report(f->dm(), f->dialogs);
        QVERIFY(report.compute(day, day));
        Decimal expected, total;
        for (const QString& employee : {Zhang, Li, Wang}) {
            ShiftCashUp cashUp(f->dm(), f->dialogs);
            QVERIFY(cashUp.compute(employee, day, day));
            expected = expected + cashUp.expectedCash();
            total = total + cashUp.figures().totalIncome();
        }
        QCOMPARE(report.figures().cashIncome, dec("995"));
        QCOMPARE(expected, report.figures().cashIncome - dec("200"));
        QCOMPARE(total, report.figures().totalIncome);
        QCOMPARE(report.figures().totalIncome, dec("1375"));
    }

    // A second cash-up on the same day counts only what came in after the
    // first; a document approved again after a cash-up counted it is
    // counted again.
    void aPaymentIsCountedByOneCashUpOnly()
    {
        threeCashiers();
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QVERIFY(cashUp.compute(Zhang, day, day));
        QVERIFY(cashUp.setCounted(QStringLiteral("30")));
        QVERIFY(cashUp.save());
        // The shift goes on: an income of 25 and a voucher approved again.
        insert("SRD_ZB", m({{"RQ", day}, {"JE", money("25")}, {"ZDR", Zhang}}));
        QCOMPARE(cashUp.defaultFrom(Zhang), day);
        QVERIFY(cashUp.compute(Zhang, day, day));
        QVERIFY(!cashUp.counted()); // the first count is not this one's
        QCOMPARE(partsOf(cashUp), amounts("0 0 0 0 0 25 0 0 0 0 0"));
        QCOMPARE(cashUp.amountOf(QStringLiteral("刷卡")), dec("0"));
        QCOMPARE(cashUp.figures().totalIncome(), dec("25"));
        QVERIFY(cashUp.setCounted(QStringLiteral("25")));
        QVERIFY(cashUp.save());
        QVERIFY(cashUp.compute(Zhang, day, day));
        QCOMPARE(cashUp.figures().totalIncome(), dec("0"));
        // Each cash-up's record has what it counted, and no other.
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT SUM(XJSR) FROM GG_JB WHERE YGMC = ?"), {Zhang})),
                 dec("55"));
        // Other cashiers' money is still theirs to count.
        QVERIFY(cashUp.compute(Li, day, day));
        QCOMPARE(cashUp.expectedCash(), dec("215"));

        // A top-up counted, cancelled and approved again is money taken again.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, ZHYE) VALUES ('0001', "
                                          "'张三', 0)"));
        MemberTopUp topUp(f->dm(), f->dialogs);
        topUp.newDocument();
        QCOMPARE(topUp.memberEntered(QStringLiteral("0001")), MemberTopUp::MemberSearch::Found);
        QVERIFY(topUp.setAmount(QStringLiteral("100")));
        QVERIFY(topUp.setApproved(true));
        const QString me = QStringLiteral("系统管理员");
        QVERIFY(cashUp.compute(me, day, day));
        QCOMPARE(cashUp.expectedCash(), dec("100"));
        QVERIFY(cashUp.setCounted(QStringLiteral("100")));
        QVERIFY(cashUp.save());
        QVERIFY(topUp.setApproved(false));
        QVERIFY(topUp.setApproved(true));
        QVERIFY(cashUp.compute(me, day, day));
        QCOMPARE(cashUp.expectedCash(), dec("100"));
    }

    // Money that comes in between "计算" and "保存交班" is not counted
    // unseen: nothing is stored, and the next computation shows it.
    void aSaveAfterNewPaymentsAsksToComputeAgain()
    {
        threeCashiers();
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QVERIFY(cashUp.compute(Zhang, day, day));
        QVERIFY(cashUp.setCounted(QStringLiteral("30")));
        insert("SRD_ZB", m({{"RQ", day}, {"JE", money("25")}, {"ZDR", Zhang}}));
        QVERIFY(!cashUp.save());
        QCOMPARE(f->dialogs.last().text,
                 QStringLiteral("计算以后又有新的收付款，请重新计算后再保存交班"));
        QCOMPARE(records(), 0);
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM SRD_ZB WHERE JB IS NOT "
                                            "NULL"))
                     .toInt(),
                 0);
        QVERIFY(cashUp.compute(Zhang, day, day));
        QCOMPARE(cashUp.expectedCash(), dec("55"));
        QVERIFY(cashUp.setCounted(QStringLiteral("55")));
        QVERIFY(cashUp.save());
        QCOMPARE(records(), 1);
    }

    void savingStoresTheRecordOnce()
    {
        threeCashiers();
        f->context().clock.setFixed(QDateTime(day, QTime(18, 30, 5)));
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        // Nothing computed, nothing counted: said, nothing stored.
        QVERIFY(!cashUp.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("请先计算交班收入"));
        QVERIFY(cashUp.compute(Zhang, day, day));
        QVERIFY(!cashUp.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("请输入实点现金"));
        QVERIFY(!cashUp.setCounted(QStringLiteral("三十")));
        QVERIFY(!cashUp.save());
        QCOMPARE(records(), 0);

        QVERIFY(cashUp.setCounted(QStringLiteral("28.00")));
        QVERIFY(cashUp.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("交班记录已保存"));
        QCOMPARE(cashUp.savedNumber(), 1);
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT XH, SJ, YGMC, RQ1, RQ2, XJ, SK, CZDK, WX, XJSR, SDXJ, CE, "
                           "SRHJ, YYXJ, QTSR, XTJE, CGFK FROM GG_JB"));
        QVERIFY(row);
        QCOMPARE(row->value(0).toLongLong(), 1);
        QCOMPARE(row->value(1).toString(), QStringLiteral("2026-05-12 18:30:05"));
        QCOMPARE(row->value(2).toString(), Zhang);
        QCOMPARE(row->value(3).toString().left(10), day.toString(Qt::ISODate));
        QCOMPARE(row->value(4).toString().left(10), day.toString(Qt::ISODate));
        // Cash taken, the other methods, the drawer, then the parts as the
        // documents hold them.
        const char* const stored[] = {"100", "300", "0",   "0",  "30", "28",
                                      "-2",  "330", "100", "20", "30", "60"};
        for (int i = 0; i < 12; ++i)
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
        QCOMPARE(cashUp.savedNumber(), 2);
        QCOMPARE(records(), 2);
    }

    // The count belongs to one cash-up: another employee's starts without
    // it, and leaving with a count typed and not saved asks first.
    void theCountBelongsToOneCashUp()
    {
        threeCashiers();
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QVERIFY(cashUp.canClose());
        QVERIFY(cashUp.compute(Zhang, day, day));
        QVERIFY(cashUp.setCounted(QStringLiteral("30")));
        f->dialogs.answers << UserDialogs::Answer::No;
        QVERIFY(!cashUp.canClose());
        QCOMPARE(f->dialogs.last().text,
                 QStringLiteral("实点现金已经输入，本次交班还没有保存，是否关闭当前窗口？"));
        QVERIFY(f->dialogs.preferredAnswers.last() == UserDialogs::Answer::No);
        QVERIFY(cashUp.compute(Zhang, day, day)); // the same cash-up again keeps it
        QCOMPARE(*cashUp.counted(), dec("30"));
        QVERIFY(cashUp.compute(Li, day, day));
        QVERIFY(!cashUp.counted());
        QVERIFY(!cashUp.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("请输入实点现金"));
        QVERIFY(cashUp.setCounted(QStringLiteral("215")));
        QVERIFY(cashUp.save());
        QVERIFY(cashUp.canClose()); // saved: nothing to lose
    }

    // Every employee cashes up their own shift, also without the report
    // rights; another employee's needs the menu item's right.
    void anotherEmployeesCashUpNeedsTheRight_data()
    {
        QTest::addColumn<QString>("menu4");
        QTest::addColumn<bool>("others");
        const QString token = commands::find(QStringLiteral("shiftCashUp"))->token();
        QTest::newRow("no report right") << "null" << false;
        QTest::newRow("other reports only") << "401," << false;
        QTest::newRow("the cash-up's right") << token << true;
    }
    void anotherEmployeesCashUpNeedsTheRight()
    {
        QFETCH(QString, menu4);
        QFETCH(bool, others);
        addEmployee("002", Li, menu4.toLatin1().constData());
        addEmployee("003", Zhang, "null");
        f->loginAs(QStringLiteral("002"), Li);
        threeCashiers();
        const QString token = commands::find(QStringLiteral("shiftCashUp"))->token();
        QVERIFY(menu_permissions::SetupQX(f->dm()).value(token));
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QCOMPARE(cashUp.mayCashUpOthers(), others);
        QCOMPARE(cashUp.employees().contains(Zhang), others);
        QVERIFY(cashUp.employees().contains(Li));
        QVERIFY(cashUp.compute(Li, day, day));
        QCOMPARE(cashUp.expectedCash(), dec("215"));
        QCOMPARE(cashUp.compute(Zhang, day, day), others);
        if (!others) {
            QCOMPARE(f->dialogs.last().text, QStringLiteral("您没有权限为其他员工交班结账！"));
            QCOMPARE(cashUp.employee(), Li);
        }
    }

    void theNextCashUpStartsAtTheLastOne()
    {
        ShiftCashUp cashUp(f->dm(), f->dialogs);
        QCOMPARE(cashUp.defaultFrom(Zhang), day); // none yet: today
        QVERIFY(!cashUp.lastCashUpDay(Zhang));
        auto saveFor = [&](const QString& who, QDate from, QDate to) {
            QVERIFY(cashUp.compute(who, from, to));
            QVERIFY(cashUp.setCounted(QStringLiteral("0")));
            QVERIFY(cashUp.save());
        };
        saveFor(Zhang, day.addDays(-9), day.addDays(-5));
        saveFor(Zhang, day.addDays(-4), day.addDays(-3));
        saveFor(Li, day, day);
        QCOMPARE(*cashUp.lastCashUpDay(Zhang), day.addDays(-3));
        // What it counted is not counted again: its last day goes on.
        QCOMPARE(cashUp.defaultFrom(Zhang), day.addDays(-3));
        QCOMPARE(cashUp.defaultFrom(Wang), day);
        QCOMPARE(cashUp.defaultFrom(Li), day);
        // One of an older release took whole days: the day after it.
        f->store().execute(QStringLiteral("INSERT INTO GG_JB (XH, SJ, YGMC, RQ1, RQ2) VALUES "
                                          "(9, '2026-05-10 18:00:00', ?, ?, ?)"),
                           {Wang, day.addDays(-2), day.addDays(-2)});
        QCOMPARE(cashUp.defaultFrom(Wang), day.addDays(-1));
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
        QVERIFY(cashUp.setCounted(QStringLiteral("470")));
        Presenter presenter;
        f->dm().setReportPresenter(&presenter);
        QVERIFY(cashUp.print());
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        const QString all = presenter.previewed.first().texts().join(u'|');
        for (const char* shown :
             {"王收银", "550.00", "80.00", "630.00", "470.00", "-80.00", "2026-05-12"})
            QVERIFY2(all.contains(QString::fromUtf8(shown)), qPrintable(all));
    }
};

QINGHE_STORE_TEST(ShiftCashUpTest)

#include "tst_shift_cash_up.moc"
