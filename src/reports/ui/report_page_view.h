/*
 * Declares a scroll area that holds a report and shows one of its pages, at a fixed zoom or fitted
 * to the viewport.
 */
#pragma once

#include "reports/engine/prepared_report.h"

#include <QScrollArea>

class QLabel;

/// One page of a prepared report at a zoom, in a scroll area.
class ReportPageView : public QScrollArea
{
    Q_OBJECT
public:
    enum class Fit { None, Width, Page };

    explicit ReportPageView(QWidget* parent = nullptr);

    void setReport(const PreparedReport& report);
    const PreparedReport& report() const { return m_report; }
    int pageCount() const { return int(m_report.pages.size()); }
    int page() const { return m_page; }
    void setPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void setFit(Fit fit);

signals:
    // Also emitted by setReport() when the index stays the same, because the page count may have
    // changed.
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void redraw();
    double effectiveZoom() const;

    PreparedReport m_report;
    QLabel* m_label;
    int m_page = 0;
    // Used with Fit::None; a fit mode leaves it untouched and computes its own scale.
    double m_zoom = 1.0;
    Fit m_fit = Fit::Width;
};
