/*
 * Builds the photo order window on the shared document frame and ties its boxes and buttons to the
 * order's rules, its stages and its printing. What the user types goes from a box's signal into
 * the form's header or the rules. The way back is refresh(), which announces a change of the form,
 * and headerShown(), which rewrites the boxes while m_showing keeps their handlers quiet. Stage
 * actions pass through runStage(); a payment they ask for is taken in a shared checkout window,
 * whose answer arrives later as a signal. The stages report which buttons are allowed, and those
 * button states also decide what the shortcut keys may do.
 */
#include "photoorders/ui/txsd.h"

#include "foundation/data_module.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/shared_windows.h"
#include "foundation/ui/window_host.h"
#include "masterdata/ui/tbm_tp.h"
#include "masterdata/ui/ttjkh.h"
#include "masterdata/ui/txzkh.h"
#include "photoorders/ui/txsdjz.h"
#include "reports/ui/tgg_dj.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The captions in this source are UTF-8 bytes. Reading them as Latin-1 would turn every Chinese
// character into several wrong ones, so they need this helper and not col().
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// For plain ASCII names such as column names, where Latin-1 and UTF-8 give the same text.
QString col(const char* name)
{
    return QString::fromLatin1(name);
}

// The price level selector's items.
const char* const kLevels[] = {"0", "1", "2", "3", "4", "5"};

DocumentWindow::Tags tags()
{
    DocumentWindow::Tags t;
    t.products = QStringLiteral("txsd");
    t.counterpart = QStringLiteral("TXSD"); // the member picker's tag of this window
    t.counterpartPicker = QString();        // the member picker delivers by tag alone
    t.counterpartLabel = u("客    户：");
    return t;
}

QString amountText(const DocumentForm& form, const char* column)
{
    return form.headerDecimal(col(column)).format(QStringLiteral("0.00"));
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name, int width)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMaximumWidth(width);
    return box;
}

// Without focus a click leaves the cursor in the box being edited, so that box gets no focus-out
// from it. With autoDefault off, Enter in a dialog does not press the button either.
QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// The steps depend on their order: the build methods make the widgets, applyPermissions()
// dereferences m_printing, and wireStages() ends by having the stages set the buttons made in
// buildBottom(). Permission "14" is handed to the rules here once; applyPermissions() does not
// read it again.
Txsd::Txsd(WindowHost& main, DocumentPickers pickers, QWidget* parent)
    : DocumentWindow(
          main,
          std::make_unique<PhotoOrderRules>(main.dataModule().HasPermission(QStringLiteral("14"))),
          PhotoOrderRules::type(), tags(), std::move(pickers), parent)
{
    rules().prepare(form());
    setProductPanelCaptions(u("选择商品："), u("选择商品"),
                            u("可直接输入编码、条码、简拼进行选择！也可直接输入数量！"));
    buildHeader();
    buildProductBar();
    buildBottom();
    m_printing = std::make_unique<PhotoOrderPrinting>(form());
    wirePrinting();
    applyPermissions();
    wireStages();

    // Shows the picture of the double-clicked line's product. The row is the index into the form's
    // lines, which is why the source row is asked for; a negative row or a line without a product
    // code does nothing.
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this] {
        const int row = grid()->currentSourceRow();
        if (row < 0)
            return;
        const QString code = form().lines().value(row, QStringLiteral("SPBM")).toString();
        if (code.isEmpty())
            return;
        if (TBM_TP* picture = host().shared().get<TBM_TP>())
            picture->showFor(code);
    });
    // A name typed here is stored for a walk-in customer only. For a member the box merely shows
    // the name, and the header keeps what the lookup put there.
    connect(counterpartNameBox(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_showing && rules().isWalkIn(form()))
            form().setHeader(QStringLiteral("KHMC"), text);
    });
    refresh();
}

// Deleting a QObject also takes it out of its parent's child list and drops its connections, so
// the window's own cleanup does not delete the stages a second time.
Txsd::~Txsd()
{
    // The stages work on the frame's form, which goes before this window's children.
    delete m_stages;
    m_stages = nullptr;
}

// --- The boxes -----------------------------------------------------------------------------

QComboBox* Txsd::staffList(const char* column)
{
    // The object name doubles as the header column: headerShown() reads it back to find the value
    // that belongs in each staff list.
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(column));
    list->setEditable(true); // a name not in the list may be typed
    list->setMinimumWidth(90);
    const QString name = QString::fromLatin1(column);
    // currentTextChanged also fires when code changes the list. Without the m_showing test, the
    // clear() in headerShown() would write an empty name into the order.
    connect(list, &QComboBox::currentTextChanged, this, [this, name](const QString& text) {
        if (!m_showing)
            form().setHeader(name, text);
    });
    // headerShown() fills the lists it finds in m_staff, so a list missing here would stay empty.
    m_staff << list;
    return list;
}

QDateEdit* Txsd::dateBox(const char* column)
{
    auto* box = new QDateEdit(this);
    box->setObjectName(QString::fromLatin1(column));
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    const QString name = QString::fromLatin1(column);
    connect(box, &QDateEdit::dateChanged, this, [this, name](const QDate& day) {
        if (!m_showing)
            form().setHeader(name, day);
    });
    return box;
}

void Txsd::buildHeader()
{
    // The member's balances at the end of the toolbar.
    m_balance = readOnlyBox(this, "ZHYE", 100);
    // These two boxes belong to the window and not to the header panel, because arrangeHeader()
    // puts them in the toolbar.
    m_arrears = readOnlyBox(this, "ZHQK", 100);

    QWidget* panel = headerPanel();
    m_time = new QLineEdit(panel);
    m_time->setObjectName(QStringLiteral("SJ"));
    m_time->setReadOnly(true);
    m_time->setMaximumWidth(50);
    m_priceLevel = new QComboBox(panel);
    m_priceLevel->setObjectName(QStringLiteral("ComboBox1"));
    m_priceLevel->setEditable(true);
    for (const char* level : kLevels)
        m_priceLevel->addItem(QString::fromLatin1(level));
    m_priceLevel->setMaximumWidth(50);
    // The level is kept by the rules, not in the header. As the box is editable, this fires on
    // each keystroke, so setPriceLevel() also receives empty text and values outside the six
    // listed.
    connect(m_priceLevel, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!m_showing)
            rules().setPriceLevel(text);
    });
    m_addCustomer = button(panel, u("添加新客户"), "TTJKH");
    connect(m_addCustomer, &QPushButton::clicked, this, &Txsd::addCustomer);
    m_photographer = staffList("SYR");
    m_assistant = staffList("SYZL");
    m_makeup = staffList("HZR");
    m_designer = staffList("HQR");
}

void Txsd::arrangeHeader(HeaderBoxes& h)
{
    h.toolbar.addSpacing(20);
    h.toolbar.addWidget(new QLabel(u("账户余额："), this));
    h.toolbar.addWidget(m_balance);
    h.toolbar.addSpacing(10);
    h.toolbar.addWidget(new QLabel(u("账户欠款："), this));
    h.toolbar.addWidget(m_arrears);

    // The order's two rows: number, date and time, the staff and the memo
    // over the customer with its price level and quick add, and the maker.
    QWidget* panel = headerPanel();
    h.handlerLabel->setText(u("接单人："));
    h.handler->setEditable(true);
    h.handler->setMinimumWidth(90);
    h.maker->setMaximumWidth(100);
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(2);
    dateRow->addWidget(h.date);
    dateRow->addWidget(m_time);
    h.counterpart->addWidget(m_priceLevel);
    h.counterpart->addWidget(m_addCustomer);

    // Each group takes two grid columns, label and box, and c moves on by two: number 0-1, date
    // 2-3, handler and maker 4-5, photographer and makeup 6-7, assistant and designer 8-9, memo
    // 10-11.
    QGridLayout& grid = h.grid;
    int c = 0;
    grid.addWidget(h.numberLabel, 0, c);
    grid.addWidget(h.number, 0, c + 1);
    grid.addWidget(h.counterpartLabel, 1, c);
    // Spans columns 1 to 3, so the customer's code, name, price level and add button lie under
    // both the number and the date. Nothing else may be put in row 1 of columns 2 and 3.
    grid.addLayout(h.counterpart, 1, c + 1, 1, 3);
    c += 2;
    grid.addWidget(h.dateLabel, 0, c);
    grid.addLayout(dateRow, 0, c + 1);
    c += 2;
    grid.addWidget(h.handlerLabel, 0, c);
    grid.addWidget(h.handler, 0, c + 1);
    grid.addWidget(h.makerLabel, 1, c);
    grid.addWidget(h.maker, 1, c + 1);
    c += 2;
    grid.addWidget(new QLabel(u("摄影师："), panel), 0, c);
    grid.addWidget(m_photographer, 0, c + 1);
    grid.addWidget(new QLabel(u("化妆师："), panel), 1, c);
    grid.addWidget(m_makeup, 1, c + 1);
    c += 2;
    grid.addWidget(new QLabel(u("摄影助理："), panel), 0, c);
    grid.addWidget(m_assistant, 0, c + 1);
    grid.addWidget(new QLabel(u("设计师："), panel), 1, c);
    grid.addWidget(m_designer, 1, c + 1);
    c += 2;
    grid.addWidget(h.remarkLabel, 0, c);
    grid.addWidget(h.remark, 0, c + 1, 2, 1);
    // c is 10 here, so column 11, the memo, takes the spare width while the other groups keep
    // theirs.
    grid.setColumnStretch(c + 1, 1);
}

void Txsd::buildProductBar()
{
    m_packages = new QComboBox(this);
    m_packages->setObjectName(QStringLiteral("TXXZ"));
    m_packages->setMinimumWidth(120);
    m_packages->setPlaceholderText(u("套系选择"));
    // activated fires for a choice by the user, even of the entry already selected, so choosing a
    // package twice calls addPackage() twice. Filling the list in newOrder() does not trigger it.
    connect(m_packages, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || !form().hasDocument())
            return;
        rules().addPackage(form(), m_packages->itemText(index));
        refresh();
    });
    m_packageName = new QLineEdit(this);
    m_packageName->setObjectName(QStringLiteral("TXMC"));
    m_packageName->setMinimumWidth(160);
    connect(m_packageName, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_showing)
            form().setHeader(QStringLiteral("TXMC"), text);
    });
    m_shootingDay = dateBox("YYRQ");
    m_pickupDay = dateBox("QXRQ");
    m_pickupTime = new QLineEdit(this);
    m_pickupTime->setObjectName(QStringLiteral("QXSJ"));
    m_pickupTime->setMaximumWidth(90);
    connect(m_pickupTime, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_showing)
            form().setHeader(QStringLiteral("QXSJ"), text);
    });
}

void Txsd::arrangeProducts(ProductBoxes& products)
{
    // The package and the dates take a row of their own above quick select.
    auto* packageRow = new QHBoxLayout;
    // The element type is spelled out because the list mixes labels, combo boxes and line edits;
    // the compiler could not deduce one common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{
             new QLabel(u("套系选择："), this), m_packages, m_packageName,
             new QLabel(u("预约拍摄日期："), this), m_shootingDay,
             new QLabel(u("取件日期："), this), m_pickupDay, new QLabel(u("取件时间："), this),
             m_pickupTime})
        packageRow->addWidget(w);
    packageRow->addStretch();
    products.rows.addLayout(packageRow);
    products.rows.addLayout(products.quickRow);
}

void Txsd::buildBottom()
{
    QWidget* panel = bottomPanel();

    // "应收：" and "未结：" in large type.
    QFont large = font();
    large.setPixelSize(20);
    large.setBold(true);
    // Takes the label member by reference to the pointer, so one call creates both the caption and
    // its box and stores the caption in the member.
    auto largeBox = [&](QLabel*& label, const QString& caption, const char* name) {
        label = new QLabel(caption, panel);
        label->setFont(large);
        auto* b = readOnlyBox(panel, name, 150);
        b->setFont(large);
        return b;
    };
    m_total = largeBox(m_totalLabel, u("应收："), "ZJE");
    m_owed = largeBox(m_owedLabel, u("未结："), "QK");

    m_points = new QLineEdit(panel);
    m_points->setObjectName(QStringLiteral("JF"));
    m_points->setMaximumWidth(80);
    m_points->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The text goes to the header as typed, on each keystroke. headerShown() in turn leaves this
    // box alone while it has the focus.
    connect(m_points, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_showing)
            form().setHeader(QStringLiteral("JF"), text);
    });
    m_double = button(panel, u("双倍积分"), "Button_sbjf");
    m_halve = button(panel, u("取消双倍"), "Button_qxsb");
    // The points are changed in the form, not in the box, so the refresh is what makes the new
    // figure visible.
    connect(m_double, &QPushButton::clicked, this, [this] {
        rules().doublePoints(form());
        refresh();
    });
    connect(m_halve, &QPushButton::clicked, this, [this] {
        rules().halvePoints(form());
        refresh();
    });

    // The stage buttons; the frame's approval pair is the shooting's.
    m_shoot = approveButton();
    m_cancelShooting = unapproveButton();
    // The frame owns these two buttons and they are only relabelled here. Their clicks arrive in
    // approvalRequested(), so wireStages() connects just the other six.
    m_shoot->setText(u("照相审核"));
    m_cancelShooting->setText(u("取消审核"));
    m_appoint = button(panel, u("预约审核"), "BitBtn_YY");
    m_cancelAppointment = button(panel, u("取消预约"), "BitBtn_FYY");
    m_pickup = button(panel, u("取件确认"), "BitBtn_qx");
    m_reversePickup = button(panel, u("取件反确认"), "BitBtn_fqx");
    m_complete = button(panel, u("完成"), "BitBtn_WC");
    m_uncomplete = button(panel, u("取消"), "BitBtn_WWC");
    // The focus policy is set again for the sake of the frame's two buttons, which were not made
    // by button().
    for (QPushButton* b : {m_appoint, m_cancelAppointment, m_shoot, m_cancelShooting, m_pickup,
                           m_reversePickup, m_complete, m_uncomplete}) {
        b->setMinimumSize(84, 28);
        b->setFocusPolicy(Qt::NoFocus);
    }

    // What the stages collected, and how the last one was paid.
    m_paid = new QGroupBox(u("已收金额"), panel);
    m_paid->setObjectName(QStringLiteral("GroupBox1"));
    auto* paidGrid = new QGridLayout(m_paid);
    auto paidBox = [&](const QString& caption, const char* name, int row) {
        paidGrid->addWidget(new QLabel(caption, m_paid), row, 0);
        auto* b = readOnlyBox(m_paid, name, 100);
        paidGrid->addWidget(b, row, 1);
        return b;
    };
    m_appointmentPaid = paidBox(u("预约收款:"), "YYSK", 0);
    m_shootingPaid = paidBox(u("照相收款:"), "SS", 1);
    m_pickupPaid = paidBox(u("取件结款:"), "QXSK", 2);
    m_repaid = paidBox(u("还款："), "HK", 3);
    m_method = new QLineEdit(panel);
    m_method->setObjectName(QStringLiteral("ComboBox2"));
    // For display only: the text comes from the stages' paymentMethod() and is never written to
    // the header.
    m_method->setEnabled(false);
    m_method->setReadOnly(true);
    m_method->setMaximumWidth(160);

    // The print buttons and the checkout's note.
    m_printOrder = button(panel, u("照相打印"), "BitBtn_dy");
    m_printProcess = button(panel, u("流程打印"), "BitBtn_lc");
    m_printAppointment = button(panel, u("预约打印"), "BitBtn_yydy");
    m_printPickup = button(panel, u("取件打印"), "BitBtn_qjdy");
    m_printSettings = button(panel, u("打印设置"), "BitBtn_dysz");
    for (QPushButton* b :
         {m_printOrder, m_printProcess, m_printAppointment, m_printPickup, m_printSettings})
        b->setMinimumSize(84, 26);
    m_note = new QLabel(u("收款、找零在点审核按钮后跳出"), panel);
    m_note->setObjectName(QStringLiteral("Label_note"));
    m_note->setStyleSheet(QStringLiteral("color: #c00000;"));

    // The framed key legend.
    m_legend = new QFrame(panel);
    m_legend->setObjectName(QStringLiteral("Panel_keys"));
    m_legend->setFrameShape(QFrame::Box);
    auto* legendLayout = new QVBoxLayout(m_legend);
    legendLayout->setSpacing(1);
    legendLayout->setContentsMargins(6, 4, 6, 4);
    // The legend is plain text with no link to the key handling. A key changed in documentKey()
    // must be changed here by hand.
    for (const char* text :
         {"新  增：F1", "选择客户：F2", "快捷选择：F3", "收  款：F4",
          "照相审核：/或F5(打印)、F6（不打印）", "取件确认：F7", "弹出钱箱：F8 （仅管理员可用）"}) {
        auto* label = new QLabel(u(text), m_legend);
        label->setObjectName(QStringLiteral("keyLegend"));
        legendLayout->addWidget(label);
    }
}

void Txsd::arrangeBottom(BottomBoxes& bottom)
{
    // From the left: the amounts and the points, the stage buttons in pairs,
    // the payments, the prints; the key legend at the right.
    auto* box = new QHBoxLayout;
    auto* amounts = new QGridLayout;
    amounts->addWidget(m_totalLabel, 0, 0);
    amounts->addWidget(m_total, 0, 1);
    amounts->addWidget(m_owedLabel, 1, 0);
    amounts->addWidget(m_owed, 1, 1);
    auto* pointsRow = new QHBoxLayout;
    pointsRow->addWidget(new QLabel(u("本单积分:"), bottomPanel()));
    pointsRow->addWidget(m_points);
    amounts->addLayout(pointsRow, 2, 0, 1, 2);
    auto* pointButtons = new QHBoxLayout;
    pointButtons->addWidget(m_double);
    pointButtons->addWidget(m_halve);
    amounts->addLayout(pointButtons, 3, 0, 1, 2);
    box->addLayout(amounts);
    box->addSpacing(8);

    auto* stages = new QGridLayout;
    // Row i holds pair i, the step forward in column 0 and its reversal in column 1.
    // bottom.approve and bottom.unapprove are the frame's pair, relabelled in buildBottom().
    const QList<QPair<QPushButton*, QPushButton*>> pairs{{m_appoint, m_cancelAppointment},
                                                         {bottom.approve, bottom.unapprove},
                                                         {m_pickup, m_reversePickup},
                                                         {m_complete, m_uncomplete}};
    for (int i = 0; i < pairs.size(); ++i) {
        stages->addWidget(pairs[i].first, i, 0);
        stages->addWidget(pairs[i].second, i, 1);
    }
    box->addLayout(stages);
    box->addSpacing(8);

    auto* paidColumn = new QVBoxLayout;
    paidColumn->addWidget(m_paid);
    paidColumn->addWidget(m_method);
    box->addLayout(paidColumn);
    box->addSpacing(8);

    auto* prints = new QGridLayout;
    const QList<QPushButton*> printButtons{m_printOrder, m_printProcess, m_printAppointment,
                                           m_printPickup, m_printSettings};
    // Fills two columns row by row: indexes 0 and 1 go to row 0, 2 and 3 to row 1, and 4 to row 2,
    // column 0. The note therefore starts at row 3; a seventh button would land on it.
    for (int i = 0; i < printButtons.size(); ++i)
        prints->addWidget(printButtons[i], i / 2, i % 2);
    prints->addWidget(m_note, 3, 0, 1, 2);
    box->addLayout(prints);
    box->addSpacing(8);

    bottom.row.addLayout(box);
    bottom.row.addStretch();
    bottom.row.addWidget(m_legend);
}

// Runs in the constructor and again whenever the window is shown, so rights that changed while it
// was hidden take effect at the next showing. It needs m_printing to exist.
void Txsd::applyPermissions()
{
    TDM_CS& dm = form().dataModule();
    setPrintEnabled(m_printing->mayUseToolbarPrint());
    // The order number can be typed over only with permission "17".
    numberBox()->setReadOnly(!dm.HasPermission(QStringLiteral("17")));
    form().lines().applyRights([&dm](const QString& right) { return dm.HasPermission(right); });
}

void Txsd::showEvent(QShowEvent* event)
{
    // The rights are set before the frame handles the event, so it already works with the current
    // ones.
    applyPermissions();
    DocumentWindow::showEvent(event);
}

// --- Showing -----------------------------------------------------------------------------

void Txsd::refresh()
{
    // Emits the form's own signal rather than calling headerShown(), so whatever else listens to
    // the form is updated as well.
    Q_EMIT form().documentChanged();
}

void Txsd::headerShown()
{
    // A set m_uncomplete is the sign that buildBottom() has run. An earlier call would write to
    // boxes that do not exist yet.
    if (!m_uncomplete)
        return;
    // Stays set until the last line, so that the handlers take none of these writes for input. A
    // return added in between would leave the flag set, and the user's typing would no longer
    // reach the form.
    m_showing = true;
    const DocumentForm& f = form();
    PhotoOrderRules& r = rules();
    m_balance->setText(r.balance().format(QStringLiteral("0.00")));
    m_arrears->setText(r.arrears().format(QStringLiteral("0.00")));
    m_time->setText(f.headerText(QStringLiteral("SJ")));
    for (QComboBox* list : std::as_const(m_staff)) {
        const QString value = f.headerText(list->objectName());
        // A stored name that is no longer among the handlers is put in front so it can still be
        // shown: with handlers A and B and the value C, the list becomes C, A, B.
        QStringList items = f.handlers();
        if (!value.isEmpty() && !items.contains(value))
            items.prepend(value);
        list->clear();
        list->addItems(items);
        // Qt may select the first entry when items go into an empty list. For an empty value
        // indexOf() gives -1, which undoes that, and the edit text is then blank instead of
        // somebody's name.
        list->setCurrentIndex(items.indexOf(value));
        list->setEditText(value);
    }
    m_priceLevel->setCurrentText(QString::number(r.priceLevel()));
    m_packageName->setText(f.headerText(QStringLiteral("TXMC")));
    const QDate today = QDate::currentDate();
    const QDate shooting = f.header(QStringLiteral("YYRQ")).toDate();
    const QDate pickup = f.header(QStringLiteral("QXRQ")).toDate();
    // A date box cannot be empty, so a missing date shows as today. The header keeps its empty
    // value, because m_showing is set.
    m_shootingDay->setDate(shooting.isValid() ? shooting : today);
    m_pickupDay->setDate(pickup.isValid() ? pickup : today);
    m_pickupTime->setText(f.headerText(QStringLiteral("QXSJ")));
    m_total->setText(amountText(f, "ZJE"));
    m_owed->setText(amountText(f, "QK"));
    const QString points = f.headerDecimal(QStringLiteral("JF")).toString();
    // Rewriting the box while the user is in it would move the cursor and could replace half-typed
    // digits.
    if (!m_points->hasFocus())
        m_points->setText(points);
    // This only ever sets the flag; newOrder() clears it. Points typed down from 20 to 0 thus
    // leave the double and halve buttons enabled, while a new order without points starts with
    // both disabled.
    if (points != QLatin1String("0"))
        m_pointsShown = true;
    m_double->setEnabled(m_pointsShown);
    m_halve->setEnabled(m_pointsShown);
    m_appointmentPaid->setText(amountText(f, "YYSK"));
    m_shootingPaid->setText(amountText(f, "SS"));
    m_pickupPaid->setText(amountText(f, "QXSK"));
    m_repaid->setText(amountText(f, "HK"));
    // The frame can show the header before wireStages() has made the stages, and then there is no
    // payment method to ask for.
    if (m_stages)
        m_method->setText(m_stages->paymentMethod());
    customerShown(false);
    m_showing = false;
}

void Txsd::customerShown(bool focusName)
{
    // Sets the name box to match the customer: yellow and editable for a walk-in on an unlocked
    // order, grey and read-only otherwise. The code reads m_locked as showStages() last left it.
    QLineEdit* name = counterpartNameBox();
    // The walk-in's name is typed, unless the order is locked.
    const bool walkIn = rules().isWalkIn(form()) && !m_locked;
    name->setReadOnly(!walkIn);
    name->setStyleSheet(walkIn ? QStringLiteral("background: #ffff99;")
                               : QStringLiteral("background: #e8e8e8;"));
    // focusName is true after a customer was entered or an order started, and false on a plain
    // redraw, which must not pull the cursor away. Selecting the text lets the first keystroke
    // replace the old name.
    if (walkIn && focusName) {
        name->setFocus();
        name->selectAll();
    }
}

// May run before buildHeader() has made the button, hence the test. showStages() later sets the
// same button from b.locked, and that value is the one that stays.
void Txsd::approvalShown(bool approved)
{
    // The frame locks by the approval it read; the stages' table follows
    // (approvalChanged reaches refreshButtons after this).
    if (m_addCustomer)
        m_addCustomer->setEnabled(!approved);
}

// The stages decide the eight states and this method only shows them. documentKey() tests m_shoot
// and m_pickup for being enabled, so a change here also changes what F5, F6, F7 and "/" can do.
void Txsd::showStages(const StageButtons& b)
{
    m_appoint->setEnabled(b.appoint);
    m_cancelAppointment->setEnabled(b.cancelAppointment);
    m_shoot->setEnabled(b.shoot);
    m_cancelShooting->setEnabled(b.cancelShooting);
    m_pickup->setEnabled(b.pickup);
    m_reversePickup->setEnabled(b.reversePickup);
    m_complete->setEnabled(b.complete);
    m_uncomplete->setEnabled(b.uncomplete);

    // An approved order is locked: customer, lines and product choice.
    m_locked = b.locked;
    // Has to come after the new m_locked, which customerShown() reads to decide whether the name
    // may be typed.
    customerShown(false);
    showLocked(b.locked);
    m_addCustomer->setEnabled(!b.locked);
    m_method->setText(m_stages->paymentMethod());
}

// --- The stages and the prints -------------------------------------------------------------

void Txsd::wireStages()
{
    // Through these callbacks a stage can start a new order or print without knowing the window.
    // newOrder() may therefore run inside a stage action, and the refresh in runStage() then shows
    // the new order.
    StageEnvironment env = PhotoOrderStages::environmentOf(form());
    env.newOrder = [this] { newOrder(); };
    env.printOrder = [this] { m_printing->fullPrint(); };
    m_stages = new PhotoOrderStages(form(), rules(), std::move(env), this);
    connect(m_stages, &PhotoOrderStages::buttonsChanged, this, &Txsd::showStages);
    // Connected to the form rather than called from the buttons, so an approval change from any
    // source brings the buttons up to date.
    connect(&form(), &DocumentForm::approvalChanged, m_stages, &PhotoOrderStages::refreshButtons);

    TXSDJZ* checkout = host().shared().get<TXSDJZ>();
    connect(m_stages, &PhotoOrderStages::checkoutRequested, this,
            [this, checkout](OrderStage stage, const Decimal& due) {
                // Without a checkout window the request ends here: nothing is confirmed and no
                // payment reaches the stages.
                if (!checkout)
                    return;
                // Set before openFor(), so that a confirmation sent while that call is still
                // running is accepted.
                m_awaitingCheckout = true;
                checkout->openFor(stage, due);
            });
    if (checkout) {
        // The checkout window is shared, so its signal reaches each order window connected to it.
        // The flag lets only the window that asked act on the payment.
        connect(checkout, &TXSDJZ::confirmed, this,
                [this](OrderStage stage, const StagePayment& payment) {
                    if (!m_awaitingCheckout)
                        return; // another window's checkout
                    // Cleared before the payment is handed on. If confirmCheckout() leads to
                    // another checkout request, the flag set by that request is then not wiped
                    // out.
                    m_awaitingCheckout = false;
                    m_stages->confirmCheckout(stage, payment);
                    refresh();
                });
    }

    connect(m_appoint, &QPushButton::clicked, this,
            [this] { runStage([this] { return m_stages->approveAppointment(); }); });
    connect(m_cancelAppointment, &QPushButton::clicked, this,
            [this] { runStage([this] { return m_stages->cancelAppointment(); }); });
    connect(m_pickup, &QPushButton::clicked, this,
            [this] { runStage([this] { return m_stages->confirmPickup(); }); });
    connect(m_reversePickup, &QPushButton::clicked, this,
            [this] { runStage([this] { return m_stages->reversePickup(); }); });
    connect(m_complete, &QPushButton::clicked, this,
            [this] { runStage([this] { return m_stages->complete(true); }); });
    connect(m_uncomplete, &QPushButton::clicked, this,
            [this] { runStage([this] { return m_stages->complete(false); }); });
    // Sets the buttons and m_locked for the first time. It must follow the buttonsChanged
    // connection, or showStages() would miss this first report.
    m_stages->refreshButtons();
}

void Txsd::wirePrinting()
{
    // Gives a print button its common behaviour: nothing without a document, otherwise print and
    // refresh whatever the result. The function is moved into the slot because it has to outlive
    // this method. The settings button is connected separately, as it needs no document.
    auto printWith = [this](QPushButton* b, std::function<bool()> print) {
        connect(b, &QPushButton::clicked, this, [this, print = std::move(print)] {
            if (!form().hasDocument())
                return;
            print();
            refresh();
        });
    };
    printWith(m_printOrder, [this] { return m_printing->fullPrint(); });
    using Sheet = PhotoOrderPrinting::Sheet;
    printWith(m_printProcess, [this] { return m_printing->printSheet(Sheet::Process); });
    printWith(m_printAppointment, [this] { return m_printing->printSheet(Sheet::Appointment); });
    printWith(m_printPickup, [this] { return m_printing->printSheet(Sheet::Pickup); });
    // The print options are part of the system settings window (not modal).
    connect(m_printSettings, &QPushButton::clicked, this,
            [this] { host().runCommand(QStringLiteral("systemSettings")); });
}

void Txsd::printRequested()
{
    m_printing->toolbarPrint();
    refresh();
}

void Txsd::designRequested()
{
    host().templateSettings().showFor(m_printing->designCodes(), form().reportData());
}

void Txsd::deleteRequested()
{
    // Deletion goes through the stages like an approval, so their deleteOrder() decides whether
    // and how the order is removed.
    runStage([this] { return m_stages->deleteOrder(); });
}

void Txsd::approvalRequested(bool approve)
{
    // Reached by the frame's button pair, and so also by "/", which clicks the button. Here
    // approveShooting() gets no print request and uses its default, whereas F5 and F6 pass one
    // explicitly.
    runStage([this, approve] {
        return approve ? m_stages->approveShooting() : m_stages->cancelShooting();
    });
}

// The common path of the stage actions. The action's result is deliberately not used: after a
// refusal too, the refresh brings the boxes back in line with the form.
void Txsd::runStage(const std::function<bool()>& action)
{
    if (!form().hasDocument())
        return;
    action();
    refresh();
}

void Txsd::collectNextDue()
{
    if (!form().hasDocument())
        return;
    // The stages name the next step with something to collect. An empty result means there is
    // none, and F4 then does nothing.
    const std::optional<OrderStage> stage = m_stages->nextDueStage();
    if (!stage)
        return;
    switch (*stage) {
    case OrderStage::Appointment:
        runStage([this] { return m_stages->approveAppointment(); });
        break;
    case OrderStage::Shooting:
        runStage([this] { return m_stages->approveShooting(); });
        break;
    case OrderStage::Pickup:
        runStage([this] { return m_stages->confirmPickup(); });
        break;
    }
}

// --- The order, the customer, the products ---------------------------------------------

void Txsd::newRequested()
{
    newOrder();
}

void Txsd::newOrder()
{
    // When no order could be started, the package list and m_pointsShown stay as they were and the
    // window shows whatever the form holds.
    if (!rules().newOrder(form())) {
        refresh();
        return;
    }
    {
        // Keeps the list silent while it is refilled. The braces end the blocking before refresh()
        // runs.
        const QSignalBlocker quiet(m_packages);
        m_packages->clear();
        // No value means that no packages are set up, and the placeholder says so; a list, even an
        // empty one, keeps the usual prompt.
        if (const std::optional<QStringList> names = rules().packageNames(form())) {
            m_packages->addItems(*names);
            m_packages->setPlaceholderText(u("套系选择"));
        } else {
            m_packages->setPlaceholderText(u("您没有设置套系"));
        }
        // Adding entries may select the first one. With -1 nothing is chosen and the placeholder
        // text is visible.
        m_packages->setCurrentIndex(-1);
    }
    // Must come before refresh(): headerShown() sets the flag again if the new order already
    // carries points.
    m_pointsShown = false;
    refresh();
    customerShown(true);
    // For a new document the focus moves on from the name box, where customerShown() may have put
    // it, to the customer code or to quick select, as the rules choose.
    if (!form().isNewDocument())
        return;
    if (rules().focusCustomerOnNew(form()))
        counterpartCodeBox()->setFocus();
    else
        quickSelectBox()->setFocus();
}

void Txsd::counterpartTyped(const QString& code)
{
    const SalesLineRules::CustomerLookup lookup = rules().customerEntered(form(), code);
    // When the code fits several customers, the picker opens with the typed text as its search.
    // Its choice is read back from the header's KHBM and then treated like any other pick; if it
    // is cancelled, the header stays as customerEntered() left it.
    if (lookup.result == SalesLineRules::CustomerLookup::Result::Several) {
        refresh();
        Txzkh* picker = host().shared().get<Txzkh>();
        if (picker && picker->choose(QStringLiteral("TXSD"), code.trimmed()))
            rules().customerPicked(form(), form().headerText(QStringLiteral("KHBM")));
    }
    refresh();
    // An unknown code sends the cursor back to the code box for another try. In the other cases a
    // walk-in's name is offered for typing.
    if (lookup.result == SalesLineRules::CustomerLookup::Result::NotFound)
        counterpartCodeBox()->setFocus();
    else
        customerShown(true);
}

void Txsd::counterpartPickRequested()
{
    Txzkh* picker = host().shared().get<Txzkh>();
    if (!picker || !form().hasDocument())
        return;
    if (picker->choose(QStringLiteral("TXSD")))
        rules().customerPicked(form(), form().headerText(QStringLiteral("KHBM")));
    refresh();
    customerShown(true);
}

void Txsd::addCustomer()
{
    // If the dialog is left without adding a member, the order's customer stays unchanged.
    TTJKH* dialog = host().shared().get<TTJKH>();
    if (!dialog || !form().hasDocument() || !dialog->addMember())
        return;
    // The new member's code, looked up as if it had been picked.
    rules().customerPicked(form(), dialog->addedMemberCode());
    refresh();
    customerShown(true);
}

// Handles the text in three steps, and the order matters: empty text opens the product picker,
// text the rules accept as a quantity goes to the current line, and anything else is searched as a
// product. Text taken as a quantity never reaches the search.
void Txsd::quickSelectRequested(const QString& text)
{
    QLineEdit* box = quickSelectBox();
    if (!form().hasDocument() || !box->isEnabled())
        return;
    if (text.isEmpty()) {
        // The picker's choice goes into the current line: a blank one when
        // the order already has lines.
        if (form().lines().rowCount() > 0)
            form().lines().setCurrentRow(form().insertLine());
        pickProduct();
        return;
    }
    if (rules().quickQuantity(form(), form().lines().currentRow(), text)) {
        box->clear();
        refresh();
        return;
    }
    runQuickSelect(text);
}

void Txsd::productPickRequested()
{
    // Unlike the empty quick select, this inserts no blank line first, so the picker opens with
    // the current line as it is.
    pickProduct();
}

void Txsd::pickProduct()
{
    openProductPicker();
    refresh();
}

// --- Keys --------------------------------------------------------------------------------

bool Txsd::documentKey(QKeyEvent* key, const KeyPlace&)
{
    // Keys on the number pad carry an extra modifier that must not count. Ctrl, Alt or Shift still
    // do, so Shift+F1, for example, starts no new order. Returning true means the key is used up.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (key->key()) {
        case Qt::Key_F1:
            newOrder();
            return true;
        case Qt::Key_F2:
            if (mayPickCounterpart())
                counterpartPickRequested();
            // The key is used up even when no customer may be picked, so it does not go on to the
            // frame or the focused box. The other function keys here work the same way.
            return true;
        case Qt::Key_F3:
            if (quickSelectBox()->isEnabled())
                quickSelectBox()->setFocus();
            return true;
        case Qt::Key_F4:
            collectNextDue();
            return true;
        case Qt::Key_F5:
        case Qt::Key_F6: {
            const auto request = key->key() == Qt::Key_F5
                                     ? PhotoOrderStages::PrintRequest::Print
                                     : PhotoOrderStages::PrintRequest::DoNotPrint;
            // Calls the stage directly because a click could not carry the print request. A
            // disabled button would ignore a click by itself; this call would not, so the test is
            // needed.
            if (m_shoot->isEnabled())
                runStage([this, request] { return m_stages->approveShooting(request); });
            return true;
        }
        case Qt::Key_F7:
            if (m_pickup->isEnabled())
                m_pickup->click();
            return true;
        case Qt::Key_F8:
            // No right is checked here: the employee's code is passed on, and the stages decide
            // whether the drawer opens.
            m_stages->openDrawerKey(form().dataModule().login().employeeCode);
            return true;
        default:
            break;
        }
    }
    // "/" and "*" typed without Shift are the window's, in every box.
    if (!(key->modifiers() & Qt::ShiftModifier)) {
        // Comparing the text covers both the main keyboard and the number pad. The key is used up
        // even while the button is disabled, so an unshifted "/" cannot be typed into any box of
        // this window, the memo included.
        if (key->text() == QLatin1String("/")) {
            if (m_shoot->isEnabled())
                m_shoot->click();
            return true;
        }
        // Swallows the number pad's "*". On a US keyboard the main one is Shift+8, which the test
        // above lets through as ordinary typing.
        if (key->text() == QLatin1String("*"))
            return true;
    }
    return false;
}
