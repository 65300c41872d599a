/*
 * Shows the company values in a form where each edit box is tied to one string of CompanyValues
 * held by m_info. Typing writes straight into that string, and a change made by m_info comes back
 * to the boxes through display. Four boxes are also checked by m_info when the focus leaves them,
 * and a refused entry gets the focus back. The pickers are shared windows, and m_info is told
 * before each one opens which default the choice is for. Closing hands the company and its
 * background picture to the main window.
 */
#include "masterdata/ui/tbm_gsxx.h"

#include "masterdata/ui/txzkh.h"

#include "foundation/ui/shared_windows.h"
#include "foundation/ui/window_host.h"
#include "maintenance/ui/tsjfx.h"
#include "masterdata/ui/txzghs.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

TBM_GSXX::TBM_GSXX(TDM_CS& dataModule, WindowHost& mainWindow, QWidget* parent)
    : QWidget(parent), m_main(mainWindow), m_dialogs(this), m_info(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TBM_GSXX"));
    setWindowTitle(QStringLiteral("公司信息"));
    // Closing also destroys the window, so no pointer to it may be used after that. A new window
    // loads the values again in its constructor.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* own = new QGroupBox(QStringLiteral("本单位"), this);
    own->setObjectName(QStringLiteral("GroupBox_bdw"));
    auto* ownLayout = new QGridLayout(own);
    ownLayout->setVerticalSpacing(4);
    ownLayout->setContentsMargins(8, 4, 8, 6);
    ownLayout->addWidget(label(QStringLiteral("公司名称："), own), 0, 0);
    ownLayout->addWidget(box("Edit_GSMC", &CompanyValues::companyName), 0, 1);
    ownLayout->addWidget(label(QStringLiteral("电话："), own), 0, 2);
    ownLayout->addWidget(box("Edit_DH", &CompanyValues::phone), 0, 3);
    ownLayout->addWidget(label(QStringLiteral("公司地址："), own), 1, 0);
    ownLayout->addWidget(box("Edit_DZ", &CompanyValues::address), 1, 1, 1, 3);
    ownLayout->setColumnStretch(1, 3);
    ownLayout->setColumnStretch(3, 2);

    auto* defaults = new QGroupBox(QStringLiteral("默认值"), this);
    defaults->setObjectName(QStringLiteral("GroupBox_mrz"));
    auto* grid = new QGridLayout(defaults);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setColumnStretch(2, 1);
    // A name box only displays what m_info supplies. Click focus lets the user select and copy the
    // text, while Tab and Enter pass over the box.
    auto nameBox = [this](const char* name, QString CompanyValues::*field) {
        QLineEdit* b = box(name, field);
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::ClickFocus);
        return b;
    };
    auto hint = [defaults](const QString& text) { return new QLabel(text, defaults); };
    auto narrow = [](QLineEdit* b) {
        b->setFixedWidth(110);
        return b;
    };

    grid->addWidget(label(QStringLiteral("默认供货商："), defaults), 0, 0);
    m_supplier = narrow(box("Edit_MR_GHS", &CompanyValues::defaultSupplier));
    grid->addWidget(m_supplier, 0, 1);
    grid->addWidget(nameBox("Edit_MR_GHSMC", &CompanyValues::defaultSupplierName), 0, 2);
    auto* supplierButton = new QPushButton(QStringLiteral("..."), defaults);
    supplierButton->setObjectName(QStringLiteral("Button_ghs"));
    supplierButton->setFixedWidth(28);
    grid->addWidget(supplierButton, 0, 3);

    grid->addWidget(label(QStringLiteral("默认客户："), defaults), 1, 0);
    m_customer = narrow(box("Edit_MR_KH", &CompanyValues::defaultCustomer));
    grid->addWidget(m_customer, 1, 1);
    grid->addWidget(nameBox("Edit_MR_KHMC", &CompanyValues::defaultCustomerName), 1, 2);
    m_customerButton = new QPushButton(QStringLiteral("..."), defaults);
    m_customerButton->setObjectName(QStringLiteral("Button_kh"));
    m_customerButton->setFixedWidth(28);
    grid->addWidget(m_customerButton, 1, 3);

    auto pictureButton = [this, defaults](const char* name, const QString& tip) {
        auto* b = new QToolButton(defaults);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        b->setToolTip(tip);
        return b;
    };
    grid->addWidget(label(QStringLiteral("背景图文件："), defaults), 2, 0);
    grid->addWidget(box("Edit_LOG", &CompanyValues::background), 2, 1, 1, 2);
    QToolButton* backgroundButton = pictureButton("SpeedButton_log", QStringLiteral("背景图文件"));
    grid->addWidget(backgroundButton, 2, 3);

    grid->addWidget(label(QStringLiteral("备份位置："), defaults), 3, 0);
    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(box("Edit_BF", &CompanyValues::backupFolder), 1);
    backupRow->addWidget(hint(QStringLiteral("（请从软件安装目录内选择！）")));
    grid->addLayout(backupRow, 3, 1, 1, 2);
    QToolButton* backupButton = pictureButton("SpeedButton_bf", QStringLiteral("请指定存放位置"));
    grid->addWidget(backupButton, 3, 3);

    // Label and hint read as one sentence around the number: an entry of 10 tells the user that
    // ten yuan spent earn one point.
    grid->addWidget(label(QStringLiteral("消费："), defaults), 4, 0);
    m_pointsRule = narrow(box("Edit_XJF", &CompanyValues::pointsRule));
    grid->addWidget(m_pointsRule, 4, 1);
    grid->addWidget(hint(QStringLiteral("元，积一分")), 4, 2, 1, 2);

    grid->addWidget(label(QStringLiteral("取相天数："), defaults), 5, 0);
    m_pickupDays = narrow(box("Edit_QXTS", &CompanyValues::pickupDays));
    grid->addWidget(m_pickupDays, 5, 1);
    grid->addWidget(hint(QStringLiteral("（输入几天后取照）")), 5, 2, 1, 2);

    grid->addWidget(label(QStringLiteral("取相时间："), defaults), 6, 0);
    grid->addWidget(narrow(box("Edit_QXSJ", &CompanyValues::pickupTime)), 6, 1);
    grid->addWidget(hint(QStringLiteral("（输入取相时间，或直接输入上午、下午等）")), 6, 2, 1, 2);

    grid->addWidget(label(QStringLiteral("全场打折："), defaults), 7, 0);
    grid->addWidget(narrow(box("Edit_TZK", &CompanyValues::discount)), 7, 1);
    grid->addWidget(hint(QStringLiteral("折扣率（%）")), 7, 2, 1, 2);

    auto* saveButton = new QPushButton(QStringLiteral(" 保 存"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn_bc"));
    auto* exitButton = new QPushButton(QStringLiteral(" 退 出"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn_tc"));
    // An auto-default button takes Enter as a click, which would get in the way of keyPressEvent,
    // where Enter steps to the next control.
    for (QPushButton* b : {saveButton, exitButton, supplierButton, m_customerButton})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(4);
    outer->addWidget(own);
    outer->addWidget(defaults);
    outer->addStretch();
    outer->addLayout(buttons);

    // Only these four have a check in leave(); the other boxes accept whatever is typed.
    for (QLineEdit* b : {m_supplier, m_customer, m_pointsRule, m_pickupDays})
        b->installEventFilter(this);
    connect(&m_info, &CompanyInfo::valuesChanged, this, &TBM_GSXX::display);
    connect(supplierButton, &QPushButton::clicked, this, &TBM_GSXX::chooseSupplier);
    connect(m_customerButton, &QPushButton::clicked, this, &TBM_GSXX::chooseCustomer);
    connect(backgroundButton, &QToolButton::clicked, &m_info, &CompanyInfo::chooseBackground);
    connect(backupButton, &QToolButton::clicked, &m_info, &CompanyInfo::chooseBackupFolder);
    connect(saveButton, &QPushButton::clicked, this, &TBM_GSXX::save);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);

    // Comes after the boxes are registered and valuesChanged is connected, because display() is
    // the only place that fills the boxes and it runs on that signal alone.
    m_info.load();
    resize(540, 390);
}

// Creates an edit box and ties it to a field through a pointer to member, which serves both
// directions: the connection here writes typed text into the value, and m_boxes lets display()
// read it back. The box starts as a child of the window and moves into its group box when the
// caller's layout takes it in.
QLineEdit* TBM_GSXX::box(const char* name, QString CompanyValues::*field)
{
    auto* b = new QLineEdit(this);
    b->setObjectName(QString::fromLatin1(name));
    m_boxes << qMakePair(b, field);
    // textEdited reports typing but not setText(), so a refresh from display() is not written back
    // as if the user had entered it.
    connect(b, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { m_info.values().*field = text; });
    return b;
}

void TBM_GSXX::display()
{
    for (const auto& [b, field] : std::as_const(m_boxes)) {
        const QString& text = m_info.values().*field;
        // setText() puts the cursor at the end and drops the undo history. Skipping equal text
        // spares the box being typed in, whose value already matches.
        if (b->text() != text)
            b->setText(text);
    }
}

// Sees the events of the four checked boxes before they do. It only takes note of a focus loss and
// always passes the event on, so the box still handles it as usual.
bool TBM_GSXX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Only leaving the box for another control of this window counts,
        // not a message box or another program taking the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason) {
            auto* b = qobject_cast<QLineEdit*>(watched);
            // The focus is still changing hands here, so the check waits for the next turn of the
            // event loop, when a message box or a setFocus() no longer cuts into that change. With
            // the window as context, the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, this, [this, b] { leave(b); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs the check that belongs to the box. A refusal puts the focus back into it, so the user stays
// there until the entry is accepted or the window is closed.
void TBM_GSXX::leave(QLineEdit* box)
{
    if (!isVisible())
        return; // closing: nothing is kept anyway
    bool accepted = true;
    if (box == m_customer)
        accepted = m_info.leaveCustomerCode();
    else if (box == m_supplier)
        accepted = m_info.leaveSupplierCode();
    else if (box == m_pointsRule)
        accepted = m_info.leavePointsRule();
    else if (box == m_pickupDays)
        accepted = m_info.leavePickupDays();
    if (!accepted)
        box->setFocus();
}

// The choice reaches m_info under the caller tag, and the mark set by beginPick() says which
// default it fills. The mark is cleared right after pick(), so this depends on pick() returning
// only once the picker has closed. Its result is not needed: without a choice, clearing the mark
// is all that is left to do.
void TBM_GSXX::chooseSupplier()
{
    auto* picker = m_main.shared().get<Txzghs>();
    if (!picker)
        return;
    m_info.beginPick(CompanyInfo::Pick::Supplier);
    picker->pick(CompanyInfo::callerTag());
    m_info.beginPick(CompanyInfo::Pick::None);
}

// Works like chooseSupplier() with the customer picker. If the shared window cannot be had, the
// button does nothing and no mark is set.
void TBM_GSXX::chooseCustomer()
{
    auto* picker = m_main.shared().get<Txzkh>();
    if (!picker)
        return;
    m_info.beginPick(CompanyInfo::Pick::Customer);
    picker->choose(CompanyInfo::callerTag());
    m_info.beginPick(CompanyInfo::Pick::None);
}

void TBM_GSXX::save()
{
    m_info.save();
}

void TBM_GSXX::openDataAnalysis()
{
    if (auto* tool = m_main.shared().get<TSJFX>())
        tool->showTool();
}

// Gets the keys that the focused control did not use; a line edit passes Enter on, so it arrives
// here. The shortcut needs Ctrl alone: Ctrl+Shift+F12 goes to the base class.
void TBM_GSXX::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::ControlModifier) {
        openDataAnalysis();
        return;
    }
    // Enter on the number pad carries the keypad modifier, which is masked out so that both Enter
    // keys step on. With Shift, Ctrl or Alt held the key is not a step. The focus moves as with
    // Tab, so the check of the box being left runs too.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TBM_GSXX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // In the work area the frame is sized, so that the window keeps its own size.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Done once, so a size the user gives the frame later survives hiding and showing. Outside a
    // work area there is no frame, and the size from the constructor stands.
    if (m_sized || !frame)
        return;
    m_sized = true;
    // The frame minus the window gives the border and title bar. A frame of 560 x 430 around a
    // window of 546 x 395 has 14 x 35 of them, so it becomes 554 x 425.
    frame->resize(frame->size() - size() + QSize(540, 390));
}

// Closes without a question, whether or not the refresh succeeds; values typed but not saved are
// lost. The callbacks capture this window and are valid only while it lives.
void TBM_GSXX::closeEvent(QCloseEvent* event)
{
    m_info.refreshMainWindow(
        [this] { return m_main.refreshCompany(); },
        [this](const QString& path) { return m_main.setBackgroundPicture(path); });
    event->accept();
}
