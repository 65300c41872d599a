#pragma once

#include "reports/engine/report_template.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

/// The templates a new installation starts with, one per template code.
///
/// Documents read their header from the dataset named after the header
/// table ("XSD_ZB"), their lines from the line table's name ("XSD_MX",
/// the master data) and the studio's details from "BM_GSXX". Query lists
/// read the window's rows from the dataset named after the table the rows
/// come from ("XSD_ZB" for "bb_xsd", "RKD_MX" for "bb_rkdmx", "BM_SP" for
/// the stock list), the performance summary from "XSD_HZ" (columns MC,
/// ZSL, ZJE, QK and the variable kdHZ naming the grouping), and show the
/// variables kdrq1 and kdrq2 (and kdSH, kdSK, kdTX where their windows set
/// them) when present. The cash daily report reads only its variables.
namespace defaulttemplates {

/// The template of the code (letter case ignored), or nullopt for a code
/// that has none.
std::optional<ReportTemplate> forCode(const QString& code);
/// Every code that has a default template.
QStringList codes();
/// The cash daily report's fixed template.
ReportTemplate cashReport();
/// The end-of-shift cash-up ("jbjz"): its variables only, like the cash
/// daily report.
ReportTemplate shiftCashUp();

/// Writes the template of each (code, file name) into the folder, and the
/// cash daily report's, leaving files that are already there alone (they
/// may be the studio's own designs). Returns the files written; throws
/// TemplateError when one cannot be written.
QStringList install(const QString& folder, const QList<QPair<QString, QString>>& codeFiles);

} // namespace defaulttemplates

namespace defaulttemplates::detail {
std::optional<ReportTemplate> documentTemplate(const QString& code);
std::optional<ReportTemplate> queryTemplate(const QString& code);
QStringList documentCodes();
QStringList queryCodes();
} // namespace defaulttemplates::detail
