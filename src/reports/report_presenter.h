#pragma once

struct PreparedReport;

/// Shows or prints a prepared report. The logic cannot open a window; the
/// program hands the data module a presenter backed by the preview window
/// and the printer, and tests hand it one that records what it was given.
class ReportPresenter
{
public:
    virtual ~ReportPresenter() = default;
    /// The preview window, from which the user prints or exports; returns
    /// when the preview is closed: true when a print from it was accepted
    /// by the print service (closing it without printing is false).
    virtual bool preview(const PreparedReport& report) = 0;
    /// All pages, one copy, on the default printer, without a dialog; true
    /// when the print service accepted the job, false when there is no
    /// printer, its queue is stopped or refusing, or printing failed (the
    /// presenter has said why).
    virtual bool printDirectly(const PreparedReport& report) = 0;
};
