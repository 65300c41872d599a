#include "reports/print_table.h"

#include "reports/engine/report_fonts.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/value_format.h"

#include <QRegularExpression>

namespace {

// Font heights in pixels of a 96 dpi screen, as points.
constexpr double TitlePoints = 20 * 72.0 / 96.0;
constexpr double BodyPoints = 14 * 72.0 / 96.0;
constexpr double MaxNaturalWidth = 70; // mm; longer texts wrap
constexpr double MinColumnWidth = 8;   // mm
constexpr int MeasuredRows = 500;      // enough rows to judge a column's width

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

struct PlannedColumn
{
    int index;
    QString field; ///< the name the template reads
    QString title;
    QString format;
    double width;
    bool numeric;
};

/// The rows with any column name the expression language cannot read
/// renamed, so that every caller's column can be printed.
ReportDataset readableCopy(const ReportDataset& rows, bool* renamed)
{
    ReportDataset copy = rows;
    if (copy.name().isEmpty() || !isIdentifier(copy.name())) {
        copy.setName(QStringLiteral("rows"));
        *renamed = true;
    }
    for (int i = 0; i < copy.columns().size(); ++i)
        if (!isIdentifier(copy.columns().at(i).name)) {
            copy.column(i).name = QStringLiteral("COLUMN_%1").arg(i);
            *renamed = true;
        }
    return copy;
}

QList<PlannedColumn> planColumns(const ReportDataset& rows, double printable)
{
    const QFontMetricsF metrics =
        reportMetrics(reportFont(FontSpec{QStringLiteral("宋体"), BodyPoints}));
    const double perMm = reportMetricsDotsPerMm();
    const double padding = 2 * TextPaddingX + 0.6;
    QList<PlannedColumn> planned;
    const int measured = std::min(rows.rowCount(), MeasuredRows);
    for (int c = 0; c < rows.columns().size(); ++c) {
        const ReportDataset::Column& column = rows.columns().at(c);
        if (!column.visible)
            continue;
        PlannedColumn p{
            c, column.name, column.label.isEmpty() ? column.name : column.label, column.format,
            0, true};
        double widest = metrics.horizontalAdvance(p.title) / perMm;
        bool anyValue = false;
        for (int r = 0; r < measured; ++r) {
            const QVariant& v = rows.value(r, c);
            const QString text = formatReportValue(v, column.format);
            if (text.isEmpty())
                continue;
            anyValue = true;
            p.numeric = p.numeric && isNumeric(v);
            widest = std::max(widest, metrics.horizontalAdvance(text) / perMm);
        }
        p.numeric = p.numeric && anyValue;
        p.width = std::clamp(widest + padding, MinColumnWidth, MaxNaturalWidth);
        planned.append(p);
    }
    double total = 0;
    for (const PlannedColumn& p : planned)
        total += p.width;
    if (total >
        0) { // fill the line: wider columns when there is room, narrower (and wrapping) when not
        const double k = printable / total;
        double x = 0;
        for (int i = 0; i < planned.size(); ++i) {
            planned[i].width = i + 1 == planned.size() ? printable - x
                                                       : std::floor(planned[i].width * k * 10) / 10;
            x += planned[i].width;
        }
    }
    return planned;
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

} // namespace

QString tablePrintFooter(const QString& footerPrefix)
{
    const QString page = QStringLiteral("第[PAGE#]页");
    return footerPrefix.isEmpty() ? page : literal(footerPrefix) + QStringLiteral("    ") + page;
}

ReportTemplate tablePrintTemplate(const TablePrintOptions& options, const ReportDataset& rows)
{
    ReportTemplate report;
    report.title = options.title;
    report.page.paper = paper(options.paperSize);
    report.page.orientation =
        options.landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
    report.page.margins = QMarginsF(10, 10, 10, 10);
    const double width = report.page.printableSize().width();
    const FontSpec titleFont{QStringLiteral("黑体"), TitlePoints, true};
    const FontSpec bodyFont{QStringLiteral("宋体"), BodyPoints};

    ReportBand title{BandType::ReportTitle, 12, {}, {}};
    title.items.append(text(QRectF(0, 0, width, 10), literal(options.title), titleFont,
                            alignment(options.titleAlignment)));
    report.bands.append(title);

    if (!options.header.isEmpty()) {
        ReportBand header{BandType::PageHeader, 7, {}, {}};
        ReportItem item = text(QRectF(0, 0, width, 6), literal(options.header), bodyFont,
                               alignment(options.headerAlignment));
        item.canGrow = true;
        header.items.append(item);
        report.bands.append(header);
    }

    bool renamed = false;
    const ReportDataset readable = readableCopy(rows, &renamed);
    const QList<PlannedColumn> columns = planColumns(readable, width);
    ReportBand columnHeader{BandType::ColumnHeader, 7, {}, {}};
    ReportBand data{BandType::MasterData, 6, readable.name(), {}};
    double x = 0;
    for (const PlannedColumn& c : columns) {
        ReportItem heading =
            text(QRectF(x, 0, c.width, 7), literal(c.title), bodyFont, HAlign::Center);
        heading.frame = Frame::all();
        heading.canGrow = true;
        heading.stretch = true;
        columnHeader.items.append(heading);
        QString field = QStringLiteral("[%1.%2").arg(readable.name(), c.field);
        if (!c.format.isEmpty())
            field += u'|' + c.format;
        field += u']';
        ReportItem cell = text(QRectF(x, 0, c.width, 6), field, bodyFont,
                               c.numeric ? HAlign::Right : HAlign::Left);
        cell.frame = Frame::all();
        cell.canGrow = true;
        cell.stretch = true;
        data.items.append(cell);
        x += c.width;
    }
    report.bands.append(columnHeader);
    report.bands.append(data);

    ReportBand footer{BandType::PageFooter, 8, {}, {}};
    footer.items.append(text(QRectF(0, 1, width, 6), tablePrintFooter(options.footerPrefix),
                             bodyFont, HAlign::Center));
    report.bands.append(footer);
    return report;
}

PreparedReport prepareTablePrint(const TablePrintOptions& options, const ReportDataset& rows)
{
    const ReportTemplate report = tablePrintTemplate(options, rows);
    bool renamed = false;
    ReportData data;
    data.addDataset(readableCopy(rows, &renamed));
    return prepareReport(report, data);
}
