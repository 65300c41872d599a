#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ProgramFolder;
class Store;

/// One row of GG_DJ: a template code, the name shown and the file in PrintFormat/.
struct PrintTemplateRow
{
    QString code; ///< DM
    QString name; ///< MC
    QString file; ///< DZ

    bool operator==(const PrintTemplateRow&) const = default;
};

/// The print template table: every print finds its file through it.
class PrintTemplates
{
public:
    PrintTemplates(Store& store, const ProgramFolder& folder);

    /// The first row of the code (letter case ignored), as a window prints with it.
    std::optional<PrintTemplateRow> first(const QString& code) const;
    /// The rows of these codes, for the template settings window.
    QList<PrintTemplateRow> rows(const QStringList& codes) const;
    /// The file's place in PrintFormat/ (an absolute path stays as it is).
    QString filePath(const QString& file) const;

    /// The cash daily report's fixed template, not listed in GG_DJ.
    static QString cashReportFile();

private:
    Store& m_store;
    QString m_folder;
};
