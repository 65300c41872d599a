/*
 * Exports a table model to an .xlsx file through libxlsxwriter. The setters only store what to
 * write; run() does the work and needs the file name and rows set before it. It creates a
 * temporary workbook, fills it through SheetWriter cell by cell, closes it and renames it to the
 * target. Each cell write also returns the text the cell shows, from which run() derives the
 * column widths. Failures on the way surface as SpreadsheetError.
 */
#include "foundation/spreadsheet_export.h"

#include "foundation/decimal.h"
#include "foundation/row_filter_model.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <map>
#include <memory>
#include <xlsxwriter.h>

namespace {

// Frees the workbook when an exception leaves run() before workbook_close() has taken it over.
struct WorkbookDeleter
{
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// Turns a libxlsxwriter error code into an exception, so that a failed cell write ends the export
// instead of leaving a gap in the sheet.
void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw SpreadsheetError(QStringLiteral("导出失败：") +
                               QString::fromUtf8(lxw_strerror(error)));
}

// Day numbers of the workbook's calendar (day 1 is 1900-01-01; the
// calendar counts a 29 February 1900 that never was, so later days are
// counted from 1899-12-30).
std::optional<double> serialDay(const QDate& date)
{
    // Before 1 March 1900 the count from 1899-12-30 would be one day off. That first accepted day
    // gives 61: 31 days of January, 29 of the calendar's February, and one. Dates outside the
    // range give no number, and the caller writes them as text.
    if (!date.isValid() || date < QDate(1900, 3, 1) || date.year() > 9999)
        return std::nullopt;
    return double(QDate(1899, 12, 30).daysTo(date));
}

// Times are stored as a part of a day: 18:00 is 64800000 / 86400000 = 0.75.
double dayFraction(const QTime& time)
{
    return time.msecsSinceStartOfDay() / 86400000.0;
}

// The number format of the data cells of a column type.
const char* numberFormat(CellType type)
{
    switch (type) {
    case CellType::Date:
    case CellType::DateTime:
        return "yyyy.mm.dd";
    case CellType::Time:
        return "hh:mm:ss";
    case CellType::Decimal:
        return "0.00";
    case CellType::Integer:
        return "0_ ";
    case CellType::Text:
        return "@";
    case CellType::YesNo:
    case CellType::Other:
        break;
    }
    // No pattern means the cell keeps the workbook's general format.
    return nullptr;
}

// Writes bordered cells to one sheet. The formats it hands out belong to the workbook, so they are
// not freed here and must not be used after the workbook is closed.
class SheetWriter
{
public:
    SheetWriter(lxw_workbook* workbook, lxw_worksheet* sheet) : m_workbook(workbook), m_sheet(sheet)
    {
        m_border = workbook_add_format(m_workbook);
        format_set_border(m_border, LXW_BORDER_THIN);
    }

    // Creates the format for a type on first use and shares it afterwards, so the workbook holds
    // one per column type rather than one per cell.
    lxw_format* dataFormat(CellType type)
    {
        const int key = int(type);
        if (auto it = m_formats.find(key); it != m_formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(m_workbook);
        format_set_border(f, LXW_BORDER_THIN);
        if (const char* pattern = numberFormat(type))
            format_set_num_format(f, pattern);
        m_formats.emplace(key, f);
        return f;
    }

    lxw_format* border() const { return m_border; }

    /// Writes one data cell and returns the text it shows, for the width.
    QString write(lxw_row_t row, lxw_col_t col, const GridColumn& column, const QVariant& value)
    {
        lxw_format* f = dataFormat(column.type);
        // A column with its own display function is written as text whatever its type, so its
        // cells hold no number to calculate with.
        if (column.displayText) {
            const QString text = column.displayText(value);
            writeText(row, col, text, f);
            return text;
        }
        // An empty string in a number, date or yes/no column counts as no value. The blank cell is
        // still written, because it carries the border.
        if (value.isNull() || (value.metaType().id() == QMetaType::QString &&
                               column.type != CellType::Text && value.toString().isEmpty())) {
            check(worksheet_write_blank(m_sheet, row, col, f));
            return {};
        }
        switch (column.type) {
        case CellType::Decimal: {
            std::optional<Decimal> d;
            if (value.metaType() == QMetaType::fromType<Decimal>())
                d = value.value<Decimal>();
            else
                try {
                    d = Decimal::fromVariant(value);
                } catch (const std::exception&) {
                }
            // A value that cannot be converted leaves the switch and is written as display text at
            // the end, so odd data stays visible. The other cases do the same.
            if (!d)
                break;
            // The cell holds the unrounded number as a double; the two decimals come from the cell
            // format and from the text returned for the width.
            check(worksheet_write_number(m_sheet, row, col, d->toString().toDouble(), f));
            return d->format(QStringLiteral("0.00"));
        }
        case CellType::Integer: {
            bool ok = false;
            const qlonglong n = value.toLongLong(&ok);
            if (!ok)
                break;
            check(worksheet_write_number(m_sheet, row, col, double(n), f));
            // The trailing space stands for the gap that "0_ " leaves after the number, so the
            // width allows for it.
            return QString::number(n) + u' ';
        }
        case CellType::Date:
        case CellType::DateTime: {
            // A plain date becomes midnight, so its day fraction is 0 and the serial number stays
            // whole.
            const QDateTime at = value.metaType().id() == QMetaType::QDateTime
                                     ? value.toDateTime()
                                     : QDateTime(value.toDate(), QTime(0, 0));
            const auto day = serialDay(at.date());
            if (!day)
                break;
            // The time of day stays in the cell although the format shows only the date: noon on 1
            // March 1900 is stored as 61.5.
            check(worksheet_write_number(m_sheet, row, col, *day + dayFraction(at.time()), f));
            return at.date().toString(QStringLiteral("yyyy.MM.dd"));
        }
        case CellType::Time: {
            const QTime t = value.toTime();
            if (!t.isValid())
                break;
            check(worksheet_write_number(m_sheet, row, col, dayFraction(t), f));
            return t.toString(QStringLiteral("hh:mm:ss"));
        }
        case CellType::YesNo:
            check(worksheet_write_boolean(m_sheet, row, col, value.toBool(), f));
            return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case CellType::Text:
        case CellType::Other:
            break;
        }
        const QString text = cellDisplayText(column, value);
        writeText(row, col, text, f);
        return text;
    }

    void writeText(lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* f)
    {
        if (text.isEmpty())
            check(worksheet_write_blank(m_sheet, row, col, f));
        else
            check(worksheet_write_string(m_sheet, row, col, text.toUtf8().constData(), f));
    }

private:
    lxw_workbook* m_workbook;
    lxw_worksheet* m_sheet;
    lxw_format* m_border = nullptr;
    std::map<int, lxw_format*> m_formats;
};

} // namespace

void TCovExcel::setHeadingFont(const QString& name, int pointSize)
{
    m_fontName = name;
    m_fontSize = pointSize;
}

// Keeps the pointer but copies the column list, so the model must live until run() has finished.
// Entry c of the list describes model column c.
void TCovExcel::setRows(const QAbstractItemModel* rows, const QList<GridColumn>& columns)
{
    m_rows = rows;
    m_columns = columns;
}

void TCovExcel::setRows(const RowFilterModel* rows)
{
    setRows(rows, rows->rows()->columns());
}

void TCovExcel::run()
{
    const QFileInfo target(m_fileName);
    const QDir folder = target.absoluteDir();
    // Checked first because absoluteDir() of an empty name is still an existing folder, the
    // current one.
    if (m_fileName.isEmpty() || !folder.exists())
        throw SpreadsheetError(QStringLiteral("导出失败：文件夹不存在（%1）")
                                   .arg(QDir::toNativeSeparators(folder.absolutePath())));

    // Written beside the target and renamed over it at the end, so that a
    // failure never leaves half a workbook under the chosen name.
    QTemporaryFile temp(folder.filePath(QStringLiteral(".qinghe-export-XXXXXX.xlsx")));
    if (!temp.open())
        throw SpreadsheetError(
            QStringLiteral("导出失败：无法在“%1”中写入文件（%2）")
                .arg(QDir::toNativeSeparators(folder.absolutePath()), temp.errorString()));
    const QString tempPath = temp.fileName();
    // A temporary file is private to its owner; an exported list is not.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // Closed so that libxlsxwriter can open the file by name. The object stays in scope and
    // removes the file if a later step throws.
    temp.close();

    std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(
        workbook_new(QFile::encodeName(tempPath).constData()));
    if (!workbook)
        throw SpreadsheetError(QStringLiteral("打开Excel失败！"));
    const QByteArray sheetName = m_sheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(
        workbook.get(), m_sheetName.isEmpty() ? nullptr : sheetName.constData());
    // libxlsxwriter returns null for a sheet name it does not accept, such as one longer than 31
    // characters.
    if (!sheet)
        throw SpreadsheetError(QStringLiteral("打开Excel失败！"));
    SheetWriter writer(workbook.get(), sheet);

    // Maps sheet columns to model columns, closing the gaps: with column 1 of three hidden it
    // holds 0 and 2, and model column 2 lands in sheet column 1. Withheld columns are dropped like
    // hidden ones.
    QList<int> visible;
    for (int c = 0; c < m_columns.size(); ++c)
        if (!m_columns[c].hidden && !m_columns[c].withheld)
            visible << c;
    const int v = int(visible.size());

    if (m_headingRow) {
        lxw_format* heading = workbook_add_format(workbook.get());
        format_set_font_name(heading, m_fontName.toUtf8().constData());
        format_set_font_size(heading, m_fontSize);
        format_set_align(heading, LXW_ALIGN_CENTER);
        format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
        const QByteArray headingText = m_heading.toUtf8();
        if (v > 1)
            check(worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(v - 1), headingText.constData(),
                                        heading));
        else // a range of one cell is no merge: the cell itself holds the heading
            check(worksheet_write_string(sheet, 0, 0, headingText.constData(), heading));
        // The row height follows the font but is at least 15: size 18 gives 27, size 8 gives 15.
        check(worksheet_set_row(sheet, 0, qMax(15.0, m_fontSize * 1.5), nullptr));
    }
    // Rows count from 0 here, so with a heading the titles are in row 1 and the first data row is
    // row 2.
    const lxw_row_t labelsRow = m_headingRow ? 1 : 0;

    if (v > 0) {
        QList<int> widths(v, 0);
        for (int k = 0; k < v; ++k) {
            const QString& title = m_columns[visible[k]].title;
            writer.writeText(labelsRow, lxw_col_t(k), title, writer.border());
            widths[k] = textDisplayWidth(title);
        }
        const int rowCount = m_rows ? m_rows->rowCount() : 0;
        for (int r = 0; r < rowCount; ++r) {
            for (int k = 0; k < v; ++k) {
                const int c = visible[k];
                // The edit role supplies the raw value, which lets write() store real numbers and
                // dates instead of their display text.
                const QVariant value = m_rows->data(m_rows->index(r, c), Qt::EditRole);
                const QString shown =
                    writer.write(labelsRow + 1 + lxw_row_t(r), lxw_col_t(k), m_columns[c], value);
                widths[k] = qMax(widths[k], textDisplayWidth(shown));
            }
        }
        // Widths are set last, when the widest text is known. They are held between 2 and 100 and
        // get 2 extra: 1 becomes 4, 150 becomes 102.
        for (int k = 0; k < v; ++k)
            check(worksheet_set_column(sheet, lxw_col_t(k), lxw_col_t(k),
                                       qBound(2, widths[k], 100) + 2.0, nullptr));
    }

    // workbook_close() writes the file and frees the workbook even when it fails, so ownership is
    // released first to avoid freeing it twice.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw SpreadsheetError(QStringLiteral("导出失败：") +
                               QString::fromUtf8(lxw_strerror(closed)));

    // Replaces an existing target. Both paths are in the same folder, so this is a rename within
    // one file system and needs no copy.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(tempPath.toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()),
                            error);
    if (error)
        throw SpreadsheetError(QStringLiteral("导出失败：无法保存文件“%1”（%2）")
                                   .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                                        QString::fromLocal8Bit(error.message().c_str())));
}
