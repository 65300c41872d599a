#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <stdexcept>

class Progress;
class TDM_CS;
class UserDialogs;
struct TableDef;

/// A table that could not be exported or imported, with the reason.
class ExchangeError : public std::runtime_error
{
public:
    explicit ExchangeError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// "数据导入导出": copies every table the system table list GG_XTB names
/// to one file per table in a folder, or loads such files back.
///
/// Two file types: "Excel", an .xlsx workbook with the sheet "sheet1", a
/// header row of column names and one row per table row; "Dat", a SQLite
/// file holding the one table with the exact values (decimals as their
/// exact text, dates as yyyy-MM-dd, yes/no as 0/1) and the table
/// "dump_columns" that describes each column's type.
///
/// A name in GG_XTB that is no table of the program is refused; the columns
/// of a file are matched by name against the table's own columns, the rest
/// ignored. "导入替换" replaces each table in one transaction, so a table
/// whose file fails half-way keeps its old rows; "导入添加" keeps the rows
/// appended before the one the store refused.
class TableExchange
{
public:
    enum class FileType { Excel, Dat };
    enum class Mode { ImportAppend, ImportReplace, Export };

    explicit TableExchange(TDM_CS& dataModule);

    /// The folder, a separator unless it ends in one, the table name and
    /// the type's extension.
    static QString filePath(const QString& folder, const QString& table, FileType type);
    static QString extension(FileType type);

    /// The rows of GG_XTB (name, description) in table order.
    QList<QPair<QString, QString>> tables() const;
    /// Clears the selection mark XZ of every GG_XTB row.
    void clearMarks();

    /// The folder last used ([dc] tlj), else the program folder's backup folder.
    QString folderSetting() const;
    void saveFolderSetting(const QString& folder) const;

    /// One table; throw ExchangeError.
    void exportTable(const QString& table, const QString& path, FileType type);
    void importTable(const QString& table, const QString& path, FileType type, bool replace);

    /// "开始": every table of GG_XTB in order, the progress running from 1
    /// to their count, then "导出成功！"/"导入成功！"; the first failure stops
    /// the run with "导出失败！原因："/"导入失败！原因：". The progress goes
    /// back to 0 in every case. Returns whether the run succeeded.
    bool run(Mode mode, FileType type, const QString& folder, UserDialogs& dialogs,
             Progress& progress);

private:
    const TableDef& checkedTable(const QString& name) const;
    QStringList storedColumns(const TableDef& table) const;
    /// The import's row of the operations log, in the import's transaction.
    void logImport(const TableDef& table, const QString& path, bool replace, int rows);

    TDM_CS& m_dm;
};
