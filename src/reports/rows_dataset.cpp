/*
 * Copies the rows a filtered grid shows into a report dataset, keeping the shown order.
 */
#include "reports/rows_dataset.h"

#include "foundation/row_filter_model.h"

ReportDataset datasetFromRows(const QString& name, const RowFilterModel& shown)
{
    const RowTableModel& rows = *shown.rows();
    QList<ReportDataset::Column> columns;
    // Source indexes of the columns kept, in step with columns: if column 1 of three is withheld,
    // this holds 0 and 2.
    QList<int> given;
    for (int column = 0; column < rows.columnCount(); ++column) {
        const GridColumn& c = rows.column(column);
        if (c.withheld)
            continue;
        given << column;
        // A hidden column still goes in with its values, only marked not visible.
        columns.append({c.field, c.title, c.format, !c.hidden});
    }
    ReportDataset dataset(name, columns);
    for (int row = 0; row < shown.rowCount(); ++row) {
        const int source = shown.sourceRowOf(row);
        QVariantList values;
        values.reserve(given.size());
        for (const int column : std::as_const(given))
            values << rows.value(source, column);
        dataset.addRow(values);
    }
    return dataset;
}
