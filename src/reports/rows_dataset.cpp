#include "reports/rows_dataset.h"

#include "foundation/row_filter_model.h"

ReportDataset datasetFromRows(const QString& name, const RowFilterModel& shown)
{
    const RowTableModel& rows = *shown.rows();
    QList<ReportDataset::Column> columns;
    for (const GridColumn& c : rows.columns())
        columns.append({c.field, c.title, c.format, !c.hidden});
    ReportDataset dataset(name, columns);
    for (int row = 0; row < shown.rowCount(); ++row) {
        const int source = shown.sourceRowOf(row);
        QVariantList values;
        for (int column = 0; column < rows.columnCount(); ++column)
            values << rows.value(source, column);
        dataset.addRow(values);
    }
    return dataset;
}
