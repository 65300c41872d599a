#pragma once

#include "reports/engine/report_template.h"

#include <QString>
#include <stdexcept>

/// A template file that is missing, cannot be read or written, or holds
/// something the engine does not accept; names the file and, for faults in
/// its content, the line.
class TemplateError : public std::runtime_error
{
public:
    enum class Kind { Missing, Unreadable, Invalid, Unwritable };

    TemplateError(Kind kind, const QString& file, int line, const QString& detail);

    Kind kind() const { return m_kind; }
    const QString& file() const { return m_file; }
    /// 1-based; 0 when the fault is not on a line.
    int line() const { return m_line; }
    const QString& detail() const { return m_detail; }
    /// The message shown to the user.
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QString m_file;
    int m_line;
    QString m_detail;
    QString m_message;
};

/// Template files are JSON, versioned by their "format" member:
///
///   { "format": 1, "title": "…",
///     "page": {"paper": "A4", "orientation": "portrait", "margins": {…}},
///     "bands": [ {"type": "masterData", "height": 6, "dataset": "XSD_MX",
///                 "items": [ {"type": "text", "x": 0, "y": 0, "width": 30,
///                             "height": 6, "text": "[XSD_MX.SPMC]"} ]} ] }
///
/// Every expression is checked when the file is read.
namespace templatefile {

/// Throws TemplateError (Missing, Unreadable, Invalid).
ReportTemplate load(const QString& path);
/// `fileName` names the source in messages. Throws TemplateError (Invalid).
ReportTemplate parse(const QString& text, const QString& fileName);
QString toText(const ReportTemplate& report);
/// Replaces the file in one step. Throws TemplateError (Unwritable).
void save(const ReportTemplate& report, const QString& path);

} // namespace templatefile
