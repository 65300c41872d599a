/*
 * Prints a photo order: the order is saved first, then goes out either through a print template or
 * as the bytes of a receipt ticket. The full print and the stage sheets both turn a template code
 * into a file with printCode, which passes it on to printTemplateFile. Failures are told in a
 * dialog where they occur, so callers only look at the result and stop. The ticket path takes a
 * snapshot of the form in ticketOrder and renders it with the template held since construction.
 */
#include "photoorders/photo_order_printing.h"

#include "documents/document_form.h"
#include "foundation/data_module.h"
#include "foundation/settings.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "reports/print_templates.h"
#include "reports/template_printer.h"

#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kSH = QStringLiteral("SH");
const QString kYYSH = QStringLiteral("YYSH");

// Only the exact text "T" is on; an empty flag and any other text are off.
bool isOn(const QString& flag)
{
    return flag == QLatin1String("T");
}

Decimal decimalAt(RowTableModel& lines, int row, const QString& field)
{
    return Decimal::fromVariant(lines.value(row, field));
}

} // namespace

QString PhotoOrderPrinting::sheetCode(Sheet sheet)
{
    switch (sheet) {
    case Sheet::Process:
        return QStringLiteral("XSD_L");
    case Sheet::Appointment:
        return QStringLiteral("XSD_Y");
    case Sheet::Pickup:
        return QStringLiteral("XSD_Q");
    }
    // The switch has no default, so a compiler can warn when a new Sheet value lacks its code;
    // only a value outside the enum gets here.
    return {};
}

// The sheet codes come from the same sheetCode that printSheet uses, so the codes offered for
// design and those printed stay equal.
QStringList PhotoOrderPrinting::designCodes() const
{
    return {m_form.type().templateCode, sheetCode(Sheet::Process), sheetCode(Sheet::Appointment),
            sheetCode(Sheet::Pickup)};
}

// The form is kept by reference and must outlive this object. The ticket template is not read
// again, so a changed file shows only in a newly made object.
PhotoOrderPrinting::PhotoOrderPrinting(DocumentForm& form)
    : m_form(form),
      m_ticket(TicketTemplate::read(TicketTemplate::pathIn(form.dataModule().context().folder)))
{
}

bool PhotoOrderPrinting::mayUseToolbarPrint() const
{
    return m_form.dataModule().HasPermission(QStringLiteral("16"));
}

bool PhotoOrderPrinting::toolbarPrint()
{
    if (!mayUseToolbarPrint())
        return false;
    return fullPrint();
}

bool PhotoOrderPrinting::saveOrder()
{
    // Failed checks stop here, before bc writes anything.
    return m_form.checkBeforeSave() && m_form.bc();
}

bool PhotoOrderPrinting::fullPrint()
{
    TDM_CS& dm = m_form.dataModule();
    const Settings& settings = dm.context().settings;
    UserDialogs& dialogs = m_form.dialogs();
    // One approval is enough: SH "F" with YYSH "T" prints. The test stands before the save, so a
    // refused print leaves the stored order untouched.
    if (settings.flag(keys::XsdForbidUnapprovedPrint) && !isOn(m_form.headerText(kSH)) &&
        !isOn(m_form.headerText(kYYSH))) {
        dialogs.message(QStringLiteral("本单据未审核，不能打印！"), kTitle,
                        UserDialogs::Icon::Information);
        return false;
    }
    // The save reads the lines back; the ticket's title keeps the line the
    // user was on.
    const int currentLine = m_form.lines().currentRow();
    if (!saveOrder())
        return false;
    // "打印成功" only for what the printer took: a preview closed without
    // printing printed nothing.
    bool printed = false;
    // Remembers and decides at once: `printed` stays true once any copy was printed, while the
    // return value says whether to go on. An outcome that is used but not Printed lets the extra
    // copies follow without earning the success message.
    const auto printedBy = [&printed](TemplatePrinter::Outcome outcome) {
        printed = printed || outcome == TemplatePrinter::Outcome::Printed;
        return TemplatePrinter::used(outcome);
    };
    if (settings.flag(keys::XsdFixedReceipt)) {
        if (!printTicket(currentLine))
            return false;
        // The ticket yields only a bool, not an Outcome, so its success is noted by hand.
        printed = true;
    } else if (!printedBy(printCode(m_form.type().templateCode))) {
        return false;
    }
    const std::pair<SettingKey, SettingKey> extras[] = {
        {keys::XsdExtraCopy1, keys::XsdExtraCopy1File},
        {keys::XsdExtraCopy2, keys::XsdExtraCopy2File}};
    // The copies run in order and the first failure ends the print: if copy 1 fails, copy 2 is not
    // tried and no success is told, although the main print has already gone out.
    for (const auto& [flag, file] : extras)
        if (settings.flag(flag) && !printedBy(printTemplateFile(settings.value(file))))
            return false;
    if (printed)
        TemplatePrinter::confirmPrinted(dialogs);
    return true;
}

bool PhotoOrderPrinting::printSheet(Sheet sheet)
{
    return saveOrder() && TemplatePrinter::used(printCode(sheetCode(sheet)));
}

TemplatePrinter::Outcome PhotoOrderPrinting::printCode(const QString& code)
{
    TDM_CS& dm = m_form.dataModule();
    std::optional<PrintTemplateRow> row;
    try {
        row = PrintTemplates(dm.store(), dm.context().folder).first(code);
    } catch (const StoreError& error) {
        m_form.dialogs().error(QString::fromUtf8(error.what()));
        return TemplatePrinter::Outcome::Failed;
    }
    // No row for the code is an outcome of its own, apart from a failed query, and the message
    // names the code to set up.
    if (!row) {
        m_form.dialogs().error(
            QStringLiteral("打印格式“%1”没有设置，请在“设计”中选择它的文件").arg(code));
        return TemplatePrinter::Outcome::NoTemplate;
    }
    return printTemplateFile(row->file);
}

TemplatePrinter::Outcome PhotoOrderPrinting::printTemplateFile(const QString& file)
{
    TDM_CS& dm = m_form.dataModule();
    // An order printed from a file that is not there would print nothing and
    // still say "打印成功".
    const QString path = PrintTemplates(dm.store(), dm.context().folder).filePath(file);
    // isFile is false for a folder too, so a name that leads to a directory is refused like a
    // missing file.
    if (file.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        m_form.dialogs().error(QStringLiteral("找不到打印格式文件“%1”").arg(path));
        return TemplatePrinter::Outcome::Failed;
    }
    TemplatePrinter printer(dm, m_form.dialogs());
    // The printer gets the name as configured; the resolved path serves only the check and its
    // message.
    return printer.printFile(file, m_form.reportData(), TemplatePrinter::Mode::BySetting);
}

TicketOrder PhotoOrderPrinting::ticketOrder(std::optional<int> currentLine) const
{
    TDM_CS& dm = m_form.dataModule();
    TicketOrder order;
    order.number = m_form.number();
    order.now = dm.context().clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    order.employeeCode = dm.login().employeeCode;
    order.customerCode = m_form.headerText(QStringLiteral("KHBM"));
    order.customerName = m_form.headerText(QStringLiteral("KHMC"));
    order.total = m_form.headerDecimal(QStringLiteral("ZJE"));
    order.shooting = m_form.headerDecimal(QStringLiteral("SS"));
    order.outstanding = m_form.headerDecimal(QStringLiteral("QK"));
    order.pickedUp = m_form.headerText(QStringLiteral("QX"));
    RowTableModel& lines = m_form.lines();
    for (int row = 0; row < lines.rowCount(); ++row)
        order.lines.append({lines.value(row, QStringLiteral("SPBM")).toString(),
                            lines.value(row, QStringLiteral("SPMC")).toString(),
                            decimalAt(lines, row, QStringLiteral("SL")),
                            decimalAt(lines, row, QStringLiteral("DJ")),
                            decimalAt(lines, row, QStringLiteral("JE")),
                            lines.value(row, QStringLiteral("BZ")).toString()});
    // The given row was noted before the save read the lines back, so it may no longer exist. With
    // 3 lines, 2 stays 2 while 5 or -1 becomes 0; an order without lines also gets 0, so 0 does
    // not prove that a line exists.
    const int current = currentLine.value_or(lines.currentRow());
    order.currentLine = current >= 0 && current < lines.rowCount() ? current : 0;
    return order;
}

bool PhotoOrderPrinting::printTicket(std::optional<int> currentLine)
{
    TicketError error;
    // When rendering fails nothing is sent, and the renderer's own message is shown.
    const std::optional<QByteArray> bytes =
        receipt_ticket::bytes(m_ticket, ticketOrder(currentLine), &error);
    if (!bytes) {
        m_form.dialogs().error(error.message);
        return false;
    }
    const AppContext& context = m_form.dataModule().context();
    return receipt_ticket::send(*bytes, context.settings, context.installation, m_form.dialogs());
}
