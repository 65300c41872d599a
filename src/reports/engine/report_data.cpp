/*
 * Holds the named row sets and variables that a report reads. A dataset is drained from a query or
 * filled by its caller, and ReportData then keeps it by value and finds it by name without regard
 * to case. Reads outside the table give a null value instead of an error. Each row is kept as wide
 * as the column list, which the cell lookups depend on.
 */
#include "reports/engine/report_data.h"

#include "foundation/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

ReportDataset::ReportDataset(QString name, QList<Column> columns)
    : m_name(std::move(name)), m_columns(std::move(columns))
{
}

ReportDataset ReportDataset::fromQuery(const QString& name, QSqlQuery& query)
{
    ReportDataset dataset(name);
    const QSqlRecord record = query.record();
    // Without a schema table of this name the labels stay empty.
    const TableDef* table = schema::table(name);
    for (int i = 0; i < record.count(); ++i) {
        Column column;
        column.name = record.fieldName(i).toUpper();
        if (table)
            if (const ColumnDef* def = table->column(column.name))
                column.label = def->label;
        dataset.m_columns.append(column);
    }
    const int count = record.count();
    // Starts with next(), so a row the query already stands on would be skipped.
    while (query.next()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(query.value(i));
        dataset.m_rows.push_back(std::move(row));
    }
    return dataset;
}

// Existing rows get a null cell as well, because value() checks the index against the column list
// and then uses it on the row.
void ReportDataset::addColumn(const Column& column)
{
    m_columns.append(column);
    for (QVariantList& row : m_rows)
        row.append(QVariant());
}

int ReportDataset::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ReportDataset::addRow(QVariantList values)
{
    values.resize(m_columns.size());
    m_rows.push_back(std::move(values));
}

const QVariant& ReportDataset::value(int row, int column) const
{
    // Static because the method returns a reference, which must outlive the call.
    static const QVariant none;
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return none;
    return m_rows[static_cast<std::size_t>(row)].at(column);
}

QVariant ReportDataset::value(int row, const QString& column) const
{
    // An absent column gives index -1, which the other overload answers with null.
    return value(row, columnIndex(column));
}

void ReportDataset::setValue(int row, int column, const QVariant& value)
{
    if (row >= 0 && row < rowCount() && column >= 0 && column < m_columns.size())
        m_rows[static_cast<std::size_t>(row)][column] = value;
}

void ReportData::addDataset(ReportDataset dataset)
{
    for (ReportDataset& existing : m_datasets)
        if (existing.name().compare(dataset.name(), Qt::CaseInsensitive) == 0) {
            // Replaced in place, so the dataset keeps its position in datasetNames().
            existing = std::move(dataset);
            return;
        }
    m_datasets.append(std::move(dataset));
}

const ReportDataset* ReportData::dataset(const QString& name) const
{
    for (const ReportDataset& d : m_datasets)
        if (d.name().compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QStringList ReportData::datasetNames() const
{
    QStringList names;
    for (const ReportDataset& d : m_datasets)
        names << d.name();
    return names;
}

void ReportData::setVariable(const QString& name, const QVariant& value)
{
    // Setting "Total" and then "TOTAL" leaves one entry with key "total", spelled "TOTAL".
    m_variables.insert(name.toLower(), {name, value});
}

std::optional<QVariant> ReportData::variable(const QString& name) const
{
    const auto it = m_variables.constFind(name.toLower());
    if (it == m_variables.constEnd())
        return std::nullopt;
    return it->second;
}

QStringList ReportData::variableNames() const
{
    QStringList names;
    // Iterating a QMap yields its values, here the pairs, so name is the spelling last set; the
    // order is that of the lower-case keys.
    for (const auto& [name, value] : m_variables)
        names << name;
    return names;
}
