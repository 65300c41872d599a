#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "reports/engine/prepared_report.h"
#include "reports/ui/printer_output.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QToolButton;
class ReportPageView;

/// The report preview: pages at several zooms, page navigation, printing
/// through the printer dialog and export to PDF. It notes whether a print
/// from it was accepted, for the "打印成功" of the window that showed it.
class ReportPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreviewWindow(const PreparedReport& report, QWidget* parent = nullptr);

    ReportPageView* pageView() const { return m_view; }
    void exportPdf();
    /// "打印[&P]": the printer dialog, then printTo().
    void print();
    /// The pages to the chosen printer (or file); says why when the print
    /// service does not accept the job. True when it did.
    bool printTo(const printeroutput::PrintChoice& choice);
    /// Whether a print from this preview was accepted.
    bool printed() const { return m_printed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateControls();

    PreparedReport m_report;
    WidgetUserDialogs m_dialogs;
    bool m_printed = false;
    ReportPageView* m_view;
    QLabel* m_pageLabel;
    QComboBox* m_zoom;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
};
