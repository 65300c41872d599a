#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "photoorders/checkout.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// "付款": the checkout of one paid stage of a photo order. Made once at
/// start-up (main.shared().get<TXSDJZ>()), shown without blocking the order
/// window, hidden again after each checkout. The order window calls
///
///     checkout->openFor(OrderStage::Shooting, stages.amountDue());
///
/// and receives the payment through confirmed(); "退　出 (F4)" closes the
/// dialog without a signal, so the stage stays pending "F".
class TXSDJZ : public QDialog
{
    Q_OBJECT
public:
    explicit TXSDJZ(QWidget* parent = nullptr);

    Checkout& checkout() { return m_checkout; }

    /// Sets the mode and the amount due and shows the dialog centred on the
    /// screen; 50 ms later the amount received takes the due amount and the
    /// focus. Opening again before confirming replaces the stage.
    void openFor(OrderStage stage, const Decimal& due);
    /// "确　定 (/或F5)": hands the payment back and closes.
    void confirm();

Q_SIGNALS:
    void confirmed(OrderStage stage, const StagePayment& payment);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// The dialog's keys; true when the key was taken.
    bool dialogKey(QKeyEvent* key);
    void start();
    void showFields();

    WidgetUserDialogs m_dialogs;
    Checkout m_checkout;
    QTimer m_startTimer;
    QLabel* m_due = nullptr;
    QLineEdit* m_change = nullptr;
    QLineEdit* m_received = nullptr;
    QComboBox* m_method = nullptr;
    QCheckBox* m_noChange = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
    bool m_showing = false; ///< fields written by the dialog itself, not typed
};
