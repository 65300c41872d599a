// Pages of a long table: breaks, column titles on every page, page numbers
// and totals, checked in the PDF the user would print.
#include "foundation/decimal.h"
#include "report_test_support.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_renderer.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One ruled table cell, placed relative to its band. The height of 6 equals that of the header and
// data bands, so neighbouring cells touch. With stretch set, a cell follows its row when another
// cell makes it taller; grownRowKeepsItsCellsLevel() checks this.
ReportItem cell(double x, double width, const QString& text, HAlign align = HAlign::Left)
{
    ReportItem item;
    item.rect = QRectF(x, 0, width, 6);
    item.text = text;
    item.frame = Frame::all();
    item.align = align;
    item.stretch = true;
    return item;
}

/// A title, ruled column titles, one row per line, a total and page numbers.
ReportTemplate lineList()
{
    ReportTemplate report;
    report.title = QStringLiteral("商品清单");
    ReportBand title{BandType::ReportTitle, 14, {}, {}};
    ReportItem heading;
    heading.rect = QRectF(0, 0, 190, 12);
    heading.text = QStringLiteral("商品清单");
    heading.font = FontSpec{QStringLiteral("黑体"), 16, true};
    heading.align = HAlign::Center;
    title.items.append(heading);
    ReportBand header{BandType::ColumnHeader, 6, {}, {}};
    // The widths 30 + 100 + 60 fill the 190 of the title, and the data cells below repeat the same
    // positions so that the rules line up.
    header.items = {cell(0, 30, QStringLiteral("行号")), cell(30, 100, QStringLiteral("商品名称")),
                    cell(130, 60, QStringLiteral("金额"))};
    ReportBand data{BandType::MasterData, 6, QStringLiteral("XSD_MX"), {}};
    data.items = {cell(0, 30, QStringLiteral("[LINE#]")),
                  cell(30, 100, QStringLiteral("[XSD_MX.SPMC]")),
                  cell(130, 60, QStringLiteral("[XSD_MX.JE|0.00]"), HAlign::Right)};
    // Only the name cell may set a new row height; the other two merely stretch along with it.
    data.items[1].canGrow = true;
    ReportBand footer{BandType::MasterFooter, 8, {}, {}};
    // The sum covers the whole dataset, not the rows of one page, and is printed once, after the
    // last row.
    footer.items.append(cell(0, 190, QStringLiteral("合计：[SUM(XSD_MX.JE)|0.00]"), HAlign::Right));
    ReportBand pageFooter{BandType::PageFooter, 8, {}, {}};
    ReportItem number;
    number.rect = QRectF(0, 1, 190, 6);
    number.text = QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页");
    number.align = HAlign::Center;
    pageFooter.items.append(number);
    report.bands = {title, header, data, footer, pageFooter};
    return report;
}

// Builds rows numbered from 1, each with its own number as the amount, so n rows total n(n+1)/2.
// With longEvery = 7, rows 7, 14, 21 and so on get a name too long for one line; 0 means no long
// names, and testing it first avoids a division by zero. A count of 0 still leaves a dataset with
// its columns.
ReportData lines(int count, int longEvery = 0)
{
    ReportDataset d =
        dataset(QStringLiteral("XSD_MX"), {QStringLiteral("SPMC"), QStringLiteral("JE")}, {});
    for (int i = 1; i <= count; ++i) {
        // Four digits with leading zeros, as the pattern in longTableInThePdf() expects. From row
        // 10000 on, that pattern would capture only the first four digits.
        QString name = QStringLiteral("商品R%1").arg(i, 4, 10, QLatin1Char('0'));
        if (longEvery && i % longEvery == 0)
            name += QStringLiteral(" 加长的商品说明文字，需要换行才能放下，一行放不下的说明");
        d.addRow({name, QVariant::fromValue(Decimal::fromInt(i))});
    }
    ReportData data;
    data.addDataset(d);
    return data;
}

} // namespace

// The tests share lineList() and lines() and vary the row count, the long names and the page
// bound. Only longTableInThePdf() goes as far as a written file; the others inspect the prepared
// pages directly. barcodes() uses a template with a single item instead.
class ReportLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void longTableInThePdf()
    {
        const PreparedReport report = prepareReport(lineList(), lines(200));
        // The directory is deleted together with this object, so it has to live until the PDF has
        // been read back.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        QString why;
        QVERIFY2(reportrender::writePdf(report, pdf, &why), qPrintable(why));
        const auto pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) must be installed for the report tests");
        QCOMPARE(pages->size(), report.pages.size());
        // Guarantees that real page breaks are tested, and that a page before the last exists for
        // the final check.
        QVERIFY(pages->size() >= 5);

        // Declared outside the page loop, so that the numbering must carry on from one page to the
        // next.
        int nextRow = 1;
        for (int p = 0; p < pages->size(); ++p) {
            const QString& text = pages->at(p);
            QCOMPARE(text.count(QStringLiteral("商品名称")), 1); // the column titles, on every page
            QCOMPARE(text.count(QStringLiteral("商品清单")), p == 0 ? 1 : 0);
            QVERIFY2(text.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages->size())),
                     qPrintable(text));
            // The rows follow each other across the breaks, none lost, none twice.
            const QRegularExpression row(QStringLiteral("商品R(\\d{4})"));
            for (auto it = row.globalMatch(text); it.hasNext();)
                QCOMPARE(it.next().captured(1).toInt(), nextRow++);
        }
        // The counter stands one past the last row seen: 201 after 200 rows. Without this check,
        // rows missing at the end would go unnoticed.
        QCOMPARE(nextRow, 201);
        // 1 + 2 + ... + 200 = 200 * 201 / 2 = 20100.
        QVERIFY(pages->last().contains(QStringLiteral("合计：20100.00")));
        QVERIFY(!pages->at(pages->size() - 2).contains(QStringLiteral("合计")));
    }

    // A report past its page bound is refused as a whole, with the bound in the message.
    void pageBound_data()
    {
        QTest::addColumn<int>("maxPages");
        QTest::addColumn<bool>("refused");
        // A bound of 0 means unlimited, not that no page is allowed.
        QTest::newRow("no bound") << 0 << false;
        QTest::newRow("enough") << 50 << false;
        QTest::newRow("too few") << 3 << true;
    }
    void pageBound()
    {
        QFETCH(int, maxPages);
        QFETCH(bool, refused);
        // The page count without a bound serves as the reference. It has to exceed 3, or the "too
        // few" row would have nothing to refuse.
        const int pages = prepareReport(lineList(), lines(200)).pages.size();
        QVERIFY(pages > 3);
        try {
            // A bound that is large enough must not alter the layout. If no exception comes, the
            // next check fails the rows that expected one.
            QCOMPARE(prepareReport(lineList(), lines(200), maxPages).pages.size(), pages);
            QVERIFY(!refused);
        } catch (const ReportTooLong& e) {
            QVERIFY(refused);
            QVERIFY2(e.message().contains(QStringLiteral("报表超过 %1 页").arg(maxPages)),
                     qPrintable(e.message()));
        }
    }

    // Every seventh row is taller, so rows of different heights meet the page end. The elements
    // are compared in page coordinates, with 0.01 allowed for floating-point rounding.
    void rowsStayOnTheSheet()
    {
        const ReportTemplate t = lineList();
        const PreparedReport report = prepareReport(t, lines(200, 7));
        const double bottom = t.page.size().height() - t.page.margins.bottom();
        for (const PreparedPage& page : report.pages) {
            // The footer is recognised by the first character of its text, which no other text in
            // lineList() starts with. It is looked up in a loop of its own, so the check does not
            // depend on the order of the elements; without a footer the sheet's lower limit
            // applies.
            double footerTop = bottom;
            for (const PreparedElement& e : page.elements)
                if (e.text.startsWith(QStringLiteral("第")))
                    footerTop = e.rect.top();
            for (const PreparedElement& e : page.elements) {
                QVERIFY(e.rect.bottom() <= bottom + 0.01);
                if (!e.text.startsWith(QStringLiteral("第")))
                    QVERIFY2(e.rect.bottom() <= footerTop + 1.01,
                             qPrintable(e.text)); // nothing runs into the footer
            }
        }
    }

    void grownRowKeepsItsCellsLevel()
    {
        // Seven rows with every seventh long: only the last row grows.
        const PreparedReport report = prepareReport(lineList(), lines(7, 7));
        const QList<PreparedElement>& elements = report.pages.first().elements;
        const auto longName =
            std::find_if(elements.begin(), elements.end(), [](const PreparedElement& e) {
                return e.text.contains(QStringLiteral("加长"));
            });
        QVERIFY(longName != elements.end());
        QList<const PreparedElement*> row;
        // Cells of one row share their top edge. Requiring a frame leaves out the title and the
        // page number, which have none.
        for (const PreparedElement& e : elements)
            if (qAbs(e.rect.top() - longName->rect.top()) < 0.01 && e.frame.any())
                row << &e;
        // The long name's row grew, and all three cells with it.
        QCOMPARE(row.size(), 3);
        // An ordinary row is 6 high, so more than 8 shows that the row really grew.
        QVERIFY(row.first()->rect.height() > 8);
        for (const PreparedElement* e : row)
            QCOMPARE(e->rect.height(), row.first()->rect.height());
    }

    // An empty dataset still gives one complete page: column titles, a total of 0.00 and the page
    // number.
    void masterWithoutRows()
    {
        const PreparedReport report = prepareReport(lineList(), lines(0));
        QCOMPARE(report.pages.size(), 1);
        const QStringList texts = firstPageTexts(report);
        QVERIFY(texts.contains(QStringLiteral("商品名称")));
        QVERIFY(texts.contains(QStringLiteral("合计：0.00")));
        QVERIFY(texts.contains(QStringLiteral("第1页 共1页")));
    }

    // The symbology travels as an int and is cast back in barcodes(). The last column tells
    // whether bars are expected or the plain text instead.
    void barcodes_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("bars");
        QTest::newRow("code 128") << int(BarcodeType::Code128) << "2024111800100001" << true;
        // The last digit is the check digit: 26 from the odd places plus 3 * 34 from the even ones
        // is 128, and 2 more reach 130.
        QTest::newRow("ean-13") << int(BarcodeType::Ean13) << "6901234567892" << true;
        QTest::newRow("qr with chinese")
            << int(BarcodeType::QrCode) << "青禾影楼 2024111800100001" << true;
        // Thirteen characters, the right length for EAN-13, so the letters are what makes it
        // unfit.
        QTest::newRow("ean-13 refuses letters")
            << int(BarcodeType::Ean13) << "69012345ABC12" << false;
        QTest::newRow("code 128 refuses chinese") << int(BarcodeType::Code128) << "相册" << false;
    }
    void barcodes()
    {
        QFETCH(int, symbology);
        QFETCH(QString, data);
        QFETCH(bool, bars);
        ReportTemplate t = oneTextTemplate(data);
        // A reference, so the changes below turn the template's own text item into a barcode.
        ReportItem& item = t.bands[0].items[0];
        item.kind = ItemKind::Barcode;
        item.barcode = BarcodeType(symbology);
        item.rect = QRectF(10, 0, 50, 10);
        const PreparedReport report = prepareReport(t, ReportData());
        const PreparedElement& e = report.pages.first().elements.first();
        QCOMPARE(e.kind == PreparedElement::Kind::Barcode, bars);
        if (bars) {
            QVERIFY(!e.bars.isEmpty());
            // The bars must fit the width of the item, or they would run into whatever is printed
            // beside them.
            QVERIFY(e.bars.boundingRect().width() <= e.rect.width() + 0.01);
        } else {
            QCOMPARE(e.text, data); // what cannot be encoded is printed as text
        }
    }
};

QINGHE_TEST(ReportLayoutTest)
#include "tst_report_layout.moc"
