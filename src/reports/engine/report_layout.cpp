/*
 * Turns a report template and its data into pages of positioned elements, measured in millimetres.
 * The constructor compiles the bands once, parsing texts and building fonts, and run() then walks
 * the flowing bands from top to bottom. A band is first evaluated for a row, which gives its texts
 * and height, and then placed at the current y, with a page break before it when it does not fit.
 * The scope carries the current row, line and page into the expressions, so it has to be set
 * before a band is evaluated. The page total is filled in last, once the pages are complete.
 */
#include "reports/engine/report_layout.h"

#include "reports/engine/barcode.h"
#include "reports/engine/report_expression.h"
#include "reports/engine/report_fonts.h"
#include "reports/engine/value_format.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTransform>
#include <optional>

namespace {

// Stands for the page count until every page is laid out.
const QString TotalPagesMark = QString(QChar(0xE000)) + QStringLiteral("TOTAL") + QChar(0xE000);

// Tolerance in millimetres for rounding errors in summed heights: a band ending at 270.0005 still
// fits above a bottom of 270.
constexpr double Epsilon = 0.001;

// Dataset and column names ignore letter case, so the hashes below are filled and searched through
// this.
QString key(const QString& name)
{
    return name.toLower();
}

// The link between the layouter and the expressions: the layouter moves the row, line and page,
// and the expressions read them through the const methods.
class LayoutScope : public ExpressionScope
{
public:
    explicit LayoutScope(const ReportData& data) : m_data(data)
    {
        // The clock is read once, so DATE and TIME stay the same on all pages however long the
        // layout takes.
        m_now = data.printedAt.isValid() ? data.printedAt : QDateTime::currentDateTime();
    }

    void setRow(const QString& dataset, int row) { m_rows.insert(key(dataset), row); }
    void setPage(int page) { m_page = page; }
    void setLine(int line) { m_line = line; }
    void setMainDataset(const QString& name) { m_main = name; }

    const ReportDataset* dataset(const QString& name) const
    {
        const QString k = key(name);
        auto it = m_datasets.constFind(k);
        // A missing dataset is stored as null too, so its name is looked up once. The pointer
        // belongs to the report data.
        if (it == m_datasets.constEnd())
            it = m_datasets.insert(k, m_data.dataset(name));
        return *it;
    }

    QVariant field(const FieldRef& ref) const override
    {
        const ReportDataset* ds = dataset(ref.dataset);
        if (!ds)
            return {};
        // A dataset whose row was never set is read at row 0, which lets a title or header show
        // fields of its first row.
        return ds->value(m_rows.value(key(ref.dataset), 0), ds->columnIndex(ref.column));
    }

    QVariant variable(const QString& name) const override
    {
        return m_data.variable(name).value_or(QVariant());
    }

    QVariant special(SpecialValue which) const override
    {
        switch (which) {
        case SpecialValue::Page:
            return m_page;
        case SpecialValue::TotalPages:
            // The count is not known yet; run() swaps this mark for the number in the finished
            // texts.
            return TotalPagesMark;
        case SpecialValue::Date:
            return m_now.date();
        case SpecialValue::Time:
            return m_now.time().toString(QStringLiteral("hh:mm:ss"));
        case SpecialValue::Line:
            return m_line;
        }
        return {};
    }

    // An aggregate covers the whole dataset whatever the current row is, so its first result holds
    // for the entire layout. Without the cache, a SUM printed beside 1000 rows would read 1000
    // values 1000 times. SUM(XSD_MX.JE) is stored under "0|xsd_mx.je".
    QVariant aggregate(Aggregate fn, const FieldRef& ref) const override
    {
        const QString cacheKey =
            QString::number(int(fn)) + u'|' + key(ref.dataset) + u'.' + key(ref.column);
        if (const auto it = m_aggregates.constFind(cacheKey); it != m_aggregates.constEnd())
            return *it;
        const QVariant value = computeAggregate(fn, ref);
        m_aggregates.insert(cacheKey, value);
        return value;
    }

private:
    QVariant computeAggregate(Aggregate fn, const FieldRef& ref) const
    {
        // An aggregate that names no dataset works on the template's main one.
        const ReportDataset* ds = dataset(ref.dataset.isEmpty() ? m_main : ref.dataset);
        // Without the dataset, COUNT and SUM give zero, while the others have no value to show and
        // stay invalid.
        if (!ds)
            return fn == Aggregate::Count || fn == Aggregate::Sum ? QVariant::fromValue(Decimal())
                                                                  : QVariant();
        const int column = ds->columnIndex(ref.column);
        // A column the dataset does not have (one withheld by a right) adds
        // up to nothing, as its field prints nothing: no made-up 0.00.
        if (column < 0 && !ref.column.isEmpty())
            return {};
        if (fn == Aggregate::Count) {
            if (ref.column.isEmpty())
                return ds->rowCount();
            int n = 0;
            // A value counts when it would print as something, so the count agrees with what a
            // reader sees in the column.
            for (int r = 0; r < ds->rowCount(); ++r)
                if (!formatReportValue(ds->value(r, column)).isEmpty())
                    ++n;
            return n;
        }
        Decimal total;
        std::optional<Decimal> low, high;
        int counted = 0;
        // A failure while adding up leaves the aggregate without a value instead of ending the
        // layout.
        try {
            for (int r = 0; r < ds->rowCount(); ++r) {
                const QVariant& v = ds->value(r, column);
                const auto number = reportNumber(v);
                if (!number) // text that is not a number does not count
                    continue;
                total += *number;
                // Blank values stay out of the average and the extremes: 10, null and 20 give an
                // AVG of 30 / 2 = 15 and a MIN of 10, not 0.
                if (!v.isNull() && !(v.metaType().id() == QMetaType::QString &&
                                     v.toString().trimmed().isEmpty())) {
                    ++counted;
                    low = low ? std::min(*low, *number) : *number;
                    high = high ? std::max(*high, *number) : *number;
                }
            }
        } catch (const std::exception&) {
            return {};
        }
        switch (fn) {
        case Aggregate::Sum:
            return QVariant::fromValue(total);
        case Aggregate::Avg:
            // With nothing counted there is no average, and the test also keeps the division away
            // from zero.
            return counted ? QVariant::fromValue(total / Decimal::fromInt(counted)) : QVariant();
        case Aggregate::Min:
            return low ? QVariant::fromValue(*low) : QVariant();
        case Aggregate::Max:
            return high ? QVariant::fromValue(*high) : QVariant();
        case Aggregate::Count:
            break;
        }
        return {};
    }

    // Held by reference, so the data must outlive the scope and stay unchanged during the layout,
    // or the caches below go stale.
    const ReportData& m_data;
    QDateTime m_now;
    QString m_main;
    int m_page = 1;
    int m_line = 0;
    QHash<QString, int> m_rows;
    // Mutable, because the const lookups fill these caches while expressions are evaluated.
    mutable QHash<QString, const ReportDataset*> m_datasets;
    mutable QHash<QString, QVariant> m_aggregates;
};

// An item with its text parsed and its font measured ahead, so that this work is not repeated for
// each row. The item itself stays in the template.
struct CompiledItem
{
    const ReportItem* item = nullptr;
    std::optional<TextTemplate> text; ///< nullopt when the text does not parse: printed as written
    QFont font;
    QFontMetricsF metrics{QFont()};
};

// Points into the template's band list, so the template must outlive it.
struct CompiledBand
{
    const ReportBand* band = nullptr;
    QList<CompiledItem> items;
};

/// A band evaluated for one row: its texts and the height it takes.
struct EvaluatedBand
{
    // In millimetres; starts at the band's designed height and can only grow.
    double height = 0;
    // Texts and overflows run parallel to the band's items: place() reads both by item index, so
    // evaluate() must append to them for items without text too.
    QStringList texts;
    QList<bool> overflows;
};

// Holds the state of one layout: the page being filled, the y reached on it and the limits of its
// body. It serves a single run(), since pages are added to the same result.
class Layouter
{
public:
    // For the title, headers and page footer the first band of the type wins and later ones are
    // ignored. Master data and master footer bands keep their template order in m_flow.
    Layouter(const ReportTemplate& report, const ReportData& data, int maxPages)
        : m_report(report), m_data(data), m_scope(data), m_maxPages(maxPages)
    {
        m_scope.setMainDataset(report.mainDataset());
        for (const ReportBand& band : report.bands) {
            CompiledBand compiled = compile(band);
            switch (band.type) {
            case BandType::ReportTitle:
                if (!m_title)
                    m_title = compiled;
                break;
            case BandType::PageHeader:
                if (!m_pageHeader)
                    m_pageHeader = compiled;
                break;
            case BandType::ColumnHeader:
                if (!m_columnHeader)
                    m_columnHeader = compiled;
                break;
            case BandType::PageFooter:
                if (!m_pageFooter)
                    m_pageFooter = compiled;
                break;
            case BandType::MasterData:
                m_hasMaster = true;
                m_flow.append(compiled);
                break;
            case BandType::MasterFooter:
                m_flow.append(compiled);
                break;
            }
        }
    }

    PreparedReport run()
    {
        m_out.title = m_report.title;
        // The first page exists even when no band flows, so a report has at least one page, with
        // its headers and footer.
        startPage();
        for (const CompiledBand& band : m_flow) {
            if (band.band->type == BandType::MasterData)
                runMaster(band);
            else
                placeFlowing(band);
        }
        finishPage();
        // The last footer is placed by now, so the number of pages is final.
        const QString total = QString::number(m_out.pages.size());
        for (PreparedPage& page : m_out.pages)
            for (PreparedElement& e : page.elements)
                if (e.text.contains(QChar(0xE000)))
                    e.text.replace(TotalPagesMark, total);
        return m_out;
    }

private:
    CompiledBand compile(const ReportBand& band) const
    {
        CompiledBand c;
        c.band = &band;
        for (const ReportItem& item : band.items) {
            CompiledItem ci;
            ci.item = &item;
            try {
                ci.text = TextTemplate::parse(item.text);
            } catch (const ExpressionError&) {
                // A text that does not parse does not stop the report; itemText() prints it as
                // written.
                ci.text.reset();
            }
            ci.font = reportFont(item.font);
            ci.metrics = reportMetrics(ci.font);
            c.items.append(ci);
        }
        return c;
    }

    // Prints the band for its rows, breaking the page between rows when needed. The row and line
    // are set before evaluate(), because the band's texts and thereby its height depend on them.
    void runMaster(const CompiledBand& band)
    {
        const QString& name = band.band->dataset;
        const ReportDataset* ds = name.isEmpty() ? nullptr : m_data.dataset(name);
        const int rows = name.isEmpty() ? 1 : (ds ? ds->rowCount() : 0);
        const bool first = !m_masterStarted;
        m_masterStarted = true;
        // Set before the column header is placed, as that may already start a page. Only the first
        // master band sets it to true, so pages begun by later master bands do not repeat the
        // header.
        m_inMaster = first;
        // This happens before the rows are looked at, so a dataset without rows still prints its
        // column header.
        if (first && m_columnHeader && !m_columnHeaderOnPage)
            placeFlowing(*m_columnHeader, true);
        for (int r = 0; r < rows; ++r) {
            if (!name.isEmpty())
                m_scope.setRow(name, r);
            m_scope.setLine(r + 1);
            EvaluatedBand eval = evaluate(band);
            // With the bottom at 270 and y at 265, a band of 8 would end at 273 and moves to a new
            // page. The second test keeps a band on a page whose body is still empty: one taller
            // than the body would otherwise leave a page with nothing but headers in front of it.
            if (m_y + eval.height > m_bottom + Epsilon && m_y > m_bodyTop + Epsilon) {
                finishPage();
                startPage();
            }
            place(band, eval);
        }
        // Bands that follow, such as the master footer, read their fields from the last row.
        if (!name.isEmpty() && rows > 0)
            m_scope.setRow(name, rows - 1);
        // From here on, a page started by a following band gets no column header.
        m_inMaster = false;
    }

    // Places a band that is printed once, with the same page break rule as the rows in
    // runMaster().
    void placeFlowing(const CompiledBand& band, bool columnHeader = false)
    {
        EvaluatedBand eval = evaluate(band);
        if (m_y + eval.height > m_bottom + Epsilon && m_y > m_bodyTop + Epsilon) {
            finishPage();
            startPage();
            if (columnHeader && m_columnHeaderOnPage)
                return; // the new page brought its own
        }
        place(band, eval);
        // Keeps a later call from printing the header a second time on this page.
        if (columnHeader)
            m_columnHeaderOnPage = true;
    }

    // Opens a page and puts its fixed bands on it. The order matters: the limits come first, then
    // title, page header and column header, which each push m_y down.
    void startPage()
    {
        // Tested before the page is added: with a bound of 3, three pages pass and the start of a
        // fourth throws.
        if (m_maxPages > 0 && m_out.pages.size() >= m_maxPages)
            throw ReportTooLong(m_maxPages);
        m_out.pages.append(PreparedPage{m_report.page.size(), {}});
        // Appending can move the pages in memory, so the pointer is taken anew for each page.
        m_page = &m_out.pages.last();
        // Must precede the headers below, whose texts may show PAGE#.
        m_scope.setPage(static_cast<int>(m_out.pages.size()));
        m_columnHeaderOnPage = false;
        const QMarginsF& margins = m_report.page.margins;
        m_y = margins.top();
        // The footer's room is taken off in advance: a page 297 high with a bottom margin of 10
        // and a footer of 12 has its body end at 275.
        m_bottom = m_page->size.height() - margins.bottom() -
                   (m_pageFooter ? m_pageFooter->band->height : 0);
        if (m_out.pages.size() == 1 && m_title)
            place(*m_title, evaluate(*m_title));
        if (m_pageHeader)
            place(*m_pageHeader, evaluate(*m_pageHeader));
        // A report without master data shows the column header on all its pages; otherwise it
        // belongs to the pages begun while the first master band runs.
        const bool columnHeaderHere = m_columnHeader && (m_inMaster || !m_hasMaster);
        if (columnHeaderHere) {
            place(*m_columnHeader, evaluate(*m_columnHeader));
            m_columnHeaderOnPage = true;
        }
        // Taken after the headers, so m_y above this value means that the body already holds
        // something.
        m_bodyTop = m_y;
    }

    // Places the footer at the foot of the current page. It has to run before startPage(), which
    // moves on both the page number and m_page.
    void finishPage()
    {
        if (!m_pageFooter)
            return;
        EvaluatedBand eval = evaluate(*m_pageFooter);
        eval.height = m_pageFooter->band->height; // a footer never grows: it has its room reserved
        m_y = m_page->size.height() - m_report.page.margins.bottom() - eval.height;
        place(*m_pageFooter, eval);
    }

    QString itemText(const CompiledItem& ci) const
    {
        if (!ci.text)
            return ci.item->text;
        // The item's format applies to expressions that bring none of their own.
        return ci.text->evaluate(m_scope, ci.item->format);
    }

    // Works out a band's texts and height without placing anything, so the caller can still break
    // the page. Text is measured in dots of the reference resolution and compared in millimetres.
    EvaluatedBand evaluate(const CompiledBand& band) const
    {
        EvaluatedBand eval;
        eval.height = band.band->height;
        const double dotsPerMm = reportMetricsDotsPerMm();
        for (const CompiledItem& ci : band.items) {
            const ReportItem& item = *ci.item;
            QString text;
            bool overflow = false;
            if (item.kind == ItemKind::Text || item.kind == ItemKind::Barcode ||
                item.kind == ItemKind::Image)
                text = itemText(ci);
            if (item.kind == ItemKind::Text && !text.isEmpty()) {
                const double innerWidth = std::max(0.0, item.rect.width() - 2 * TextPaddingX);
                const double innerHeight = std::max(0.0, item.rect.height() - 2 * TextPaddingY);
                const bool oneLine = !text.contains(u'\n');
                const double advance = oneLine ? ci.metrics.horizontalAdvance(text) / dotsPerMm : 0;
                double needed = ci.metrics.height() / dotsPerMm;
                // One line that fits, or that may not wrap, needs just the font's height. Line
                // breaks or wrapping call for the slower measurement of the whole block.
                if (!oneLine || (advance > innerWidth && item.wordWrap)) {
                    const int flags = item.wordWrap ? Qt::TextWordWrap : 0;
                    // The box is practically endless in height, so the result tells how much the
                    // text needs, not how much it was given.
                    const QRectF box = ci.metrics.boundingRect(
                        QRectF(0, 0, innerWidth * dotsPerMm, 1e6), flags, text);
                    needed = box.height() / dotsPerMm;
                    overflow = needed > innerHeight + Epsilon ||
                               box.width() / dotsPerMm > innerWidth + Epsilon;
                } else {
                    // A single line gets half a millimetre of slack in height: with 4 mm inside
                    // the box, a line of 4.4 is not clipped, one of 4.6 is.
                    overflow = advance > innerWidth + Epsilon || needed > innerHeight + 0.5;
                }
                if (item.canGrow) {
                    // Counted from the top of the band: an item at y 2 whose text needs 12 asks
                    // for a band of 14 plus the padding above and below.
                    const double grown = item.rect.y() + needed + 2 * TextPaddingY;
                    if (grown > eval.height)
                        eval.height = grown;
                    // Growing makes room for wrapped text, but a text that may not wrap can still
                    // be too wide and keeps its clipping.
                    overflow = overflow && !item.wordWrap;
                }
            }
            eval.texts.append(text);
            eval.overflows.append(overflow);
        }
        return eval;
    }

    QString resolvePath(const QString& path) const
    {
        // An absolute path, or any path when there is no base folder, is used as it stands.
        if (path.isEmpty() || QFileInfo(path).isAbsolute() || m_data.baseFolder.isEmpty())
            return path;
        return QDir(m_data.baseFolder).filePath(path);
    }

    // Images are kept by resolved path, so a logo repeated on many pages is read once. A file that
    // cannot be loaded is remembered as a null image and not tried again.
    QImage image(const QString& path)
    {
        const QString resolved = resolvePath(QDir::fromNativeSeparators(path));
        if (resolved.isEmpty())
            return {};
        auto it = m_images.find(resolved);
        if (it == m_images.end())
            it = m_images.insert(resolved, QImage(resolved));
        return *it;
    }

    // Turns band coordinates into page coordinates, adds the elements to the current page and
    // moves m_y below the band. Fitting on the page is the caller's concern.
    void place(const CompiledBand& band, const EvaluatedBand& eval)
    {
        const double left = m_report.page.margins.left();
        const double grownBy = eval.height - band.band->height;
        for (int i = 0; i < band.items.size(); ++i) {
            const CompiledItem& ci = band.items.at(i);
            const ReportItem& item = *ci.item;
            QRectF rect = item.rect.translated(left, m_y);
            // For a band of 8 grown to 14 and an item at y 1 with height 6, stretch gives 6 + 6 =
            // 12, while a growing text reaches the band's bottom with 14 - 1 = 13. Lines keep
            // their size, as a taller box would tilt them.
            if (item.kind != ItemKind::Line) {
                if (item.stretch)
                    rect.setHeight(item.rect.height() + grownBy);
                else if (item.canGrow && item.kind == ItemKind::Text)
                    rect.setHeight(std::max(item.rect.height(), eval.height - item.rect.y()));
            }
            PreparedElement e;
            e.rect = rect;
            e.frame = item.frame;
            e.lineWidth = item.lineWidth;
            e.font = ci.font;
            e.align = item.align;
            e.valign = item.valign;
            e.wordWrap = item.wordWrap;
            switch (item.kind) {
            case ItemKind::Text:
                e.kind = PreparedElement::Kind::Text;
                e.text = eval.texts.at(i);
                e.clip = eval.overflows.at(i);
                break;
            case ItemKind::Line:
                e.kind = PreparedElement::Kind::Line;
                e.frame = {};
                break;
            case ItemKind::Rect:
                e.kind = PreparedElement::Kind::Rect;
                e.frame = Frame::all();
                break;
            case ItemKind::Image:
                e.kind = PreparedElement::Kind::Image;
                // A fixed file takes precedence; otherwise the evaluated text is the path.
                e.image = image(item.file.isEmpty() ? eval.texts.at(i) : item.file);
                e.keepAspect = item.keepAspect;
                // Neither picture nor frame leaves nothing to draw, so this moves on to the next
                // item without adding an element.
                if (e.image.isNull() && !e.frame.any())
                    continue;
                break;
            case ItemKind::Barcode:
                barcode(e, item, ci, eval.texts.at(i));
                break;
            }
            m_page->elements.append(std::move(e));
        }
        m_y += eval.height;
    }

    // Fits the encoded shape into the element's box. The bars and the caption box are in
    // millimetres from the box's top left corner, not from the page's.
    void barcode(PreparedElement& e, const ReportItem& item, const CompiledItem& ci,
                 const QString& data) const
    {
        const auto shape = encodeBarcode(item.barcode, data);
        e.text = data;
        if (!shape) { // what cannot be encoded is printed as it is
            e.kind = PreparedElement::Kind::Text;
            e.align = HAlign::Center;
            e.wordWrap = true;
            e.clip = true;
            return;
        }
        e.kind = PreparedElement::Kind::Barcode;
        QRectF barsBox(0, 0, e.rect.width(), e.rect.height());
        if (item.showBarcodeText && item.barcode != BarcodeType::QrCode) {
            const double textHeight = ci.metrics.height() / reportMetricsDotsPerMm();
            // The caption must leave the bars enough height: in a box of 20, a caption of 4 leaves
            // 16 for bars, but in a box of 6 it exceeds 3.6 and is dropped.
            if (textHeight < barsBox.height() * 0.6) {
                barsBox.setHeight(barsBox.height() - textHeight);
                e.barcodeTextRect = QRectF(0, barsBox.height(), e.rect.width(), textHeight);
            }
        }
        double sx = barsBox.width() / shape->size.width();
        double sy = barsBox.height() / shape->size.height();
        double dx = 0, dy = 0;
        // A square code needs equal scales or its modules are distorted. A shape of 25 by 25 in a
        // box of 30 by 20 takes the smaller scale, 0.8, and is centred with dx = (30 - 20) / 2 =
        // 5.
        if (shape->square) {
            sx = sy = std::min(sx, sy);
            dx = (barsBox.width() - shape->size.width() * sx) / 2;
            dy = (barsBox.height() - shape->size.height() * sy) / 2;
        }
        QTransform t;
        // Points are scaled first and shifted afterwards, so dx and dy are plain millimetres.
        t.translate(dx, dy);
        t.scale(sx, sy);
        e.bars = t.map(shape->bars);
        if (e.barcodeTextRect.isEmpty())
            e.text.clear();
    }

    // Both are references and must outlive the layouter; the compiled bands point into the
    // template.
    const ReportTemplate& m_report;
    const ReportData& m_data;
    LayoutScope m_scope;
    int m_maxPages = 0;
    std::optional<CompiledBand> m_title, m_pageHeader, m_columnHeader, m_pageFooter;
    QList<CompiledBand> m_flow;
    bool m_hasMaster = false;
    bool m_masterStarted = false;
    bool m_inMaster = false;
    bool m_columnHeaderOnPage = false;

    PreparedReport m_out;
    // The last page of m_out, renewed by startPage().
    PreparedPage* m_page = nullptr;
    // Distance in millimetres from the page's top edge, as are the two limits below.
    double m_y = 0;
    double m_bottom = 0;
    double m_bodyTop = 0;
    QHash<QString, QImage> m_images;
};

} // namespace

// what() carries a fixed English text, while message() names the limit for the user.
ReportTooLong::ReportTooLong(int maxPages)
    : std::runtime_error("report too long"),
      m_message(QStringLiteral("报表超过 %1 页，没有打印。请检查打印格式或缩小查询范围后再试。")
                    .arg(maxPages))
{
}

// A fresh layouter per call, so no page state or cache carries over between reports.
PreparedReport prepareReport(const ReportTemplate& report, const ReportData& data, int maxPages)
{
    return Layouter(report, data, maxPages).run();
}

double textHeight(const QString& text, const FontSpec& font, double width, bool wordWrap)
{
    const QFontMetricsF metrics = reportMetrics(reportFont(font));
    const double dotsPerMm = reportMetricsDotsPerMm();
    const QRectF box = metrics.boundingRect(QRectF(0, 0, width * dotsPerMm, 1e6),
                                            wordWrap ? Qt::TextWordWrap : 0, text);
    // At least one line high, so an empty text still has a height. The width is used as given,
    // without taking off any padding.
    return std::max(box.height(), metrics.height()) / dotsPerMm;
}
