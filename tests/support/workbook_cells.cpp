/*
 * Unzips two parts of an .xlsx file and parses their XML into a WorkbookCells. The shared strings
 * are read first, because a text cell in the sheet holds only an index into them. Failures are
 * told in the error field; after an XML error in the sheet, the cells read up to that point stay
 * in the result.
 */
#include "support/workbook_cells.h"

#include <QFile>
#include <QXmlStreamReader>
#include <memory>
#include <unzip.h>

namespace {

// Read with the same minizip that libxlsxwriter wrote the file with.
QByteArray zipPart(unzFile zip, const QString& name)
{
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    QByteArray data;
    char buffer[16384];
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        data.append(buffer, read);
    unzCloseCurrentFile(zip);
    // A read error drops the partial data, so the caller sees a broken part just like a missing
    // one.
    return read < 0 ? QByteArray() : data;
}

struct ZipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};

} // namespace

WorkbookCells readWorkbookCells(const QString& path)
{
    WorkbookCells book;
    const std::unique_ptr<void, ZipCloser> file(unzOpen64(QFile::encodeName(path).constData()));
    if (!file) {
        book.error = QStringLiteral("not a zip file");
        return book;
    }
    unzFile zip = file.get();

    QStringList shared;
    {
        QXmlStreamReader xml(zipPart(zip, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        // One si may split its text over several t runs; they are joined into one entry, so that
        // list positions match the sheet's indexes.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                current += xml.readElementText();
            else if (xml.isEndElement() && xml.name() == QLatin1String("si"))
                shared << current;
        }
    }

    const QByteArray sheet = zipPart(zip, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (sheet.isEmpty()) {
        book.error = QStringLiteral("no first sheet");
        return book;
    }
    QXmlStreamReader xml(sheet);
    QString ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
            book.types.insert(ref, type);
            // A cell without a v element keeps this empty string and so still has its key in the
            // map.
            book.values.insert(ref, QString());
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // With type "s" and v "3" this gives the fourth shared string; an index outside the
            // list gives an empty one.
            book.values.insert(ref, type == QLatin1String("s") ? shared.value(v.toInt()) : v);
        } else if (xml.name() == QLatin1String("mergeCell")) {
            book.merges << xml.attributes().value(QLatin1String("ref")).toString();
        }
    }
    if (xml.hasError())
        book.error = xml.errorString();
    return book;
}
