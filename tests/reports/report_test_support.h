#pragma once
// Helpers of the report tests: a presenter that records what it is given,
// one-item templates, and the text of a PDF through pdftotext.

#include "reports/engine/prepared_report.h"
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"
#include "reports/report_presenter.h"

#include <QList>
#include <QString>
#include <optional>

class RecordingPresenter : public ReportPresenter
{
public:
    /// As a user who prints from the preview (printsFromPreview) or closes it.
    bool preview(const PreparedReport& report) override
    {
        previewed.append(report);
        return printsFromPreview;
    }
    bool printDirectly(const PreparedReport& report) override
    {
        printed.append(report);
        return printerWorks;
    }

    QList<PreparedReport> previewed;
    QList<PreparedReport> printed;
    bool printerWorks = true;
    bool printsFromPreview = true;
};

/// A template of one report title band holding one text item.
ReportTemplate oneTextTemplate(const QString& text, const QString& format = {});

/// The texts of the prepared report's first page.
QStringList firstPageTexts(const PreparedReport& report);

/// The PDF's text, page by page (pdftotext -layout); nullopt when
/// pdftotext cannot be run.
std::optional<QStringList> pdfPages(const QString& pdfFile);

/// A dataset from rows of values.
ReportDataset dataset(const QString& name, const QStringList& columns,
                      const QList<QVariantList>& rows);
