// The quick table print through the data module: its looks, footers,
// paper and orientation, and the preview it is handed to.
#include "foundation/decimal.h"
#include "masterdata/product_list.h"
#include "report_test_support.h"
#include "reports/engine/report_fonts.h"
#include "reports/engine/report_renderer.h"
#include "reports/print_table.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows count from 1: row 1 has code 0001, barcode 6901 and amount 10.00, row 200 the amount
// 2000.00. The barcode column is marked as not shown, so its values must not appear in a print.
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

// A table of a code column, a name and `figures` columns of money.
ReportDataset wide(int figures, int rows)
{
    QList<ReportDataset::Column> columns{
        {QStringLiteral("BM"), QStringLiteral("商品编码"), {}, true},
        {QStringLiteral("MC"), QStringLiteral("商品名称"), {}, true}};
    for (int c = 0; c < figures; ++c)
        columns.append({QStringLiteral("J%1").arg(c), QStringLiteral("售价%1").arg(c),
                        QStringLiteral("#0.00"), true});
    ReportDataset d(QStringLiteral("BM_SP"), columns);
    for (int r = 0; r < rows; ++r) {
        QVariantList values{QStringLiteral("SP%1").arg(r, 4, 10, QLatin1Char('0')),
                            QStringLiteral("水晶相册%1").arg(r)};
        // The value is made of 1, the column and the row, so column 3 of row 12 holds 1312.50. The
        // tests rebuild the expected figures by the same rule.
        for (int c = 0; c < figures; ++c)
            values << QVariant::fromValue(
                *Decimal::parse(QStringLiteral("1%1%2.50").arg(c).arg(r)));
        d.addRow(values);
    }
    return d;
}

// The whole text must be a number, with or without a sign and decimals. A code of digits such as
// 0001 counts as a figure too; SP0000 does not.
bool isFigure(const QString& text)
{
    static const QRegularExpression figure(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return figure.match(text).hasMatch();
}

// Every figure of the report lies on one line inside its cell.
QString figureThatDoesNotFit(const PreparedReport& report)
{
    // Font metrics are in dots and the rectangles in millimetres; dividing by this brings both to
    // one unit.
    const double perMm = reportMetricsDotsPerMm();
    for (const PreparedPage& page : report.pages)
        for (const PreparedElement& e : page.elements) {
            if (e.kind != PreparedElement::Kind::Text || !isFigure(e.text))
                continue;
            // The width of the text on a single line plus the padding on both sides, which is the
            // least a cell must offer.
            const double needed =
                reportMetrics(e.font).horizontalAdvance(e.text) / perMm + 2 * TextPaddingX;
            // A clipped figure counts as not fitting even if the widths agree. The first misfit
            // ends the search with its measures; an empty result means that every figure fits.
            if (needed > e.rect.width() || e.clip)
                return QStringLiteral("%1 needs %2 mm in %3 mm")
                    .arg(e.text)
                    .arg(needed)
                    .arg(e.rect.width());
        }
    return {};
}

// The whole figures in a page of pdftotext output.
QStringList figuresIn(const QString& page)
{
    // The look-around stops a match from starting or ending inside a longer number, so a figure
    // with three decimals is not taken for one with two.
    static const QRegularExpression figure(QStringLiteral("(?<![0-9.])[0-9]+\\.[0-9]{2}(?![0-9])"));
    QStringList found;
    for (auto it = figure.globalMatch(page); it.hasNext();)
        found << it.next().captured();
    return found;
}

// Returns the first element with exactly this text, or null. The pointer leads into the page, so
// the report must stay alive while it is used.
const PreparedElement* findText(const PreparedPage& page, const QString& text)
{
    for (const PreparedElement& e : page.elements)
        if (e.text == text)
            return &e;
    return nullptr;
}

} // namespace

// Most tests call PrintTable on the data module and then read the report that arrived in
// presenter.previewed, looking at its elements or writing it to a PDF and reading the text back.
// The two that concern the template or the layout alone build it directly from TablePrintOptions.
// Elements show fonts, alignment and rectangles; the PDF shows what really comes out on paper.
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
        // Starts each data row with empty lists, so previewed.first() is the report of the current
        // call.
        presenter = RecordingPresenter();
        f->dm().setReportPresenter(&presenter);
    }
    // Drops the data module while the presenter it was given still exists; as a later member,
    // presenter would otherwise be destroyed before f.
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
        // The prefix is set before the page number with four blanks between them. Landscape swaps
        // the sides of the sheet.
        QTest::newRow("prefixed footer, landscape")
            << "2024-11-18" << true << 9 << "2024-11-18    第1页" << QSizeF(297, 210);
        QTest::newRow("brackets in the prefix print as written")
            << "[备注]" << false << 9 << "[备注]    第1页" << QSizeF(210, 297);
        // Code 11 is the small sheet of 148 by 210, here turned to 210 by 148. Code 256 in the
        // next row falls back to the size of code 9.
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
        // The page number must begin within the last 25 mm, so on an upright A4 sheet below 272.
        QVERIFY(number->rect.top() > size.height() - 25); // at the foot of the sheet
    }

    void looks_data()
    {
        QTest::addColumn<int>("titleAlignment");
        QTest::addColumn<int>("headerAlignment");
        QTest::addColumn<int>("titleAlign");
        QTest::addColumn<int>("headerAlign");
        // 0 is left, 1 is centre, and other numbers such as 2 and 7 mean right. The mixed row
        // proves that title and header are set independently.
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
        // The alignment of the header line comes before that of the title in the argument list;
        // both are plain ints, so a swap would still compile.
        f->dm().PrintTable(QStringLiteral("商品资料"), QStringLiteral("类别：全部"), {},
                           headerAlignment, titleAlignment, false, 9, stock(2));
        const PreparedPage& page = presenter.previewed.first().pages.first();
        const PreparedElement* title = findText(page, QStringLiteral("商品资料"));
        QVERIFY(title);
        QCOMPARE(int(title->align), titleAlign);
        QVERIFY(title->font.bold());
        // Pixels become points at 96 to the inch: 20 × 72 / 96 = 15, and likewise 14 pixels make
        // the 10.5 of the cells below.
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
        // Each cell draws all four sides of its frame.
        QCOMPARE(cell->frame, Frame::all());
    }

    void columnsAndPages()
    {
        f->dm().PrintTable(QStringLiteral("库存明细表"), {}, {}, 0, 0, true, 9, stock(200));
        const PreparedReport& report = presenter.previewed.first();
        // Enough pages to have a first, a last and some between, as the checks below treat the
        // first page differently.
        QVERIFY(report.pages.size() > 3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
        QVERIFY(reportrender::writePdf(report, pdf));
        const auto pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) must be installed for the report tests");
        QCOMPARE(pages->size(), report.pages.size());
        // Column headings and page number must be on every page, the table's title on the first
        // alone.
        for (int p = 0; p < pages->size(); ++p) {
            const QString& text = pages->at(p);
            for (const QString& title : {QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                         QStringLiteral("库存金额")})
                QVERIFY2(text.contains(title), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("条形码"))); // hidden columns stay out
            // 6901 begins the barcode of row 1, so this catches the hidden values and not just
            // their heading.
            QVERIFY(!text.contains(QStringLiteral("6901")));
            QVERIFY(text.contains(QStringLiteral("第%1页").arg(p + 1)));
            QCOMPARE(text.count(QStringLiteral("库存明细表")), p == 0 ? 1 : 0);
        }
        // Row 200 holds 200 × 10, printed with the two decimals of its format.
        QVERIFY(pages->last().contains(QStringLiteral("2000.00"))); // the column's own format
        // The blank or line break after the 1 matters: without it 水晶相册10 would satisfy the check
        // as well.
        QVERIFY(pages->first().contains(QStringLiteral("水晶相册1 ")) ||
                pages->first().contains(QStringLiteral("水晶相册1\n")));
    }

    void columnsFillTheLine()
    {
        const ReportTemplate t = tablePrintTemplate(
            TablePrintOptions{QStringLiteral("x"), {}, {}, 0, 0, false, 9}, stock(5));
        const ReportBand* data = t.band(BandType::MasterData);
        QVERIFY(data);
        // Three of the four columns of stock are shown; the barcode gets no item.
        QCOMPARE(data->items.size(), 3);
        // The last column must end exactly at the printable width, so the columns together leave
        // no gap at the right edge.
        QCOMPARE(data->items.last().rect.right(), t.page.printableSize().width());
        QCOMPARE(data->items.last().align, HAlign::Right); // numbers to the right
        QCOMPARE(data->items.first().align, HAlign::Left); // codes are text
    }

    // The rows follow the order in which room is sought. 4 figure columns fit at full size, 11
    // need a smaller font, and 14 need the sheet turned, which brings the full size back. At 20
    // and 40 the turned sheet and the smaller font are not enough, and the columns go onto two or
    // three runs of pages.
    void wideTablesShrinkTurnThenSpreadButNeverCutAFigure_data()
    {
        QTest::addColumn<int>("figures");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<int>("runs"); // runs of pages the columns are spread over
        QTest::newRow("fits as it is") << 4 << true << false << 1;
        QTest::newRow("a smaller font") << 11 << true << true << 1;
        QTest::newRow("landscape") << 14 << false << false << 1;
        QTest::newRow("spread over two runs") << 20 << false << true << 2;
        QTest::newRow("spread over three runs") << 40 << false << true << 3;
    }
    void wideTablesShrinkTurnThenSpreadButNeverCutAFigure()
    {
        QFETCH(int, figures);
        QFETCH(bool, portrait);
        QFETCH(bool, smaller);
        QFETCH(int, runs);
        const int rows = 60;
        f->dm().PrintTable(QStringLiteral("商品资料"), {}, {}, 0, 0, false, 9, wide(figures, rows));
        QCOMPARE(presenter.previewed.size(), 1);
        const PreparedReport& report = presenter.previewed.first();
        // The orientation is read from the sheet itself: upright when it is narrower than high.
        QCOMPARE(report.pages.first().size.width() < report.pages.first().size.height(), portrait);
        // The code cell of the first row stands for the font of the table body: 10.5 points is the
        // full size, 7.5 the lower limit.
        const PreparedElement* code = findText(report.pages.first(), QStringLiteral("SP0000"));
        QVERIFY(code);
        QVERIFY(code->font.pointSizeF() >= 7.5); // never below 10 pixels
        QCOMPARE(code->font.pointSizeF() < 10.5, smaller);
        QCOMPARE(figureThatDoesNotFit(report), QString());

        // On paper: every figure is there whole, each row of a run in one
        // line; the runs follow each other, the first column repeated.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
        QVERIFY(reportrender::writePdf(report, pdf));
        const auto pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) must be installed for the report tests");
        QCOMPARE(pages->size(), report.pages.size());
        QStringList printed;
        int codes = 0;
        for (int p = 0; p < pages->size(); ++p) {
            printed << figuresIn(pages->at(p));
            // The codes run from SP0000 to SP0059, so SP00 occurs once in each. As every run
            // repeats the code column, 60 rows over two runs give 120 codes and over three runs
            // 180.
            codes += pages->at(p).count(QStringLiteral("SP00"));
            QVERIFY2(pages->at(p).contains(QStringLiteral("第%1页").arg(p + 1)),
                     qPrintable(pages->at(p)));
        }
        QStringList expected;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < figures; ++c)
                expected << QStringLiteral("1%1%2.50").arg(c).arg(r);
        // Spreading changes the order in which figures are printed, so both lists are sorted.
        // Equal values stay in them and are counted: column 1 of row 12 and column 11 of row 2
        // both give 1112.50, and losing either would show.
        printed.sort();
        expected.sort();
        QCOMPARE(printed, expected);
        QCOMPARE(codes, rows * runs);
    }

    void textThatCannotWrapIsCutWithAMark()
    {
        ReportDataset d(QStringLiteral("rows"),
                        {{QStringLiteral("BM"), QStringLiteral("编码"), {}, true},
                         {QStringLiteral("MC"), QStringLiteral("名称"), {}, true}});
        // Eighty letters without a place to break, while the Chinese text in the next row can
        // break between its characters.
        d.addRow({QStringLiteral("A1"), QString(80, u'W')});
        d.addRow({QStringLiteral("A2"), QStringLiteral("很长的中文名称会自动换行而不会被截断")});
        // Fourteen money columns press the name column until its texts no longer fit on a line.
        // They are added after the rows, so their cells are filled afterwards, from index 2 on.
        for (int c = 0; c < 14; ++c)
            d.addColumn({QStringLiteral("J%1").arg(c), QStringLiteral("金额"),
                         QStringLiteral("#0.00"), true});
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 14; ++c)
                d.setValue(r, 2 + c,
                           QVariant::fromValue(*Decimal::parse(QStringLiteral("123456.78"))));
        const PreparedReport report =
            prepareTablePrint(TablePrintOptions{QStringLiteral("x"), {}, {}, 0, 0, false, 9}, d);
        // Shortening is for texts; the amounts beside them must still be whole.
        QCOMPARE(figureThatDoesNotFit(report), QString());
        const QStringList texts = report.texts();
        bool cut = false;
        // A cut text keeps its beginning, ends in an ellipsis and is shorter than the 80 letters
        // given.
        for (const QString& t : texts)
            cut = cut || (t.startsWith(QStringLiteral("WWW")) && t.endsWith(QChar(0x2026)) &&
                          t.size() < 80);
        QVERIFY2(cut, qPrintable(texts.join(u'|')));
        // The wrapped name remains one text with all its characters.
        QVERIFY(texts.contains(QStringLiteral("很长的中文名称会自动换行而不会被截断")));
    }

    // Printing without a presenter must simply return. The recording presenter has been detached,
    // so it must receive nothing.
    void noPresenterNoCrash()
    {
        f->dm().setReportPresenter(nullptr);
        f->dm().PrintTable(QStringLiteral("x"), {}, {}, 0, 0, false, 9, stock(1));
        QCOMPARE(presenter.previewed.size(), 0);
    }
};

QINGHE_TEST(PrintTableTest)

// The product window's print on both engines: its real columns, read from the store.
class ProductListPrintTest : public QObject
{
    Q_OBJECT
public:
    // The engine is passed in by the registration at the end, so init builds its fixture on the
    // store under test.
    explicit ProductListPrintTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    RecordingPresenter presenter;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        presenter = RecordingPresenter();
        f->dm().setReportPresenter(&presenter);
    }
    void cleanup() { f.reset(); }

    void theProductListPrintsEveryPriceWhole()
    {
        Store& s = f->store();
        addProductCategory(s, QStringLiteral("01"), QStringLiteral("摄影"));
        // Seven prices for seven price columns, from 7.25 to 12345.67, so that short and long
        // figures meet in one row.
        const QStringList prices{"1999.00", "800.00", "12345.67", "35.50",
                                 "100.00",  "7.25",   "20.00"};
        for (int i = 0; i < 30; ++i) {
            QVariantMap more{{"XH", QStringLiteral("12寸30页")},
                             {"DW", QStringLiteral("本")},
                             {"SCCJ", QStringLiteral("附加信息%1").arg(i)},
                             {"BZ", QStringLiteral("备注")},
                             {"JP", QStringLiteral("SJXC")}};
            int k = 0;
            // Shifts the list by one for each product, so each column gets every width in turn.
            // Product 2 starts with 12345.67 in JJ, followed by 35.50 in LSJ.
            for (const char* column : {"JJ", "LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"})
                more.insert(QLatin1String(column),
                            dbValue(*Decimal::parse(prices[(i + k++) % prices.size()])));
            addProduct(s, QStringLiteral("01%1").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("水晶相册%1").arg(i), QStringLiteral("01"), more);
        }
        ProductList list(f->dm(), f->dialogs, ProductList::Layout::ProductWindow);
        // The list has to be open before it can print, as the print takes the columns and rows it
        // has read from the store.
        list.open();
        list.print(QStringLiteral("商品资料"));
        QCOMPARE(presenter.previewed.size(), 1);
        const PreparedReport& report = presenter.previewed.first();
        QCOMPARE(figureThatDoesNotFit(report), QString());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("products.pdf"));
        QVERIFY(reportrender::writePdf(report, pdf));
        const auto pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) must be installed for the report tests");
        QStringList printed;
        for (const QString& page : *pages)
            printed << figuresIn(page);
        // Repeats the rule used for filling: 30 products with 7 prices make 210 figures. A missing
        // price fails the comparison, and so does any further figure with two decimals in the
        // print.
        QStringList expected;
        for (int i = 0; i < 30; ++i)
            for (int k = 0; k < 7; ++k)
                expected << prices[(i + k) % prices.size()];
        printed.sort();
        expected.sort();
        QCOMPARE(printed, expected);
    }
};

QINGHE_STORE_TEST(ProductListPrintTest)
#include "tst_print_table.moc"
