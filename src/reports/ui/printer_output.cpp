#include "reports/ui/printer_output.h"

#include "reports/engine/prepared_report.h"
#include "reports/engine/report_renderer.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace printeroutput {

bool print(const PreparedReport& report, QPrinter& printer, QString* error)
{
    if (report.isEmpty())
        return true;
    printer.setFullPage(true);
    printer.setDocName(report.title);
    if (!reportrender::render(report, printer)) {
        if (error)
            *error = QStringLiteral("打印机“%1”无法打印").arg(printer.printerName());
        return false;
    }
    return true;
}

bool printToDefaultPrinter(const PreparedReport& report, QString* error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("没有默认打印机，请先在系统中设置打印机");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    return print(report, printer, error);
}

bool printWithDialog(const PreparedReport& report, QWidget* parent, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, int(report.pages.size()));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, std::max(1, int(report.pages.size())));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PreparedReport chosen = report;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        const int from = printer.fromPage() - 1;
        const int to = std::min(int(report.pages.size()), printer.toPage());
        chosen.pages = report.pages.mid(from, std::max(0, to - from));
    }
    return print(chosen, printer, error);
}

} // namespace printeroutput
