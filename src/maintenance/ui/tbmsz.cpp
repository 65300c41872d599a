/*
 * Builds the settings window, fills it from the stored settings and hands what the controls show
 * back to the settings object. The constructor creates the controls, connects the buttons and only
 * then calls display() with the loaded values. Saving and testing the drawer both start from a
 * fresh shownValues() snapshot, so there is no second copy of the edited values to keep in step.
 * The referral points are checked on leaving their box, and again on saving while the box still
 * has the focus.
 */
#include "maintenance/ui/tbmsz.h"

#include "foundation/cash_drawer.h"
#include "foundation/data_module.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Flag = SystemSettings::Flag;

// Ties a flag to the text of its check box. The caption is a plain char pointer to UTF-8 text,
// which the constructor decodes with fromUtf8.
struct FlagControl
{
    Flag flag;
    const char* caption;
};

// Each flag must appear exactly once; the order is free, because the constructor files each box
// under its flag's value. One row too many does not compile, but a missing row does: it is
// zero-filled, the left-out flag's slot in m_flags stays null, and display() would then
// dereference it.
constexpr std::array<FlagControl, SystemSettings::flagCount> flagControls{{
    {Flag::NewAfterApproval, "审核后自动新增"},
    {Flag::AskOnArrears, "欠款提示"},
    {Flag::FixedReceipt, "使用固定打印格式"},
    {Flag::DrawerAfterPayment, "审核后弹出钱箱"},
    {Flag::ForbidNegativeStock, "禁止负库存销售"},
    {Flag::AskCardAfterNew, "开单后刷卡选择客户"},
    {Flag::PrintWithoutPreview, "不预览直接打印"},
    {Flag::PrintAfterPayment, "收款确认后打印"},
    {Flag::ForbidUnapprovedPrint, "未审核单据禁止打印"},
    {Flag::HideSupportContact, "主界面不显示QQ客服"},
    {Flag::ShortNumbers, "使用短单号（网络版请勿勾选）"},
    {Flag::ShootingPaymentRequired, "照相审核时收款金额必填"},
}};

// The box is editable, so a value outside the list can be typed, and a stored one can be shown.
// NoInsert keeps typed text from being added to the choices.
QComboBox* choiceBox(const QString& name, const QStringList& choices, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(choices);
    // The closed box is sized for about ten characters instead of its longest entry, which keeps
    // the drawer group narrow.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    // The popup list is widened to the longest entry plus 24 pixels, so long choices stay
    // readable. This must come after addItems, as it measures the entries.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 24);
    return box;
}

QGroupBox* group(const QString& name, const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// m_settings is given m_dialogs, so m_dialogs has to stay declared before it in the class: members
// are constructed in declaration order.
TBMSZ::TBMSZ(TDM_CS& dataModule, QWidget* parent)
    : QWidget(parent), m_dialogs(this), m_settings(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TBMSZ"));
    setWindowTitle(QStringLiteral("系统设置"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_save = new QToolButton(toolBar);
    m_save->setObjectName(QStringLiteral("ToolButton_bc"));
    m_save->setText(QStringLiteral("保 存[&S]"));
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_exit = new QToolButton(toolBar);
    m_exit->setObjectName(QStringLiteral("ToolButton_tc"));
    m_exit->setText(QStringLiteral("退 出[&E]"));
    m_exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_exit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addWidget(m_save);
    toolBar->addWidget(m_exit);

    // The boxes are made before the pages exist, so the window is their first parent; adding them
    // to a group's layout below moves them into that group. A new flag therefore also needs a
    // place in one of the three lists below, or its box stays loose on the window.
    for (const FlagControl& control : flagControls) {
        auto* box = new QCheckBox(QString::fromUtf8(control.caption), this);
        box->setObjectName(QStringLiteral("CheckBox_") +
                           QLatin1String(SystemSettings::keyOf(control.flag).key));
        // The slot is the flag's numeric value, the same index that Values::flags uses in
        // display() and shownValues().
        m_flags[std::size_t(control.flag)] = box;
    }
    auto flagBox = [this](Flag flag) { return m_flags[std::size_t(flag)]; };
    // Kept and saved, but no longer offered on this workstation's screen.
    flagBox(Flag::AskOnArrears)->hide();

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // "常用设置"
    auto* common = new QWidget(m_pages);
    common->setObjectName(QStringLiteral("TabSheet1"));
    auto* sales = group(QStringLiteral("GroupBox_xsd"), QStringLiteral("销售单设置"), common);
    auto* salesLayout = new QVBoxLayout(sales);
    salesLayout->setSpacing(4);
    // The hidden box is laid out with the others: it takes no space while hidden, and it gets its
    // proper parent.
    for (Flag flag : {Flag::NewAfterApproval, Flag::AskOnArrears, Flag::FixedReceipt,
                      Flag::DrawerAfterPayment, Flag::ForbidNegativeStock, Flag::AskCardAfterNew})
        salesLayout->addWidget(flagBox(flag));
    salesLayout->addStretch();

    auto* drawer = group(QStringLiteral("GroupBox_qx"), QStringLiteral("钱箱设置"), common);
    m_port = choiceBox(QStringLiteral("ComboBox_tcqx1"), CashDrawer::portChoices(), drawer);
    m_baud = choiceBox(QStringLiteral("ComboBox_tcqx2"), CashDrawer::baudChoices(), drawer);
    m_command = choiceBox(QStringLiteral("ComboBox_tcqx3"), CashDrawer::commandChoices(), drawer);
    m_variant = new QLineEdit(drawer);
    m_variant->setObjectName(QStringLiteral("Edit_tcqxFS"));
    m_variant->setMaximumWidth(40);
    m_testDrawer = new QPushButton(QStringLiteral("测试钱箱"), drawer);
    m_testDrawer->setObjectName(QStringLiteral("Button_csqx"));
    m_testDrawer->setAutoDefault(false);
    auto* drawerLayout = new QGridLayout(drawer);
    drawerLayout->addWidget(new QLabel(QStringLiteral("端口："), drawer), 0, 0);
    drawerLayout->addWidget(m_port, 0, 1);
    drawerLayout->addWidget(new QLabel(QStringLiteral("波特率："), drawer), 1, 0);
    drawerLayout->addWidget(m_baud, 1, 1);
    drawerLayout->addWidget(new QLabel(QStringLiteral("指令："), drawer), 2, 0);
    drawerLayout->addWidget(m_command, 2, 1);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_variant);
    testRow->addStretch();
    testRow->addWidget(m_testDrawer);
    drawerLayout->addLayout(testRow, 3, 0, 1, 2);
    drawerLayout->setColumnStretch(1, 1);
    // The empty fifth row takes the spare height, so the four rows above stay together at the top.
    drawerLayout->setRowStretch(4, 1);

    auto* printing = group(QStringLiteral("GroupBox_dy"), QStringLiteral("打印设置"), common);
    auto* printingLayout = new QHBoxLayout(printing);
    for (Flag flag :
         {Flag::PrintWithoutPreview, Flag::PrintAfterPayment, Flag::ForbidUnapprovedPrint})
        printingLayout->addWidget(flagBox(flag));
    printingLayout->addStretch();

    auto* commonLayout = new QGridLayout(common);
    commonLayout->addWidget(sales, 0, 0);
    commonLayout->addWidget(drawer, 0, 1);
    commonLayout->addWidget(printing, 1, 0, 1, 2);
    commonLayout->setContentsMargins(6, 6, 6, 6);
    commonLayout->setColumnStretch(1, 1);
    m_pages->addTab(common, QStringLiteral("常用设置"));

    // "其他设置"
    auto* other = new QWidget(m_pages);
    other->setObjectName(QStringLiteral("TabSheet2"));
    m_referrerPoints = new QLineEdit(other);
    m_referrerPoints->setObjectName(QStringLiteral("Edit_jsjf"));
    m_referrerPoints->setMaximumWidth(80);
    // Lets eventFilter() see the box lose the focus, without a subclass of QLineEdit.
    m_referrerPoints->installEventFilter(this);
    auto* referral = new QHBoxLayout;
    referral->addWidget(new QLabel(QStringLiteral("介绍新客户获得"), other));
    referral->addWidget(m_referrerPoints);
    referral->addWidget(new QLabel(QStringLiteral("积分"), other));
    referral->addStretch();
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addLayout(referral);
    for (Flag flag : {Flag::HideSupportContact, Flag::ShortNumbers, Flag::ShootingPaymentRequired})
        otherLayout->addWidget(flagBox(flag));
    otherLayout->addStretch();
    m_pages->addTab(other, QStringLiteral("其他设置"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolBar);
    layout->addWidget(m_pages, 1);

    connect(m_save, &QToolButton::clicked, this, &TBMSZ::save);
    connect(m_exit, &QToolButton::clicked, this, &TBMSZ::closeWindow);
    connect(m_testDrawer, &QPushButton::clicked, this, &TBMSZ::testDrawer);

    // Must come after all controls are created, since display() writes to each of them.
    display(m_settings.load());
    resize(491, 326);
}

// Counterpart of shownValues(): a setting added to one must be added to the other, or it is shown
// but not saved, or saved without having been loaded.
void TBMSZ::display(const SystemSettings::Values& values)
{
    for (std::size_t i = 0; i < m_flags.size(); ++i)
        m_flags[i]->setChecked(values.flags[i]);
    m_referrerPoints->setText(values.referrerPoints);
    // As the three drawer boxes are editable, setCurrentText shows the stored text even when it
    // matches none of the choices.
    m_port->setCurrentText(values.drawerPort);
    m_baud->setCurrentText(values.drawerBaud);
    m_command->setCurrentText(values.drawerCommand);
    m_variant->setText(values.drawerVariant);
}

// Takes the texts as typed, without checking them; save() checks the referral points beforehand.
// The hidden flag is read like the others, so its loaded state survives a save.
SystemSettings::Values TBMSZ::shownValues() const
{
    SystemSettings::Values values;
    for (std::size_t i = 0; i < m_flags.size(); ++i)
        values.flags[i] = m_flags[i]->isChecked();
    values.referrerPoints = m_referrerPoints->text();
    values.drawerPort = m_port->currentText();
    values.drawerBaud = m_baud->currentText();
    values.drawerCommand = m_command->currentText();
    values.drawerVariant = m_variant->text();
    return values;
}

// The check is put off until control returns to the event loop. By then the focus change is
// finished, so leaveReferrerPoints() can move the focus back without interfering with it. With
// this window as the timer's context, the call is dropped if the window is destroyed first.
bool TBMSZ::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_referrerPoints && event->type() == QEvent::FocusOut) {
        // Only leaving the box for another control of this window counts,
        // not a message box or another program taking the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason)
            QTimer::singleShot(0, this, &TBMSZ::leaveReferrerPoints);
    }
    // The event is passed on, so the line edit still does its own focus-out handling.
    return QWidget::eventFilter(watched, event);
}

// Runs the check on a local copy of the text. If it passes, the box is left alone; if it fails,
// the box gets the text as it stands after the check, and the focus returns to it.
void TBMSZ::leaveReferrerPoints()
{
    if (!isVisible())
        return; // the window is closing: nothing is kept anyway
    QString text = m_referrerPoints->text();
    if (m_settings.checkReferrerPoints(text))
        return;
    m_referrerPoints->setText(text);
    m_referrerPoints->setFocus();
}

void TBMSZ::save()
{
    // The toolbar buttons take no focus, so a box still being edited has not
    // been checked yet.
    if (m_referrerPoints->hasFocus()) {
        QString text = m_referrerPoints->text();
        if (!m_settings.checkReferrerPoints(text)) {
            m_referrerPoints->setText(text);
            m_referrerPoints->setFocus();
            // Nothing is stored when the check fails, not even the other settings.
            return;
        }
    }
    m_settings.save(shownValues());
}

// Uses the port, baud rate, command and variant now on screen, so a choice can be tried out before
// it is saved.
void TBMSZ::testDrawer()
{
    m_settings.testDrawer(shownValues());
}

// In the main window's work area the parent is the QMdiSubWindow frame; closing the frame closes
// this widget with it. Under any other parent, or none, the widget closes itself.
void TBMSZ::closeWindow()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
