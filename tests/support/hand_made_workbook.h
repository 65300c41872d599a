#pragma once
// Workbooks written part by part, for files no spreadsheet program would
// write: cell references beyond the sheet, rows out of order, number cells
// with the digits a test chooses.

#include <QByteArray>
#include <QString>

/// An .xlsx whose one sheet "Sheet1" has `sheetData` (the XML inside
/// <sheetData>) and no shared strings (texts are inline). False when the
/// file could not be written.
bool writeHandMadeWorkbook(const QString& path, const QByteArray& sheetData);

/// A row of inline text cells from column A on, for writeHandMadeWorkbook().
QByteArray inlineTextRow(int number, const QStringList& texts);
