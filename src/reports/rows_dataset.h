#pragma once

#include "reports/engine/report_data.h"

class RowFilterModel;

/// The rows a list window shows, as a dataset for a template or a table
/// print: every column with its title and display format, the hidden ones
/// marked invisible, in the order shown. A column withheld by a right is
/// not in it at all, so no template can print it.
ReportDataset datasetFromRows(const QString& name, const RowFilterModel& shown);
