/*
 * Looks up print templates in GG_DJ and turns the file a row names into a path. Both queries
 * select DM, MC, DZ in that order, because rowOf reads the columns by position.
 */
#include "reports/print_templates.h"

#include "foundation/program_folder.h"
#include "foundation/store.h"

#include <QDir>
#include <QFileInfo>

namespace {

PrintTemplateRow rowOf(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

} // namespace

PrintTemplates::PrintTemplates(Store& store, const ProgramFolder& folder)
    : m_store(store), m_folder(folder.printFormatFolder())
{
}

std::optional<PrintTemplateRow> PrintTemplates::first(const QString& code) const
{
    QSqlQuery q = m_store.exec(QStringLiteral("SELECT DM, MC, DZ FROM GG_DJ WHERE DM = ?"), {code});
    if (!q.next())
        return std::nullopt;
    return rowOf(q);
}

QList<PrintTemplateRow> PrintTemplates::rows(const QStringList& codes) const
{
    QList<PrintTemplateRow> list;
    // With no codes the condition would become "IN ()", which standard SQL does not accept.
    if (codes.isEmpty())
        return list;
    QStringList marks;
    QVariantList params;
    // One placeholder per code keeps the values bound and out of the SQL text: three codes give
    // "IN (?, ?, ?)".
    for (const QString& code : codes) {
        marks << QStringLiteral("?");
        params << code;
    }
    QSqlQuery q = m_store.exec(QStringLiteral("SELECT DM, MC, DZ FROM GG_DJ WHERE DM IN (%1)")
                                   .arg(marks.join(QStringLiteral(", "))),
                               params);
    // Without ORDER BY the rows need not follow the order of the codes, and a code that matches
    // nothing simply adds no row.
    while (q.next())
        list << rowOf(q);
    return list;
}

QString PrintTemplates::filePath(const QString& file) const
{
    const QString path = QDir::fromNativeSeparators(file);
    if (QFileInfo(path).isAbsolute())
        return path;
    return QDir(m_folder).filePath(path);
}

QString PrintTemplates::cashReportFile()
{
    return QStringLiteral("现金报表打印格式.json");
}
