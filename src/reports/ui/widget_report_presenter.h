#pragma once

#include "reports/report_presenter.h"

#include <QPointer>
#include <QWidget>

/// Shows reports in the preview window and prints straight to the default
/// printer through the print service, owned by a window of the program (the
/// main window).
class WidgetReportPresenter : public ReportPresenter
{
public:
    explicit WidgetReportPresenter(QWidget* owner = nullptr) : m_owner(owner) {}

    bool preview(const PreparedReport& report) override;
    bool printDirectly(const PreparedReport& report) override;

private:
    QPointer<QWidget> m_owner;
};
