#pragma once

#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"

#include <QString>

/// Made-up data for every dataset, column and variable a template reads,
/// so that a template can be seen and checked without a studio behind it:
/// the datasets its master data bands walk get `masterRows` rows, the others
/// one. Values follow the column's type in the schema (dates, amounts,
/// flags, codes, names) or, for columns the schema does not know, its name.
ReportData sampleReportData(const ReportTemplate& report, int masterRows = 12);

/// Loads the template file, prepares it with sample data and writes the
/// PDF. Throws TemplateError for the template; returns false with the
/// reason when the PDF cannot be written.
bool renderTemplateSample(const QString& templateFile, const QString& pdfFile, QString* error,
                          int masterRows = 12);
