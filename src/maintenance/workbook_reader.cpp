#include "maintenance/workbook_reader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <memory>
#include <optional>
#include <unzip.h>

namespace {

struct ZipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};

// The part's bytes; nullopt when the archive has no such part.
std::optional<QByteArray> zipPart(unzFile zip, const QString& name)
{
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
        return std::nullopt;
    QByteArray data;
    char buffer[16384];
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        data.append(buffer, read);
    unzCloseCurrentFile(zip);
    if (read < 0)
        throw WorkbookError(QStringLiteral("工作簿的“%1”已损坏").arg(name));
    return data;
}

void checkXml(const QXmlStreamReader& xml, const QString& part)
{
    if (xml.hasError())
        throw WorkbookError(QStringLiteral("工作簿的“%1”有错误：%2").arg(part, xml.errorString()));
}

// The text of an <si> or <is> element: its <t> runs, rich-text runs included
// but phonetic runs (<rPh>) left out.
QString stringItem(QXmlStreamReader& xml)
{
    const QString end = xml.name().toString();
    QString text;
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

// "C12" -> column index 2 (from 0); -1 when the reference has no letters.
int columnOfReference(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        if (c >= u'A' && c <= u'Z') {
            column = column * 26 + (c.unicode() - u'A' + 1);
            ++letters;
        } else {
            break;
        }
    }
    return letters == 0 ? -1 : column - 1;
}

QString resolveTarget(const QString& target)
{
    // Targets are relative to xl/, or absolute from the archive's root.
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

QList<QList<WorkbookCell>> readWorkbookSheet(const QString& path, const QString& sheetName)
{
    const std::unique_ptr<void, ZipCloser> file(unzOpen64(QFile::encodeName(path).constData()));
    if (!file)
        throw WorkbookError(QStringLiteral("“%1”不是工作簿文件").arg(path));
    unzFile zip = file.get();

    // The sheet's relationship id by its name, then the part it points to.
    const std::optional<QByteArray> workbook = zipPart(zip, QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        throw WorkbookError(QStringLiteral("“%1”不是工作簿文件").arg(path));
    QString relation;
    {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet") &&
                xml.attributes()
                        .value(QLatin1String("name"))
                        .compare(sheetName, Qt::CaseInsensitive) == 0) {
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relation = a.value().toString();
                break;
            }
        }
        checkXml(xml, QStringLiteral("xl/workbook.xml"));
    }
    if (relation.isEmpty())
        throw WorkbookError(QStringLiteral("工作簿中没有工作表“%1”").arg(sheetName));

    QString sheetPart;
    if (const auto rels = zipPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == relation)
                sheetPart =
                    resolveTarget(xml.attributes().value(QLatin1String("Target")).toString());
        }
        checkXml(xml, QStringLiteral("xl/_rels/workbook.xml.rels"));
    }
    if (sheetPart.isEmpty())
        throw WorkbookError(QStringLiteral("工作簿中没有工作表“%1”").arg(sheetName));

    QStringList shared;
    if (const auto strings = zipPart(zip, QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader xml(*strings);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared << stringItem(xml);
        }
        checkXml(xml, QStringLiteral("xl/sharedStrings.xml"));
    }

    const std::optional<QByteArray> sheet = zipPart(zip, sheetPart);
    if (!sheet)
        throw WorkbookError(QStringLiteral("工作簿中没有工作表“%1”").arg(sheetName));

    QList<QList<WorkbookCell>> rows;
    QXmlStreamReader xml(*sheet);
    int rowIndex = -1;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int number = xml.attributes().value(QLatin1String("r")).toInt();
            rowIndex = number > 0 ? number - 1 : rowIndex + 1;
            while (rows.size() <= rowIndex)
                rows.append(QList<WorkbookCell>());
            nextColumn = 0;
        } else if (xml.name() == QLatin1String("c") && rowIndex >= 0) {
            const int ref = columnOfReference(xml.attributes().value(QLatin1String("r")));
            const int column = ref >= 0 ? ref : nextColumn;
            nextColumn = column + 1;
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            WorkbookCell cell;
            bool hasValue = false;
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
            if (!hasValue)
                continue;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = cell.value.toInt(&ok);
                if (!ok || index < 0 || index >= shared.size())
                    throw WorkbookError(
                        QStringLiteral("工作簿的“%1”有错误：无效的字符串编号").arg(sheetPart));
                cell.value = shared.at(index);
                cell.kind = WorkbookCell::Kind::Text;
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                cell.kind = WorkbookCell::Kind::Text;
            } else if (type == QLatin1String("b")) {
                cell.kind = WorkbookCell::Kind::Boolean;
            } else if (type == QLatin1String("e")) {
                continue; // an error value reads as an empty cell
            } else {
                cell.kind = WorkbookCell::Kind::Number;
            }
            QList<WorkbookCell>& row = rows[rowIndex];
            while (row.size() <= column)
                row.append(WorkbookCell());
            row[column] = cell;
        }
    }
    checkXml(xml, sheetPart);
    return rows;
}
