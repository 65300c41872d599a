/*
 * Renders a prepared report to a PDF in memory and submits it as one print job; an empty report or
 * a failed rendering returns early with a failure text.
 */
#include "reports/report_printing.h"

#include "reports/engine/prepared_report.h"
#include "reports/engine/report_renderer.h"

#include <QBuffer>

platform::PrintJobResult printReport(const PreparedReport& report,
                                     const ReportPrintRequest& request)
{
    platform::PrintJobResult result;
    // Set before the checks so that an early failure also names the requested printer.
    result.printer = request.printer;
    if (report.isEmpty()) {
        result.failure = QStringLiteral("报表没有内容，没有送往打印机");
        return result;
    }
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    if (!reportrender::writePdf(report, buffer)) {
        result.failure = QStringLiteral("报表无法生成打印文件");
        return result;
    }
    buffer.close();
    platform::PrintJob job;
    job.printer = request.printer;
    job.title = report.title.isEmpty() ? QStringLiteral("报表") : report.title;
    // Zero or a negative count still prints one copy: -2 becomes 1, 3 stays 3.
    job.copies = std::max(1, request.copies);
    job.collate = request.collate;
    job.sides = request.sides;
    return platform::submitPrintJob(job, pdf);
}
