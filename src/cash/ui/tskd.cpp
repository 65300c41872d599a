/*
 * Sets up the document frame for the receipt voucher and shows how the total is split between cash
 * (SS) and stored value (CS). Ticking the check box makes the rules move the amount, after which
 * headerShown reads the header again. Box contents come from the form and the rules; the window
 * keeps no amounts of its own.
 */
#include "cash/ui/tskd.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

DocumentWindow::Tags tags()
{
    DocumentWindow::Tags t;
    t.products = QStringLiteral("tskd");
    t.counterpart = QStringLiteral("TSKD"); // the member picker's tag of this window
    t.counterpartPicker = QString();
    t.counterpartLabel = QStringLiteral("客    户：");
    return t;
}

// Keeps "no amount" apart from zero: null gives an empty text, 0 gives "0.00".
QString amountText(DocumentForm& form, const char* column)
{
    const QString name = QString::fromLatin1(column);
    return form.header(name).isNull() ? QString()
                                      : form.headerDecimal(name).format(QStringLiteral("#0.00"));
}

} // namespace

Tskd::Tskd(WindowHost& main, DocumentPickers pickers, QWidget* parent)
    : DocumentWindow(main, std::make_unique<SettlementRules>(SettlementRules::Kind::Receipt),
                     SettlementRules::receiptType(), tags(), std::move(pickers), parent)
{
    hideProductSelection();
    m_storedValue = addAmountBox(QStringLiteral("预存款："), "TYE", false);
    m_useStoredValue = new QCheckBox(QStringLiteral("使用预存款抵扣欠款"), this);
    m_useStoredValue->setObjectName(QStringLiteral("CheckBox3"));
    addBottomWidget(m_useStoredValue);
    m_cash = addAmountBox(QStringLiteral("实收："), "SS", false);
    m_fromStoredValue = addAmountBox(QStringLiteral("预存抵扣："), "CS", false);
    connect(m_useStoredValue, &QCheckBox::toggled, this, [this](bool on) {
        rules().setUseStoredValue(form(), on);
        headerShown();
    });
    headerShown();
}

void Tskd::headerShown()
{
    // This box is created last, so once it is set the other three widgets exist too.
    if (!m_fromStoredValue)
        return;
    m_cash->setText(amountText(form(), "SS"));
    m_fromStoredValue->setText(amountText(form(), "CS"));
    const std::optional<Decimal> stored = rules().storedValue(form());
    m_storedValue->setText(stored ? stored->format(QStringLiteral("#0.00")) : QString());
    // Without the blocker, setChecked would fire toggled and call setUseStoredValue, so merely
    // showing a document could move its amounts.
    const QSignalBlocker quiet(m_useStoredValue);
    m_useStoredValue->setChecked(rules().usesStoredValue());
}

void Tskd::approvalShown(bool approved)
{
    if (!m_cash)
        return;
    m_cash->setEnabled(!approved);
    // An approved voucher's split is fixed, so the check box is locked until the approval is
    // cancelled.
    m_useStoredValue->setEnabled(!approved);
}
