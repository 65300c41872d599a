#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class QSqlQuery;

/// A table of rows with named columns that a report reads: a document's
/// header or lines, the company row, a query's rows. Callers fill it from a
/// QSqlQuery or from their own lines.
class ReportDataset
{
public:
    struct Column
    {
        QString name;
        QString label;  ///< the column title a table print shows; the name when empty
        QString format; ///< display format ("0.00", "yyyy-MM-dd"); none when empty
        bool visible = true;
    };

    ReportDataset() = default;
    explicit ReportDataset(QString name, QList<Column> columns = {});
    /// Every row of the query. Labels come from the schema when the name is
    /// one of the program's tables and the column one of its columns.
    static ReportDataset fromQuery(const QString& name, QSqlQuery& query);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    const QList<Column>& columns() const { return m_columns; }
    void addColumn(const Column& column);
    /// The column's index, letters compared without case; -1 when absent.
    int columnIndex(const QString& name) const;
    Column& column(int index) { return m_columns[index]; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    /// Appends a row; missing values are null, extra ones are dropped.
    void addRow(QVariantList values);
    const QVariant& value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    void setValue(int row, int column, const QVariant& value);

private:
    QString m_name;
    QList<Column> m_columns;
    std::vector<QVariantList> m_rows;
};

/// Everything a report is prepared from: named datasets, named variables
/// and the moment it is printed.
class ReportData
{
public:
    void addDataset(ReportDataset dataset);
    /// By name, letters compared without case; nullptr when absent.
    const ReportDataset* dataset(const QString& name) const;
    QStringList datasetNames() const;

    void setVariable(const QString& name, const QVariant& value);
    /// By name, letters compared without case.
    std::optional<QVariant> variable(const QString& name) const;
    QStringList variableNames() const;

    /// Where relative image paths are found (the program folder).
    QString baseFolder;
    /// [DATE] and [TIME]; the current time when not set.
    QDateTime printedAt;

private:
    QList<ReportDataset> m_datasets;
    QMap<QString, std::pair<QString, QVariant>> m_variables; // key: lower-case name
};
