/*
 * Shows a prepared report in a modal preview and tells whether it was printed there, or prints it
 * directly and gives the reason in a warning on failure.
 */
#include "reports/ui/widget_report_presenter.h"

#include "foundation/ui/widget_user_dialogs.h"
#include "reports/ui/printer_output.h"
#include "reports/ui/report_preview_window.h"

#include <QApplication>

bool WidgetReportPresenter::preview(const PreparedReport& report)
{
    // The owner pointer turns null once that window is destroyed; the active window then takes its
    // place.
    ReportPreviewWindow window(report, m_owner ? m_owner.data() : QApplication::activeWindow());
    window.exec();
    return window.printed();
}

bool WidgetReportPresenter::printDirectly(const PreparedReport& report)
{
    QString why;
    if (printeroutput::printToDefaultPrinter(report, &why))
        return true;
    WidgetUserDialogs dialogs(m_owner);
    dialogs.message(QStringLiteral("没有打印：") + why, QStringLiteral("提示"),
                    UserDialogs::Icon::Warning);
    return false;
}
