#pragma once

#include "reports/engine/prepared_report.h"
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"

#include <QString>

/// The arguments of the quick table print. Alignments: 0 left, 1 centre,
/// anything else right. Paper codes are the printer codes the callers pass
/// (9 = A4; 8 = A3, 11 = A5, 13 = B5; any other is A4).
struct TablePrintOptions
{
    QString title;
    QString header;       ///< page header text; none when empty
    QString footerPrefix; ///< put before "第[PAGE#]页", four spaces apart
    int headerAlignment = 0;
    int titleAlignment = 0;
    bool landscape = false;
    int paperSize = 9;
};

/// The ready-made table report over the rows: the title in "黑体" 20 px
/// bold, the page header, column titles and cells in "宋体" 14 px, every
/// visible column with its label as title, cells ruled on all sides, the
/// column titles on every page and the page number in the footer. Column
/// widths follow the texts and fill the printable width.
ReportTemplate tablePrintTemplate(const TablePrintOptions& options, const ReportDataset& rows);

/// The table report prepared with the rows.
PreparedReport prepareTablePrint(const TablePrintOptions& options, const ReportDataset& rows);

/// "第[PAGE#]页", or the prefix, four spaces and that.
QString tablePrintFooter(const QString& footerPrefix);
