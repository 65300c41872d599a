/*
 * Turns a template file and a dataset into a printed or previewed report. printByCode() looks up
 * the file for a code and passes it to printFile(), which has prepareFile() build the report and
 * show() send it to the presenter. A failure to prepare is reported to the user where it happens,
 * so callers only look at the outcome.
 */
#include "reports/template_printer.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/template_file.h"
#include "reports/print_templates.h"
#include "reports/report_presenter.h"

#include <QFileInfo>

TemplatePrinter::TemplatePrinter(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
}

ReportDataset TemplatePrinter::companyDataset(Store& store)
{
    QSqlQuery q = store.exec(QStringLiteral("SELECT * FROM BM_GSXX"));
    return ReportDataset::fromQuery(QStringLiteral("BM_GSXX"), q);
}

std::optional<PreparedReport> TemplatePrinter::prepareFile(const QString& file,
                                                           const ReportData& data)
{
    const PrintTemplates templates(m_dm.store(), m_dm.context().folder);
    const QString path = templates.filePath(file);
    // Defaults go into a copy, so the caller's data stays as it was and values it has set are
    // kept.
    ReportData withDefaults = data;
    if (withDefaults.baseFolder.isEmpty())
        withDefaults.baseFolder = m_dm.context().folder.path();
    if (!withDefaults.printedAt.isValid())
        withDefaults.printedAt = m_dm.context().clock.now();
    // A blank name or missing file gives a report without content, not nullopt, so printFile()
    // goes on to show() instead of returning Failed.
    if (file.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return PreparedReport{};
    try {
        return prepareReport(templatefile::load(path), withDefaults, MaxTemplatePages);
    } catch (const TemplateError& e) {
        m_dialogs.message(e.message(), QStringLiteral("提示"), UserDialogs::Icon::Warning);
        // nullopt means the user has already seen the reason; printFile() turns it into Failed
        // without a second message.
        return std::nullopt;
    } catch (const ReportTooLong& e) {
        m_dialogs.message(e.message(), QStringLiteral("提示"), UserDialogs::Icon::Warning);
        return std::nullopt;
    }
}

TemplatePrinter::Outcome TemplatePrinter::printByCode(const QString& code, const ReportData& data,
                                                      Mode mode)
{
    const PrintTemplates templates(m_dm.store(), m_dm.context().folder);
    const auto row = templates.first(code);
    // Checked before anything is prepared, and without a message, so the caller can choose another
    // way to print.
    if (!row)
        return Outcome::NoTemplate;
    return printFile(row->file, data, mode);
}

TemplatePrinter::Outcome TemplatePrinter::printFile(const QString& file, const ReportData& data,
                                                    Mode mode)
{
    const auto report = prepareFile(file, data);
    if (!report)
        return Outcome::Failed;
    return show(*report, mode);
}

TemplatePrinter::Outcome TemplatePrinter::show(const PreparedReport& report, Mode mode)
{
    ReportPresenter* presenter = m_dm.reportPresenter();
    if (!presenter) {
        m_dialogs.error(QStringLiteral("没有可以显示报表的预览窗口"));
        return Outcome::Failed;
    }
    // The setting is read only for BySetting; Preview and Direct decide for themselves.
    const bool direct =
        mode == Mode::Direct ||
        (mode == Mode::BySetting && m_dm.context().settings.flag(keys::XsdPrintWithoutPreview));
    // A preview that returns false was closed without printing, which is not a failure; from
    // printDirectly() false is one.
    if (!direct)
        return presenter->preview(report) ? Outcome::Printed : Outcome::Previewed;
    return presenter->printDirectly(report) ? Outcome::Printed : Outcome::Failed;
}

void TemplatePrinter::confirmPrinted(UserDialogs& dialogs)
{
    dialogs.message(QStringLiteral("打印成功"), QStringLiteral("提示"),
                    UserDialogs::Icon::Information);
}
