#pragma once

#include "foundation/platform/print_queue.h"

#include <QString>

struct PreparedReport;

/// Where a report is printed and how; the pages are the caller's choice.
struct ReportPrintRequest
{
    QString printer; ///< empty: the system's default printer
    int copies = 1;
    bool collate = false;
    platform::PrintJob::Sides sides = platform::PrintJob::Sides::OneSided;
};

/// Sends the report to the print service as one PDF job named after its
/// title, after checking that the queue is enabled and accepting. Accepted
/// only when the service queued the job; an empty report sends nothing.
platform::PrintJobResult printReport(const PreparedReport& report,
                                     const ReportPrintRequest& request = {});
