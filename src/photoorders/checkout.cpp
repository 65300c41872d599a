/*
 * Keeps one payment as editable text and turns it into numbers only when a calculation needs them,
 * so half-typed input can stand until confirm refuses it. open sets the stage and the amount due,
 * start puts both texts back to an exact payment, and each usable edit of the received text
 * recomputes the change that confirm later deducts.
 */
#include "photoorders/checkout.h"

#include "foundation/user_dialogs.h"

namespace {

const QString kMoney = QStringLiteral("0.00");

std::optional<Decimal> amount(const QString& text)
{
    return Decimal::parse(text.trimmed());
}

} // namespace

Checkout::Checkout(UserDialogs& dialogs) : m_dialogs(dialogs), m_method(paymentMethods().first()) {}

QStringList Checkout::paymentMethods()
{
    return {QStringLiteral("现金"),
            QStringLiteral("刷卡"),
            QStringLiteral("充值抵扣"),
            QStringLiteral("微信支付"),
            QStringLiteral("支付宝支付"),
            QStringLiteral("转账"),
            QStringLiteral("微信、支付宝条码支付")};
}

bool Checkout::acceptsAmountKey(QChar typed)
{
    return (typed >= u'0' && typed <= u'9') || typed == u'.' || typed == u'\b';
}

void Checkout::open(OrderStage stage, const Decimal& due)
{
    m_stage = stage;
    m_due = due;
    m_received = dueText();
}

void Checkout::start()
{
    m_received = dueText();
    m_change = (m_due - m_due).format(kMoney);
}

void Checkout::setReceivedText(const QString& text)
{
    m_received = text;
    // Returning here keeps the change of the previous text, so clearing the box to retype does not
    // make it jump.
    if (text.isEmpty() || text == kMoney)
        return;
    recomputeChange();
}

void Checkout::recomputeChange()
{
    // A text the key filter let through that is still no number ("1..2")
    // leaves the change as it was; the confirmation reports it.
    const std::optional<Decimal> received = amount(m_received);
    if (!received)
        return;
    // With 80.00 due, 100 received gives 20.00; 50 received gives 0.00 and not a negative change.
    m_change = (*received >= m_due ? *received - m_due : Decimal()).format(kMoney);
}

void Checkout::leaveReceived()
{
    if (const std::optional<Decimal> received = amount(m_received))
        m_received = received->format(kMoney);
}

void Checkout::setNoChange(bool on)
{
    m_noChange = on;
    if (on)
        m_change = kMoney;
}

std::optional<StagePayment> Checkout::confirm()
{
    const QString changeText = m_change.trimmed().isEmpty() ? kMoney : m_change;
    const std::optional<Decimal> received = amount(m_received);
    const std::optional<Decimal> change = amount(changeText);
    if (!received || !change) {
        m_dialogs.error(
            QStringLiteral("“%1”不是有效的金额！").arg(!received ? m_received : changeText));
        return std::nullopt;
    }
    // 100 received with 20.00 change is booked as 80.00; with the change at 0.00 the full 100 is
    // booked.
    return StagePayment{*received - *change, m_method, *received, *change};
}
