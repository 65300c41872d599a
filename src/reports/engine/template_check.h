#pragma once

#include "reports/engine/report_data.h"
#include "reports/engine/report_expression.h"
#include "reports/engine/report_template.h"

#include <QList>
#include <QString>
#include <QStringList>

/// The datasets, columns and variables a calling window offers a template.
struct FieldCatalog
{
    struct Dataset
    {
        QString name;
        QList<ReportDataset::Column> columns;
    };
    QList<Dataset> datasets;
    QStringList variables;

    /// What the data holds.
    static FieldCatalog fromData(const ReportData& data);
    bool hasField(const FieldRef& ref) const;
    bool hasVariable(const QString& name) const;
};

/// What a template reads: its fields (dataset, column) and variables.
struct TemplateReferences
{
    QList<FieldRef> fields;
    QStringList variables;
    /// Every dataset named by a field or walked by a master data band.
    QStringList datasets;
};
TemplateReferences templateReferences(const ReportTemplate& report);

struct TemplateProblem
{
    enum class Kind { BadExpression, UnknownField, UnknownVariable, Overlap, OutsideBand };
    Kind kind;
    int band = -1;
    int item = -1;
    QString message;
};

/// What the designer's check lists: expressions that do not parse, fields
/// and variables the catalog lacks (skipped without a catalog), texts,
/// images and barcodes of one band that lie on each other, and items
/// outside their band or the page's printable width.
QList<TemplateProblem> checkTemplate(const ReportTemplate& report,
                                     const FieldCatalog* catalog = nullptr);
