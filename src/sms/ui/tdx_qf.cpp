/*
 * Builds the bulk SMS window in code and wires its widgets to the BulkSms object it owns. Clicks
 * and edits go down as calls on m_sms, carrying the texts the boxes hold at that moment; recipient
 * and message texts come back through two signals that the constructor connects to the editors.
 * The three bars must be built before those signals are connected and the members opened, because
 * the handlers write to editors the bars create. Hosted in the work area, the window takes its
 * place there when it is first shown.
 */
#include "sms/ui/tdx_qf.h"

#include "foundation/ui/data_grid.h"
#include "foundation/ui/window_host.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Auto-default is switched off so that Enter typed elsewhere does not press the button if the
// window stands in a dialog. The object name is the handle for findChild, so changing one breaks
// lookups by name.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A QToolButton takes the focus by Tab but not by a click, so a click on 添加 or 删除 leaves the caret
// and focus in the editor the user was working in.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// The text goes in through the constructor, before any textChanged handler is connected, so
// filling a box at start-up does not count as an edit. The width is an upper limit; the layout may
// still make the box narrower.
QLineEdit* box(QWidget* parent, const char* name, const QString& text, int width)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(width);
    return e;
}

// Held as UTF-8 bytes, which is why messagePanel() decodes it with fromUtf8; fromLatin1, used here
// for the object names, would garble the Chinese text.
const char* const Terms =
    "短信服务使用须知：\n"
    "1. 每条短信后都会自动加上签名【公司简称】；\n"
    "2. 每次群发会有一条短信发到测试号码，用于检测通道；\n"
    "3. 请先给自己的手机发一条，确认收到后再群发；\n"
    "4. 只可发送会员关怀、生日祝福、活动通知等正当内容，不得发送违法、骚扰及广告欺诈信息。";

} // namespace

TDX_QF::TDX_QF(TDM_CS& dataModule, WindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_busy(this),
      m_sms(dataModule, m_dialogs, &m_busy)
{
    setObjectName(QStringLiteral("TDX_QF"));
    setWindowTitle(BulkSms::Title);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&m_sms.shownMembers());
    m_grid->routeMessagesTo(m_dialogs);

    // The grid alone has a stretch factor, so height gained by enlarging the window goes to the
    // member rows and the bars above keep theirs.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(accountBar());
    layout->addWidget(messagePanel());
    layout->addWidget(filterBar());
    layout->addWidget(m_grid, 1);
    resize(1100, 760);

    // setPlainText resets the caret and the undo history and fires textChanged, which calls
    // setRecipients again. The comparison stops that circle: after the user types 138, a signal
    // carrying 138 changes nothing, while a list altered by BulkSms is written once.
    connect(&m_sms, &BulkSms::recipientsChanged, this, [this](const QString& text) {
        if (m_recipients->toPlainText() != text)
            m_recipients->setPlainText(text);
    });
    // The same guard as for the recipients. A text that does differ is written, and its
    // textChanged runs messageEdited(), so the counter also follows messages the user did not
    // type.
    connect(&m_sms, &BulkSms::messageChanged, this, [this](const QString& text) {
        if (m_message->toPlainText() != text)
            m_message->setPlainText(text);
    });

    // Comes last, when the grid is bound and the signals are connected, so that a change reported
    // while the members open finds its widgets ready.
    m_sms.openMembers();
}

// The three boxes start with the values BulkSms holds. A user name or password typed here reaches
// BulkSms only through 保 存, since the password and balance buttons pass no text. The company name
// differs: counting and sending read its box directly, so an unsaved name is already used.
QWidget* TDX_QF::accountBar()
{
    auto* bar = new QFrame(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    QToolButton* password = speedButton(bar, "SpeedButton_xgmm", QStringLiteral("修改密码"));
    QToolButton* balance = speedButton(bar, "SpeedButton_yecx", QStringLiteral("余额查询"));
    QToolButton* exit = speedButton(bar, "SpeedButton_tc", QStringLiteral("退出"));
    QToolButton* open = speedButton(bar, "SpeedButton_ktzh", QStringLiteral("开通账号"));
    row->addWidget(password);
    row->addWidget(balance);
    row->addWidget(exit);
    auto* separator = new QFrame(bar);
    separator->setFrameShape(QFrame::VLine);
    row->addWidget(separator);
    row->addWidget(open);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("用户名："), bar));
    m_user = box(bar, "Edit3", m_sms.userBox(), 140);
    row->addWidget(m_user);
    row->addWidget(new QLabel(QStringLiteral("密码："), bar));
    m_password = box(bar, "Edit4", m_sms.passwordBox(), 140);
    m_password->setEchoMode(QLineEdit::Password);
    row->addWidget(m_password);
    row->addWidget(new QLabel(QStringLiteral("公司名称："), bar));
    m_company = box(bar, "Edit6", m_sms.companyBox(), 180);
    row->addWidget(m_company);
    QPushButton* save = button(bar, "Button_bc", QStringLiteral("保 存"));
    row->addWidget(save);
    row->addStretch();

    connect(password, &QToolButton::clicked, this, [this] { m_sms.changePassword(); });
    connect(balance, &QToolButton::clicked, this, [this] { m_sms.showBalance(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(open, &QToolButton::clicked, this, [this] { m_sms.openAccount(); });
    connect(save, &QPushButton::clicked, this,
            [this] { m_sms.saveAccount(m_user->text(), m_password->text(), m_company->text()); });
    // The company name counts towards the message length, so changing it must recount just as
    // changing the message does.
    connect(m_company, &QLineEdit::textChanged, this, &TDX_QF::messageEdited);
    return bar;
}

// Lays out four columns: recipients, message, terms and birthday greeting. The last three share
// spare width in the ratio 2:1:1 until the terms reach their limit of 260 pixels. Start values are
// set before the connections at the end, so loading them triggers no handler.
QWidget* TDX_QF::messagePanel()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    auto* list = new QGroupBox(QStringLiteral("接收短信号码列表"), panel);
    auto* listLayout = new QVBoxLayout(list);
    m_recipients = new QPlainTextEdit(list);
    m_recipients->setObjectName(QStringLiteral("mmoDstNo"));
    m_recipients->setMinimumWidth(150);
    auto* listTop = new QHBoxLayout;
    listTop->addWidget(new QLabel(QStringLiteral("群发手机号  "), list));
    QPushButton* send = button(list, "MassSendBtn", QStringLiteral("发  送"));
    send->setMinimumHeight(36);
    listTop->addWidget(send);
    listLayout->addLayout(listTop);
    listLayout->addWidget(m_recipients, 1);
    auto* typedRow = new QHBoxLayout;
    m_typed = box(list, "Edit2", QString(), 130);
    typedRow->addWidget(m_typed);
    QToolButton* add = speedButton(list, "SpeedButton_tj", QStringLiteral("添加"));
    QToolButton* remove = speedButton(list, "SpeedButton_sc", QStringLiteral("删除"));
    QToolButton* clear = speedButton(list, "SpeedButton_qk", QStringLiteral("清空"));
    typedRow->addWidget(add);
    typedRow->addWidget(remove);
    typedRow->addWidget(clear);
    listLayout->addLayout(typedRow);
    auto* toolsRow = new QHBoxLayout;
    QPushButton* check = button(list, "Button_nrjc", QStringLiteral("内容检查"));
    QPushButton* duplicates = button(list, "Button_scbf", QStringLiteral("删除重复"));
    toolsRow->addWidget(check);
    toolsRow->addWidget(duplicates);
    listLayout->addLayout(toolsRow);
    row->addWidget(list);

    auto* messageGroup =
        new QGroupBox(QStringLiteral("短信内容 提示：每次发送短信内容字数不能超过300字"), panel);
    auto* messageLayout = new QVBoxLayout(messageGroup);
    m_message = new QPlainTextEdit(messageGroup);
    m_message->setObjectName(QStringLiteral("mmoMsg"));
    messageLayout->addWidget(m_message, 1);
    // A fixed starting text for an empty message. It stands until messageEdited() first runs; from
    // then on BulkSms::counterText supplies the wording.
    m_counter =
        new QLabel(QStringLiteral("您已输入了0个字符。分为1条发送（70字符/条）字数会加“公司名称”"),
                   messageGroup);
    m_counter->setObjectName(QStringLiteral("Label_zs"));
    messageLayout->addWidget(m_counter);
    row->addWidget(messageGroup, 2);

    auto* terms = new QLabel(QString::fromUtf8(Terms), panel);
    terms->setObjectName(QStringLiteral("Label_xz"));
    terms->setWordWrap(true);
    terms->setFrameShape(QFrame::StyledPanel);
    terms->setMinimumWidth(190);
    terms->setMaximumWidth(260);
    terms->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    row->addWidget(terms, 1);

    auto* greeting = new QGroupBox(QStringLiteral("自动发送生日祝福"), panel);
    auto* greetingLayout = new QVBoxLayout(greeting);
    auto* aheadRow = new QHBoxLayout;
    aheadRow->addWidget(new QLabel(QStringLiteral("提前"), greeting));
    m_greetingDays = box(greeting, "Edit7", m_sms.greetingDaysBox(), 50);
    aheadRow->addWidget(m_greetingDays);
    aheadRow->addWidget(new QLabel(QStringLiteral("天发送"), greeting));
    aheadRow->addStretch();
    greetingLayout->addLayout(aheadRow);
    greetingLayout->addWidget(new QLabel(QStringLiteral("短信内容："), greeting));
    // Edits here are not followed as they happen. The text is read when 保存 or 查询并发送 is clicked, or
    // when queryAndSend() is called from outside.
    m_greeting = new QPlainTextEdit(m_sms.greetingTextBox(), greeting);
    m_greeting->setObjectName(QStringLiteral("Memo2"));
    greetingLayout->addWidget(m_greeting, 1);
    auto* greetingButtons = new QHBoxLayout;
    QPushButton* saveGreeting = button(greeting, "Button3", QStringLiteral("保存"));
    QPushButton* queryAndSend = button(greeting, "Button4", QStringLiteral("查询并发送"));
    greetingButtons->addWidget(saveGreeting);
    greetingButtons->addWidget(queryAndSend);
    greetingLayout->addLayout(greetingButtons);
    m_automatic = new QCheckBox(QStringLiteral("自动发送"), greeting);
    m_automatic->setObjectName(QStringLiteral("CheckBox2"));
    // Set before toggled is connected below; in the other order, showing a stored tick would call
    // setGreetingAutomatic as if the user had changed it.
    m_automatic->setChecked(m_sms.greetingAutomatic());
    greetingLayout->addWidget(m_automatic);
    row->addWidget(greeting, 1);
    // The cap keeps the text editors from taking height that the member grid needs.
    panel->setMaximumHeight(260);

    // Passes on each change of the list, so BulkSms already has the typed numbers when 发 送 is
    // clicked and send() needs just the company name.
    connect(m_recipients, &QPlainTextEdit::textChanged, this,
            [this] { m_sms.setRecipients(m_recipients->toPlainText()); });
    connect(send, &QPushButton::clicked, this, [this] { m_sms.send(m_company->text()); });
    connect(add, &QToolButton::clicked, this, [this] { m_sms.addRecipient(m_typed->text()); });
    // A block is a line ended by Enter, counted from 0, so the caret in the third line gives 2 and
    // a long line wrapped on screen still counts as one. An empty editor has one block and gives
    // 0.
    connect(remove, &QToolButton::clicked, this, [this] {
        m_sms.deleteRecipientLine(m_recipients->textCursor().block().blockNumber());
    });
    // The editor is not cleared directly: its text follows from recipientsChanged, the same way
    // back as for numbers added or removed by BulkSms.
    connect(clear, &QToolButton::clicked, this, [this] { m_sms.setRecipients(QString()); });
    connect(check, &QPushButton::clicked, this, [this] { m_sms.checkContent(); });
    connect(duplicates, &QPushButton::clicked, this, [this] { m_sms.removeDuplicates(); });
    connect(m_message, &QPlainTextEdit::textChanged, this, &TDX_QF::messageEdited);
    connect(saveGreeting, &QPushButton::clicked, this,
            [this] { m_sms.saveGreeting(m_greetingDays->text(), m_greeting->toPlainText()); });
    connect(queryAndSend, &QPushButton::clicked, this, &TDX_QF::queryAndSend);
    connect(m_automatic, &QCheckBox::toggled, this,
            [this](bool on) { m_sms.setGreetingAutomatic(on); });
    return panel;
}

// Builds the row above the grid that chooses which members are shown and marked. The filter text
// acts on each keystroke, while the birthday filter acts on a click of its check box.
QWidget* TDX_QF::filterBar()
{
    auto* bar = new QFrame(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("过滤："), bar));
    m_filter = box(bar, "Edit1", QString(), 140);
    row->addWidget(m_filter);
    QPushButton* all = button(bar, "Button_qx", QStringLiteral("全选"));
    QPushButton* none = button(bar, "Button_qc", QStringLiteral("全撤"));
    QPushButton* numbers = button(bar, "Button_drhm", QStringLiteral("导入号码"));
    QPushButton* message = button(bar, "Button_drdx", QStringLiteral("导入短信"));
    for (QPushButton* b : {all, none, numbers, message})
        row->addWidget(b);
    auto* hint = new QLabel(
        QStringLiteral("友情提示：请在发送前先给自己手机发一条，这样就可以知道短信接收情况！"),
        bar);
    hint->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    hint->setMinimumWidth(0);
    // An unwrapped label normally asks for the width of its whole text, which would become part of
    // the window's minimum width. Ignored drops that demand.
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The hint takes the room left and gives it up first on a narrow screen.
    row->addWidget(hint, 1);
    QPushButton* addPhones =
        button(bar, "Button_tjdh", QStringLiteral("添加电话到[接收短信号码列表]中"));
    row->addWidget(addPhones);
    m_onlyBirthdays = new QCheckBox(QStringLiteral("仅显示"), bar);
    m_onlyBirthdays->setObjectName(QStringLiteral("CheckBox1"));
    row->addWidget(m_onlyBirthdays);
    m_birthdayDays = box(bar, "Edit5", m_sms.birthdayFilterDaysBox(), 40);
    row->addWidget(m_birthdayDays);
    row->addWidget(new QLabel(QStringLiteral("天内过生日的客户"), bar));

    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_sms.setFilterText(text); });
    connect(all, &QPushButton::clicked, this, [this] { m_sms.markAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { m_sms.markAll(false); });
    connect(numbers, &QPushButton::clicked, this, [this] { m_sms.importNumbers(); });
    connect(message, &QPushButton::clicked, this, [this] { m_sms.importMessage(); });
    connect(addPhones, &QPushButton::clicked, this, [this] { m_sms.addMarkedPhones(); });
    // Uses clicked, not toggled, so setting the box from code does not filter. The number of days
    // is read at the click; changing 7 to 10 while the box is ticked takes effect at the next
    // click.
    connect(m_onlyBirthdays, &QCheckBox::clicked, this,
            [this](bool checked) { m_sms.showOnlyBirthdays(checked, m_birthdayDays->text()); });
    return bar;
}

// Runs for edits of the message and of the company name. setMessage stores the text and its result
// is turned into the counter line; if it reports the same text back, the comparison in the
// constructor ends the exchange.
void TDX_QF::messageEdited()
{
    m_counter->setText(
        BulkSms::counterText(m_sms.setMessage(m_message->toPlainText(), m_company->text())));
}

// Takes days, greeting and company name as they stand in the boxes, saved or not.
void TDX_QF::queryAndSend()
{
    m_sms.queryAndSend(m_greetingDays->text(), m_greeting->toPlainText(), m_company->text());
}

void TDX_QF::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    // Set before the host is examined, so placing is tried once; showing the window again keeps
    // the size and position the user gave it.
    m_placed = true;
    // Outside an MDI sub-window, or when the host has no work area, the 1100 by 760 size from the
    // constructor stays.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = m_host.workArea()) {
            const QSize size = area->viewport()->size();
            // Fills the area from its top left corner, 4 pixels short each way: a viewport of 1000
            // by 600 gives a sub-window of 996 by 596.
            sub->setGeometry(QRect(0, 0, size.width() - 4, size.height() - 4));
        }
}
