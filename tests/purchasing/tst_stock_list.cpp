// The stock list's logic on both engines.
#include "foundation/row_footer.h"
#include "purchasing/stock_list.h"
#include "reports/default_templates.h"
#include "reports/engine/prepared_report.h"
#include "reports/engine/report_data.h"
#include "reports/report_presenter.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"
#include "support/workbook_cells.h"

#include <QDir>
#include <QTest>

// Checks the stock list without its window, on the engine handed to the constructor. init()
// inserts four products whose categories and stock differ, so category, zero-stock and text
// filters each give a recognisable set of codes. Most tests call list() to load the rows and then
// read them through listed(); others follow the same rows into footers, printed pages and an
// exported workbook. Column rights are changed in the employee's row and take effect through
// applyRights().
class StockListTest : public QObject
{
    Q_OBJECT
public:
    explicit StockListTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Keeps the three stock figures consistent at an average cost of 2: a stock of 3 gets a value
    // of 6. Names are read as UTF-8 because they hold Chinese text; codes and initials are plain
    // Latin.
    void addProduct(const char* code, const char* name, const char* jp, const char* category,
                    int stock)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LB, KCSL, KCJE, CBJJ) "
                                          "VALUES (?, ?, ?, ?, ?, ?, 2)"),
                           {QString::fromLatin1(code), QString::fromUtf8(name),
                            QString::fromLatin1(jp), QString::fromLatin1(category), stock,
                            stock * 2});
    }
    // Returns the product codes in the order shown. Row numbers of the filtered view are
    // translated to source rows first, because the two differ as soon as the filter drops a row.
    QStringList listed(StockList& list)
    {
        list.rows().fetchAll();
        QStringList codes;
        for (int row = 0; row < list.shown().rowCount(); ++row)
            codes << list.rows()
                         .value(list.shown().sourceRowOf(row), QStringLiteral("BM"))
                         .toString();
        return codes;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Employee 001 is stored and logged in with the same rights; the tests on rights later
        // change only the stored row.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-10,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-10,"));
        addProduct("0101", "相框", "XK", "01", 3);
        // Category 0101 lies under 01, so a search for 01 has to find this product too.
        addProduct("010101", "小相框", "XXK", "0101", 2);
        // The Latin letters in the name let the filter test find a match in the name alone, and
        // stock 0 makes this the product that the zero-stock switch shows or hides.
        addProduct("0201", "相册ab", "XC", "02", 0);
        addProduct("0301", "冲印", "CY", "03", 5);
    }
    void cleanup() { f.reset(); }

    void categoriesMatchByPrefixAndZeroStockIsLeftOut()
    {
        StockList list(f->dm(), f->dialogs);
        list.list(StockList::allCategories(), false);
        QCOMPARE(listed(list), (QStringList{"0101", "010101", "0301"}));
        // Both LB 01 and LB 0101 begin with "01"; 02 and 03 do not.
        list.list(QStringLiteral("01"), false);
        QCOMPARE(listed(list), (QStringList{"0101", "010101"}));
        list.list(QStringLiteral("02"), false);
        // The only product in category 02 has no stock, so the list is empty until zero stock is
        // asked for.
        QCOMPARE(listed(list), QStringList());
        list.list(QStringLiteral("02"), true);
        QCOMPARE(listed(list), QStringList{"0201"});
        list.list(StockList::allCategories(), true);
        QCOMPARE(listed(list).size(), 4);
    }

    // Each text can match in one place only: "ab" in a name, "xk" in the initials XK and XXK,
    // "0301" in a code. An empty text lifts the filter.
    void theFilterLooksInCodeNameAndInitials()
    {
        StockList list(f->dm(), f->dialogs);
        // Zero stock is included, since otherwise 0201 could not be found by its name.
        list.list(StockList::allCategories(), true);
        list.setFilterText(QStringLiteral("ab"));
        QCOMPARE(listed(list), QStringList{"0201"});
        list.setFilterText(QStringLiteral("xk"));
        QCOMPARE(listed(list), (QStringList{"0101", "010101"}));
        list.setFilterText(QStringLiteral("0301"));
        QCOMPARE(listed(list), QStringList{"0301"});
        list.setFilterText(QString());
        QCOMPARE(listed(list).size(), 4);
    }

    // Number 10 opens the cost column and 11 the value column, independently. The last row lists
    // 11 before 10, so the order must not matter.
    void costAndValueColumnsFollowTheRights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("costShown");
        QTest::addColumn<bool>("valueShown");
        QTest::newRow("none") << "QX-" << false << false;
        QTest::newRow("cost") << "QX-10," << true << false;
        QTest::newRow("value") << "QX-11," << false << true;
        QTest::newRow("both") << "QX-11,10," << true << true;
    }
    void costAndValueColumnsFollowTheRights()
    {
        QFETCH(QString, rights);
        QFETCH(bool, costShown);
        QFETCH(bool, valueShown);
        // The login was made with "QX-10,", yet the row "none" expects no cost column, so the
        // rights have to be read from the store and not from the login.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = ? WHERE BM = '001'"), {rights});
        StockList list(f->dm(), f->dialogs);
        list.applyRights();
        QCOMPARE(!list.rows().column(list.rows().fieldIndex(QStringLiteral("CBJJ"))).hidden,
                 costShown);
        QCOMPARE(!list.rows().column(list.rows().fieldIndex(QStringLiteral("KCJE"))).hidden,
                 valueShown);
    }

    void columnsWithheldByARightAreNeitherPrintedNorGiven_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("value");
        QTest::newRow("none") << "QX-" << false << false;
        QTest::newRow("cost") << "QX-10," << true << false;
        QTest::newRow("value") << "QX-11," << false << true;
        QTest::newRow("both") << "QX-11,10," << true << true;
    }
    // Follows the two restricted columns along three ways out of the list: the report's data, the
    // printed pages with and without a template, and the exported workbook. Hiding a column on
    // screen is not enough if its figures still leave by one of these.
    void columnsWithheldByARightAreNeitherPrintedNorGiven()
    {
        QFETCH(QString, rights);
        QFETCH(bool, cost);
        QFETCH(bool, value);
        // "18" lets the list be exported too.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = ? WHERE BM = '001'"),
                           {QString(rights + QStringLiteral("18,"))});
        // Figures found nowhere else in the list: 7.77 each, 23.31 + 15.54 + 38.85 = 77.70.
        f->store().execute(QStringLiteral("UPDATE BM_SP SET CBJJ = 7.77, KCJE = KCSL * 7.77"));
        // The address of the default template is taken from the store and the template is
        // installed in the print folder, so the first print below finds one.
        const auto dz =
            f->store().scalar(QStringLiteral("SELECT DZ FROM GG_DJ WHERE DM = 'kc_kcdtb'"));
        QVERIFY(!dz.toString().isEmpty());
        QVERIFY(QDir().mkpath(f->context().folder.printFormatFolder()));
        defaulttemplates::install(f->context().folder.printFormatFolder(),
                                  {{QStringLiteral("kc_kcdtb"), dz.toString()}});
        // Stands in for the preview window: it keeps a copy of each report, so the pages can be
        // searched after printing.
        struct Presenter : ReportPresenter
        {
            QList<PreparedReport> previewed;
            bool preview(const PreparedReport& report) override
            {
                previewed << report;
                return false;
            }
            bool printDirectly(const PreparedReport&) override { return false; }
        } presenter;
        f->dm().setReportPresenter(&presenter);
        StockList list(f->dm(), f->dialogs);
        list.applyRights();
        list.list(StockList::allCategories(), false);

        const ReportData data = list.reportData();
        const ReportDataset* rows = data.dataset(QStringLiteral("BM_SP"));
        QVERIFY(rows);
        // columnIndex() is negative for a column that is not there, so a withheld column must be
        // absent from the data and not merely empty.
        QCOMPARE(rows->columnIndex(QStringLiteral("CBJJ")) >= 0, cost);
        QCOMPARE(rows->columnIndex(QStringLiteral("KCJE")) >= 0, value);
        QVERIFY(rows->columnIndex(QStringLiteral("KCSL")) >= 0);

        list.print(); // the default template
        // Without this row the same print() call takes the path without a template. It has to come
        // after the first print, which needs the row.
        f->store().execute(QStringLiteral("DELETE FROM GG_DJ WHERE DM = 'kc_kcdtb'"));
        list.print(); // the ready-made table
        // The presenter is a local object, so the data module must let go of it before the
        // function ends.
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 2);
        for (const PreparedReport& report : std::as_const(presenter.previewed)) {
            QStringList texts;
            for (const PreparedPage& page : report.pages)
                for (const PreparedElement& e : page.elements)
                    texts << e.text;
            // The separator keeps neighbouring texts apart, so two of them cannot join into a
            // figure that was not printed.
            const QString all = texts.join(u'|');
            QVERIFY2(all.contains(QStringLiteral("相框")), qPrintable(all));
            // The total 77.70 does not contain "7.77", so a printed value cannot pass for a
            // printed cost.
            QCOMPARE(all.contains(QStringLiteral("7.77")), cost);
            for (const char* figure : {"23.31", "15.54", "38.85"})
                QCOMPARE(all.contains(QLatin1String(figure)), value);
            // The addresses are compared to pick out the first report, the one printed with the
            // template.
            if (&report == &presenter.previewed.first()) { // the template's total
                QCOMPARE(all.contains(QStringLiteral("77.70")), value);
                if (!value) // not even a made-up one
                    QVERIFY2(!all.contains(QStringLiteral("0.00")), qPrintable(all));
            }
        }

        const QString file = f->folder().filePath(QStringLiteral("库存.xlsx"));
        // The prepared answer to the file name question, so the export runs without a dialog.
        f->dialogs.textAnswers = {file};
        QVERIFY(list.exportRows());
        const WorkbookCells book = readWorkbookCells(file);
        QCOMPARE(book.error, QString());
        const QStringList cells = book.values.values();
        QVERIFY(cells.contains(QStringLiteral("相框")));
        QCOMPARE(cells.contains(QStringLiteral("成本均价")), cost);
        QCOMPARE(cells.contains(QStringLiteral("库存金额")), value);
        bool anyCost = false;
        // Comparing the beginning is enough, so a cell with further digits, such as 7.7700, counts
        // as well.
        for (const QString& cell : cells)
            anyCost = anyCost || cell.startsWith(QStringLiteral("7.77"));
        QCOMPARE(anyCost, cost);
    }

    // Three products are in stock, and their quantities add up to 3 + 2 + 5 = 10.
    void footersCountAndSumTheListedRows()
    {
        StockList list(f->dm(), f->dialogs);
        list.list(StockList::allCategories(), false);
        list.rows().fetchAll();
        RowFooter footer(&list.shown());
        QCOMPARE(footer.text(list.rows().fieldIndex(QStringLiteral("BM"))),
                 QStringLiteral("合计:(3条)"));
        QCOMPARE(footer.sum(list.rows().fieldIndex(QStringLiteral("KCSL"))),
                 *Decimal::parse(QStringLiteral("10")));
        // The filter does not recompute them.
        list.setFilterText(QStringLiteral("0301"));
        // One row is shown now, but the footer keeps the count of 3.
        QCOMPARE(footer.text(list.rows().fieldIndex(QStringLiteral("BM"))),
                 QStringLiteral("合计:(3条)"));
    }

    // A missing template must not stop printing: exactly one preview has to arrive.
    void printFallsBackToATableWithoutTemplate()
    {
        f->store().execute(QStringLiteral("DELETE FROM GG_DJ WHERE DM = 'kc_kcdtb'"));
        struct Presenter : ReportPresenter
        {
            int previews = 0;
            bool preview(const PreparedReport&) override
            {
                ++previews;
                return false;
            }
            bool printDirectly(const PreparedReport&) override { return false; }
        } presenter;
        f->dm().setReportPresenter(&presenter);
        StockList list(f->dm(), f->dialogs);
        list.list(StockList::allCategories(), false);
        list.print();
        QCOMPARE(presenter.previews, 1);
        f->dm().setReportPresenter(nullptr);
    }
};

// Registered through the store macro because the constructor takes the engine to run on.
QINGHE_STORE_TEST(StockListTest)
#include "tst_stock_list.moc"
