/*
 * Adds four amount boxes to the document frame and keeps them in step with the header fields. The
 * rules object does the calculating: the window passes on focus and typing in the paid box, then
 * shows the outstanding amount again from the header. The last accepted text is remembered, so
 * that refused typing can be taken back.
 */
#include "purchasing/ui/purchase_window.h"

#include <QEvent>
#include <QLineEdit>

namespace {

DocumentWindow::Tags tagsOf(PurchaseRules::Kind kind)
{
    DocumentWindow::Tags tags;
    const bool receipt = kind == PurchaseRules::Kind::Receipt;
    tags.products = receipt ? QStringLiteral("trkd") : QStringLiteral("tthd");
    // The supplier picker knows the purchase receipt by this tag.
    tags.counterpart = receipt ? QStringLiteral("TXSD") : QStringLiteral("Tthd");
    return tags;
}

// A null field gives an empty box, while a stored zero shows as "0.00".
QString amountText(const DocumentForm& form, const char* column)
{
    const QVariant v = form.header(QString::fromLatin1(column));
    return v.isNull()
               ? QString()
               : form.headerDecimal(QString::fromLatin1(column)).format(QStringLiteral("#0.00"));
}

} // namespace

PurchaseWindow::PurchaseWindow(WindowHost& main, PurchaseRules::Kind kind, DocumentPickers pickers,
                               QWidget* parent)
    : DocumentWindow(main, std::make_unique<PurchaseRules>(kind),
                     kind == PurchaseRules::Kind::Receipt ? PurchaseRules::receiptType()
                                                          : PurchaseRules::returnType(),
                     tagsOf(kind), std::move(pickers), parent)
{
    const bool receipt = kind == PurchaseRules::Kind::Receipt;
    m_total = addAmountBox(QStringLiteral("应收："), "YS", false);
    m_paid = addAmountBox(receipt ? QStringLiteral("实付：") : QStringLiteral("实收："),
                          receipt ? "SF" : "SS", true);
    m_owed = addAmountBox(QStringLiteral("未结："), "WF", false);
    m_repaid = addAmountBox(QStringLiteral("还款："), "HK", false);
    m_paid->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText(), so putting the old text back
    // does not call this again. After "12.5", a refused "12.5x" turns back into "12.5".
    connect(m_paid, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A refused text gives way to what was typed before it.
        if (rules().paidAmountChanged(form(), text))
            m_paidTyped = text;
        else
            m_paid->setText(m_paidTyped);
        m_owed->setText(amountText(form(), "QK"));
    });
    connect(m_paid, &QLineEdit::editingFinished, this, [this] {
        // A lone sign or point left behind is no amount.
        if (!m_paid->text().trimmed().isEmpty() && !Decimal::parse(m_paid->text()))
            showPaid();
    });
    headerShown();
}

void PurchaseWindow::headerShown()
{
    // Before the constructor has added the boxes there is nothing to fill; it calls this method
    // itself once they exist.
    if (!m_total)
        return;
    m_total->setText(amountText(form(), "ZJE"));
    // While the user is in the paid box its text is left alone; otherwise a typed "12.5" would
    // turn into "12.50" under the cursor.
    if (!m_paid->hasFocus())
        showPaid();
    m_owed->setText(amountText(form(), "QK"));
    m_repaid->setText(amountText(form(), "HK"));
}

void PurchaseWindow::showPaid()
{
    m_paid->setText(amountText(form(), rules().paidColumn().toLatin1().constData()));
    // Keeps the fallback text equal to what is shown, so a later refusal does not bring back an
    // older amount.
    m_paidTyped = m_paid->text();
}

void PurchaseWindow::approvalShown(bool approved)
{
    if (m_paid)
        m_paid->setEnabled(!approved);
}

bool PurchaseWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_paid && event->type() == QEvent::FocusIn && form().hasDocument()) {
        // The rules come first, since they may fill an empty amount with the total. The boxes are
        // then refreshed here, because headerShown() skips the paid box while it has the focus.
        rules().paidAmountEntered(form());
        showPaid();
        m_owed->setText(amountText(form(), "QK"));
    }
    return QWidget::eventFilter(watched, event);
}
