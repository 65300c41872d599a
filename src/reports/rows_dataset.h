#pragma once

#include "reports/engine/report_data.h"

class RowFilterModel;

/// The rows a list window shows, as a dataset for a template or a table
/// print: every column with its title and display format, the hidden ones
/// marked invisible, in the order shown.
ReportDataset datasetFromRows(const QString& name, const RowFilterModel& shown);
