/*
 * Puts the sales return into the shared document frame, adding a price level list and five amount
 * boxes. Input goes to SalesReturnRules, which works on the form, and headerShown() and
 * approvalShown() bring the form's state back into the controls. The refund box has its own path:
 * entering it lets the rules set an amount, each edit is offered to them, and m_refundTyped keeps
 * the text to fall back on. Customers are looked up by code, while the walk-in's name is typed by
 * hand.
 */
#include "photoorders/ui/txtd.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

DocumentWindow::Tags tags()
{
    DocumentWindow::Tags t;
    t.products = QStringLiteral("txtd");
    t.counterpart = QStringLiteral("TXTD"); // the member picker's tag of this window
    t.counterpartPicker = QString();
    t.counterpartLabel = QStringLiteral("客    户：");
    return t;
}

// A null column gives an empty box, which keeps "no amount yet" apart from an amount of zero.
QString amountText(const DocumentForm& form, const char* column)
{
    const QVariant v = form.header(QString::fromLatin1(column));
    return v.isNull()
               ? QString()
               : form.headerDecimal(QString::fromLatin1(column)).format(QStringLiteral("#0.00"));
}

} // namespace

Txtd::Txtd(WindowHost& main, DocumentPickers pickers,
           std::function<void(const QString&, const QString&)> chooseMember, QWidget* parent)
    : DocumentWindow(main, std::make_unique<SalesReturnRules>(), SalesReturnRules::type(), tags(),
                     std::move(pickers), parent),
      m_chooseMember(std::move(chooseMember))
{
    rules().attach(form());

    m_priceLevel = new QComboBox(this);
    m_priceLevel->setObjectName(QStringLiteral("ComboBox1"));
    m_priceLevel->setEditable(true);
    for (int level = 0; level <= 5; ++level)
        m_priceLevel->addItem(QString::number(level));
    // Connected after the levels are added, because the first item added becomes the current one
    // and would otherwise set the price level.
    connect(m_priceLevel, &QComboBox::currentTextChanged, this,
            [this](const QString& level) { rules().setPriceLevel(level); });

    // The short codes here are not all header columns: headerShown() fills the YS box from ZJE and
    // the WF box from QK.
    m_total = addAmountBox(QStringLiteral("应收："), "YS", false);
    m_refund = addAmountBox(QStringLiteral("实付："), "SF", true);
    m_owed = addAmountBox(QStringLiteral("未结："), "WF", false);
    m_repaid = addAmountBox(QStringLiteral("还款："), "HK", false);
    m_points = addAmountBox(QStringLiteral("本单减少积分:"), "JF", false);
    // Entering the refund box takes the amount due.
    m_refund->installEventFilter(this);
    // setText() does not emit textEdited, so putting the earlier text back does not call this
    // again.
    connect(m_refund, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A refused text gives way to what was typed before it.
        if (rules().refundChanged(form(), text))
            m_refundTyped = text;
        else
            m_refund->setText(m_refundTyped);
        m_owed->setText(amountText(form(), "QK"));
    });
    connect(m_refund, &QLineEdit::editingFinished, this, [this] {
        // A lone sign or point left behind is no amount.
        if (!m_refund->text().trimmed().isEmpty() && !Decimal::parse(m_refund->text()))
            showRefund();
    });

    // The walk-in customer's name is typed; every change re-reads the
    // member's discount.
    connect(counterpartNameBox(), &QLineEdit::textEdited, this, [this](const QString& name) {
        // The name goes into the header first, as loadMember() is given nothing but the form.
        form().setHeader(QStringLiteral("KHMC"), name);
        rules().loadMember(form());
    });
    // Calls made while the base class was being built could not reach this override, so the boxes
    // get their first values here.
    headerShown();
}

void Txtd::newRequested()
{
    if (rules().newReturn(form()) && form().isNewDocument())
        quickSelectBox()->setFocus();
}

void Txtd::counterpartTyped(const QString& code)
{
    // An emptied code clears the customer's code and name together, without a lookup.
    if (code.isEmpty()) {
        form().setCounterpart(QString(), QString());
        return;
    }
    const SalesLineRules::CustomerLookup lookup = rules().customerEntered(form(), code);
    Q_EMIT form().documentChanged();
    switch (lookup.result) {
    case SalesLineRules::CustomerLookup::Result::Found:
        // Only the walk-in needs a name typed; for other customers the focus stays where it is.
        if (rules().isWalkIn(form()))
            counterpartNameBox()->setFocus();
        break;
    case SalesLineRules::CustomerLookup::Result::Several:
        // The picker's choice comes back through the frame as a counterpart.
        if (m_chooseMember)
            m_chooseMember(QStringLiteral("TXTD"), code);
        break;
    case SalesLineRules::CustomerLookup::Result::NotFound:
        counterpartCodeBox()->setFocus();
        break;
    }
}

void Txtd::approvalRequested(bool approve)
{
    rules().approve(form(), approve);
}

void Txtd::headerShown()
{
    // The frame may ask for the header before the constructor has made the boxes.
    if (!m_total)
        return;
    m_total->setText(amountText(form(), "ZJE"));
    // A refund being typed is left alone: "12." would otherwise turn into a formatted amount under
    // the user's cursor.
    if (!m_refund->hasFocus())
        showRefund();
    m_owed->setText(amountText(form(), "QK"));
    m_repaid->setText(amountText(form(), "HK"));
    m_points->setText(amountText(form(), "JF"));
    if (m_priceLevel->currentText() != QString::number(rules().priceLevel())) {
        // Showing the level the rules already hold must not call setPriceLevel() again.
        const QSignalBlocker quiet(m_priceLevel);
        m_priceLevel->setCurrentText(QString::number(rules().priceLevel()));
    }
    showCustomerName();
}

void Txtd::showCustomerName()
{
    // Only the walk-in customer's name is typed, and not on an approved return.
    const bool typed = rules().isWalkIn(form()) && !form().isApproved();
    QLineEdit* name = counterpartNameBox();
    name->setReadOnly(!typed);
    name->setStyleSheet(typed ? QStringLiteral("background: #ffffc0;")
                              : QStringLiteral("background: #e8e8e8;"));
}

// Resets the fallback text as well, so that a refused key after this returns to the amount shown
// and not to an older one.
void Txtd::showRefund()
{
    m_refund->setText(amountText(form(), "SF"));
    m_refundTyped = m_refund->text();
}

void Txtd::approvalShown(bool approved)
{
    if (!m_refund)
        return;
    m_refund->setEnabled(!approved);
    showCustomerName();
}

bool Txtd::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and still reaches the box. Since headerShown() skips a focused
    // refund box, the amount the rules set has to be written here.
    if (watched == m_refund && event->type() == QEvent::FocusIn && form().hasDocument()) {
        rules().refundEntered(form());
        showRefund();
        m_owed->setText(amountText(form(), "QK"));
    }
    return QWidget::eventFilter(watched, event);
}

void Txtd::arrangeHeader(HeaderBoxes& header)
{
    DocumentWindow::arrangeHeader(header);
    header.grid.addWidget(m_priceLevel, 0, 6);
}

QSize Txtd::openingSize(const QSize&) const
{
    // The return keeps its own size.
    return {858, 505};
}
