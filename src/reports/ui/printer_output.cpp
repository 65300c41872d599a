/*
 * Turns a prepared report into printer or PDF output in two steps that share a PrintChoice. The
 * first lets the user fill the choice in a Qt print dialog; the second cuts the report down to the
 * chosen pages and hands them to the PDF writer or the print service. The QPrinter here only
 * carries settings in and out of the dialog and nothing is painted on it.
 */
#include "reports/ui/printer_output.h"

#include "reports/engine/prepared_report.h"
#include "reports/engine/report_renderer.h"

#include <QPrintDialog>
#include <QPrinter>

namespace printeroutput {

std::optional<PrintChoice> choosePrinter(const PreparedReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, int(report.pages.size()));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, std::max(1, int(report.pages.size())));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintChoice choice;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        choice.pdfFile = printer.outputFileName();
    choice.request.printer = printer.printerName();
    choice.request.copies = printer.copyCount();
    choice.request.collate = printer.collateCopies();
    // Automatic duplex is taken as long edge; without duplex the request keeps its default sides.
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
    case QPrinter::DuplexAuto:
        choice.request.sides = platform::PrintJob::Sides::LongEdge;
        break;
    case QPrinter::DuplexShortSide:
        choice.request.sides = platform::PrintJob::Sides::ShortEdge;
        break;
    case QPrinter::DuplexNone:
        break;
    }
    // The dialog counts from 1, so pages 2 to 4 become 1 to 3. Otherwise the defaults 0 and -1
    // stand for all pages.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        choice.firstPage = printer.fromPage() - 1;
        choice.lastPage = printer.toPage() - 1;
    }
    return choice;
}

bool print(const PreparedReport& report, const PrintChoice& choice, QString* error)
{
    PreparedReport chosen = report;
    const int last = choice.lastPage < 0 ? int(report.pages.size()) - 1
                                         : std::min(int(report.pages.size()) - 1, choice.lastPage);
    // With firstPage 3 and last 1 the count would be -1, which mid() reads as "to the end"; max()
    // makes it an empty range.
    chosen.pages = report.pages.mid(choice.firstPage, std::max(0, last - choice.firstPage + 1));
    if (!choice.pdfFile.isEmpty())
        return reportrender::writePdf(chosen, choice.pdfFile, error);
    const platform::PrintJobResult result = printReport(chosen, choice.request);
    if (!result.accepted && error)
        *error = result.failure;
    return result.accepted;
}

bool printToDefaultPrinter(const PreparedReport& report, QString* error)
{
    return print(report, PrintChoice{}, error);
}

} // namespace printeroutput
