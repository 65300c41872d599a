/*
 * Builds a minimal .xlsx package with minizip, putting the caller's XML into its single sheet.
 * writeHandMadeWorkbook() holds the fixed parts as text and hands them one after another to
 * addPart(), which stores each as a compressed zip entry. inlineTextRow() produces rows that fit
 * into the sheet data, with cell references from columnLetters(). The sheet data is not checked,
 * which is what allows tests to write odd workbooks.
 */
#include "support/hand_made_workbook.h"

#include <QFile>
#include <QStringList>
#include <zip.h>

namespace {

// Opens, fills and closes one entry; true only when all three steps succeed.
bool addPart(zipFile zip, const char* name, const QByteArray& bytes)
{
    if (zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK)
        return false;
    // The result is kept instead of returned at once, because the entry must be closed even after
    // a failed write.
    const bool written =
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// Takes a column counted from 0. The letters have no zero digit, so 1 is subtracted before each
// division: column 27 starts with n = 28, gives B (27 % 26 = 1), goes on with n = 27 / 26 = 1,
// gives A, and ends as "AB".
QByteArray columnLetters(int column)
{
    QByteArray letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(char('A' + (n - 1) % 26));
    return letters;
}

} // namespace

bool writeHandMadeWorkbook(const QString& path, const QByteArray& sheetData)
{
    // APPEND_STATUS_CREATE starts a new archive, so an existing file at this path is replaced.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/"
        ">"
        "</Types>";
    // A reader finds the sheet by following links: these relationships lead to xl/workbook.xml,
    // whose sheet carries r:id rId1, and workbookRels resolves that id to worksheets/sheet1.xml.
    // Names and ids have to agree across the parts.
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>" +
        sheetData + "</sheetData></worksheet>";
    // The first failure skips the remaining parts, but control still reaches zipClose() below.
    const bool ok = addPart(zip, "[Content_Types].xml", types) &&
                    addPart(zip, "_rels/.rels", rootRels) &&
                    addPart(zip, "xl/workbook.xml", workbook) &&
                    addPart(zip, "xl/_rels/workbook.xml.rels", workbookRels) &&
                    addPart(zip, "xl/worksheets/sheet1.xml", sheet);
    // zipClose() stands first so that it runs even when `ok` is false: it writes the archive's
    // directory and releases the handle.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// `number` is the sheet's row number, counted from 1, and goes into both the row and its cell
// references: row 3 with two texts gets cells A3 and B3. An empty list gives a row without cells.
QByteArray inlineTextRow(int number, const QStringList& texts)
{
    QByteArray row = "<row r=\"" + QByteArray::number(number) + "\">";
    for (int i = 0; i < texts.size(); ++i) {
        // HTML escaping suits XML here, since it yields just &lt;, &gt;, &amp; and &quot;, which
        // XML knows too.
        QString escaped = texts[i].toHtmlEscaped();
        row += "<c r=\"" + columnLetters(i) + QByteArray::number(number) +
               "\" t=\"inlineStr\"><is><t>" + escaped.toUtf8() + "</t></is></c>";
    }
    return row + "</row>";
}
