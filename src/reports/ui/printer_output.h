#pragma once

#include <QString>

class QPrinter;
class QWidget;
struct PreparedReport;

/// The printer side of reports: every page at its own paper size, the
/// sheet's corner at the paper's corner.
namespace printeroutput {

/// All pages, one copy, on the default printer; false with the reason.
bool printToDefaultPrinter(const PreparedReport& report, QString* error);
/// The printer dialog first; false when cancelled or failed.
bool printWithDialog(const PreparedReport& report, QWidget* parent, QString* error);
/// Onto a printer that is set up already.
bool print(const PreparedReport& report, QPrinter& printer, QString* error);

} // namespace printeroutput
