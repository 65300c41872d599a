#pragma once

#include "reports/engine/prepared_report.h"
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"

#include <stdexcept>

/// Lays the template out on pages with the data.
///
/// The first page starts with the report title, then the page header; every
/// later page with the page header. The column header comes before the first
/// row of the master data and again at the top of every page the rows run
/// onto. A master data band prints once per row of its dataset (once when it
/// names none, never when its dataset is missing). A master footer follows
/// its rows. The page footer sits at the bottom of every page. A band that
/// does not fit on the rest of a page starts the next one. Unknown fields
/// print as empty text.
///
/// A template whose layout runs past `maxPages` pages (0: no bound) throws
/// ReportTooLong: a file with a band taller than any data needs, or rows
/// that never end, would otherwise hold the program and its memory.
PreparedReport prepareReport(const ReportTemplate& report, const ReportData& data,
                             int maxPages = 0);

/// The page bound of reports printed from template files.
constexpr int MaxTemplatePages = 5000;

class ReportTooLong : public std::runtime_error
{
public:
    explicit ReportTooLong(int maxPages);
    /// "报表超过 5000 页…", for the user.
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// The height (mm) that a text needs in a box of that width.
double textHeight(const QString& text, const FontSpec& font, double width, bool wordWrap);
