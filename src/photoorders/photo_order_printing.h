#pragma once

#include "photoorders/receipt_ticket.h"
#include "reports/template_printer.h"

#include <QString>
#include <QStringList>
#include <optional>

class DocumentForm;

/// The prints of one photo order window, on its DocumentForm: the full
/// print ("打印[&P]", "照相打印", the print after a shooting approval) as a
/// template or as the receipt ticket, and the stage sheets. The ticket
/// template is read when this is made, that is when the window opens.
class PhotoOrderPrinting
{
public:
    /// The stage sheets and their template codes.
    enum class Sheet {
        Process,     ///< "流程打印", "XSD_L"
        Appointment, ///< "预约打印", "XSD_Y"
        Pickup,      ///< "取件打印", "XSD_Q"
    };
    static QString sheetCode(Sheet sheet);
    /// "设计[&J]": the codes the template settings window shows, the
    /// order's own first.
    QStringList designCodes() const;

    explicit PhotoOrderPrinting(DocumentForm& form);

    /// Whether the toolbar print is enabled: the right "16".
    bool mayUseToolbarPrint() const;
    /// "打印[&P]": the full print, only with the right "16" (without it the
    /// button is disabled and nothing is printed).
    bool toolbarPrint();
    /// "照相打印" and the print after a shooting approval, whatever the
    /// toolbar's right: with [xsd] dyqx an order with neither SH nor YYSH
    /// "T" is refused; then the save's checks and the save, the "XSD"
    /// template by [xsd] yl (or, with gdxp, the ticket), the extra copies of
    /// dyld1/dyld2, and "打印成功" when a print was accepted (the ticket's
    /// port or the print service took it; a preview closed without printing
    /// printed nothing). False when refused or a print failed (the order
    /// stays saved).
    bool fullPrint();
    /// "流程打印", "预约打印", "取件打印": save, then the sheet's template by
    /// yl; no approval check and no success message.
    bool printSheet(Sheet sheet);

    /// The ticket of the order as it stands, with the grid's current line
    /// (`currentLine`, or the model's current row when not given).
    TicketOrder ticketOrder(std::optional<int> currentLine = std::nullopt) const;
    const TicketTemplate& ticketTemplate() const { return m_ticket; }
    /// The ticket's bytes to the ticket printer; false after telling why.
    bool printTicket(std::optional<int> currentLine = std::nullopt);

private:
    /// The template of a GG_DJ code by yl; told why when not used.
    TemplatePrinter::Outcome printCode(const QString& code);
    /// A file of PrintFormat/ (or an absolute path) by yl.
    TemplatePrinter::Outcome printTemplateFile(const QString& file);
    bool saveOrder();

    DocumentForm& m_form;
    TicketTemplate m_ticket;
};
