#pragma once

#include "reports/engine/prepared_report.h"
#include "reports/engine/report_data.h"

#include <QString>
#include <optional>

class Store;
class TDM_CS;
class UserDialogs;

/// Prints through a template: finds the code's file in GG_DJ, loads it from
/// PrintFormat/, prepares it with the caller's data and hands it to the
/// data module's presenter. A missing file gives an empty preview; a file
/// that cannot be read is reported with its name and line, and the caller
/// goes on (query windows then print their rows as a table).
class TemplatePrinter
{
public:
    enum class Mode {
        Preview,   ///< the preview window
        Direct,    ///< the default printer, one copy, no dialog
        BySetting, ///< Default.ini [xsd] yl: "T" prints directly, else the preview
    };
    enum class Outcome {
        Printed,    ///< the print service accepted the job (directly or from the preview)
        Previewed,  ///< the preview was shown and closed without printing
        NoTemplate, ///< the code has no row in GG_DJ
        Failed,     ///< the template could not be used, or printing failed; reported
    };
    /// The template was used: printed or previewed.
    static bool used(Outcome outcome)
    {
        return outcome == Outcome::Printed || outcome == Outcome::Previewed;
    }
    /// "打印成功", titled "提示": said only after a job the print service
    /// accepted (a preview closed without printing printed nothing).
    static void confirmPrinted(UserDialogs& dialogs);

    TemplatePrinter(TDM_CS& dataModule, UserDialogs& dialogs);

    Outcome printByCode(const QString& code, const ReportData& data, Mode mode);
    /// A file of PrintFormat/ (or an absolute path), without GG_DJ: the cash
    /// daily report's fixed template and the extra copies of a photo order.
    Outcome printFile(const QString& file, const ReportData& data, Mode mode);

    /// The report the file gives with the data: empty when the file is
    /// missing, nullopt (after telling the user) when it cannot be used.
    std::optional<PreparedReport> prepareFile(const QString& file, const ReportData& data);

    /// BM_GSXX as the dataset "BM_GSXX", for the studio's own details.
    static ReportDataset companyDataset(Store& store);

private:
    Outcome show(const PreparedReport& report, Mode mode);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
};
