#pragma once

#include "foundation/decimal.h"
#include "photoorders/photo_order_stages.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

class UserDialogs;

/// The payment of one paid stage ("付款"): the amount due, the amount
/// received, the change and the payment method. It posts nothing; the
/// confirmation hands the payment back to the order's stage.
class Checkout
{
public:
    explicit Checkout(UserDialogs& dialogs);

    /// The methods in list order; the first is the default.
    static QStringList paymentMethods();
    /// Keys the amount received takes: digits, "." and Backspace (as the
    /// text a key press produces; "\b" is Backspace).
    static bool acceptsAmountKey(QChar typed);

    /// A checkout for the stage: the mode, the amount due shown and written
    /// into the amount received. The method and the no-change box keep what
    /// they held at the previous checkout.
    void open(OrderStage stage, const Decimal& due);
    /// The one-shot start after the dialog is shown: received := due,
    /// change := received − due.
    void start();

    OrderStage stage() const { return m_stage; }
    QString mode() const { return checkoutMode(m_stage); }
    Decimal due() const { return m_due; }
    QString dueText() const { return m_due.format(QStringLiteral("0.00")); }

    QString receivedText() const { return m_received; }
    /// The amount received typed; recomputes the change unless the text is
    /// empty or "0.00".
    void setReceivedText(const QString& text);
    /// Leaving the amount received: shown again with "0.00".
    void leaveReceived();
    QString changeText() const { return m_change; }

    bool noChange() const { return m_noChange; }
    /// "不找零（F1）": ticking it sets the change to "0.00".
    void setNoChange(bool on);

    QString method() const { return m_method; }
    void setMethod(const QString& method) { m_method = method; }

    /// The payment for the stage: collected = received − change, tendered =
    /// received. Nullopt, with the standard error box, when the amount
    /// received or the change is not a number.
    std::optional<StagePayment> confirm();

private:
    void recomputeChange();

    UserDialogs& m_dialogs;
    OrderStage m_stage = OrderStage::Appointment;
    Decimal m_due;
    QString m_received = QStringLiteral("0.00");
    QString m_change = QStringLiteral("0.00");
    QString m_method;
    bool m_noChange = false;
};
