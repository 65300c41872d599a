/*
 * Collects the data of a new member in a modal dialog and hands it to m_logic. addMember() centres
 * the dialog and runs it; the show event fills the boxes from m_logic.start(), and confirm() reads
 * them back through entry(). entry() and showEntry() are a pair over NewMemberEntry, so a new
 * field has to go into both. A referrer comes back from the shared picker through a callback
 * registered under CallerTag. On success the new code is kept in m_added and sent out with
 * memberAdded.
 */
#include "masterdata/ui/ttjkh.h"

#include "foundation/data_module.h"
#include "foundation/ui/shared_windows.h"
#include "foundation/ui/window_host.h"
#include "masterdata/ui/txzkh.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A date box that may stay empty: its lowest date shows as nothing.
const QDate NoDate(1900, 1, 1);

// An optional box at its lowest date counts as empty and gives an invalid QDate: 1900-01-01 reads
// as no date, 1900-01-02 as itself. A box without special text returns its date even at the
// minimum.
QDate dateOf(const QDateEdit* box)
{
    return box->date() == box->minimumDate() && !box->specialValueText().isEmpty() ? QDate()
                                                                                   : box->date();
}

// The reverse of dateOf(): an invalid date moves the box to its minimum, which an optional box
// shows as blank.
void showDate(QDateEdit* box, const QDate& date)
{
    box->setDate(date.isValid() ? date : box->minimumDate());
}

} // namespace

TTJKH::TTJKH(TDM_CS& dataModule, WindowHost& mainWindow)
    : QDialog(mainWindow.hostWidget()), m_main(mainWindow), m_dialogs(this),
      m_logic(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TTJKH"));
    setWindowTitle(QStringLiteral("添加会员"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(true);

    // Limits the characters that can be typed, not the form of the number: 0.85 passes, and so
    // does an empty box. What entry() hands on is still text.
    auto* numbers =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);

    // Basic data.
    auto* basic = new QGroupBox(QStringLiteral("会员基本信息："), this);
    basic->setObjectName(QStringLiteral("GroupBox_jbxx"));
    auto* b = new QGridLayout(basic);
    m_code = edit(QStringLiteral("Edit_bm"));
    m_name = edit(QStringLiteral("Edit_mc"));
    m_priceTier = new QComboBox(this);
    m_priceTier->setObjectName(QStringLiteral("ComboBox_jg"));
    m_priceTier->addItems(QuickAddMember::priceTiers());
    m_multiplier = edit(QStringLiteral("Edit_zk"));
    m_multiplier->setValidator(numbers);
    m_multiplier->setMaximumWidth(70);
    m_card = edit(QStringLiteral("Edit_kh"));
    b->addWidget(new QLabel(QStringLiteral("会员编码："), this), 0, 0);
    b->addWidget(m_code, 0, 1);
    b->addWidget(new QLabel(QStringLiteral("会员姓名："), this), 0, 2);
    b->addWidget(m_name, 0, 3);
    b->addWidget(new QLabel(QStringLiteral("适用价格："), this), 1, 0);
    b->addWidget(m_priceTier, 1, 1);
    b->addWidget(new QLabel(QStringLiteral("卡号："), this), 1, 2);
    b->addWidget(m_card, 1, 3);
    b->addWidget(new QLabel(QStringLiteral("折扣率："), this), 2, 0);
    auto* multiplierRow = new QHBoxLayout;
    multiplierRow->addWidget(m_multiplier);
    multiplierRow->addWidget(
        new QLabel(QStringLiteral("% （1表示不打折；输入0.1至1的数字）"), this));
    multiplierRow->addStretch();
    b->addLayout(multiplierRow, 2, 1, 1, 3);

    // Details.
    auto* details = new QGroupBox(QStringLiteral("详细信息（选填）："), this);
    details->setObjectName(QStringLiteral("GroupBox_xxxx"));
    auto* d = new QGridLayout(details);
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("ComboBox_xb"));
    m_sex->addItems(QuickAddMember::sexes());
    m_age = edit(QStringLiteral("Edit_lj"));
    m_age->setValidator(numbers);
    m_mobile = edit(QStringLiteral("Edit_dh"));
    m_otherPhone = edit(QStringLiteral("Edit_qtdh"));
    m_birthday = dateBox(QStringLiteral("DateEdit_sr"), true);
    m_solar = new QRadioButton(QStringLiteral("公历"), this);
    m_solar->setObjectName(QStringLiteral("RadioButton_gl"));
    m_lunar = new QRadioButton(QStringLiteral("农历"), this);
    m_lunar->setObjectName(QStringLiteral("RadioButton_nl"));
    m_solar->setChecked(true);
    m_wedding = dateBox(QStringLiteral("DateEdit_hq"), true);
    m_idType = edit(QStringLiteral("Edit_zjlx"));
    m_idNumber = edit(QStringLiteral("Edit_zj"));
    m_qq = edit(QStringLiteral("Edit_qq"));
    m_address = edit(QStringLiteral("Edit_dz"));
    m_remark = edit(QStringLiteral("Edit_bz"));
    m_joined = dateBox(QStringLiteral("DateEdit_rq"), false);
    m_referrerCode = edit(QStringLiteral("Edit_jsrbm"));
    m_referrerCode->setMaximumWidth(90);
    m_referrerName = edit(QStringLiteral("Edit_jsr"));
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("Button_jsr"));
    pick->setText(QStringLiteral("..."));
    // Keeps the button out of the focus chain, so Enter and Tab go past it to the next box.
    pick->setFocusPolicy(Qt::NoFocus);
    m_points = edit(QStringLiteral("Edit_jf"));
    m_points->setMaximumWidth(70);
    m_autoUpgrade = new QCheckBox(QStringLiteral("自动升级"), this);
    m_autoUpgrade->setObjectName(QStringLiteral("CheckBox_tsj"));

    int row = 0;
    // Fills one grid row with up to two label and box pairs and moves row on, so the order of the
    // calls is the order on screen. A null right label leaves columns 2 and 3 free.
    auto pair = [&](const char* left, QWidget* leftBox, const char* right, QWidget* rightBox) {
        d->addWidget(new QLabel(QString::fromUtf8(left), this), row, 0);
        d->addWidget(leftBox, row, 1);
        if (right) {
            d->addWidget(new QLabel(QString::fromUtf8(right), this), row, 2);
            d->addWidget(rightBox, row, 3);
        }
        ++row;
    };
    pair("姓别：", m_sex, "年龄：", m_age);
    pair("手机：", m_mobile, "其他电话：", m_otherPhone);
    // pair() takes a single widget, so the date and both radio buttons share a container. Adding
    // them to its layout makes them its children, and as siblings the two buttons exclude each
    // other.
    auto* birthday = new QWidget(this);
    auto* bl = new QHBoxLayout(birthday);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(m_birthday, 1);
    bl->addWidget(m_solar);
    bl->addWidget(m_lunar);
    pair("生日：", birthday, "结婚日期：", m_wedding);
    pair("证件类型：", m_idType, "证件号码：", m_idNumber);
    pair("QQ：", m_qq, "地址：", m_address);
    pair("其它信息：", m_remark, "加入日期：", m_joined);
    d->addWidget(new QLabel(QStringLiteral("介绍人："), this), row, 0);
    auto* referrer = new QHBoxLayout;
    referrer->addWidget(m_referrerCode);
    referrer->addWidget(m_referrerName, 1);
    referrer->addWidget(pick);
    d->addLayout(referrer, row, 1, 1, 3);
    ++row;
    auto* points = new QHBoxLayout;
    points->addWidget(new QLabel(QStringLiteral("为该客户添加"), this));
    points->addWidget(m_points);
    points->addWidget(new QLabel(QStringLiteral("积分"), this));
    points->addSpacing(24);
    points->addWidget(m_autoUpgrade);
    points->addStretch();
    d->addLayout(points, row, 0, 1, 4);

    auto* confirm = new QPushButton(QStringLiteral("确 定"), this);
    confirm->setObjectName(QStringLiteral("Button_qd"));
    auto* clear = new QPushButton(QStringLiteral("清 空"), this);
    clear->setObjectName(QStringLiteral("Button_qk"));
    auto* exit = new QPushButton(QStringLiteral("退 出"), this);
    exit->setObjectName(QStringLiteral("Button_tc"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {confirm, clear, exit}) {
        // With auto-default off, a focused button leaves Enter to keyPressEvent(), which does the
        // click.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(basic);
    layout->addWidget(details);
    layout->addLayout(buttons);
    resize(560, 460);

    connect(m_code, &QLineEdit::editingFinished, this, &TTJKH::codeLeft);
    connect(pick, &QToolButton::clicked, this, &TTJKH::pickReferrer);
    connect(confirm, &QPushButton::clicked, this, &TTJKH::confirm);
    connect(clear, &QPushButton::clicked, this,
            [this] { showEntry(QuickAddMember::cleared(entry())); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // The member picker writes the chosen referrer here.
    dataModule.pickerCallers().connect(CallerTag, this, [this](const QVariantMap& chosen) {
        m_referrerCode->setText(chosen.value(QStringLiteral("BM")).toString());
        m_referrerName->setText(chosen.value(QStringLiteral("MC")).toString());
    });
}

QLineEdit* TTJKH::edit(const QString& name)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    return box;
}

// The calendar popup must be switched on before calendarWidget() is called, as Qt returns null for
// it otherwise.
QDateEdit* TTJKH::dateBox(const QString& name, bool optional)
{
    auto* box = new QDateEdit(this);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    if (optional) {
        box->setMinimumDate(NoDate);
        // A blank rather than an empty text, because Qt takes an empty special text as none set,
        // and dateOf() needs one to recognise an optional box.
        box->setSpecialValueText(QStringLiteral(" "));
        box->setDate(NoDate);
        // An empty box opens its calendar on this month, not in 1900.
        box->calendarWidget()->installEventFilter(this);
    }
    return box;
}

// m_added is cleared first, so a code from an earlier run cannot make this one look successful.
// The dialog can be run again, since showing it refills the boxes. At 560 by 460 its own centre is
// (279, 229), so it is placed that far left of and above the host's centre.
bool TTJKH::addMember()
{
    m_added.clear();
    const QRect around = m_main.hostWidget()->frameGeometry();
    move(around.center() - rect().center());
    return exec() == QDialog::Accepted && !m_added.isEmpty();
}

// A show by the program starts a fresh entry, so data from the last member does not linger. Focus
// goes to the name, past the code.
void TTJKH::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) // back from being minimised: keep what was typed
        return;
    showEntry(m_logic.start());
    m_name->setFocus();
}

// Texts are passed on as typed, without trimming or conversion. The joining date is read directly,
// because its box has no blank state.
NewMemberEntry TTJKH::entry() const
{
    NewMemberEntry e;
    e.code = m_code->text();
    e.name = m_name->text();
    e.priceTier = m_priceTier->currentText();
    e.multiplier = m_multiplier->text();
    e.card = m_card->text();
    e.sex = m_sex->currentText();
    e.age = m_age->text();
    e.mobile = m_mobile->text();
    e.otherPhone = m_otherPhone->text();
    e.birthday = dateOf(m_birthday);
    e.lunarBirthday = m_lunar->isChecked();
    e.wedding = dateOf(m_wedding);
    e.idType = m_idType->text();
    e.idNumber = m_idNumber->text();
    e.qq = m_qq->text();
    e.address = m_address->text();
    e.remark = m_remark->text();
    e.joined = m_joined->date();
    e.referrerCode = m_referrerCode->text();
    e.referrerName = m_referrerName->text();
    e.points = m_points->text();
    e.autoUpgrade = m_autoUpgrade->isChecked();
    return e;
}

// setText() does not emit editingFinished, so filling the boxes does not run codeLeft(). A combo
// box keeps its current choice when the text is not among its items.
void TTJKH::showEntry(const NewMemberEntry& e)
{
    m_code->setText(e.code);
    m_name->setText(e.name);
    m_priceTier->setCurrentText(e.priceTier);
    m_multiplier->setText(e.multiplier);
    m_card->setText(e.card);
    m_sex->setCurrentText(e.sex);
    m_age->setText(e.age);
    m_mobile->setText(e.mobile);
    m_otherPhone->setText(e.otherPhone);
    showDate(m_birthday, e.birthday);
    (e.lunarBirthday ? m_lunar : m_solar)->setChecked(true);
    showDate(m_wedding, e.wedding);
    m_idType->setText(e.idType);
    m_idNumber->setText(e.idNumber);
    m_qq->setText(e.qq);
    m_address->setText(e.address);
    m_remark->setText(e.remark);
    // With no blank state to show, the box keeps its present date when the entry has none.
    if (e.joined.isValid())
        m_joined->setDate(e.joined);
    m_referrerCode->setText(e.referrerCode);
    m_referrerName->setText(e.referrerName);
    m_points->setText(e.points);
    m_autoUpgrade->setChecked(e.autoUpgrade);
}

// editingFinished comes again when the box loses focus, which a message shown during the check
// would cause; m_checkingCode stops that nested call. A code that is not free is cleared and focus
// returns to the box.
void TTJKH::codeLeft()
{
    if (m_checkingCode)
        return;
    m_checkingCode = true;
    if (!m_logic.codeIsFree(m_code->text())) {
        m_code->clear();
        m_code->setFocus();
    }
    m_joined->setDate(m_logic.today());
    m_checkingCode = false;
}

// The choice arrives through the callback set up in the constructor, not as a return value.
// Without a shared picker the button does nothing.
void TTJKH::pickReferrer()
{
    if (Txzkh* picker = m_main.shared().get<Txzkh>())
        picker->choose(CallerTag);
}

// Without a code the dialog stays open with the typed values. m_added must be set before accept(),
// since addMember() checks it once exec() returns. Directly connected listeners of memberAdded run
// while the dialog is still open.
void TTJKH::confirm()
{
    const auto code = m_logic.confirm(entry());
    if (!code)
        return;
    m_added = *code;
    emit memberAdded(m_added);
    accept();
}

// Installed on the calendars of the two optional dates. It acts when one of them is shown while
// its box is empty; the event is then passed on, so the popup still opens.
bool TTJKH::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        for (QDateEdit* box : {m_birthday, m_wedding})
            if (watched == box->calendarWidget() && !dateOf(box).isValid()) {
                const QDate today = m_logic.today();
                box->calendarWidget()->setCurrentPage(today.year(), today.month());
            }
    return QDialog::eventFilter(watched, event);
}

// Enter moves through the boxes like Tab and clicks a focused push button. It is not passed to
// QDialog, which would look for a default button; other keys are passed on, so Escape still closes
// the dialog.
void TTJKH::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
