// The stock list's logic on both engines.
#include "foundation/row_footer.h"
#include "purchasing/stock_list.h"
#include "reports/report_presenter.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

class StockListTest : public QObject
{
    Q_OBJECT
public:
    explicit StockListTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    void addProduct(const char* code, const char* name, const char* jp, const char* category,
                    int stock)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LB, KCSL, KCJE, CBJJ) "
                                          "VALUES (?, ?, ?, ?, ?, ?, 2)"),
                           {QString::fromLatin1(code), QString::fromUtf8(name),
                            QString::fromLatin1(jp), QString::fromLatin1(category), stock,
                            stock * 2});
    }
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
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-10,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-10,"));
        addProduct("0101", "相框", "XK", "01", 3);
        addProduct("010101", "小相框", "XXK", "0101", 2);
        addProduct("0201", "相册ab", "XC", "02", 0);
        addProduct("0301", "冲印", "CY", "03", 5);
    }
    void cleanup() { f.reset(); }

    void categoriesMatchByPrefixAndZeroStockIsLeftOut()
    {
        StockList list(f->dm(), f->dialogs);
        list.list(StockList::allCategories(), false);
        QCOMPARE(listed(list), (QStringList{"0101", "010101", "0301"}));
        list.list(QStringLiteral("01"), false);
        QCOMPARE(listed(list), (QStringList{"0101", "010101"}));
        list.list(QStringLiteral("02"), false);
        QCOMPARE(listed(list), QStringList());
        list.list(QStringLiteral("02"), true);
        QCOMPARE(listed(list), QStringList{"0201"});
        list.list(StockList::allCategories(), true);
        QCOMPARE(listed(list).size(), 4);
    }

    void theFilterLooksInCodeNameAndInitials()
    {
        StockList list(f->dm(), f->dialogs);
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
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = ? WHERE BM = '001'"), {rights});
        StockList list(f->dm(), f->dialogs);
        list.applyRights();
        QCOMPARE(!list.rows().column(list.rows().fieldIndex(QStringLiteral("CBJJ"))).hidden,
                 costShown);
        QCOMPARE(!list.rows().column(list.rows().fieldIndex(QStringLiteral("KCJE"))).hidden,
                 valueShown);
    }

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
        QCOMPARE(footer.text(list.rows().fieldIndex(QStringLiteral("BM"))),
                 QStringLiteral("合计:(3条)"));
    }

    void printFallsBackToATableWithoutTemplate()
    {
        f->store().execute(QStringLiteral("DELETE FROM GG_DJ WHERE DM = 'kc_kcdtb'"));
        struct Presenter : ReportPresenter
        {
            int previews = 0;
            void preview(const PreparedReport&) override { ++previews; }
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

QINGHE_STORE_TEST(StockListTest)
#include "tst_stock_list.moc"
