/*
 * Gathers the caller's arguments into table print options, has the rows laid out as finished pages
 * and shows them through the data module's presenter.
 */
#include "reports/report_table_printer.h"

#include "foundation/data_module.h"
#include "reports/print_table.h"
#include "reports/report_presenter.h"

void ReportTablePrinter::printTable(const QString& title, const QString& header,
                                    const QString& footerPrefix, int headerAlignment,
                                    int titleAlignment, bool landscape, int paperSize,
                                    const ReportDataset& rows)
{
    TablePrintOptions options;
    options.title = title;
    options.header = header;
    options.footerPrefix = footerPrefix;
    options.headerAlignment = headerAlignment;
    options.titleAlignment = titleAlignment;
    options.landscape = landscape;
    options.paperSize = paperSize;
    const PreparedReport report = prepareTablePrint(options, rows);
    // The report is a local passed by reference; it lives long enough because preview returns only
    // once the window is closed.
    if (ReportPresenter* presenter = m_dm.reportPresenter())
        presenter->preview(report);
}
