/*
 * Builds small inputs for the report engine and reads its output back, either from the prepared
 * elements or from a written PDF. Failing to get a PDF's text is kept apart from a PDF without
 * text.
 */
#include "report_test_support.h"

#include <QProcess>

ReportTemplate oneTextTemplate(const QString& text, const QString& format)
{
    ReportTemplate report;
    // The band is 10 high, so the item of height 8 placed at its top stays inside.
    ReportBand band{BandType::ReportTitle, 10, {}, {}};
    ReportItem item;
    item.rect = QRectF(0, 0, 180, 8);
    item.text = text;
    item.format = format;
    band.items.append(item);
    report.bands.append(band);
    return report;
}

QStringList firstPageTexts(const PreparedReport& report)
{
    QStringList texts;
    if (report.pages.isEmpty())
        return texts;
    for (const PreparedElement& e : report.pages.first().elements)
        if (e.kind == PreparedElement::Kind::Text)
            texts << e.text;
    return texts;
}

std::optional<QStringList> pdfPages(const QString& pdfFile)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                   pdfFile, QStringLiteral("-")});
    // A program that could not be started also ends up here, since waitForFinished then returns
    // false.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

ReportDataset dataset(const QString& name, const QStringList& columns,
                      const QList<QVariantList>& rows)
{
    QList<ReportDataset::Column> list;
    for (const QString& c : columns)
        list.append({c, {}, {}, true});
    ReportDataset d(name, list);
    for (const QVariantList& row : rows)
        d.addRow(row);
    return d;
}
