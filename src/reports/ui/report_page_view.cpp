/*
 * Shows one page of a report as a pixmap on a label inside a scroll area. Setting the report,
 * page, zoom or fit leads to redraw(), which takes its scale from effectiveZoom() and renders the
 * page anew. The page index stays clamped to the report's pages, so callers may pass any number.
 */
#include "reports/ui/report_page_view.h"

#include "reports/engine/report_renderer.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

ReportPageView::ReportPageView(QWidget* parent) : QScrollArea(parent), m_label(new QLabel)
{
    setObjectName(QStringLiteral("ReportPageView"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setContentsMargins(12, 12, 12, 12);
    setWidget(m_label);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

void ReportPageView::setReport(const PreparedReport& report)
{
    m_report = report;
    // Keeps the reader's place if the new report is long enough: index 7 with three pages becomes
    // 2. The inner max keeps the upper bound at 0 for an empty report, since std::clamp needs low
    // <= high.
    m_page = std::clamp(m_page, 0, std::max(0, pageCount() - 1));
    redraw();
    emit pageChanged(m_page);
}

void ReportPageView::setPage(int page)
{
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    redraw();
    verticalScrollBar()->setValue(0);
    emit pageChanged(m_page);
}

void ReportPageView::setZoom(double zoom)
{
    m_fit = Fit::None;
    m_zoom = std::clamp(zoom, 0.1, 5.0);
    redraw();
}

void ReportPageView::setFit(Fit fit)
{
    m_fit = fit;
    redraw();
}

double ReportPageView::effectiveZoom() const
{
    if (m_fit == Fit::None || m_report.pages.isEmpty())
        return m_zoom;
    const QSizeF mm = m_report.pages.at(m_page).size;
    const double perMm = 96.0 / 25.4;
    // Leaves room for the label's 12-pixel margins on both sides. A viewport 824 wide leaves 794,
    // so a page 210 mm wide (about 793.7 pixels at 96 per inch) gets a zoom of about 1.0.
    const QSize room = viewport()->size() - QSize(30, 30);
    const double byWidth = room.width() / (mm.width() * perMm);
    const double byHeight = room.height() / (mm.height() * perMm);
    return std::max(0.1, m_fit == Fit::Width ? byWidth : std::min(byWidth, byHeight));
}

void ReportPageView::redraw()
{
    if (m_report.pages.isEmpty()) {
        m_label->setPixmap(QPixmap());
        m_label->setText(QStringLiteral("（空报表）"));
        return;
    }
    const QImage image = reportrender::pageImage(m_report.pages.at(m_page), 96.0 * effectiveZoom());
    m_label->setText(QString());
    m_label->setPixmap(QPixmap::fromImage(image));
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A fixed zoom does not depend on the viewport, so only the fit modes render again.
    if (m_fit != Fit::None)
        redraw();
}

void ReportPageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Starts from the scale on screen, not m_zoom, so leaving a fit mode causes no jump.
        setZoom(effectiveZoom() * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}
