#pragma once
// The cells of a written workbook's first sheet, read back from the .xlsx.

#include <QMap>
#include <QString>
#include <QStringList>

struct WorkbookCells
{
    /// By reference ("A1"): the text of a shared string, or the value as written.
    QMap<QString, QString> values;
    /// By reference: the cell's type attribute ("s" text, "b" yes/no, "" number).
    QMap<QString, QString> types;
    QStringList merges;
    /// Empty when the file could be read.
    QString error;
};

WorkbookCells readWorkbookCells(const QString& path);
