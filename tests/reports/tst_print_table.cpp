// The quick table print through the data module: its looks, footers,
// paper and orientation, and the preview it is handed to.
#include "foundation/decimal.h"
#include "report_test_support.h"
#include "reports/engine/report_renderer.h"
#include "reports/print_table.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

ReportDataset stock(int rows)
{
    ReportDataset d(
        QStringLiteral("BM_SP"),
        {{QStringLiteral("BM"), QStringLiteral("商品编码"), {}, true},
         {QStringLiteral("MC"), QStringLiteral("商品名称"), {}, true},
         {QStringLiteral("TXM"), QStringLiteral("条形码"), {}, false},
         {QStringLiteral("KCJE"), QStringLiteral("库存金额"), QStringLiteral("#0.00"), true}});
    for (int i = 1; i <= rows; ++i)
        d.addRow({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                  QStringLiteral("水晶相册%1").arg(i), QStringLiteral("690%1").arg(i),
                  QVariant::fromValue(Decimal::fromInt(i * 10))});
    return d;
}

const PreparedElement* findText(const PreparedPage& page, const QString& text)
{
    for (const PreparedElement& e : page.elements)
        if (e.text == text)
            return &e;
    return nullptr;
}

} // namespace

class PrintTableTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    RecordingPresenter presenter;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite, false);
        QINGHE_REQUIRE_FIXTURE(f);
        presenter = RecordingPresenter();
        f->dm().setReportPresenter(&presenter);
    }
    void cleanup() { f.reset(); }

    void footersAndPaper_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("default footer, A4 portrait")
            << "" << false << 9 << "第1页" << QSizeF(210, 297);
        QTest::newRow("prefixed footer, landscape")
            << "2024-11-18" << true << 9 << "2024-11-18    第1页" << QSizeF(297, 210);
        QTest::newRow("brackets in the prefix print as written")
            << "[备注]" << false << 9 << "[备注]    第1页" << QSizeF(210, 297);
        QTest::newRow("A5 code") << "" << true << 11 << "第1页" << QSizeF(210, 148);
        QTest::newRow("unknown code is A4") << "" << false << 256 << "第1页" << QSizeF(210, 297);
    }
    void footersAndPaper()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, landscape);
        QFETCH(int, paper);
        QFETCH(QString, footer);
        QFETCH(QSizeF, size);
        f->dm().PrintTable(QStringLiteral("库存明细表"), {}, prefix, 0, 0, landscape, paper,
                           stock(3));
        QCOMPARE(presenter.previewed.size(), 1);
        const PreparedReport& report = presenter.previewed.first();
        QCOMPARE(report.pages.size(), 1);
        QCOMPARE(report.pages.first().size, size);
        const PreparedElement* number = findText(report.pages.first(), footer);
        QVERIFY(number);
        QVERIFY(number->rect.top() > size.height() - 25); // at the foot of the sheet
    }

    void looks_data()
    {
        QTest::addColumn<int>("titleAlignment");
        QTest::addColumn<int>("headerAlignment");
        QTest::addColumn<int>("titleAlign");
        QTest::addColumn<int>("headerAlign");
        QTest::newRow("left") << 0 << 0 << int(HAlign::Left) << int(HAlign::Left);
        QTest::newRow("centre") << 1 << 1 << int(HAlign::Center) << int(HAlign::Center);
        QTest::newRow("anything else right") << 2 << 7 << int(HAlign::Right) << int(HAlign::Right);
        QTest::newRow("mixed") << 1 << 0 << int(HAlign::Center) << int(HAlign::Left);
    }
    void looks()
    {
        QFETCH(int, titleAlignment);
        QFETCH(int, headerAlignment);
        QFETCH(int, titleAlign);
        QFETCH(int, headerAlign);
        f->dm().PrintTable(QStringLiteral("商品资料"), QStringLiteral("类别：全部"), {},
                           headerAlignment, titleAlignment, false, 9, stock(2));
        const PreparedPage& page = presenter.previewed.first().pages.first();
        const PreparedElement* title = findText(page, QStringLiteral("商品资料"));
        QVERIFY(title);
        QCOMPARE(int(title->align), titleAlign);
        QVERIFY(title->font.bold());
        QCOMPARE(title->font.pointSizeF(), 15.0); // 20 pixels of the screen
        QCOMPARE(title->font.family(), QStringLiteral("黑体"));
        const PreparedElement* header = findText(page, QStringLiteral("类别：全部"));
        QVERIFY(header);
        QCOMPARE(int(header->align), headerAlign);
        QVERIFY(header->rect.top() > title->rect.top());
        const PreparedElement* cell = findText(page, QStringLiteral("水晶相册1"));
        QVERIFY(cell);
        QCOMPARE(cell->font.family(), QStringLiteral("宋体"));
        QCOMPARE(cell->font.pointSizeF(), 10.5); // 14 pixels
        QCOMPARE(cell->frame, Frame::all());
    }

    void columnsAndPages()
    {
        f->dm().PrintTable(QStringLiteral("库存明细表"), {}, {}, 0, 0, true, 9, stock(200));
        const PreparedReport& report = presenter.previewed.first();
        QVERIFY(report.pages.size() > 3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
        QVERIFY(reportrender::writePdf(report, pdf));
        const auto pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) must be installed for the report tests");
        QCOMPARE(pages->size(), report.pages.size());
        for (int p = 0; p < pages->size(); ++p) {
            const QString& text = pages->at(p);
            for (const QString& title : {QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                         QStringLiteral("库存金额")})
                QVERIFY2(text.contains(title), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("条形码"))); // hidden columns stay out
            QVERIFY(!text.contains(QStringLiteral("6901")));
            QVERIFY(text.contains(QStringLiteral("第%1页").arg(p + 1)));
            QCOMPARE(text.count(QStringLiteral("库存明细表")), p == 0 ? 1 : 0);
        }
        QVERIFY(pages->last().contains(QStringLiteral("2000.00"))); // the column's own format
        QVERIFY(pages->first().contains(QStringLiteral("水晶相册1 ")) ||
                pages->first().contains(QStringLiteral("水晶相册1\n")));
    }

    void columnsFillTheLine()
    {
        const ReportTemplate t = tablePrintTemplate(
            TablePrintOptions{QStringLiteral("x"), {}, {}, 0, 0, false, 9}, stock(5));
        const ReportBand* data = t.band(BandType::MasterData);
        QVERIFY(data);
        QCOMPARE(data->items.size(), 3);
        QCOMPARE(data->items.last().rect.right(), t.page.printableSize().width());
        QCOMPARE(data->items.last().align, HAlign::Right); // numbers to the right
        QCOMPARE(data->items.first().align, HAlign::Left); // codes are text
    }

    void noPresenterNoCrash()
    {
        f->dm().setReportPresenter(nullptr);
        f->dm().PrintTable(QStringLiteral("x"), {}, {}, 0, 0, false, 9, stock(1));
        QCOMPARE(presenter.previewed.size(), 0);
    }
};

QINGHE_TEST(PrintTableTest)
#include "tst_print_table.moc"
