/*
 * Packs a product row into the map a picker delivers, and lists the tags of the receiving windows.
 */
#include "masterdata/product_choice.h"

#include "foundation/row_table_model.h"

QStringList ProductChoice::callerTags()
{
    return {QStringLiteral("txsd"), QStringLiteral("txtd"), QStringLiteral("trkd"),
            QStringLiteral("tthd"), QStringLiteral("tpdd")};
}

QVariantMap ProductChoice::fromRow(const RowTableModel& rows, int row, bool asNewLine)
{
    QVariantMap choice;
    for (int c = 0; c < rows.columnCount(); ++c)
        choice.insert(rows.column(c).field, rows.value(row, c));
    // Set after the columns, so SPBM and LINE replace any column of the same name.
    choice.insert(codeField(), rows.value(row, QStringLiteral("BM")));
    choice.insert(lineField(), asNewLine ? newLine() : currentLine());
    return choice;
}
