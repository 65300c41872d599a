// The performance summary and the product ranking on both engines: the
// groupings and the orders they take, orders without a name in one group,
// the chart's bars and title; the ranking's sums over approved orders, its
// cut fields, its ranks walked from the largest and emptied by a new query.
#include "foundation/store.h"
#include "queries/product_ranking.h"
#include "queries/sales_summary.h"
#include "reports/engine/prepared_report.h"
#include "reports/report_presenter.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"
#include "support/workbook_cells.h"

#include <QTest>

using testsupport::dec;
using Measure = ProductRanking::Measure;

namespace {

// Stands in for the preview window: it keeps the reports handed to it so that a test can read
// their texts, and shows nothing.
struct Presenter : ReportPresenter
{
    // Copies, so the pages can still be read after print() has returned.
    QList<PreparedReport> previewed;
    bool preview(const PreparedReport& report) override
    {
        previewed << report;
        return false;
    }
    // Records nothing, so a report sent straight to the printer would leave previewed empty and
    // fail the count that the tests check first.
    bool printDirectly(const PreparedReport&) override { return false; }
};

} // namespace

// Runs SalesSummary and ProductRanking directly, without their windows, against a store that init
// builds anew for each test. Tests seed rows with addOrder and addLine, query a date range around
// the fixed day, and mostly read the outcome through column(), which returns the texts as the grid
// would show them. The summary totals the order heads and the ranking totals the order lines, so a
// test seeds just the part it needs, and the heads and lines here need not agree.
class SalesStatisticsTest : public QObject
{
    Q_OBJECT
public:
    // The engine is fixed for the life of the object; init reads it for each fixture, so the same
    // slots serve whichever engine is passed in.
    explicit SalesStatisticsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // The clock is fixed to this day and addOrder falls back to it, so the tests do not depend on
    // the date they run on.
    const QDate day{2026, 3, 9};
    // Number of the last order added. init sets it back to 0, which makes the first order of a
    // test X001; some tests name that ID literally.
    int m_number = 0;

    // What the tests vary in an order head. The figures are decimal texts, so they reach the store
    // without passing through a double. The photographer is a QVariant so that a missing name and
    // an empty one can both be stored. yysh and sh are the two approvals, "T" when given, and an
    // invalid date stands for day.
    struct Order
    {
        QString customer;
        QVariant photographer;
        QString yysh;
        QString sh;
        const char* quantity;
        const char* amount;
        const char* arrears;
        QDate date;
    };
    // Writes one order head and returns its ID for use with addLine. The number is padded to three
    // digits: 1 gives X001, 12 gives X012.
    QString addOrder(const Order& o)
    {
        const QString id = QStringLiteral("X%1").arg(++m_number, 3, 10, QLatin1Char('0'));
        f->store().execute(
            QStringLiteral("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, SYR, YYSH, SH, ZSL, ZJE, QK) "
                           "VALUES (?, ?, '999', ?, ?, ?, ?, ?, ?, ?)"),
            {id, o.date.isValid() ? o.date : day, o.customer, o.photographer, o.yysh, o.sh,
             testsupport::decValue(o.quantity), testsupport::decValue(o.amount),
             testsupport::decValue(o.arrears)});
        return id;
    }
    // Adds a line to an order already written. Without a name the product is called "品" and its
    // code, so P01 becomes 品P01. The fixed TXM has 13 digits, which the test of the cut fields
    // relies on.
    void addLine(const QString& order, const QString& code, const char* quantity,
                 const char* amount, const char* profit, const QString& name = QString())
    {
        f->store().execute(QStringLiteral("INSERT INTO XSD_MX (ID, SPBM, SPMC, TXM, XH, DW, SL, "
                                          "JE, ML) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {order, code,
                            name.isEmpty() ? QString(QStringLiteral("品") + code) : name,
                            QStringLiteral("6901234567890"), QStringLiteral("XH"),
                            QStringLiteral("张"), testsupport::decValue(quantity),
                            testsupport::decValue(amount), testsupport::decValue(profit)});
    }
    // Returns one field of the rows from top to bottom, as display text, so an amount of 60 reads
    // "60.00".
    QStringList column(RowTableModel& rows, const QString& field)
    {
        // Loads the remaining rows first, because rowCount() covers just the rows fetched so far.
        rows.fetchAll();
        QStringList list;
        const int c = rows.fieldIndex(field);
        for (int r = 0; r < rows.rowCount(); ++r)
            list << rows.text(r, c);
        return list;
    }
    // One approved order with three products whose amounts the caller chooses. The quantities are
    // 1, 3, 2 and the profits 10, 30, 20, so P02 leads in both, followed by P03 and P01. The codes
    // are added in ascending order, which is also the order a query shows before ranking.
    void threeProducts(const char* a, const char* b, const char* c)
    {
        const QString order = addOrder({QStringLiteral("甲"),
                                        {},
                                        QStringLiteral("T"),
                                        QStringLiteral("T"),
                                        "3",
                                        "600",
                                        "0",
                                        {}});
        addLine(order, QStringLiteral("P01"), "1", a, "10");
        addLine(order, QStringLiteral("P02"), "3", b, "30");
        addLine(order, QStringLiteral("P03"), "2", c, "20");
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Set before the login and before the objects under test are made, so that they see the
        // fixed day from the start.
        f->context().clock.setFixed(day);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        m_number = 0;
    }
    void cleanup() { f.reset(); }

    void whichOrdersTheSummaryTakes_data()
    {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QStringList>("customers");
        // 乙 has the first approval, 丙 the second and 丁 both. 甲 has neither and is expected in no
        // row.
        QTest::newRow("全部: either approval") << "全部" << QStringList{"乙", "丙", "丁"};
        QTest::newRow("预约审核的单据") << "预约审核的单据" << QStringList{"乙", "丁"};
        QTest::newRow("照相审核的单据") << "照相审核的单据" << QStringList{"丙", "丁"};
    }
    void whichOrdersTheSummaryTakes()
    {
        QFETCH(QString, documents);
        QFETCH(QStringList, customers);
        const QString T = QStringLiteral("T");
        addOrder({QStringLiteral("甲"), {}, QString(), QString(), "1", "1", "0", {}});
        addOrder({QStringLiteral("乙"), {}, T, QString(), "1", "1", "0", {}}); // appointment only
        addOrder({QStringLiteral("丙"), {}, QString(), T, "1", "1", "0", {}});
        addOrder({QStringLiteral("丁"), {}, T, T, "1", "1", "0", {}});
        // 戊 and 己 carry both approvals, so it is their date alone that keeps them out.
        addOrder(
            {QStringLiteral("戊"), {}, T, T, "1", "1", "0", day.addDays(1)}); // after the range
        addOrder({QStringLiteral("己"), {}, T, T, "1", "1", "0", day.addDays(-1)}); // before it
        SalesSummary s(f->dm(), f->dialogs);
        s.setDocuments(documents);
        // The range includes both of its ends: from day to day still takes the orders of that day.
        QVERIFY(s.query(day, day));
        QStringList got = column(s.rows(), QStringLiteral("MC"));
        // Both lists are sorted because this test is about which orders are taken, not about their
        // order.
        got.sort();
        customers.sort();
        QCOMPARE(got, customers);
    }

    // A null name and an empty one must fall together: 3 + 4 = 7 pieces, 200.5 + 300 = 500.5 in
    // amount and 20 + 0 = 20 owed. The two orders of 张三 make the other group, 100 + 50 = 150.
    void ordersWithoutAPhotographerFormOneGroup()
    {
        const QString T = QStringLiteral("T");
        addOrder({QStringLiteral("甲"), QStringLiteral("张三"), T, T, "2", "100", "10", {}});
        addOrder({QStringLiteral("乙"), QVariant(), T, T, "3", "200.5", "20", {}});
        addOrder({QStringLiteral("丙"), QString(QStringLiteral("")), T, T, "4", "300", "0", {}});
        addOrder({QStringLiteral("丁"), QStringLiteral("张三"), T, T, "1", "50", "5", {}});
        SalesSummary s(f->dm(), f->dialogs);
        QCOMPARE(s.rows().headerData(0, Qt::Horizontal).toString(), QStringLiteral("客户"));
        // The first column's heading follows the grouping at once, before a query has run.
        s.setGrouping(QStringLiteral("摄影师"));
        QCOMPARE(s.rows().headerData(0, Qt::Horizontal).toString(), QStringLiteral("摄影师"));
        QVERIFY(s.query(day, day));
        // The group without a name sorts first, so the checks below find it in row 0 and 张三 in row
        // 1.
        QCOMPARE(column(s.rows(), QStringLiteral("MC")), (QStringList{QString(), "张三"}));
        QCOMPARE(s.rows().value(0, QStringLiteral("ZSL")).value<Decimal>(), dec("7"));
        QCOMPARE(s.rows().value(0, QStringLiteral("ZJE")).value<Decimal>(), dec("500.5"));
        QCOMPARE(s.rows().value(0, QStringLiteral("QK")).value<Decimal>(), dec("20"));
        QCOMPARE(s.rows().value(1, QStringLiteral("ZJE")).value<Decimal>(), dec("150"));
        // The same amounts as text: the value 500.5 compared above is shown with two decimals.
        QCOMPARE(column(s.rows(), QStringLiteral("ZJE")), (QStringList{"500.50", "150.00"}));

        // The chart: one bar per group with its amount, titled by the grouping.
        const auto bars = s.bars();
        QCOMPARE(bars.size(), 2);
        // The bars keep the order of the rows, so index 1 is again 张三.
        QCOMPARE(bars[1].first, QStringLiteral("张三"));
        QCOMPARE(bars[1].second, dec("150"));
        QCOMPARE(s.chartTitle(), QStringLiteral("按摄影师统计"));
    }

    void everyGroupingTotalsByItsColumn_data()
    {
        QTest::addColumn<QString>("grouping");
        QTest::addColumn<QString>("column");
        // Each grouping label with the column of XSD_ZB it should total by. The labels are not
        // Latin-1 and must be read as UTF-8.
        const char* const pairs[][2] = {{"客户", "KHMC"},  {"接单人", "JBR"},    {"制单人", "ZDR"},
                                        {"摄影师", "SYR"}, {"摄影助理", "SYZL"}, {"设计师", "HQR"},
                                        {"化妆师", "HZR"}};
        for (const auto& p : pairs)
            QTest::newRow(p[0]) << QString::fromUtf8(p[0]) << QString::fromLatin1(p[1]);
    }
    void everyGroupingTotalsByItsColumn()
    {
        QFETCH(QString, grouping);
        QFETCH(QString, column);
        QCOMPARE(SalesSummary::groupingColumn(grouping), column);
        // Three equal orders, X001 to X003, so that the split between the names below decides the
        // totals.
        for (int i = 0; i < 3; ++i)
            addOrder({QStringLiteral("客"),
                      {},
                      QStringLiteral("T"),
                      QStringLiteral("T"),
                      "1",
                      "10",
                      "0",
                      {}});
        // A column name cannot be bound as a parameter, so it is put into the statement text; it
        // comes from the fixed table above. X002 and X003 get 王五, 10 + 10 = 20, and X001 gets 李四
        // with 10.
        f->store().execute(
            QStringLiteral("UPDATE XSD_ZB SET %1 = ? WHERE ID <> 'X001'").arg(column),
            {QStringLiteral("王五")});
        f->store().execute(QStringLiteral("UPDATE XSD_ZB SET %1 = ? WHERE ID = 'X001'").arg(column),
                           {QStringLiteral("李四")});
        SalesSummary s(f->dm(), f->dialogs);
        s.setGrouping(grouping);
        QVERIFY(s.query(day, day));
        // this-> is needed because the fetched variable column hides the helper of the same name.
        QCOMPARE(this->column(s.rows(), QStringLiteral("MC")), (QStringList{"李四", "王五"}));
        QCOMPARE(this->column(s.rows(), QStringLiteral("ZJE")), (QStringList{"10.00", "20.00"}));
        QCOMPARE(s.chartTitle(), QStringLiteral("按") + grouping + QStringLiteral("统计"));
    }

    void theSummaryPrintsThroughItsTemplateOrAsATable()
    {
        addOrder({QStringLiteral("甲乙丙"),
                  {},
                  QStringLiteral("T"),
                  QStringLiteral("T"),
                  "2",
                  "123.45",
                  "0",
                  {}});
        SalesSummary s(f->dm(), f->dialogs);
        QVERIFY(s.query(day, day));
        // The names XSD_HZ, kdHZ and kdrq1 are how a report template addresses the data, so
        // renaming one in the code would break the templates that use it.
        const ReportData data = s.reportData();
        const ReportDataset* rows = data.dataset(QStringLiteral("XSD_HZ"));
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->value(0, QStringLiteral("MC")).toString(), QStringLiteral("甲乙丙"));
        QCOMPARE(data.variable(QStringLiteral("kdHZ"))->toString(), QStringLiteral("客户"));
        QCOMPARE(data.variable(QStringLiteral("kdrq1"))->toDate(), day);

        Presenter presenter;
        // The presenter is a local variable while the fixture outlives the test body, so it is
        // taken out again right after printing; otherwise a pointer to a dead object would remain.
        f->dm().setReportPresenter(&presenter);
        f->store().execute(QStringLiteral("DELETE FROM GG_DJ WHERE DM = 'bb_xsd_HZ'"));
        s.print(); // no template row: the plain table
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        const QString all = presenter.previewed.first().texts().join(u'|');
        QVERIFY2(all.contains(QStringLiteral("甲乙丙")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("123.45")), qPrintable(all));
        QVERIFY2(all.contains(SalesSummary::Title), qPrintable(all));

        const QString file = f->folder().filePath(QStringLiteral("业绩.xlsx"));
        // BM 000 is the user that init logged in, so the change applies to the one who exports.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = '18,' WHERE BM = '000'"));
        // The scripted dialogs hand over this path in place of a file dialog, and the workbook is
        // then read back from it.
        f->dialogs.textAnswers = {file};
        QVERIFY(s.exportRows());
        const WorkbookCells book = readWorkbookCells(file);
        QCOMPARE(book.error, QString());
        // Looks through the cell values without fixing a position, so the layout of the sheet may
        // change.
        QVERIFY(book.values.values().contains(QStringLiteral("甲乙丙")));
    }

    // Both objects first query successfully, then lose their table. The failed query must return
    // false, add one dialog entry and leave the earlier result in place.
    void aStoreErrorIsShownAndTheRowsStay()
    {
        addOrder({QStringLiteral("甲"),
                  {},
                  QStringLiteral("T"),
                  QStringLiteral("T"),
                  "1",
                  "1",
                  "0",
                  {}});
        SalesSummary s(f->dm(), f->dialogs);
        QVERIFY(s.query(day, day));
        ProductRanking r(f->dm(), f->dialogs);
        // X001 is the order added above, the first one after init's reset.
        addLine(QStringLiteral("X001"), QStringLiteral("P1"), "1", "5", "1");
        QVERIFY(r.query(day, day));
        // The lines go first, while the heads are still there, so the ranking fails on its own and
        // its entry can be counted before the summary's.
        f->store().execute(QStringLiteral("DROP TABLE XSD_MX"));
        QVERIFY(!r.query(day, day));
        QCOMPARE(r.products().size(), size_t(1));
        QCOMPARE(f->dialogs.entries.size(), 1);
        f->store().execute(QStringLiteral("DROP TABLE XSD_ZB"));
        QVERIFY(!s.query(day, day));
        QCOMPARE(s.rows().rowCount(), 1);
        // One entry for each failed query, and none from the successful ones before them.
        QCOMPARE(f->dialogs.entries.size(), 2);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
    }

    // B2 is sold on both ends of the range: 2 + 1 = 3 pieces, 40 + 20 = 60 in amount, 15 + 5 = 20
    // in profit. The unapproved order has just YYSH, which is not enough for the ranking.
    void theRankingSumsTheApprovedOrdersOfTheRangeByProduct()
    {
        const QString T = QStringLiteral("T");
        const QString a = addOrder({QStringLiteral("甲"), {}, T, T, "1", "1", "0", {}});
        const QString b =
            addOrder({QStringLiteral("乙"), {}, T, T, "1", "1", "0", day.addDays(-2)});
        const QString unapproved =
            addOrder({QStringLiteral("丙"), {}, T, QString(), "1", "1", "0", {}});
        const QString later =
            addOrder({QStringLiteral("丁"), {}, T, T, "1", "1", "0", day.addDays(1)});
        addLine(a, QStringLiteral("B2"), "2", "40", "15");
        addLine(a, QStringLiteral("A1"), "1", "10.5", "3");
        addLine(b, QStringLiteral("B2"), "1", "20", "5");
        // The large figures make a wrongly counted line plain: A1 would show 101 pieces where 1 is
        // expected.
        addLine(unapproved, QStringLiteral("A1"), "100", "1000", "100");
        addLine(later, QStringLiteral("A1"), "100", "1000", "100");
        ProductRanking r(f->dm(), f->dialogs);
        QVERIFY(r.query(day.addDays(-2), day));
        // A1 comes first although B2 was written first, since a query lists the products by code.
        QCOMPARE(column(r.rows(), QStringLiteral("SPBM")), (QStringList{"A1", "B2"}));
        QCOMPARE(column(r.rows(), QStringLiteral("SXSL")), (QStringList{"1", "3"}));
        QCOMPARE(column(r.rows(), QStringLiteral("SXJE")), (QStringList{"10.50", "60.00"}));
        QCOMPARE(column(r.rows(), QStringLiteral("SXML")), (QStringList{"3.00", "20.00"}));
        QCOMPARE(column(r.rows(), QStringLiteral("SCCJ")), (QStringList{QString(), QString()}));
        QCOMPARE(column(r.rows(), QStringLiteral("MC")), (QStringList{QString(), QString()}));
    }

    void longCodesAndNamesAreCutToTheirFields()
    {
        const QString order = addOrder({QStringLiteral("甲"),
                                        {},
                                        QStringLiteral("T"),
                                        QStringLiteral("T"),
                                        "1",
                                        "1",
                                        "0",
                                        {}});
        // The code has 12 characters and is cut to 10, the name has 23 and is cut to 20, and the
        // 13 digits of TXM are cut to 10. The name shows that the limit counts characters and not
        // bytes, as each of these takes three bytes in UTF-8.
        addLine(order, QStringLiteral("ABCDEFGHIJKL"), "1", "1", "1",
                QStringLiteral("一二三四五六七八九十一二三四五六七八九十二十二"));
        ProductRanking r(f->dm(), f->dialogs);
        QVERIFY(r.query(day, day));
        QCOMPARE(column(r.rows(), QStringLiteral("SPBM")), QStringList{"ABCDEFGHIJ"});
        QCOMPARE(column(r.rows(), QStringLiteral("SPMC")),
                 QStringList{"一二三四五六七八九十一二三四五六七八九十"});
        QCOMPARE(column(r.rows(), QStringLiteral("TXM")), QStringList{"6901234567"});
    }

    void ranksAreWalkedFromTheLargest_data()
    {
        // The measure travels through the table as an int, and the test casts it back.
        QTest::addColumn<int>("measure");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("ranks");
        // amounts 100, 300, 200; quantities 1, 3, 2; profits 10, 30, 20
        QTest::newRow("销售金额排行") << int(Measure::Amount) << QStringList{"P02", "P03", "P01"}
                                      << QStringList{"1", "2", "3"};
        QTest::newRow("销售数排行") << int(Measure::Quantity) << QStringList{"P02", "P03", "P01"}
                                    << QStringList{"1", "2", "3"};
        QTest::newRow("销售利润排行") << int(Measure::Profit) << QStringList{"P02", "P03", "P01"}
                                      << QStringList{"1", "2", "3"};
    }
    void ranksAreWalkedFromTheLargest()
    {
        QFETCH(int, measure);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, ranks);
        threeProducts("100", "300", "200");
        ProductRanking r(f->dm(), f->dialogs);
        QVERIFY(r.query(day, day));
        // Ranking moves the rows as well as numbering them, so the codes and amounts change places
        // together with MC.
        r.rankBy(Measure(measure));
        QCOMPARE(column(r.rows(), QStringLiteral("SPBM")), codes);
        QCOMPARE(column(r.rows(), QStringLiteral("MC")), ranks);
        QCOMPARE(column(r.rows(), QStringLiteral("SXJE")),
                 (QStringList{"300.00", "200.00", "100.00"}));

        // A new query shows the code order again without ranks, until a
        // ranking is chosen again.
        QVERIFY(r.query(day, day));
        QCOMPARE(column(r.rows(), QStringLiteral("SPBM")), (QStringList{"P01", "P02", "P03"}));
        QCOMPARE(column(r.rows(), QStringLiteral("MC")),
                 (QStringList{QString(), QString(), QString()}));
        r.rankBy(Measure(measure));
        QCOMPARE(column(r.rows(), QStringLiteral("MC")), ranks);
    }

    // P01 and P03 tie at 200. Sorted upwards by value and then code, the products stand P02, P01,
    // P03; read from the end that gives P03 rank 1, P01 rank 2 and P02 rank 3. Equal values do not
    // share a rank.
    void equalValuesGetConsecutiveRanksTheLaterCodeFirst()
    {
        threeProducts("200", "100", "200");
        ProductRanking r(f->dm(), f->dialogs);
        QVERIFY(r.query(day, day));
        r.rankBy(Measure::Amount);
        QCOMPARE(column(r.rows(), QStringLiteral("SPBM")), (QStringList{"P03", "P01", "P02"}));
        QCOMPARE(column(r.rows(), QStringLiteral("MC")), (QStringList{"1", "2", "3"}));
    }

    void salesReturnsDoNotNetOut()
    {
        threeProducts("100", "300", "200");
        // The return is approved and dated inside the range, so neither of these can be the reason
        // it is not counted. It takes back all of P02, 3 pieces for 300, and the ranking must
        // still show 300.00 and not 0.00.
        f->store().execute(QStringLiteral("INSERT INTO XTD_ZB (ID, RQ, SH) VALUES ('T1', ?, 'T')"),
                           {day});
        f->store().execute(QStringLiteral("INSERT INTO XTD_MX (ID, SPBM, SPMC, SL, JE, ML) "
                                          "VALUES ('T1', 'P02', '品P02', 3, 300, 30)"));
        ProductRanking r(f->dm(), f->dialogs);
        QVERIFY(r.query(day, day));
        QCOMPARE(column(r.rows(), QStringLiteral("SXJE")),
                 (QStringList{"100.00", "300.00", "200.00"}));
    }

    void theRankingPrintsAsATableWithTheDateAtTheFoot()
    {
        threeProducts("100", "300", "200");
        ProductRanking r(f->dm(), f->dialogs);
        QVERIFY(r.query(day, day));
        Presenter presenter;
        f->dm().setReportPresenter(&presenter);
        r.print();
        f->dm().setReportPresenter(nullptr);
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(presenter.previewed.size(), 1);
        const PreparedReport& report = presenter.previewed.first();
        // Wider than high, so the table is laid out on a landscape page.
        QVERIFY(report.pages.first().size.width() > report.pages.first().size.height());
        const QString all = report.texts().join(u'|');
        // The title, the date, a product code, an amount and the heading of the rank column; they
        // are searched in the joined texts, so their place on the page is left open.
        for (const char* text : {"商品销售排行", "2026-03-09", "P02", "300.00", "名次"})
            QVERIFY2(all.contains(QString::fromUtf8(text)), qPrintable(all));
    }
};

// Uses the store variant of the registration because the constructor needs an engine.
QINGHE_STORE_TEST(SalesStatisticsTest)

#include "tst_sales_statistics.moc"
