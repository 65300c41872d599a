#pragma once

#include "foundation/grid_column.h"

#include <QList>
#include <QString>
#include <stdexcept>

class QAbstractItemModel;
class RowFilterModel;

/// A workbook that could not be written, with the reason for the user.
class SpreadsheetError : public std::runtime_error
{
public:
    explicit SpreadsheetError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// Writes the rows of a list into an Office Open XML workbook (.xlsx):
/// row 1 the heading merged over the visible columns and centred in the
/// heading font, row 2 the column titles, then one row per list row in the
/// order given; thin borders from row 2 to the last row and column, widths
/// fitted to the content, and number formats by column type (dates
/// "yyyy.mm.dd", times "hh:mm:ss", decimals "0.00", integers "0_ ", texts
/// "@" so that "001" stays a text).
class TCovExcel
{
public:
    void setFileName(const QString& path) { m_fileName = path; }
    void setHeading(const QString& text) { m_heading = text; }
    void setHeadingFont(const QString& name, int pointSize);
    /// Without the heading row the sheet starts with the column titles in
    /// row 1 and the rows from row 2 (the product picker's own export).
    void setHeadingRow(bool on) { m_headingRow = on; }
    /// The sheet's name; the workbook's default ("Sheet1") when empty.
    void setSheetName(const QString& name) { m_sheetName = name; }
    /// The rows in the order to write and one column spec per model column;
    /// hidden columns are left out.
    void setRows(const QAbstractItemModel* rows, const QList<GridColumn>& columns);
    /// The rows a filter shows, in the order shown.
    void setRows(const RowFilterModel* rows);

    /// Writes the workbook, replacing a file of that name. Throws
    /// SpreadsheetError when it cannot; then no file of it is left behind and
    /// a file that was there keeps its content.
    void run();

private:
    QString m_fileName;
    QString m_heading;
    QString m_fontName = QStringLiteral("黑体");
    int m_fontSize = 18;
    bool m_headingRow = true;
    QString m_sheetName;
    const QAbstractItemModel* m_rows = nullptr;
    QList<GridColumn> m_columns;
};
