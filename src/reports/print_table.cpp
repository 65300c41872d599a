#include "reports/print_table.h"

#include "reports/engine/report_fonts.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/value_format.h"

#include <QRegularExpression>

namespace {

// Font heights in pixels of a 96 dpi screen, as points.
constexpr double TitlePoints = 20 * 72.0 / 96.0;
constexpr double BodyPoints = 14 * 72.0 / 96.0;
// The smallest body font a table shrinks to before it turns or spreads:
// 10 pixels, still read without a glass.
constexpr double SmallestPoints = 10 * 72.0 / 96.0;
constexpr double PointsStep = 72.0 / 96.0; // one pixel
constexpr double MaxNaturalWidth = 70;     // mm; longer texts wrap
constexpr double MinColumnWidth = 8;       // mm
constexpr double MaxUnbreakableWidth = 35; // mm; a longer code or word is elided
constexpr int TextMinCharacters = 4;       // a text column keeps room for this many characters
// Room a figure keeps beyond its measured advance, against rounding of the
// widths and the printer's own metrics.
constexpr double FigureReserve = 0.6; // mm
constexpr int MeasuredRows = 500;     // enough rows to judge a column's width
const QChar EllipsisMark(0x2026);
const QString PageOffsetVariable = QStringLiteral("TABLEPAGESBEFORE");

HAlign alignment(int code)
{
    return code == 0 ? HAlign::Left : (code == 1 ? HAlign::Center : HAlign::Right);
}

QString literal(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1String("["), QLatin1String("[["));
}

PaperSize paper(int code)
{
    switch (code) {
    case 8:
        return PaperSize::A3;
    case 11:
        return PaperSize::A5;
    case 13:
        return PaperSize::B5;
    default:
        return PaperSize::A4;
    }
}

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_#]*$"));
    return re.match(name).hasMatch();
}

bool isNumeric(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<Decimal>();
    }
}

// Chinese text breaks between any two characters; other letters and
// digits only at spaces.
bool breaksAround(QChar c)
{
    return c.isSpace() || c.unicode() >= 0x2E80;
}

/// The widest run of the text that a wrapping line cannot break. Single
/// characters are left out: a column always has room for a few.
QString widestUnbreakable(const QString& text, const QFontMetricsF& metrics)
{
    if (std::none_of(text.cbegin(), text.cend(), breaksAround))
        return text;
    QString widest;
    double widestAdvance = -1;
    const auto consider = [&](qsizetype from, qsizetype to) {
        if (to - from < 2)
            return;
        const QString piece = text.mid(from, to - from);
        const double advance = metrics.horizontalAdvance(piece);
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = piece;
        }
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (breaksAround(text.at(i))) {
            consider(start, i);
            start = i + 1;
        }
    consider(start, text.size());
    return widest;
}

/// What a column needs, measured once at the body size: the texts that
/// decide its widths at any size.
struct MeasuredColumn
{
    int index;
    QString field; ///< the name the template reads
    QString title;
    QString format;
    bool numeric;
    QString widestValue;       ///< the value text of the largest advance
    QString widestAnywhere;    ///< the same over every row, not only the measured ones
    QString widestUnbreakable; ///< of values and title: the widest run that cannot wrap
};

struct SizedColumn
{
    const MeasuredColumn* measured;
    double natural;
    double minimum;
    double width = 0;
};

double mm(const QFontMetricsF& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text) / reportMetricsDotsPerMm();
}

QFontMetricsF bodyMetrics(double points)
{
    return reportMetrics(reportFont(FontSpec{QStringLiteral("宋体"), points}));
}

double padding()
{
    return 2 * TextPaddingX + 0.6;
}

/// The rows with any column name the expression language cannot read
/// renamed, so that every caller's column can be printed.
ReportDataset readableCopy(const ReportDataset& rows)
{
    ReportDataset copy = rows;
    if (copy.name().isEmpty() || !isIdentifier(copy.name()))
        copy.setName(QStringLiteral("rows"));
    for (int i = 0; i < copy.columns().size(); ++i)
        if (!isIdentifier(copy.columns().at(i).name))
            copy.column(i).name = QStringLiteral("COLUMN_%1").arg(i);
    return copy;
}

QList<MeasuredColumn> measureColumns(const ReportDataset& rows)
{
    const QFontMetricsF metrics = bodyMetrics(BodyPoints);
    // Shaping a text is the dear part: a text that cannot be wider than the
    // widest so far (its length times the widest character it may hold) is
    // not measured. Kerning only ever narrows a text.
    static const QString figureCharacters = QStringLiteral("0123456789.,-+");
    double widestFigureCharacter = 0;
    for (const QChar c : figureCharacters)
        widestFigureCharacter = std::max(widestFigureCharacter, metrics.horizontalAdvance(c));
    const double widestCharacter =
        1.1 * std::max(metrics.horizontalAdvance(QChar(0x76F8)), metrics.horizontalAdvance(u'W'));
    const auto atMost = [&](const QString& text) {
        const bool figure = std::all_of(text.cbegin(), text.cend(),
                                        [](QChar c) { return figureCharacters.contains(c); });
        return double(text.size()) * (figure ? widestFigureCharacter : widestCharacter);
    };
    QList<MeasuredColumn> measured;
    const int counted = std::min(rows.rowCount(), MeasuredRows);
    for (int c = 0; c < rows.columns().size(); ++c) {
        const ReportDataset::Column& column = rows.columns().at(c);
        if (!column.visible)
            continue;
        MeasuredColumn m{c,
                         column.name,
                         column.label.isEmpty() ? column.name : column.label,
                         column.format,
                         true,
                         {},
                         {}};
        m.widestUnbreakable = widestUnbreakable(m.title, metrics);
        double widest = -1;
        double widestRun = metrics.horizontalAdvance(m.widestUnbreakable);
        bool anyValue = false;
        for (int r = 0; r < counted; ++r) {
            const QVariant& v = rows.value(r, c);
            const QString text = formatReportValue(v, column.format);
            if (text.isEmpty())
                continue;
            anyValue = true;
            m.numeric = m.numeric && isNumeric(v);
            if (atMost(text) <= std::max(widest, widestRun))
                continue;
            const double advance = metrics.horizontalAdvance(text);
            if (advance > widest) {
                widest = advance;
                m.widestValue = text;
            }
            if (advance <= widestRun)
                continue; // no run of it can be wider
            const QString run = widestUnbreakable(text, metrics);
            const double runAdvance =
                run.size() == text.size() ? advance : metrics.horizontalAdvance(run);
            if (runAdvance > widestRun) {
                widestRun = runAdvance;
                m.widestUnbreakable = run;
            }
        }
        // A figure may sit beyond the measured rows: every figure is
        // measured. A longer text there only needs to be fitted.
        m.widestAnywhere = m.widestValue;
        double widestAnywhere = widest;
        for (int r = counted; r < rows.rowCount(); ++r) {
            const QString text = formatReportValue(rows.value(r, c), column.format);
            if (atMost(text) <= widestAnywhere)
                continue;
            const double advance = metrics.horizontalAdvance(text);
            if (advance > widestAnywhere) {
                widestAnywhere = advance;
                m.widestAnywhere = text;
            }
        }
        if (m.numeric && anyValue)
            m.widestValue = m.widestAnywhere;
        m.numeric = m.numeric && anyValue;
        measured.append(m);
    }
    return measured;
}

QList<SizedColumn> sizeColumns(const QList<MeasuredColumn>& columns, double points)
{
    const QFontMetricsF metrics = bodyMetrics(points);
    const double cjk = mm(metrics, QStringLiteral("相"));
    QList<SizedColumn> sized;
    for (const MeasuredColumn& c : columns) {
        const double title = mm(metrics, c.title);
        const double value = mm(metrics, c.widestValue);
        const double run = std::min(mm(metrics, c.widestUnbreakable), MaxUnbreakableWidth);
        SizedColumn s{&c, 0, 0};
        s.natural = std::clamp(std::max(title, value) + padding(), MinColumnWidth, MaxNaturalWidth);
        if (c.numeric) {
            // Figures are never cut: the widest one always fits on one line.
            s.minimum = std::max(value + padding() + FigureReserve, run + padding());
            s.natural = std::max(s.natural, s.minimum);
        } else {
            const double few = std::min(std::max(title, value), TextMinCharacters * cjk);
            s.minimum = std::min(s.natural, std::max(few, run) + padding());
        }
        sized.append(s);
    }
    return sized;
}

double total(const QList<SizedColumn>& columns, double SizedColumn::*which)
{
    double sum = 0;
    for (const SizedColumn& c : columns)
        sum += c.*which;
    return sum;
}

/// Fills the printable width: natural widths stretched when there is room,
/// else every column from its minimum towards its natural width.
void fill(QList<SizedColumn>& columns, double printable)
{
    const double natural = total(columns, &SizedColumn::natural);
    const double minimum = total(columns, &SizedColumn::minimum);
    for (SizedColumn& c : columns) {
        if (natural <= printable)
            c.width = natural > 0 ? c.natural * printable / natural : 0;
        else if (minimum < printable)
            c.width =
                c.minimum + (c.natural - c.minimum) * (printable - minimum) / (natural - minimum);
        else
            c.width = c.minimum;
    }
    // Tenths of a millimetre, the rest to the last column; never below a minimum.
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        SizedColumn& c = columns[i];
        if (i + 1 == columns.size())
            c.width = std::max(printable - x, c.minimum);
        else
            c.width = std::max(std::floor(c.width * 10) / 10, c.minimum);
        x += c.width;
    }
}

/// How the table is put on paper: the body font, the orientation and the
/// columns of each run of pages.
struct TablePlan
{
    double points = BodyPoints;
    bool landscape = false;
    QList<QList<SizedColumn>> groups;
};

double printableWidth(const TablePrintOptions& options, bool landscape)
{
    PageSetup page;
    page.paper = paper(options.paperSize);
    page.orientation = landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
    page.margins = QMarginsF(10, 10, 10, 10);
    return page.printableSize().width();
}

/// The body font first shrinks to the smallest readable size, then the
/// page turns to landscape (at the body size again), then the columns are
/// spread over further runs of pages.
TablePlan plan(const TablePrintOptions& options, const QList<MeasuredColumn>& measured)
{
    QList<bool> orientations{options.landscape};
    if (!options.landscape)
        orientations << true;
    for (const bool landscape : std::as_const(orientations)) {
        const double printable = printableWidth(options, landscape);
        for (double points = BodyPoints; points >= SmallestPoints - 0.01; points -= PointsStep) {
            QList<SizedColumn> sized = sizeColumns(measured, points);
            if (total(sized, &SizedColumn::minimum) <= printable || sized.size() <= 1) {
                fill(sized, printable);
                return TablePlan{points, landscape, {sized}};
            }
        }
    }
    TablePlan spread{SmallestPoints, true, {}};
    const double printable = printableWidth(options, true);
    const QList<SizedColumn> sized = sizeColumns(measured, SmallestPoints);
    // Later runs repeat the first column (the code or name a row is known
    // by) when it takes no more than a quarter of the line.
    const bool repeatFirst = sized.first().minimum <= printable / 4;
    QList<SizedColumn> group;
    double used = 0;
    for (int i = 0; i < sized.size(); ++i) {
        if (!group.isEmpty() && used + sized[i].minimum > printable) {
            spread.groups.append(group);
            group.clear();
            used = 0;
            if (repeatFirst) {
                group.append(sized.first());
                used = sized.first().minimum;
            }
        }
        group.append(sized[i]);
        used += sized[i].minimum;
    }
    spread.groups.append(group);
    for (QList<SizedColumn>& g : spread.groups)
        fill(g, printable);
    return spread;
}

/// The text the cell prints in a column of that width: as it is when it
/// wraps into the width, else cut with a visible mark.
QString fitted(const QString& text, const QFontMetricsF& metrics, double width)
{
    const double inner = std::max(0.0, width - 2 * TextPaddingX) * reportMetricsDotsPerMm();
    if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= inner)
        return text; // one line that fits: most cells
    const QRectF box = metrics.boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap, text);
    if (box.width() <= inner + 0.01)
        return text;
    // Wrapped lines that fit stay; a line that cannot break is elided.
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ')) {
        if (metrics.horizontalAdvance(word) <= inner) {
            lines << word;
            continue;
        }
        QString shown = metrics.elidedText(word, Qt::ElideRight, inner);
        if (!shown.endsWith(EllipsisMark)) // too narrow even for a mark: the mark alone
            shown = EllipsisMark;
        lines << shown;
    }
    return lines.join(u' ');
}

ReportItem text(const QRectF& rect, const QString& content, const FontSpec& font, HAlign align)
{
    ReportItem item;
    item.kind = ItemKind::Text;
    item.rect = rect;
    item.text = content;
    item.font = font;
    item.align = align;
    return item;
}

struct PlannedRun
{
    ReportTemplate report;
    ReportDataset rows;
};

QList<PlannedRun> planRuns(const TablePrintOptions& options, const ReportDataset& given)
{
    const ReportDataset readable = readableCopy(given);
    const QList<MeasuredColumn> measured = measureColumns(readable);
    const TablePlan table = measured.isEmpty() ? TablePlan{BodyPoints, options.landscape, {{}}}
                                               : plan(options, measured);
    const FontSpec titleFont{QStringLiteral("黑体"), TitlePoints, true};
    const FontSpec bodyFont{QStringLiteral("宋体"), table.points};
    const QFontMetricsF metrics = bodyMetrics(table.points);

    QList<PlannedRun> runs;
    for (int g = 0; g < table.groups.size(); ++g) {
        const QList<SizedColumn>& columns = table.groups.at(g);
        PlannedRun run;
        run.rows = readable;
        ReportTemplate& report = run.report;
        report.title = options.title;
        report.page.paper = paper(options.paperSize);
        report.page.orientation =
            table.landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
        report.page.margins = QMarginsF(10, 10, 10, 10);
        const double width = report.page.printableSize().width();

        if (g == 0) {
            ReportBand title{BandType::ReportTitle, 12, {}, {}};
            title.items.append(text(QRectF(0, 0, width, 10), literal(options.title), titleFont,
                                    alignment(options.titleAlignment)));
            report.bands.append(title);
        }

        if (!options.header.isEmpty()) {
            ReportBand header{BandType::PageHeader, 7, {}, {}};
            ReportItem item = text(QRectF(0, 0, width, 6), literal(options.header), bodyFont,
                                   alignment(options.headerAlignment));
            item.canGrow = true;
            header.items.append(item);
            report.bands.append(header);
        }

        ReportBand columnHeader{BandType::ColumnHeader, 7, {}, {}};
        ReportBand data{BandType::MasterData, 6, readable.name(), {}};
        double x = 0;
        for (const SizedColumn& sized : columns) {
            const MeasuredColumn& c = *sized.measured;
            ReportItem heading =
                text(QRectF(x, 0, sized.width, 7), literal(fitted(c.title, metrics, sized.width)),
                     bodyFont, HAlign::Center);
            heading.frame = Frame::all();
            heading.canGrow = true;
            heading.stretch = true;
            columnHeader.items.append(heading);
            QString field = QStringLiteral("[%1.%2").arg(readable.name(), c.field);
            const bool allFit = !c.widestAnywhere.contains(u'\n') &&
                                mm(metrics, c.widestAnywhere) + 2 * TextPaddingX <= sized.width;
            if (!c.numeric && !allFit) {
                // Texts print as they fit: the cell's own text when it
                // wraps into the column, else cut with a visible mark.
                run.rows.column(c.index).format.clear();
                for (int r = 0; r < run.rows.rowCount(); ++r) {
                    const QString shown = formatReportValue(readable.value(r, c.index), c.format);
                    run.rows.setValue(r, c.index, fitted(shown, metrics, sized.width));
                }
            } else if (!c.format.isEmpty()) {
                field += u'|' + c.format;
            }
            field += u']';
            ReportItem cell = text(QRectF(x, 0, sized.width, 6), field, bodyFont,
                                   c.numeric ? HAlign::Right : HAlign::Left);
            cell.frame = Frame::all();
            cell.canGrow = true;
            cell.stretch = true;
            cell.wordWrap = !c.numeric; // a figure stays on one line, whole
            data.items.append(cell);
            x += sized.width;
        }
        report.bands.append(columnHeader);
        report.bands.append(data);

        ReportBand footer{BandType::PageFooter, 8, {}, {}};
        QString pageText = tablePrintFooter(options.footerPrefix);
        if (g > 0) // page numbers run on through the later runs of columns
            pageText.replace(QStringLiteral("[PAGE#]"),
                             QStringLiteral("[PAGE# + %1]").arg(PageOffsetVariable));
        footer.items.append(text(QRectF(0, 1, width, 6), pageText, bodyFont, HAlign::Center));
        report.bands.append(footer);
        runs.append(run);
    }
    return runs;
}

} // namespace

QString tablePrintFooter(const QString& footerPrefix)
{
    const QString page = QStringLiteral("第[PAGE#]页");
    return footerPrefix.isEmpty() ? page : literal(footerPrefix) + QStringLiteral("    ") + page;
}

ReportTemplate tablePrintTemplate(const TablePrintOptions& options, const ReportDataset& rows)
{
    return planRuns(options, rows).first().report;
}

PreparedReport prepareTablePrint(const TablePrintOptions& options, const ReportDataset& rows)
{
    PreparedReport prepared;
    for (PlannedRun& run : planRuns(options, rows)) {
        ReportData data;
        data.setVariable(PageOffsetVariable, static_cast<int>(prepared.pages.size()));
        data.addDataset(std::move(run.rows));
        const PreparedReport part = prepareReport(run.report, data);
        if (prepared.pages.isEmpty())
            prepared.title = part.title;
        prepared.pages.append(part.pages);
    }
    return prepared;
}
