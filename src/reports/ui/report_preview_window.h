#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "reports/engine/prepared_report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QToolButton;
class ReportPageView;

/// The report preview: pages at several zooms, page navigation, printing
/// through the printer dialog and export to PDF.
class ReportPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreviewWindow(const PreparedReport& report, QWidget* parent = nullptr);

    ReportPageView* pageView() const { return m_view; }
    void exportPdf();
    void print();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateControls();

    PreparedReport m_report;
    WidgetUserDialogs m_dialogs;
    ReportPageView* m_view;
    QLabel* m_pageLabel;
    QComboBox* m_zoom;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
};
