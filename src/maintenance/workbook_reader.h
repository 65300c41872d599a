#pragma once

#include <QList>
#include <QPair>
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

/// One row of a sheet that holds cells: its number (from 1) and its written
/// cells by column (from 0), in column order.
struct WorkbookRow
{
    int number = 0;
    QList<QPair<int, WorkbookCell>> cells;

    /// The cell of a column; an empty one when the row has none there.
    WorkbookCell cell(int column) const;
};

/// The most a sheet holds: columns A to XFD, rows 1 to 1,048,576.
constexpr int kWorkbookColumns = 16384;
constexpr int kWorkbookRows = 1048576;

/// The rows of one sheet of an Office Open XML workbook (.xlsx) that hold
/// cells, in row order. Only what the file holds is kept: a lone cell at
/// XFD1048576 is one cell, not a sheet of empty ones.
/// Reads what libxlsxwriter and the office suites write: shared, inline
/// and formula-result strings, numbers and yes/no cells.
/// Throws WorkbookError, naming the file, when it is no workbook, lacks the
/// sheet, or refers to a cell beyond what a sheet can hold.
QList<WorkbookRow> readWorkbookSheet(const QString& path, const QString& sheetName);
