/*
 * Draws prepared pages onto a painter, for an image, a paged device or a PDF. Elements are in
 * millimetres, and a factor k, the device dots per millimetre, converts them on the way. The
 * outputs with content go through paintPage(), so they differ in k and not in layout. Paged output
 * needs the page layout set before each page begins, and failures come back as false.
 */
#include "reports/engine/report_renderer.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

int alignmentFlags(HAlign h, VAlign v)
{
    int flags = 0;
    switch (h) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    }
    switch (v) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Middle:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    return flags;
}

QRectF scaled(const QRectF& mm, double k)
{
    return {mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k};
}

// Never thinner than half a dot, so fine lines do not fade away: 0.1 mm is 0.38 dots at 96 dpi and
// is raised to 0.5. The square caps close the corners where frame sides meet.
QPen pen(double widthMm, double k)
{
    QPen p(Qt::black);
    p.setWidthF(std::max(widthMm * k, 0.5));
    p.setCapStyle(Qt::SquareCap);
    return p;
}

void drawFrame(QPainter& painter, const QRectF& r, const Frame& frame, double widthMm, double k)
{
    if (!frame.any())
        return;
    painter.setPen(pen(widthMm, k));
    if (frame.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawText(QPainter& painter, const QRectF& box, const PreparedElement& e, double k)
{
    if (e.text.isEmpty())
        return;
    // The same padding that the layout subtracts when it measures, so that lines wrap at the width
    // they were measured for.
    const QRectF inner =
        box.adjusted(TextPaddingX * k, TextPaddingY * k, -TextPaddingX * k, -TextPaddingY * k);
    int flags = alignmentFlags(e.align, e.valign);
    if (e.wordWrap)
        flags |= Qt::TextWordWrap;
    painter.setPen(Qt::black);
    if (painter.font() != e.font)
        painter.setFont(e.font);
    // Clips at the box rather than the padded inside. The saved state is restored so that the clip
    // does not reach the next elements.
    if (e.clip) {
        painter.save();
        painter.setClipRect(box);
        painter.drawText(inner, flags, e.text);
        painter.restore();
    } else {
        painter.drawText(inner, flags, e.text);
    }
}

void drawImage(QPainter& painter, const QRectF& box, const PreparedElement& e)
{
    if (e.image.isNull())
        return;
    QRectF target = box;
    if (e.keepAspect) {
        // The largest size with the picture's proportions, centred: 400 by 200 in a box of 30 by
        // 30 becomes 30 by 15, placed 7.5 lower.
        const QSizeF fitted = QSizeF(e.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        target =
            QRectF(box.x() + (box.width() - fitted.width()) / 2,
                   box.y() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    }
    painter.drawImage(target, e.image);
}

void drawBarcode(QPainter& painter, const QRectF& box, const PreparedElement& e, double k)
{
    QTransform t;
    // The box is already in device dots and the bars are still in millimetres, so the shift stands
    // before the scale and is not multiplied by k.
    t.translate(box.x(), box.y());
    t.scale(k, k);
    painter.fillPath(t.map(e.bars), Qt::black);
    // The layout leaves the caption box empty when no caption is wanted or fits.
    if (!e.barcodeTextRect.isEmpty() && !e.text.isEmpty()) {
        painter.setPen(Qt::black);
        painter.setFont(e.font);
        painter.drawText(scaled(e.barcodeTextRect, k).translated(box.topLeft()), Qt::AlignCenter,
                         e.text);
    }
}

QPageLayout layoutFor(const PreparedPage& page)
{
    // The fuzzy match recognises a standard size lying on its side: 297 by 210 is found as A4,
    // which is upright by definition.
    const QPageSize size(page.size, QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyOrientationMatch);
    // A standard size therefore needs the landscape flag to get its width back. A custom size
    // keeps its own width and height, and the flag would swap them.
    const bool landscape = size.id() != QPageSize::Custom && page.size.width() > page.size.height();
    // No margins here, because element positions already include the report's own.
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

namespace reportrender {

// Draws in list order, later elements over earlier ones, and frames after their content so that a
// picture does not cover them. The page's top left corner is the painter's origin.
void paintPage(QPainter& painter, const PreparedPage& page, double k)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PreparedElement& e : page.elements) {
        const QRectF box = scaled(e.rect, k);
        switch (e.kind) {
        case PreparedElement::Kind::Text:
            drawText(painter, box, e, k);
            drawFrame(painter, box, e.frame, e.lineWidth, k);
            break;
        case PreparedElement::Kind::Line:
            painter.setPen(pen(e.lineWidth, k));
            // Runs corner to corner: a box without height gives a horizontal line, one without
            // width a vertical line.
            painter.drawLine(box.topLeft(), box.bottomRight());
            break;
        case PreparedElement::Kind::Rect:
            drawFrame(painter, box, Frame::all(), e.lineWidth, k);
            break;
        case PreparedElement::Kind::Image:
            drawImage(painter, box, e);
            drawFrame(painter, box, e.frame, e.lineWidth, k);
            break;
        case PreparedElement::Kind::Barcode:
            drawBarcode(painter, box, e, k);
            drawFrame(painter, box, e.frame, e.lineWidth, k);
            break;
        }
    }
}

QImage pageImage(const PreparedPage& page, double dotsPerInch)
{
    const double k = dotsPerInch / 25.4;
    // A4 at 96 dpi gives 794 by 1123 pixels. The lower bound of 1 avoids a null image, which
    // cannot be painted on.
    QImage image(qMax(1, qRound(page.size.width() * k)), qMax(1, qRound(page.size.height() * k)),
                 QImage::Format_ARGB32_Premultiplied);
    // Font sizes are in points and follow the image's resolution; without this the text would not
    // match boxes scaled by k.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, k);
    return image;
}

// An empty report succeeds without touching the device. Otherwise the first layout is set before
// the painter begins, and each later one before newPage(), as it applies to the page that starts
// then.
bool render(const PreparedReport& report, QPagedPaintDevice& device)
{
    if (report.pages.isEmpty())
        return true;
    device.setPageLayout(layoutFor(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            device.setPageLayout(layoutFor(report.pages.at(i)));
            if (!device.newPage())
                return false;
        }
        // Taken from the device itself, so a printer and a PDF writer each get their own scale.
        paintPage(painter, report.pages.at(i), device.logicalDpiX() / 25.4);
    }
    return painter.end();
}

// Writes at 600 dpi, which makes k about 23.6 dots per millimetre.
bool writePdf(const PreparedReport& report, QIODevice& out)
{
    QPdfWriter writer(&out);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("青禾影楼收费管理系统"));
    writer.setTitle(report.title);
    if (report.pages.isEmpty()) { // an empty report is one blank sheet, not a broken file
        PreparedReport blank = report;
        blank.pages.append(PreparedPage{QSizeF(210, 297), {}});
        writer.setPageLayout(layoutFor(blank.pages.first()));
        QPainter painter(&writer);
        // Beginning and ending a painter without drawing is enough to produce the blank page.
        return painter.end();
    }
    return render(report, writer);
}

// Writes through QSaveFile, which replaces the target only on commit(), so a failure leaves an
// existing file as it was. The error pointer may be null.
bool writePdf(const PreparedReport& report, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writePdf(report, static_cast<QIODevice&>(file))) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("PDF 生成失败");
        return false;
    }
    // Write errors held back until now, such as a full disk, show up here, so success is reported
    // only after this.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace reportrender
