/*
 * Reads one named sheet of an xlsx workbook into rows of typed cells. A workbook is a zip archive
 * of XML parts: the sheet's name leads to a relationship id in xl/workbook.xml, the id to a part
 * in the relationships file, and that part holds the rows. Shared strings are loaded before the
 * sheet, because its cells refer to them by number. Rows come out in ascending order and cells
 * sorted by column, which WorkbookRow::cell() relies on. Damaged or out-of-range content ends in a
 * WorkbookError.
 */
#include "maintenance/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <optional>
#include <unzip.h>

namespace {

// Lets a unique_ptr close the archive on every way out, the many throws included. It is not called
// for a null handle.
struct ZipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};

// The part's bytes; nullopt when the archive has no such part.
std::optional<QByteArray> zipPart(unzFile zip, const QString& file, const QString& name)
{
    // The 1 asks for a case-sensitive match of the part's name. A part that is found but cannot be
    // opened also counts as absent.
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
        return std::nullopt;
    QByteArray data;
    char buffer[16384];
    int read = 0;
    // A positive result is a number of bytes, 0 the end of the part and a negative one an error.
    // The sign is checked after the loop, once the part is closed, so partial data is not
    // returned.
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        data.append(buffer, read);
    unzCloseCurrentFile(zip);
    if (read < 0)
        throw WorkbookError(QStringLiteral("工作簿“%1”的“%2”已损坏").arg(file, name));
    return data;
}

// Called after a reading loop, because atEnd() is also true once the parser has hit an error.
// Without this check a broken part would pass for a short one.
void checkXml(const QXmlStreamReader& xml, const QString& file, const QString& part)
{
    if (xml.hasError())
        throw WorkbookError(
            QStringLiteral("工作簿“%1”的“%2”有错误：%3").arg(file, part, xml.errorString()));
}

// The text of an <si> or <is> element: its <t> runs, rich-text runs included
// but phonetic runs (<rPh>) left out.
QString stringItem(QXmlStreamReader& xml)
{
    // Remembers which element it was called on, since the same loop serves both kinds and has to
    // stop at the matching end tag.
    const QString end = xml.name().toString();
    QString text;
    // Above 0 while inside a phonetic run, whose <t> would otherwise add the reading aid to the
    // text itself.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == QLatin1String("rPh"))
            --phonetic;
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && phonetic == 0)
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

// "C12" -> column index 2 (from 0); -1 when the reference has no letters,
// -2 when its letters lie beyond XFD. Counted with at most three letters,
// so that no reference can overflow the number.
int columnOfReference(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        if (++letters > 3)
            return -2;
        // Base 26 with A as 1 and no zero digit: "AB" gives 1 * 26 + 2 = 28, which is returned as
        // index 27.
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    if (letters == 0)
        return -1;
    // Three letters can still go too far: XFD is 16384, while XFE is 16385.
    return column > kWorkbookColumns ? -2 : column - 1;
}

QString resolveTarget(const QString& target)
{
    // Targets are relative to xl/, or absolute from the archive's root.
    if (target.startsWith(u'/'))
        return target.mid(1);
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", while
    // "/xl/worksheets/sheet1.xml" only loses its slash. Names inside the archive have no leading
    // slash.
    return QStringLiteral("xl/") + target;
}

} // namespace

// Binary search, so the cells must be sorted by column. A column without a cell yields a default
// WorkbookCell, not an error.
WorkbookCell WorkbookRow::cell(int column) const
{
    const auto it = std::lower_bound(cells.cbegin(), cells.cend(), column,
                                     [](const auto& c, int col) { return c.first < col; });
    return it != cells.cend() && it->first == column ? it->second : WorkbookCell();
}

QList<WorkbookRow> readWorkbookSheet(const QString& path, const QString& sheetName)
{
    const QString file = QDir::toNativeSeparators(path);
    const std::unique_ptr<void, ZipCloser> archive(unzOpen64(QFile::encodeName(path).constData()));
    if (!archive)
        throw WorkbookError(QStringLiteral("“%1”不是工作簿文件").arg(file));
    unzFile zip = archive.get();
    const auto part = [&](const QString& name) { return zipPart(zip, file, name); };
    const auto check = [&](const QXmlStreamReader& xml, const QString& name) {
        checkXml(xml, file, name);
    };
    // Only builds the error; each caller throws it. It serves all three points where the trail to
    // the sheet can end.
    const auto noSheet = [&] {
        return WorkbookError(QStringLiteral("工作簿“%1”中没有工作表“%2”").arg(file, sheetName));
    };

    // The sheet's relationship id by its name, then the part it points to.
    const std::optional<QByteArray> workbook = part(QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        throw WorkbookError(QStringLiteral("“%1”不是工作簿文件").arg(file));
    QString relation;
    {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet") &&
                xml.attributes()
                        .value(QLatin1String("name"))
                        .compare(sheetName, Qt::CaseInsensitive) == 0) {
                // The attribute is normally written r:id. name() gives the part after the prefix,
                // so any prefix will do, and sheetId does not match.
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relation = a.value().toString();
                break;
            }
        }
        check(xml, QStringLiteral("xl/workbook.xml"));
    }
    if (relation.isEmpty())
        throw noSheet();

    QString sheetPart;
    // Without this part sheetPart stays empty and the sheet is reported as missing.
    if (const auto rels = part(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == relation)
                sheetPart =
                    resolveTarget(xml.attributes().value(QLatin1String("Target")).toString());
        }
        check(xml, QStringLiteral("xl/_rels/workbook.xml.rels"));
    }
    if (sheetPart.isEmpty())
        throw noSheet();

    QStringList shared;
    // The part is optional. Without it the list is empty, and any cell that refers to a shared
    // string is reported as an error below.
    if (const auto strings = part(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader xml(*strings);
        while (!xml.atEnd()) {
            xml.readNext();
            // Each <si> adds exactly one entry, even an empty one, since cells count these entries
            // from 0.
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared << stringItem(xml);
        }
        check(xml, QStringLiteral("xl/sharedStrings.xml"));
    }

    const std::optional<QByteArray> sheet = part(sheetPart);
    if (!sheet)
        throw noSheet();

    const auto beyondTheSheet = [&](const QString& what) {
        return WorkbookError(
            QStringLiteral("工作簿“%1”的%2超出了工作表的范围（最多 XFD 列、%3 行）")
                .arg(file, what)
                .arg(kWorkbookRows));
    };
    QList<WorkbookRow> rows;
    QXmlStreamReader xml(*sheet);
    // Number of the row read last, and the base for rows that carry none: after row 3, a row
    // without a number becomes row 4.
    int lastNumber = 0;
    // Cells ahead of the first row are skipped; rows.last() would have nothing to refer to.
    bool inRow = false;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            int number = lastNumber + 1;
            if (!r.isEmpty()) {
                bool ok = false;
                number = r.toInt(&ok);
                if (!ok || number < 1 || number > kWorkbookRows)
                    throw beyondTheSheet(QStringLiteral("第 %1 行").arg(r.toString()));
                // Numbers must rise strictly, so a repeated row is refused as well as one out of
                // order. The result is therefore sorted without a separate pass.
                if (number <= lastNumber)
                    throw WorkbookError(
                        QStringLiteral("工作簿“%1”的行号有错误：第 %2 行写在第 %3 行之后")
                            .arg(file)
                            .arg(number)
                            .arg(lastNumber));
            } else if (number > kWorkbookRows) {
                throw beyondTheSheet(QStringLiteral("第 %1 行").arg(number));
            }
            lastNumber = number;
            // A row without cells takes no place.
            if (rows.isEmpty() || !rows.last().cells.isEmpty())
                rows.append(WorkbookRow());
            // Overwrites the number when the previous entry had no cells and is reused: an empty
            // row 5 followed by row 6 leaves one entry, numbered 6.
            rows.last().number = number;
            inRow = true;
            nextColumn = 0;
        } else if (xml.name() == QLatin1String("c") && inRow) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            const int ref = columnOfReference(r);
            if (ref == -2)
                throw beyondTheSheet(QStringLiteral("单元格“%1”").arg(r.left(20).toString()));
            // A cell without letters in its reference follows the one before it: after C12, which
            // is index 2, it lands at index 3. That count can run past the last column, hence the
            // check below.
            const int column = ref >= 0 ? ref : nextColumn;
            if (column >= kWorkbookColumns)
                throw beyondTheSheet(QStringLiteral("第 %1 行的单元格").arg(lastNumber));
            // Set before the value is read, so an empty or error cell still takes up its column.
            nextColumn = column + 1;
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            WorkbookCell cell;
            bool hasValue = false;
            // Reads up to the cell's end tag and takes only <v> and <is>; other children, such as
            // a formula, are passed over.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    cell.value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    cell.value = stringItem(xml);
                    hasValue = true;
                }
            }
            // A cell with formatting but no value is left out, and cell() later returns the
            // default for it.
            if (!hasValue)
                continue;
            if (type == QLatin1String("s")) {
                // For this type the value is a position in the shared strings, not the text. With
                // 10 strings, 0 to 9 are valid and 10 is refused.
                bool ok = false;
                const int index = cell.value.toInt(&ok);
                if (!ok || index < 0 || index >= shared.size())
                    throw WorkbookError(QStringLiteral("工作簿“%1”的“%2”有错误：无效的字符串编号")
                                            .arg(file, sheetPart));
                cell.value = shared.at(index);
                cell.kind = WorkbookCell::Kind::Text;
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                cell.kind = WorkbookCell::Kind::Text;
            } else if (type == QLatin1String("b")) {
                cell.kind = WorkbookCell::Kind::Boolean;
            } else if (type == QLatin1String("e")) {
                continue; // an error value reads as an empty cell
            } else {
                // No type attribute means a number; the value stays text as written in the file,
                // and unknown types land here too.
                cell.kind = WorkbookCell::Kind::Number;
            }
            // Cells come in column order; one written twice keeps the later value.
            QList<QPair<int, WorkbookCell>>& cells = rows.last().cells;
            // Finds the first cell not left of this column. For columns 0 and 4, a new cell at 2
            // goes between them; a new one at 4 replaces the old.
            auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                       [](const auto& c, int col) { return c.first < col; });
            if (at != cells.end() && at->first == column)
                at->second = cell;
            else
                cells.insert(at, qMakePair(column, cell));
        }
    }
    // The loop also ends at a parse error, so rows gathered from a truncated sheet are thrown away
    // here instead of being returned.
    check(xml, sheetPart);
    // An empty row is otherwise reused by the next one; the last row has no successor, so it is
    // removed here.
    if (!rows.isEmpty() && rows.last().cells.isEmpty())
        rows.removeLast();
    return rows;
}
