#pragma once

#include "reports/report_printing.h"

#include <QString>
#include <optional>

class QWidget;
struct PreparedReport;

/// The printer side of reports: the printer dialog's choice, and the job
/// through the print service (reports/report_printing.h), so that a job the
/// printer refuses is known and said.
namespace printeroutput {

/// What was chosen in the printer dialog.
struct PrintChoice
{
    ReportPrintRequest request; ///< a printer of the print service…
    QString pdfFile;            ///< …or, when set, a PDF file ("打印到文件")
    int firstPage = 0;          ///< 0-based
    int lastPage = -1;          ///< inclusive; -1: to the last
};

/// The printer dialog; nullopt when it was cancelled.
std::optional<PrintChoice> choosePrinter(const PreparedReport& report, QWidget* parent);
/// The chosen pages to the chosen printer or file; true when the print
/// service accepted the job (or the file was written), else false with why.
bool print(const PreparedReport& report, const PrintChoice& choice, QString* error);
/// All pages, one copy, on the default printer; false with the reason.
bool printToDefaultPrinter(const PreparedReport& report, QString* error);

} // namespace printeroutput
