/*
 * Runs the non-modal payment dialog for one stage of a photo order. openFor() loads the stage and
 * the amount due into m_checkout, and showing the dialog starts a short timer whose end, start(),
 * opens the amount box for typing. Edits go into m_checkout and showFields() writes its state back
 * to the controls, with m_showing telling the check box and method handlers that the change is not
 * the user's. Keys reach dialogKey() through the event filter on the children or through
 * keyPressEvent(). A successful confirm() hides the dialog and emits confirmed().
 */
#include "photoorders/ui/txsdjz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The start runs after the order window has written the amount due.
constexpr int StartDelayMs = 50;

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// m_checkout is built with m_dialogs, so the class must keep declaring m_dialogs first: members
// are built in the order of declaration.
TXSDJZ::TXSDJZ(QWidget* parent) : QDialog(parent), m_dialogs(this), m_checkout(m_dialogs)
{
    setObjectName(QStringLiteral("TXSDJZ"));
    setWindowTitle(QStringLiteral("付款"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);

    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);

    m_due = new QLabel(this);
    m_due->setObjectName(QStringLiteral("Label6"));
    m_due->setFont(big);
    m_change = new QLineEdit(this);
    m_change->setObjectName(QStringLiteral("Edit5"));
    m_change->setReadOnly(true); // computed from the amount received
    // Without focus the box is also passed over when Return moves to the next control.
    m_change->setFocusPolicy(Qt::NoFocus);
    m_change->setFont(big);
    m_received = new QLineEdit(this);
    m_received->setObjectName(QStringLiteral("Edit1"));
    m_received->setFont(big);
    // Keys are filtered in dialogKey(); the validator keeps pasted text to the same characters.
    m_received->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_received));

    auto* rows = new QGridLayout;
    rows->addWidget(caption(QStringLiteral("应付金额："), this), 0, 0);
    rows->addWidget(m_due, 0, 1);
    rows->addWidget(caption(QStringLiteral("找　　零："), this), 1, 0);
    rows->addWidget(m_change, 1, 1);
    rows->addWidget(caption(QStringLiteral("收款金额："), this), 2, 0);
    rows->addWidget(m_received, 2, 1);

    auto* group = new QGroupBox(QStringLiteral("请选择支付方式"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_method = new QComboBox(group);
    m_method->setObjectName(QStringLiteral("ComboBox2"));
    m_method->setEditable(true);
    m_method->setInsertPolicy(QComboBox::NoInsert);
    m_method->addItems(Checkout::paymentMethods());
    m_method->setCurrentText(m_checkout.method());
    m_noChange = new QCheckBox(QStringLiteral("不找零（F1）"), group);
    m_noChange->setObjectName(QStringLiteral("CheckBox1"));
    auto* groupRow = new QHBoxLayout(group);
    groupRow->addWidget(new QLabel(QStringLiteral("收款方式："), group));
    groupRow->addWidget(m_method, 1);
    groupRow->addWidget(m_noChange);

    m_ok = new QPushButton(QStringLiteral("确　定 (/或F5)"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    // Push buttons in a QDialog are auto-default and would answer Return; here Return moves the
    // focus instead, see dialogKey().
    m_ok->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("退　出 (F4)"), this);
    m_exit->setObjectName(QStringLiteral("BitBtn2"));
    m_exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    setTabOrder(m_received, m_method);
    setTabOrder(m_method, m_noChange);
    setTabOrder(m_noChange, m_ok);
    setTabOrder(m_ok, m_exit);

    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(StartDelayMs);
    connect(&m_startTimer, &QTimer::timeout, this, &TXSDJZ::start);

    // textEdited reports typing only, not setText(), so showFields() can rewrite the box without
    // coming back here and no m_showing test is needed.
    connect(m_received, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_checkout.setReceivedText(text);
        showFields();
    });
    connect(m_received, &QLineEdit::editingFinished, this, [this] {
        m_checkout.leaveReceived();
        showFields();
    });
    // toggled also fires for the setChecked() in showFields(), hence the m_showing test;
    // currentTextChanged of the method box below behaves the same way.
    connect(m_noChange, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        m_checkout.setNoChange(on);
        showFields();
    });
    connect(m_method, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_checkout.setMethod(text);
    });
    connect(m_ok, &QPushButton::clicked, this, &TXSDJZ::confirm);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    // Has to follow the creation of the controls: a widget added later would miss the filter and
    // with it the dialog's keys. The search is recursive, so the controls inside the group box are
    // included.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TXSDJZ::openFor(OrderStage stage, const Decimal& due)
{
    m_checkout.open(stage, due);
    // Nothing is typed into the amount before the start has filled it in.
    m_received->setEnabled(false);
    showFields();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size is settled first because the centring below uses rect().
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    // show() on a visible dialog brings no show event, so showEvent() would not start the timer. A
    // timer still running is restarted, and start() runs once for the latest stage.
    if (isVisible())
        m_startTimer.start(); // opened again for another stage: start afresh
    show();
    raise();
    activateWindow();
}

void TXSDJZ::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_startTimer.start();
}

// The box is enabled before setFocus(), since a disabled widget cannot take the focus. The amount
// is selected so that the first digit typed replaces it.
void TXSDJZ::start()
{
    m_received->setEnabled(true);
    m_checkout.start();
    showFields();
    m_received->setFocus();
    m_received->selectAll();
}

// Texts are written only where they differ: setText() moves the cursor to the end, which would
// disturb typing in the middle of the amount. The guard puts m_showing back on leaving.
void TXSDJZ::showFields()
{
    const QScopedValueRollback guard(m_showing, true);
    m_due->setText(m_checkout.dueText());
    if (m_received->text() != m_checkout.receivedText())
        m_received->setText(m_checkout.receivedText());
    m_change->setText(m_checkout.changeText());
    m_noChange->setChecked(m_checkout.noChange());
    if (m_method->currentText() != m_checkout.method())
        m_method->setCurrentText(m_checkout.method());
}

void TXSDJZ::confirm()
{
    // The method box also takes typing; what it shows is the method.
    m_checkout.setMethod(m_method->currentText());
    // No payment means the checkout was not accepted: the dialog stays open and nothing is
    // emitted. The payment is held in a local, so a receiver that calls openFor() for another
    // stage does not disturb it.
    const std::optional<StagePayment> payment = m_checkout.confirm();
    if (!payment)
        return;
    const OrderStage stage = m_checkout.stage();
    // Hidden first: the stage's own messages and a new checkout come after.
    hide();
    Q_EMIT confirmed(stage, *payment);
}

bool TXSDJZ::dialogKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_F5:
        confirm();
        return true;
    case Qt::Key_Slash:
        // Only the keypad's slash confirms; the one on the main keyboard is left to the control,
        // so it can be typed into the method box.
        if (!(key->modifiers() & Qt::KeypadModifier))
            return false;
        confirm();
        return true;
    case Qt::Key_F4:
        reject();
        return true;
    case Qt::Key_F1:
        // F1 only switches the option on; pressing it again does not clear it, the check box does.
        m_checkout.setNoChange(true);
        showFields();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return true;
    default:
        return false;
    }
}

bool TXSDJZ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (dialogKey(key))
            return true;
        // Keys without text, such as the arrows, and control characters below 0x20, such as
        // Backspace (0x08), pass on to the box. A printable character that acceptsAmountKey()
        // turns down, for example a letter, is swallowed here.
        if (watched == m_received && !key->text().isEmpty() && !key->text().at(0).isNull() &&
            key->text().at(0).unicode() >= 0x20 && !Checkout::acceptsAmountKey(key->text().at(0)))
            return true; // only digits, "." and Backspace reach the amount
    }
    return QDialog::eventFilter(watched, event);
}

// Takes the keys that reach the dialog itself, for instance when no child has the focus. The base
// class then handles the rest, such as Escape.
void TXSDJZ::keyPressEvent(QKeyEvent* event)
{
    if (!dialogKey(event))
        QDialog::keyPressEvent(event);
}
