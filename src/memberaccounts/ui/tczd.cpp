/*
 * Puts one top-up document on screen and hands what is typed to the MemberTopUp object that holds
 * it. The constructor builds the boxes and connects them; a documentChanged signal then runs
 * showTopUp, which rewrites the boxes while m_showing makes the change handlers ignore those
 * writes. In the other direction takeMember and takeFigures pass typed text to the document when a
 * box is left, and takeFigures also runs before saving, printing, approving and closing. Taking
 * one value redraws the whole form, so typed text has to be read before a call that changes the
 * document.
 */
#include "memberaccounts/ui/tczd.h"

#include "documents/ui/single_row_window.h"
#include "foundation/data_module.h"
#include "foundation/picker_callers.h"
#include "foundation/ui/shared_windows.h"
#include "foundation/ui/window_host.h"
#include "masterdata/ui/txzkh.h"
#include "reports/ui/tgg_dj.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

using single_row_window::toolButton;

// An absent value gives an empty text, which keeps "nothing entered" apart from zero. takeFigures
// compares the boxes with this same result, so showTopUp and takeFigures must use the same format
// for a field; otherwise an untouched box would look edited.
QString shown(const std::optional<Decimal>& value, const char* format)
{
    return value ? value->format(QString::fromLatin1(format)) : QString();
}

} // namespace

// m_topUp is given m_dialogs by reference, so the dialogs object has to be built first; the
// declaration order in the class ensures that.
TCZD::TCZD(WindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_topUp(host.dataModule(), m_dialogs)
{
    setObjectName(QStringLiteral("TCZD"));
    setWindowTitle(u("客户充值单"));

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    auto* newButton = toolButton(this, "新增[&A]", "ToolButton_xz");
    auto* saveButton = toolButton(this, "保存[&S]", "ToolButton_bc");
    auto* deleteButton = toolButton(this, "删除[&D]", "ToolButton_sc");
    auto* designButton = toolButton(this, "设计[&J]", "ToolButton_sj");
    auto* printButton = toolButton(this, "打印[&P]", "ToolButton_dy");
    auto* exitButton = toolButton(this, "退出[&E]", "ToolButton_tc");
    for (QToolButton* b :
         {newButton, saveButton, deleteButton, designButton, printButton, exitButton})
        toolbar->addWidget(b);
    toolbar->addStretch();

    const auto edit = [this](const char* name, bool readOnly = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        // ClickFocus takes the read-only boxes out of the Tab order, and so out of focusNextChild,
        // which Enter uses; a click can still select their text for copying.
        if (readOnly)
            e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };
    m_number = edit("Edit_ID");
    m_number->setMaxLength(16);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("RQ"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_code = edit("KHBM");
    m_code->setMaxLength(50);
    m_pick = new QToolButton(this);
    m_pick->setObjectName(QStringLiteral("khxz"));
    m_pick->setText(QStringLiteral("..."));
    // Without focus of its own the button leaves the cursor in the code box, so clicking it does
    // not end the edit there and start takeMember's search before the picker opens.
    m_pick->setFocusPolicy(Qt::NoFocus);
    m_name = edit("KH", true);
    m_balance = edit("ZHYE", true);
    m_points = edit("SYJF", true);
    m_amount = edit("JE");
    m_bonus = edit("ZS");
    m_total = edit("ZJE", true);
    m_bonusPoints = edit("ZSJF");
    for (QLineEdit* e : {m_balance, m_points, m_amount, m_bonus, m_total, m_bonusPoints})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_remark = edit("BZ");
    m_remark->setMaxLength(200);
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("FS"));
    m_method->addItems(MemberTopUp::paymentMethods());

    const auto withUnit = [this](QLineEdit* e) {
        auto* box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(e, 1);
        box->addWidget(new QLabel(u("元"), this));
        return box;
    };
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(u("单号："), this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel(u("日期："), this), 0, 2);
    fields->addWidget(m_date, 0, 3);
    auto* member = new QHBoxLayout;
    member->setSpacing(2);
    member->addWidget(m_code, 1);
    member->addWidget(m_pick);
    member->addWidget(m_name, 2);
    fields->addWidget(new QLabel(u("客户："), this), 1, 0);
    fields->addLayout(member, 1, 1, 1, 3);
    fields->addWidget(new QLabel(u("余额："), this), 2, 0);
    fields->addLayout(withUnit(m_balance), 2, 1);
    fields->addWidget(new QLabel(u("剩余积分："), this), 2, 2);
    fields->addWidget(m_points, 2, 3);
    fields->addWidget(new QLabel(u("金额："), this), 3, 0);
    fields->addLayout(withUnit(m_amount), 3, 1);
    fields->addWidget(new QLabel(u("赠送："), this), 3, 2);
    fields->addLayout(withUnit(m_bonus), 3, 3);
    fields->addWidget(new QLabel(u("总金额："), this), 4, 0);
    fields->addLayout(withUnit(m_total), 4, 1);
    fields->addWidget(new QLabel(u("赠送积分："), this), 4, 2);
    fields->addWidget(m_bonusPoints, 4, 3);
    fields->addWidget(new QLabel(u("收款方式："), this), 5, 0);
    fields->addWidget(m_method, 5, 1);
    fields->addWidget(new QLabel(u("备注："), this), 6, 0);
    fields->addWidget(m_remark, 6, 1, 1, 3);

    m_approve = new QPushButton(u("审核通过"), this);
    m_approve->setObjectName(QStringLiteral("BitBtn_sh"));
    m_cancel = new QPushButton(u("取消审核"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn_fsh"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_approve);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    // The boxes that accept input are filtered, so eventFilter sees their keys before they do. An
    // input box added later needs to be in this list, or Enter will not move on from it.
    for (QWidget* w : {static_cast<QWidget*>(m_number), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_amount),
                       static_cast<QWidget*>(m_bonus), static_cast<QWidget*>(m_bonusPoints),
                       static_cast<QWidget*>(m_method), static_cast<QWidget*>(m_remark)})
        w->installEventFilter(this);

    connect(newButton, &QToolButton::clicked, this, [this] {
        m_topUp.newDocument();
        m_code->setFocus();
    });
    // A click on a tool button need not move the focus, so editingFinished may not have come yet
    // for the figure being typed; takeFigures fetches it before the save.
    connect(saveButton, &QToolButton::clicked, this, [this] {
        takeFigures();
        m_topUp.save();
    });
    connect(deleteButton, &QToolButton::clicked, &m_topUp, &MemberTopUp::deleteDocument);
    connect(designButton, &QToolButton::clicked, this, [this] {
        m_host.templateSettings().showFor({QString::fromLatin1(MemberTopUp::TemplateCode)},
                                          m_topUp.reportData());
    });
    connect(printButton, &QToolButton::clicked, this, [this] {
        takeFigures();
        m_topUp.print();
    });
    connect(exitButton, &QToolButton::clicked, this, &QWidget::close);
    // The figures must be taken before the approval: once showTopUp has made the boxes read-only,
    // takeFigures returns at once and the typed text would be lost.
    connect(m_approve, &QPushButton::clicked, this, [this] {
        takeFigures();
        m_topUp.setApproved(true);
    });
    // Cancelling needs no takeFigures, because the figure boxes are read-only while the document
    // is approved.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_topUp.setApproved(false); });

    // textChanged also fires for setText, which is how openNumber reaches the document. For the
    // same reason showTopUp's own write has to be held off by m_showing.
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_topUp.setNumber(text);
    });
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (!m_showing)
            m_topUp.setDate(day);
    });
    connect(m_code, &QLineEdit::editingFinished, this, &TCZD::takeMember);
    for (QLineEdit* e : {m_amount, m_bonus, m_bonusPoints})
        connect(e, &QLineEdit::editingFinished, this, &TCZD::takeFigures);
    // When takeFigures redraws the form, showTopUp sets the combo box back to the document's old
    // method. The choice survives in the parameter, so setMethod must get that and not the box's
    // current text.
    connect(m_method, &QComboBox::currentTextChanged, this, [this](const QString& method) {
        if (m_showing)
            return;
        takeFigures(); // the document is shown again: what was typed counts first
        m_topUp.setMethod(method);
    });
    // textEdited comes from user input and not from setText, so this handler needs no m_showing
    // check.
    connect(m_remark, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_topUp.setRemark(text); });
    connect(&m_topUp, &MemberTopUp::documentChanged, this, &TCZD::showTopUp);

    // The member picker's choice fills code, name, balance and points.
    const QString tag = QString::fromLatin1(MemberTopUp::PickerTag);
    // The picker's answer comes back through this connection under the tag pickMember passes to
    // it; with different tags on the two sides a chosen member would not arrive.
    host.dataModule().pickerCallers().connect(
        tag, this, [this](const QVariantMap& row) { m_topUp.setMember(row); });
    connect(m_pick, &QToolButton::clicked, this, [this] { pickMember({}); });
    // The first drawing also sets the enabled state of the approve and cancel buttons.
    showTopUp();
}

// setText signals a change only if the text differs, so passing the number already in the box does
// not load it again.
void TCZD::openNumber(const QString& number)
{
    m_number->setText(number);
}

// The search text is empty for the "..." button and the trimmed code for an ambiguous entry. If no
// picker window is available, nothing happens.
void TCZD::pickMember(const QString& searchText)
{
    if (Txzkh* picker = m_host.shared().get<Txzkh>())
        picker->choose(QString::fromLatin1(MemberTopUp::PickerTag), searchText);
}

// Runs on each documentChanged. The flag keeps the number, date and method handlers from sending
// these writes back to the document, which would change it, or draw it again, in the middle of the
// drawing.
void TCZD::showTopUp()
{
    m_showing = true;
    // setText moves the cursor to the end, so the box is written only when it differs; someone
    // correcting a digit in the middle of the number keeps their place. The remark below is
    // handled the same way.
    if (m_number->text() != m_topUp.number())
        m_number->setText(m_topUp.number());
    const QDate day = m_topUp.date();
    // QDateEdit ignores an invalid date and would go on showing the previous document's, so today
    // is shown instead. This is display only: m_showing keeps it from reaching the document.
    m_date->setDate(day.isValid() ? day : QDate::currentDate());
    m_code->setText(m_topUp.memberCode());
    m_name->setText(m_topUp.memberName());
    m_balance->setText(shown(m_topUp.balance(), "#0.00"));
    m_points->setText(shown(m_topUp.remainingPoints(), "#0.##"));
    m_amount->setText(shown(m_topUp.amount(), "#0.00"));
    m_bonus->setText(shown(m_topUp.bonus(), "#0.00"));
    m_total->setText(shown(m_topUp.total(), "#0.00"));
    m_bonusPoints->setText(shown(m_topUp.bonusPoints(), "#0.##"));
    if (m_remark->text() != m_topUp.remark())
        m_remark->setText(m_topUp.remark());
    m_method->setCurrentText(m_topUp.method());
    // The figures an approval credited stay until it is cancelled.
    const bool approved = m_topUp.isApproved();
    m_approve->setEnabled(!approved);
    m_cancel->setEnabled(approved);
    // takeMember and takeFigures test this read-only state, so it blocks the taking of values as
    // well as the typing. The number box stays open so that another document can be called up.
    for (QLineEdit* e : {m_code, m_amount, m_bonus, m_bonusPoints})
        e->setReadOnly(approved);
    m_pick->setEnabled(!approved);
    m_method->setEnabled(!approved);
    m_showing = false;
}

// Called on Enter and again when the box loses the focus. The comparison with the document's code
// makes the second call harmless after a successful search, and leaving an unchanged box starts no
// search.
void TCZD::takeMember()
{
    if (m_showing || m_code->isReadOnly() || m_code->text() == m_topUp.memberCode())
        return;
    // Copied first, because a redraw during the search can replace the text in the box, and both
    // branches below still need what was typed.
    const QString typed = m_code->text();
    switch (m_topUp.memberEntered(typed)) {
    case MemberTopUp::MemberSearch::Several:
        pickMember(typed.trimmed());
        // Cancelled: the box shows the document's member again, so leaving
        // it does not search once more.
        showTopUp();
        break;
    case MemberTopUp::MemberSearch::Cleared:
        // Text that was not blank but ended without a member asks for the focus back in the code
        // box; an emptied box lets the user move on.
        if (!typed.trimmed().isEmpty())
            m_code->setFocus();
        break;
    case MemberTopUp::MemberSearch::Found:
        break;
    }
}

// The amount box's read-only state stands for all three boxes, since showTopUp switches them
// together.
void TCZD::takeFigures()
{
    if (m_showing || m_amount->isReadOnly())
        return;
    // Each box left with a changed text counts once; the texts are read
    // first because taking one shows the document again.
    const QString amount = m_amount->text().trimmed();
    const QString bonus = m_bonus->text().trimmed();
    const QString points = m_bonusPoints->text().trimmed();
    // The comparison is between texts: with an amount of 100 shown as "100.00", an untouched box
    // is skipped, while a typed "100" differs and is passed on. If "200" and a bonus of "20" are
    // both waiting, setAmount redraws the bonus box with its old value, but the local copy still
    // holds "20" for the next step.
    if (amount != shown(m_topUp.amount(), "#0.00"))
        m_topUp.setAmount(amount);
    if (bonus != shown(m_topUp.bonus(), "#0.00"))
        m_topUp.setBonus(bonus);
    if (points != shown(m_topUp.bonusPoints(), "#0.##"))
        m_topUp.setBonusPoints(points);
}

// Shared by eventFilter, for keys typed in the filtered boxes, and keyPressEvent, for keys that
// reach the window itself; true means the key has been used.
bool TCZD::shortcutKey(QKeyEvent* key)
{
    return single_row_window::receiptQueryKey(m_host, key);
}

bool TCZD::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (shortcutKey(key))
            return true;
        // Number and date are left out below because their change signals have already passed the
        // value on. After the taking, focusNextChild makes the box lose the focus and fire
        // editingFinished, which finds nothing new. Returning true keeps the box from handling
        // Enter as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Moving on takes what was typed.
            if (watched == m_code)
                takeMember();
            else if (watched != m_number && watched != m_date)
                takeFigures();
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCZD::keyPressEvent(QKeyEvent* event)
{
    if (!shortcutKey(event))
        QWidget::keyPressEvent(event);
}

void TCZD::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed on the first showing only; a window hidden and shown again stays where the user moved
    // it.
    if (m_placed)
        return;
    m_placed = true;
    single_row_window::placeChild(this);
}

void TCZD::closeEvent(QCloseEvent* event)
{
    // What is typed in the box with the focus counts before the question.
    takeFigures();
    // A refusal has to be passed on with ignore, which keeps the window open with the document in
    // it.
    if (!m_topUp.canClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
