/*
 * Builds the parts of a print template in code: fonts, text items, cell expressions, grids, whole
 * tables and the page footer. For a table, each column's kind and title give a natural width,
 * split() spreads the columns over lines and arrange() turns them into rectangles. addTable() uses
 * those same rectangles in the header, the data band and the total row, which keeps the three
 * aligned. Lengths are millimetres and rectangles are relative to their own band. Nothing is kept
 * between calls: results are returned or written into the band or template passed in.
 */
#include "reports/template_builder.h"

#include "reports/engine/prepared_report.h"

#include <cmath>

namespace templatebuilder {

namespace {

// Starting widths in mm, not final ones: addTable() raises them to the width of the title, and
// arrange() then scales each line to fill the page. What counts in the end is their proportion to
// the other columns on the same line.
double naturalWidth(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return 9;
    case Kind::Id:
        return 29;
    case Kind::Code:
        return 17;
    case Kind::Name:
        return 26;
    case Kind::Short:
        return 15;
    case Kind::Text:
        return 20;
    case Kind::Remark:
        return 28;
    case Kind::Date:
        return 19;
    case Kind::Money:
        return 18;
    case Kind::Quantity:
    case Kind::Points:
        return 13;
    case Kind::Approved:
    case Kind::PickedUp:
    case Kind::Completed:
        return 14;
    case Kind::Method:
        return 15;
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return 20;
}

// Amounts go right so that their digits line up, short fixed values go to the centre, and a kind
// not listed here falls to the left.
HAlign alignmentOf(Kind kind)
{
    switch (kind) {
    case Kind::Money:
    case Kind::Quantity:
    case Kind::Points:
        return HAlign::Right;
    case Kind::Number:
    case Kind::Date:
    case Kind::Approved:
    case Kind::PickedUp:
    case Kind::Completed:
    case Kind::Method:
        return HAlign::Center;
    default:
        return HAlign::Left;
    }
}

// One column's place in the table; `column` is an index into the caller's column list, and the
// rectangle is shared by title, value and total.
struct Cell
{
    int column;
    QRectF rect;
};

/// The width a title needs on one line at the font size (points), mm: a
/// Chinese character takes a full em, other characters about half of one.
double titleWidth(const QString& title, double size)
{
    // A point is 1/72 inch, so four Chinese characters at 10 points take 4 * 10 * 0.353 = 14.1 mm
    // before padding.
    constexpr double mmPerPoint = 25.4 / 72;
    double ems = 0;
    for (const QChar c : title)
        ems += c.unicode() >= 0x2e80 ? 1.0 : 0.55;
    return ems * size * mmPerPoint + 2 * TextPaddingX + 0.5;
}

/// Columns split onto lines: as few lines as the width allows, each about
/// as full as the others.
QList<QList<int>> split(const QList<double>& natural, double width)
{
    double total = 0;
    for (double w : natural)
        total += w;
    // The 0.001 keeps a rounding error from opening another line when the columns fit exactly. A
    // total of 400 on a width of 190 gives 2.1, so 3 lines with a target of 133.3 each. Without
    // columns the count is still 1.
    const int count = std::max(1, int(std::ceil(total / width - 0.001)));
    const double target = total / count;
    QList<QList<int>> lines{QList<int>()};
    double used = 0;
    for (int i = 0; i < natural.size(); ++i) {
        const double w = natural.at(i);
        // A column moves to the next line when its middle would pass the target. With a target of
        // 100 and 90 used, a column of 30 moves on (105) while one of 16 stays (98). The last line
        // takes whatever is left, so it may exceed the width; arrange() checks for that.
        if (!lines.last().isEmpty() && lines.size() < count && used + w / 2 > target) {
            lines.append(QList<int>());
            used = 0;
        }
        lines.last().append(i);
        used += w;
    }
    return lines;
}

/// Columns of the given natural widths laid across the width, onto as many
/// lines as needed.
QList<Cell> arrange(const QList<double>& natural, double width, double rowHeight)
{
    QList<QList<int>> lines = split(natural, width);
    for (const QList<int>& line : lines) {
        double used = 0;
        for (int i : line)
            used += natural.at(i);
        if (used > width + 0.01) { // balancing overfilled a line: fill each line in turn instead
            lines = {QList<int>()};
            used = 0;
            for (int i = 0; i < natural.size(); ++i) {
                const double w = natural.at(i);
                // The test for an empty line gives a column wider than the page a line of its own
                // instead of leaving an empty line before it.
                if (!lines.last().isEmpty() && used + w > width + 0.01) {
                    lines.append(QList<int>());
                    used = 0;
                }
                lines.last().append(i);
                used += w;
            }
            // The outer loop walks the list that was just replaced, so it must end here; the new
            // lines need no second check.
            break;
        }
    }
    QList<Cell> cells;
    for (int l = 0; l < lines.size(); ++l) {
        double sum = 0;
        for (int i : lines.at(l))
            sum += natural.at(i);
        const double k = width / sum;
        double x = 0;
        for (int n = 0; n < lines.at(l).size(); ++n) {
            const int i = lines.at(l).at(n);
            const bool last = n + 1 == lines.at(l).size();
            // Widths are cut down to half millimetres and the last cell takes the remainder, so
            // each line ends exactly at the right edge. Natural widths 9, 26 and 18 on 190 mm
            // become 32, 93 and 65.
            const double w = last ? width - x : std::floor(natural.at(i) * k * 2) / 2;
            cells.append({i, QRectF(x, l * rowHeight, w, rowHeight)});
            x += w;
        }
    }
    return cells;
}

/// Texts that may run longer than their column; numbers and dates keep to it.
bool isText(Kind kind)
{
    switch (kind) {
    case Kind::Id:
    case Kind::Code:
    case Kind::Name:
    case Kind::Short:
    case Kind::Text:
    case Kind::Remark:
    case Kind::Method:
        return true;
    default:
        return false;
    }
}

} // namespace

FontSpec font(const QString& family, double size, bool bold)
{
    FontSpec f;
    f.family = family;
    f.size = size;
    f.bold = bold;
    return f;
}

ReportItem text(const QRectF& rect, const QString& content, const FontSpec& f, HAlign align)
{
    ReportItem item;
    item.kind = ItemKind::Text;
    item.rect = rect;
    item.text = content;
    item.font = f;
    item.align = align;
    return item;
}

QString labelled(const QString& label, const QString& expression, const QString& format)
{
    QString escaped = label;
    // A doubled bracket keeps a "[" in the label from being read as the start of an expression:
    // "a[b" becomes "a[[b".
    escaped.replace(QLatin1String("["), QLatin1String("[["));
    // The arg() overload with several strings fills all places in one pass, so a "%2" inside the
    // label stays as it is. Chained arg() calls would replace it.
    return format.isEmpty() ? QStringLiteral("%1：[%2]").arg(escaped, expression)
                            : QStringLiteral("%1：[%2|%3]").arg(escaped, expression, format);
}

// The kind alone picks the format. A Number column prints the line number and ignores its field;
// the three yes/no kinds show the positive text for 'T' and the negative one for anything else.
QString cellText(const QString& dataset, const Column& column)
{
    const QString ref = dataset + u'.' + column.field;
    switch (column.kind) {
    case Kind::Number:
        return QStringLiteral("[LINE#]");
    case Kind::Date:
        return QStringLiteral("[%1|yyyy-MM-dd]").arg(ref);
    case Kind::Money:
        return QStringLiteral("[%1|0.00]").arg(ref);
    case Kind::Quantity:
    case Kind::Points:
        return QStringLiteral("[%1|0.##]").arg(ref);
    case Kind::Approved:
        return QStringLiteral("[IF(%1 = 'T', '已审核', '未审核')]").arg(ref);
    case Kind::PickedUp:
        return QStringLiteral("[IF(%1 = 'T', '已取相', '未取相')]").arg(ref);
    case Kind::Completed:
        return QStringLiteral("[IF(%1 = 'T', '已完成', '未完成')]").arg(ref);
    default:
        return QStringLiteral("[%1]").arg(ref);
    }
}

// Adds the items but leaves the band's height alone; the caller can set it from the returned y.
// `perRow` must be at least 1, as it is a divisor.
double addGrid(ReportBand& band, const QStringList& cells, int perRow, double x, double y,
               double width, double rowHeight, const FontSpec& f, bool ruled)
{
    // Cut down to half millimetres: 190 mm in 3 cells gives 63 each, and the last cell of the row
    // gets the remaining 64.
    const double cellWidth = std::floor(width / perRow * 2) / 2;
    for (int i = 0; i < cells.size(); ++i) {
        const int column = i % perRow;
        const int row = i / perRow;
        // The very last cell also counts as last when its row is not full, so it stretches to the
        // right edge.
        const bool last = column + 1 == perRow || i + 1 == cells.size();
        const double left = x + column * cellWidth;
        const double w = last ? x + width - left : cellWidth;
        ReportItem item = text(QRectF(left, y + row * rowHeight, w, rowHeight), cells.at(i), f);
        if (ruled)
            item.frame = Frame::all();
        band.items.append(item);
    }
    // Division rounded up: 7 cells at 3 to a row make 3 rows. No cells make 0 rows, and y comes
    // back unchanged.
    const int rows = (int(cells.size()) + perRow - 1) / perRow;
    return y + rows * rowHeight;
}

ReportBand& addTable(ReportTemplate& report, const QString& dataset, const QList<Column>& columns,
                     const FontSpec& f, double rowHeight, const QString& footerLabel)
{
    const double width = report.page.printableSize().width();
    // A column is at least as wide as its title in the (bold) title font.
    QList<double> natural;
    for (const Column& c : columns)
        natural << std::max(naturalWidth(c.kind), titleWidth(c.title, f.size));
    const QList<Cell> cells = arrange(natural, width, rowHeight);
    // Cells are in line order, so the last one starts at 0 only when there is a single line.
    const bool oneLine = cells.isEmpty() || cells.last().rect.top() < 0.01;
    // The bottom of the last cell covers all lines; a table without columns still gets one row's
    // height.
    const double height = cells.isEmpty() ? rowHeight : cells.last().rect.bottom();

    ReportBand header{BandType::ColumnHeader, height, {}, {}};
    ReportBand data{BandType::MasterData, height, dataset, {}};
    ReportBand footer{BandType::MasterFooter, 0, {}, {}};
    bool anySum = !footerLabel.isEmpty();
    for (const Column& c : columns)
        anySum = anySum || c.sum;
    FontSpec bold = f;
    bold.bold = true;
    if (!oneLine) // narrow columns on several lines: titles one size down so they fit
        bold.size = f.size - 1;
    for (const Cell& cell : cells) {
        const Column& c = columns.at(cell.column);
        ReportItem title = text(cell.rect, c.title, bold, HAlign::Center);
        title.frame = Frame::all();
        title.canGrow = oneLine; // a title squeezed by a full line wraps instead of being cut
        title.stretch = oneLine;
        header.items.append(title);
        ReportItem value = text(cell.rect, cellText(dataset, c), f, alignmentOf(c.kind));
        value.frame = Frame::all();
        // One line of cells grows with long texts; cells on several lines keep their places.
        value.canGrow = oneLine && isText(c.kind);
        value.stretch = oneLine;
        value.wordWrap = true;
        data.items.append(value);
    }
    if (anySum) {
        // The leading cells of the first line that hold no total share one cell for the label.
        QRectF labelRect;
        bool leading = true;
        // Does nothing when the very first column has a total, since no cell was then left over
        // for the label.
        auto flushLabel = [&] {
            if (labelRect.isNull())
                return;
            // replace() changes the string in place, so it works on a copy of the label.
            const QString label =
                QString(footerLabel)
                    .replace(QLatin1String("[COUNT]"), QStringLiteral("[COUNT(%1)]").arg(dataset));
            ReportItem item = text(labelRect, label, bold);
            item.frame = Frame::all();
            footer.items.append(item);
        };
        for (const Cell& cell : cells) {
            const Column& c = columns.at(cell.column);
            // With the columns number, name, amount (summed) and remark, the label spans the first
            // two, the amount shows its total and the remark gets an empty ruled cell, because
            // `leading` has ended by then. A cell on the second line ends it as well.
            if (leading && cell.rect.top() < 0.01 && !c.sum) {
                labelRect = labelRect.isNull() ? cell.rect : labelRect.united(cell.rect);
                continue;
            }
            if (leading) {
                flushLabel();
                leading = false;
            }
            QString total;
            if (c.sum)
                total = c.kind == Kind::Money
                            ? QStringLiteral("[SUM(%1.%2)|0.00]").arg(dataset, c.field)
                            : QStringLiteral("[SUM(%1.%2)|0.##]").arg(dataset, c.field);
            ReportItem sum = text(cell.rect, total, bold, HAlign::Right);
            sum.frame = Frame::all();
            footer.items.append(sum);
        }
        // Still set when no column of a one-line table has a total; the label then fills the whole
        // row and has not been added yet.
        if (leading)
            flushLabel();
    }
    // Without a total row the footer is still added, with height 0, since the caller gets it to
    // place more items in.
    footer.height = anySum ? height : 0;
    report.bands.append(header);
    report.bands.append(data);
    report.bands.append(footer);
    // The reference points into the template's band list, so finish with it before adding another
    // band, which may move the list's elements.
    return report.bands.last();
}

ReportBand pageFooter(double width, bool printedAt)
{
    ReportBand footer{BandType::PageFooter, 8, {}, {}};
    const FontSpec small = font(QStringLiteral("宋体"), 8.5);
    // The time and the page number each take half of the width; without the time, the page number
    // is centred over all of it.
    if (printedAt) {
        footer.items.append(
            text(QRectF(0, 2, width / 2, 5), QStringLiteral("打印时间：[DATE] [TIME]"), small));
        footer.items.append(text(QRectF(width / 2, 2, width / 2, 5),
                                 QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), small,
                                 HAlign::Right));
    } else {
        footer.items.append(text(QRectF(0, 2, width, 5),
                                 QStringLiteral("第[PAGE#]页 共[TOTALPAGES#]页"), small,
                                 HAlign::Center));
    }
    return footer;
}

} // namespace templatebuilder
