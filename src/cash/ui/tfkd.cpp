/*
 * Sets up the document frame with the payment voucher's rules and adds a box that shows the
 * header's SS, refreshed from the form whenever headerShown runs.
 */
#include "cash/ui/tfkd.h"

#include <QLineEdit>

namespace {

DocumentWindow::Tags tags()
{
    DocumentWindow::Tags t;
    t.products = QStringLiteral("tfkd");
    t.counterpart = QStringLiteral("TFKD"); // the supplier picker's tag of this window
    return t;
}

} // namespace

Tfkd::Tfkd(WindowHost& main, DocumentPickers pickers, QWidget* parent)
    : DocumentWindow(main, std::make_unique<SettlementRules>(), SettlementRules::paymentType(),
                     tags(), std::move(pickers), parent)
{
    hideProductSelection();
    m_paid = addAmountBox(QStringLiteral("实付："), "SS", false);
    headerShown();
}

void Tfkd::headerShown()
{
    // The box does not exist until the constructor has added it, so an earlier call has nothing to
    // fill.
    if (!m_paid)
        return;
    const QVariant v = form().header(QStringLiteral("SS"));
    // A null SS leaves the box empty, while a stored zero shows as "0.00".
    m_paid->setText(
        v.isNull() ? QString()
                   : form().headerDecimal(QStringLiteral("SS")).format(QStringLiteral("#0.00")));
}

void Tfkd::approvalShown(bool approved)
{
    if (m_paid)
        m_paid->setEnabled(!approved);
}
