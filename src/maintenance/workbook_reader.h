#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

/// A workbook that could not be read, with the reason for the user.
class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// One cell of a sheet as the file holds it.
struct WorkbookCell
{
    enum class Kind { Empty, Text, Number, Boolean };
    Kind kind = Kind::Empty;
    QString value; ///< the text, the number as written ("12.5"), "1"/"0"
};

/// The cells of one sheet of an Office Open XML workbook (.xlsx), row by
/// row from the first; a row holds the cells up to its last written one.
/// Reads what libxlsxwriter and the office suites write: shared, inline
/// and formula-result strings, numbers and yes/no cells.
/// Throws WorkbookError when the file is no workbook or lacks the sheet.
QList<QList<WorkbookCell>> readWorkbookSheet(const QString& path, const QString& sheetName);
