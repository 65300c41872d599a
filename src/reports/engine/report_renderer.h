#pragma once

#include "reports/engine/prepared_report.h"

#include <QImage>
#include <QString>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

/// Draws prepared pages onto any paint device: a PDF, a printer, the preview.
namespace reportrender {

/// Paints the page with the painter's origin at the sheet's top-left
/// corner, at this many device dots per millimetre.
void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMm);

/// The page as a white picture at this resolution (96 is the screen's 100 %).
QImage pageImage(const PreparedPage& page, double dotsPerInch);

/// Every page onto the device (a QPdfWriter, a QPrinter set to full page),
/// each with its own paper size; false when the device cannot be painted on.
bool render(const PreparedReport& report, QPagedPaintDevice& device);

/// The report as a PDF document.
bool writePdf(const PreparedReport& report, QIODevice& out);
/// Writes the PDF file; false (with the reason) when it cannot be written.
bool writePdf(const PreparedReport& report, const QString& path, QString* error = nullptr);

} // namespace reportrender
