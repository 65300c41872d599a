/*
 * Builds the common window of the document types around one DocumentForm and keeps the two in
 * step. Edits in the boxes go to the form as numbers and header values; the form's signals come
 * back through showDocument() and showApproval(), which refill the boxes while m_showing mutes the
 * handlers. The constructor makes the form, the row model and the boxes in that order, and the
 * first show lays the boxes out, so a document can add its own in between. Key presses are caught
 * application-wide and go through frameKey() before the control sees them. Pickers answer later
 * through callbacks registered under the window's tags.
 */
#include "documents/ui/document_window.h"

#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/row_navigator.h"
#include "foundation/ui/window_host.h"
#include "masterdata/product_choice.h"
#include "reports/ui/tgg_dj.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The `&` in the text gives the button its Alt key, so "新增[&A]" answers to Alt+A. With NoFocus a
// click leaves the focus in the box being edited, and Tab passes the toolbar by.
QToolButton* toolButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(72, 30);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The modifiers are compared as a whole: Ctrl+Shift+Up does not count, nor does an arrow that Qt
// reports with the keypad modifier.
bool isNumberStep(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
           key->modifiers() == Qt::ControlModifier;
}

// A control a key types text into.
bool takesText(const QWidget* w)
{
    // Two levels are looked at because the widget handed in can be an inner part of the control:
    // the viewport of a memo has the memo as its parent. The first match decides, so a read-only
    // line edit gives false without a look at its parent.
    for (int level = 0; w && level < 2; ++level, w = w->parentWidget()) {
        if (const auto* line = qobject_cast<const QLineEdit*>(w))
            return !line->isReadOnly();
        if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w))
            return !memo->isReadOnly();
        if (const auto* text = qobject_cast<const QTextEdit*>(w))
            return !text->isReadOnly();
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            return !spin->isReadOnly();
        if (const auto* list = qobject_cast<const QComboBox*>(w))
            return list->isEditable();
    }
    return false;
}

} // namespace

/// The frame's one key handling: the keys of every control of the window
/// reach the window first (the document's keys, then the frame's), as the
/// window's own keys are meant to work in every box.
class DocumentWindow::Keys : public QObject
{
public:
    explicit Keys(DocumentWindow* window) : QObject(window), m_window(window)
    {
        // The filter sits on the application, so it sees the events of every window and has to
        // sort out its own. As a child of the window it is deleted with it, and Qt then drops the
        // filter.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            m_passed = nullptr; // the way of one key to the parents has ended
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // Dialogs and pop-ups are windows of their own: their keys are theirs.
        if (w != m_window && !m_window->isAncestorOf(w))
            return false;
        // A key the control leaves goes on to its parents: it is heard once,
        // from the control it went to.
        if (event == m_passed && m_passedTo && w != m_passedTo && w->isAncestorOf(m_passedTo))
            return false;
        const bool taken = m_window->frameKey(w, static_cast<QKeyEvent*>(event));
        // Qt hands an unaccepted key press to the parent widget as the same event object, so the
        // pointer is enough to recognise it. If a box in the header leaves a key, the header panel
        // and then the window get it next, and without this mark frameKey() would run again for
        // each of them. A taken key goes no further and needs no mark.
        m_passed = taken ? nullptr : event;
        m_passedTo = w;
        return taken;
    }

private:
    DocumentWindow* m_window;
    const QEvent* m_passed = nullptr;
    // Handling a key may delete the control it went to; the pointer then turns null and the
    // ancestor test is skipped.
    QPointer<QWidget> m_passedTo;
};

DocumentWindow::DocumentWindow(WindowHost& main, std::unique_ptr<DocumentRules> rules,
                               DocumentType type, Tags tags, DocumentPickers pickers,
                               QWidget* parent)
    : QWidget(parent), m_dialogs(this), m_main(main), m_tags(std::move(tags)),
      m_pickers(std::move(pickers))
{
    // The class name and caption are read before `type` is moved into the form; from there on the
    // type is reached through m_form->type().
    setObjectName(type.windowClass);
    setWindowTitle(type.caption);
    m_form = std::make_unique<DocumentForm>(main.dataModule(), m_dialogs, std::move(type),
                                            std::move(rules));
    // The row model stands on the form's lines and build() binds the grid to it, so form, model
    // and boxes have to be made in this order. The key filter follows because frameKey() uses the
    // grid and the quick-select box.
    m_shown = std::make_unique<RowFilterModel>(&m_form->lines());
    build();
    new Keys(this);

    connect(m_form.get(), &DocumentForm::documentChanged, this, &DocumentWindow::showDocument);
    connect(m_form.get(), &DocumentForm::approvalChanged, this, &DocumentWindow::showApproval);

    // The product pickers' choices for this window: the product picker's
    // code goes into the current line, the match list's into a new one.
    PickerCallers& callers = main.dataModule().pickerCallers();
    callers.connect(m_tags.products, this, [this](const QVariantMap& row) {
        const QString code = ProductChoice::code(row);
        if (ProductChoice::isNewLine(row)) {
            m_form->addProductLine(code);
            m_quick->clear();
            m_quick->setFocus();
            return;
        }
        // The picker answers some time after it was opened, so the target is the line that is
        // current now. Without a current line one is appended; a row still below zero means there
        // is nothing to fill and the choice is dropped.
        int current = m_form->lines().currentRow();
        if (current < 0)
            current = m_form->insertLine();
        if (current >= 0)
            m_form->setLineProduct(current, code);
    });
    if (m_form->type().counterpart)
        callers.connect(m_tags.counterpartPicker, m_tags.counterpart, this,
                        [this](const QVariantMap& row) {
                            m_form->setCounterpart(row.value(QStringLiteral("BM")).toString(),
                                                   row.value(QStringLiteral("MC")).toString());
                        });
    // The form's signals are connected only now, so the first state is shown by direct calls: not
    // approved, then whatever the form's header holds.
    showApproval(false);
    showDocument();
}

DocumentWindow::~DocumentWindow() = default;

// --- The frame's boxes ----------------------------------------------------------------

void DocumentWindow::build()
{
    const DocumentType& type = m_form->type();

    auto* newButton = toolButton(this, u("新增[&A]"), "ToolButton_xz");
    auto* saveButton = toolButton(this, u("保存[&S]"), "ToolButton_bc");
    auto* deleteButton = toolButton(this, u("删除[&D]"), "ToolButton_sc");
    auto* designButton = toolButton(this, u("设计[&J]"), "ToolButton_sj");
    m_printButton = toolButton(this, u("打印[&P]"), "ToolButton_dy");
    auto* exitButton = toolButton(this, u("退出[&E]"), "ToolButton_tc");

    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("Panel_header"));
    m_header->setFrameShape(QFrame::StyledPanel);
    m_number = new QLineEdit(m_header);
    m_number->setObjectName(QStringLiteral("Edit_id"));
    m_number->setMaxLength(16);
    m_date = new QDateEdit(m_header);
    m_date->setObjectName(QStringLiteral("RQ"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_handler = new QComboBox(m_header);
    m_handler->setObjectName(QStringLiteral("JBR"));
    m_handler->setMinimumWidth(110);
    m_maker = new QLineEdit(m_header);
    m_maker->setObjectName(QStringLiteral("zdr"));
    m_maker->setReadOnly(true);
    m_remark = new QPlainTextEdit(m_header);
    m_remark->setObjectName(QStringLiteral("DBMemo1"));
    m_remark->setFixedHeight(48);
    // Tab leaves the memo instead of typing a tab. Enter leaves it too, since frameKey() takes
    // that key before the memo gets it.
    m_remark->setTabChangesFocus(true);
    m_numberLabel = new QLabel(u("单    号："), m_header);
    m_dateLabel = new QLabel(u("日期："), m_header);
    if (type.counterpart) {
        m_counterpartCode = new QLineEdit(m_header);
        m_counterpartCode->setObjectName(QStringLiteral("KHBM"));
        m_counterpartCode->setMaxLength(50);
        m_counterpartButton = new QToolButton(m_header);
        m_counterpartButton->setObjectName(QStringLiteral("khxz"));
        m_counterpartButton->setText(QStringLiteral("..."));
        m_counterpartName = new QLineEdit(m_header);
        m_counterpartName->setObjectName(QStringLiteral("KHMC"));
        m_counterpartName->setReadOnly(true);
        m_counterpartName->setStyleSheet(QStringLiteral("background: #e8e8e8;"));
        m_counterpartLabel = new QLabel(m_tags.counterpartLabel, m_header);
    }
    m_handlerLabel = new QLabel(u("经办人："), m_header);
    m_makerLabel = new QLabel(u("制单人："), m_header);
    m_remarkLabel = new QLabel(u("备注："), m_header);

    m_productLabel = new QLabel(u("选择商品："), this);
    m_quick = new QLineEdit(this);
    m_quick->setObjectName(QStringLiteral("TXMXZ"));
    m_quick->setMinimumWidth(160);
    m_quickButton = new QPushButton(u("选择商品"), this);
    m_quickButton->setObjectName(QStringLiteral("BitBtn1"));
    m_quickButton->setAutoDefault(false);
    m_quickHint = new QLabel(u("可直接输入编码、条码、简拼进行方便选择！"), this);
    m_quickHint->setStyleSheet(QStringLiteral("color: #7a4b00;"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(m_shown.get());
    m_grid->routeMessagesTo(m_dialogs);
    m_navigator = new RowNavigator(m_grid, RowNavigator::All, this);

    m_bottomPanel = new QFrame(this);
    m_bottomPanel->setObjectName(QStringLiteral("Panel_bottom"));
    m_approve = new QPushButton(u("审核通过"), m_bottomPanel);
    m_approve->setObjectName(QStringLiteral("BitBtn_sh"));
    m_unapprove = new QPushButton(u("取消审核"), m_bottomPanel);
    m_unapprove->setObjectName(QStringLiteral("BitBtn_fsh"));
    for (QPushButton* b : {m_approve, m_unapprove}) {
        b->setAutoDefault(false);
        b->setMinimumSize(96, 34);
    }

    // What the buttons do: the hooks, which the frame's own answer by default.
    DocumentForm* form = m_form.get();
    connect(newButton, &QToolButton::clicked, this, [this] { newRequested(); });
    // Save has no hook of its own: the click goes straight to the form, unlike New, Delete,
    // Design, Print and the approval buttons.
    connect(saveButton, &QToolButton::clicked, form, &DocumentForm::save);
    connect(deleteButton, &QToolButton::clicked, this, [this] { deleteRequested(); });
    connect(designButton, &QToolButton::clicked, this, [this] { designRequested(); });
    connect(m_printButton, &QToolButton::clicked, this, [this] { printRequested(); });
    connect(exitButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_approve, &QPushButton::clicked, this, [this] { approvalRequested(true); });
    connect(m_unapprove, &QPushButton::clicked, this, [this] { approvalRequested(false); });

    // Each change of the text loads, so typing a number of five characters asks the form five
    // times. While showDocument() fills the box m_showing is set, and the number just shown is not
    // sent back as a new request.
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_form->setNumber(text);
    });
    // Here and in the handler and remark boxes m_showing matters for another reason: setHeader()
    // marks the document changed, so merely showing a stored document would otherwise leave it
    // with unsaved work.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (!m_showing)
            m_form->setHeader(QStringLiteral("RQ"), day);
    });
    connect(m_handler, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_form->setHeader(QStringLiteral("JBR"), text);
    });
    connect(m_remark, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        // The remark box holds what the column holds.
        const int limit = 50;
        QString text = m_remark->toPlainText();
        // setPlainText() sets off this handler again. With 60 characters pasted, the inner run
        // finds 50 and stores them; the outer run then moves the cursor, which setPlainText() had
        // put at the start, back to the end and stores the same 50 once more. The size counts
        // UTF-16 units, so a common Chinese character counts as one.
        if (text.size() > limit) {
            text.truncate(limit);
            m_remark->setPlainText(text);
            m_remark->moveCursor(QTextCursor::End);
        }
        m_form->setHeader(QStringLiteral("BZ"), text);
    });
    if (m_counterpartCode) {
        // editingFinished comes whenever the box loses the focus, also when nothing was typed. The
        // comparison with the header's code keeps that from starting another lookup; a box that
        // was cleared differs from the header and does go on. Setting the text from showDocument()
        // does not emit this signal, so m_showing is not asked.
        connect(m_counterpartCode, &QLineEdit::editingFinished, this, [this] {
            const QString code = m_counterpartCode->text().trimmed();
            const auto& spec = *m_form->type().counterpart;
            if (code != m_form->headerText(spec.codeColumn))
                counterpartTyped(code);
        });
        connect(m_counterpartButton, &QToolButton::clicked, this,
                [this] { counterpartPickRequested(); });
    }
    connect(m_quickButton, &QPushButton::clicked, this,
            [this] { quickSelectRequested(m_quick->text().trimmed()); });
    connect(m_grid, &DataGrid::ellipsisClicked, this, [this](int row, int) {
        // The clicked row becomes current before the picker opens, because the picker's answer is
        // put into the current line.
        m_form->lines().setCurrentRow(row);
        productPickRequested();
    });
    connect(m_navigator, &RowNavigator::insertRequested, this, [this] {
        m_form->insertLine(); // appended, not inserted at the cursor
        m_grid->setFocus();
    });
    connect(m_navigator, &RowNavigator::deleteRequested, this,
            [this] { m_form->deleteLine(m_form->lines().currentRow()); });

    // The toolbar, the panels and the grid, top to bottom; the document's
    // hooks fill them when the window is first shown.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_toolbar = new QHBoxLayout;
    m_toolbar->setSpacing(2);
    for (QToolButton* b :
         {newButton, saveButton, deleteButton, designButton, m_printButton, exitButton})
        m_toolbar->addWidget(b);
    layout->addLayout(m_toolbar);
    layout->addWidget(m_header);
    // An empty place above the grid, filled by arrangeProducts() at the first show. The grid below
    // it takes all spare height through its stretch of 1.
    m_productRows = new QVBoxLayout;
    layout->addLayout(m_productRows);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_bottomPanel);
}

// Assembling comes before the base call, so the layouts are complete when Qt works out sizes and
// shows the children. Hiding a window that was not shown yet leaves it unassembled.
void DocumentWindow::setVisible(bool visible)
{
    // The document's constructor has made its boxes by now.
    if (visible)
        assemble();
    QWidget::setVisible(visible);
}

// Runs once, at the first show. The counterpart and quick-select layouts made here have no owner
// until an arrange hook adds them to a parent layout, so an override has to place them itself or
// call the frame's version. For a type without a counterpart the layout stays null, which
// arrangeHeader() tests.
void DocumentWindow::assemble()
{
    if (m_assembled)
        return;
    m_assembled = true;
    QHBoxLayout* counterpart = nullptr;
    if (m_counterpartCode) {
        counterpart = new QHBoxLayout;
        counterpart->setSpacing(2);
        counterpart->addWidget(m_counterpartCode, 1);
        counterpart->addWidget(m_counterpartButton);
        counterpart->addWidget(m_counterpartName, 2);
    }
    HeaderBoxes header{*m_toolbar,         *new QGridLayout(m_header),
                       m_numberLabel,      m_number,
                       m_dateLabel,        m_date,
                       m_counterpartLabel, counterpart,
                       m_handlerLabel,     m_handler,
                       m_makerLabel,       m_maker,
                       m_remarkLabel,      m_remark};
    arrangeHeader(header);
    m_toolbar->addStretch(); // what the document added stays by the buttons

    auto* quickRow = new QHBoxLayout;
    quickRow->addWidget(m_productLabel);
    quickRow->addWidget(m_quick);
    quickRow->addWidget(m_quickButton);
    quickRow->addWidget(m_quickHint);
    quickRow->addStretch();
    quickRow->addWidget(m_navigator);
    ProductBoxes productBoxes{*m_productRows, quickRow};
    arrangeProducts(productBoxes);

    BottomBoxes bottom{*new QHBoxLayout(m_bottomPanel), m_approve, m_unapprove};
    arrangeBottom(bottom);
}

void DocumentWindow::arrangeHeader(HeaderBoxes& h)
{
    h.grid.addWidget(h.numberLabel, 0, 0);
    h.grid.addWidget(h.number, 0, 1);
    h.grid.addWidget(h.dateLabel, 0, 2);
    h.grid.addWidget(h.date, 0, 3);
    int column = 4;
    if (h.counterpart) {
        h.grid.addWidget(h.counterpartLabel, 0, column++);
        h.grid.addLayout(h.counterpart, 0, column++);
    }
    h.grid.addWidget(h.handlerLabel, 1, 0);
    h.grid.addWidget(h.handler, 1, 1);
    h.grid.addWidget(h.makerLabel, 1, 2);
    h.grid.addWidget(h.maker, 1, 3);
    h.grid.addWidget(h.remarkLabel, 1, 4);
    // The remark starts in column 5. With a counterpart `column` has reached 6 and the span is 6 -
    // 5 = 1; without one it is still 4, and qMax() lifts 4 - 5 = -1 to 1. A span of -1 would tell
    // the grid layout to stretch the box to the right edge.
    h.grid.addWidget(h.remark, 1, 5, 1, qMax(1, column - 5));
}

void DocumentWindow::arrangeProducts(ProductBoxes& products)
{
    products.rows.addLayout(products.quickRow);
}

// The document's own boxes stand at the left in the order they were added, the approval buttons at
// the right behind the stretch. Entries from addBottomWidget() carry no caption. Adding the row to
// the panel's layout also makes the panel the parent of these widgets, which were created under
// the window.
void DocumentWindow::arrangeBottom(BottomBoxes& bottom)
{
    auto* boxes = new QHBoxLayout;
    for (const auto& [caption, widget] : std::as_const(m_bottomBoxes)) {
        if (caption)
            boxes->addWidget(caption);
        boxes->addWidget(widget);
        boxes->addSpacing(10);
    }
    bottom.row.addLayout(boxes);
    bottom.row.addStretch();
    bottom.row.addWidget(bottom.approve);
    bottom.row.addWidget(bottom.unapprove);
}

QSize DocumentWindow::openingSize(const QSize& workArea) const
{
    // Four pixels less each way: a work area of 1280 by 720 opens the window at 1276 by 716.
    return workArea - QSize(4, 4);
}

QWidget* DocumentWindow::headerPanel() const
{
    return m_header;
}

QWidget* DocumentWindow::bottomPanel() const
{
    return m_bottomPanel;
}

// An empty hint keeps the standard one, while label and button text are replaced even by empty
// texts.
void DocumentWindow::setProductPanelCaptions(const QString& label, const QString& button,
                                             const QString& hint)
{
    m_productLabel->setText(label);
    m_quickButton->setText(button);
    if (!hint.isEmpty())
        m_quickHint->setText(hint);
}

// Qt keeps an explicitly hidden child hidden when its parent is shown, so this works before the
// first show as well. The line navigator shares the row and stays visible.
void DocumentWindow::hideProductSelection()
{
    for (QWidget* w : {static_cast<QWidget*>(m_productLabel), static_cast<QWidget*>(m_quick),
                       static_cast<QWidget*>(m_quickButton), static_cast<QWidget*>(m_quickHint)})
        w->hide();
}

// Has to be called before the window is first shown: arrangeBottom() goes through the list once,
// and a box added later gets no place in the layout. The window owns the box; the caller keeps the
// pointer only to fill or read it.
QLineEdit* DocumentWindow::addAmountBox(const QString& label, const char* objectName, bool editable)
{
    auto* caption = new QLabel(label, this);
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setReadOnly(!editable);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMaximumWidth(130);
    QFont font = box->font();
    font.setPixelSize(18);
    font.setBold(true);
    box->setFont(font);
    caption->setFont(font);
    m_bottomBoxes.append({caption, box});
    return box;
}

void DocumentWindow::addBottomWidget(QWidget* widget)
{
    m_bottomBoxes.append({nullptr, widget});
}

void DocumentWindow::setPrintEnabled(bool enabled)
{
    m_printButton->setEnabled(enabled);
}

// False for a type without a counterpart, and for an approved document, whose button showLocked()
// has disabled.
bool DocumentWindow::mayPickCounterpart() const
{
    return m_counterpartButton && m_counterpartButton->isEnabled();
}

// --- What the buttons do by default ---------------------------------------------------

void DocumentWindow::newRequested()
{
    m_form->newDocument();
    if (m_form->type().focusCounterpartOnNew && m_counterpartCode)
        m_counterpartCode->setFocus();
}

void DocumentWindow::deleteRequested()
{
    m_form->deleteDocument();
}

void DocumentWindow::designRequested()
{
    m_main.templateSettings().showFor({m_form->type().templateCode}, m_form->reportData());
}

void DocumentWindow::printRequested()
{
    m_form->print();
}

void DocumentWindow::quickSelectRequested(const QString& text)
{
    runQuickSelect(text);
}

void DocumentWindow::productPickRequested()
{
    openProductPicker();
}

void DocumentWindow::counterpartPickRequested()
{
    openCounterpartPicker();
}

// A refused code brings the focus back to the box, which the user was just leaving, so that it can
// be corrected.
void DocumentWindow::counterpartTyped(const QString& code)
{
    if (!m_form->counterpartEntered(code))
        m_counterpartCode->setFocus();
}

// After a single match the box is emptied and keeps the focus, ready for the next barcode. Several
// matches open the match list, whose choice returns through the callback registered in the
// constructor. With no match the text stays for correcting; the form has told the user.
void DocumentWindow::runQuickSelect(const QString& text)
{
    if (text.isEmpty() || !m_form->hasDocument())
        return;
    const DocumentForm::QuickSelect result = m_form->quickSelect(text);
    if (result.result == DocumentForm::QuickSelect::Result::Added) {
        m_quick->clear();
        m_quick->setFocus();
    } else if (result.result == DocumentForm::QuickSelect::Result::Several && m_pickers.matches) {
        m_pickers.matches(m_tags.products, text, m_form->quickSelectInStockOnly());
    }
}

void DocumentWindow::openProductPicker()
{
    if (m_pickers.products)
        m_pickers.products(m_tags.products);
}

void DocumentWindow::openCounterpartPicker()
{
    if (m_pickers.counterpart)
        m_pickers.counterpart(m_tags.counterpart);
}

// Loading is a side effect of the box's textChanged signal. Qt does not emit it for an unchanged
// text, so opening the number already shown does not load it again.
void DocumentWindow::openNumber(const QString& number)
{
    m_number->setText(number);
}

// --- Keys ---------------------------------------------------------------------------------

bool DocumentWindow::documentKey(QKeyEvent* key, const KeyPlace& place)
{
    Q_UNUSED(key);
    Q_UNUSED(place);
    return false;
}

// True means the key is used up and the control does not get it. The order is Enter, the
// document's keys, then number stepping, so a document may claim Ctrl+Up for itself. In the grid
// Ctrl+Up and Ctrl+Down are left to the grid.
bool DocumentWindow::frameKey(QWidget* target, QKeyEvent* key)
{
    KeyPlace place;
    place.widget = target;
    place.grid = target == m_grid || m_grid->isAncestorOf(target);
    place.textBox = takesText(target);
    if (isEnter(key)) {
        // In the grid Enter moves to the next cell (the grid's own).
        if (place.grid)
            return false;
        if (target == m_quick) // quick-select mode
            quickSelectRequested(m_quick->text().trimmed());
        else
            focusNextChild();
        return true;
    }
    if (documentKey(key, place))
        return true;
    if (isNumberStep(key) && !place.grid) {
        m_form->stepNumber(key->key() == Qt::Key_Up ? 1 : -1);
        return true;
    }
    return false;
}

// --- Showing the document ---------------------------------------------------------------

void DocumentWindow::showDocument()
{
    m_showing = true;
    const DocumentForm& f = *m_form;
    // The text is set only when it differs, because setText() moves the cursor to the end. Someone
    // correcting a digit in the middle of the number would lose the place at each reload. The
    // remark below is compared for the same reason.
    if (m_number->text() != f.number())
        m_number->setText(f.number());
    const QDate day = f.header(QStringLiteral("RQ")).toDate();
    // Today's date is only displayed when the header has none; with m_showing set it is not
    // written to the header.
    m_date->setDate(day.isValid() ? day : QDate::currentDate());
    if (const auto& spec = f.type().counterpart) {
        m_counterpartCode->setText(f.headerText(spec->codeColumn));
        m_counterpartName->setText(f.headerText(spec->nameColumn));
    }
    QStringList items = f.handlers();
    const QString handler = f.headerText(QStringLiteral("JBR"));
    // A stored handler who is not in the list is put in front, so that the box can show the name.
    // With the list A, B and the stored handler C the items become C, A, B and index 0 is chosen.
    // With no handler indexOf() normally gives -1 and the box stays blank.
    if (!handler.isEmpty() && !items.contains(handler))
        items.prepend(handler);
    m_handler->clear();
    m_handler->addItems(items);
    m_handler->setCurrentIndex(items.indexOf(handler));
    m_maker->setText(f.headerText(QStringLiteral("ZDR")));
    if (m_remark->toPlainText() != f.headerText(QStringLiteral("BZ")))
        m_remark->setPlainText(f.headerText(QStringLiteral("BZ")));
    // Runs before m_showing is cleared, so boxes of the frame that are set from here do not write
    // back either.
    headerShown();
    m_showing = false;
}

void DocumentWindow::showApproval(bool approved)
{
    m_approve->setEnabled(!approved);
    m_unapprove->setEnabled(approved);
    showLocked(approved);
    approvalShown(approved);
}

// Locks what an approval has used: the counterpart and the lines with their quick select. Date,
// handler and remark stay open, matching DocumentForm::bc(), which still saves such fields of an
// approved document.
void DocumentWindow::showLocked(bool locked)
{
    if (m_counterpartCode) {
        m_counterpartCode->setEnabled(!locked);
        m_counterpartButton->setEnabled(!locked);
    }
    m_grid->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
    m_quick->setEnabled(!locked);
    m_quickButton->setEnabled(!locked);
    m_navigator->setEditingEnabled(!locked);
}

void DocumentWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show places the window; later ones keep the position and size the user gave
    // it. Outside an MDI sub-window the cast gives null and the window is left as it is.
    if (m_placed)
        return;
    m_placed = true;
    // At the top left of the work area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->move(0, 0);
        sub->resize(openingSize(m_main.workArea()->viewport()->size()));
    }
}

// The exit button calls close() and so passes here too, with the same question. Ignoring the event
// keeps the window open.
void DocumentWindow::closeEvent(QCloseEvent* event)
{
    if (!m_form->canClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
