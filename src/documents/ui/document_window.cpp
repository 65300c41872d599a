#include "documents/ui/document_window.h"

#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/row_navigator.h"
#include "foundation/ui/window_host.h"
#include "masterdata/product_choice.h"
#include "reports/ui/tgg_dj.h"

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
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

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

} // namespace

DocumentWindow::DocumentWindow(WindowHost& main, std::unique_ptr<DocumentRules> rules,
                               DocumentType type, Tags tags, DocumentPickers pickers,
                               QWidget* parent)
    : QWidget(parent), m_dialogs(this), m_main(main), m_tags(std::move(tags)),
      m_pickers(std::move(pickers))
{
    setObjectName(type.windowClass);
    setWindowTitle(type.caption);
    m_form = std::make_unique<DocumentForm>(main.dataModule(), m_dialogs, std::move(type),
                                            std::move(rules));
    m_shown = std::make_unique<RowFilterModel>(&m_form->lines());
    build();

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
    showApproval(false);
    showDocument();
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::build()
{
    const DocumentType& type = m_form->type();

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    auto* newButton = toolButton(this, u("新增[&A]"), "ToolButton_xz");
    auto* saveButton = toolButton(this, u("保存[&S]"), "ToolButton_bc");
    auto* deleteButton = toolButton(this, u("删除[&D]"), "ToolButton_sc");
    auto* designButton = toolButton(this, u("设计[&J]"), "ToolButton_sj");
    auto* printButton = toolButton(this, u("打印[&P]"), "ToolButton_dy");
    auto* exitButton = toolButton(this, u("退出[&E]"), "ToolButton_tc");
    for (QToolButton* b :
         {newButton, saveButton, deleteButton, designButton, printButton, exitButton})
        toolbar->addWidget(b);
    toolbar->addStretch();

    // Header panel.
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("Panel_header"));
    header->setFrameShape(QFrame::StyledPanel);
    m_headerGrid = new QGridLayout(header);
    m_number = new QLineEdit(header);
    m_number->setObjectName(QStringLiteral("Edit_id"));
    m_number->setMaxLength(16);
    m_date = new QDateEdit(header);
    m_date->setObjectName(QStringLiteral("RQ"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_handler = new QComboBox(header);
    m_handler->setObjectName(QStringLiteral("JBR"));
    m_handler->setMinimumWidth(110);
    m_maker = new QLineEdit(header);
    m_maker->setObjectName(QStringLiteral("zdr"));
    m_maker->setReadOnly(true);
    m_remark = new QPlainTextEdit(header);
    m_remark->setObjectName(QStringLiteral("DBMemo1"));
    m_remark->setFixedHeight(48);
    m_remark->setTabChangesFocus(true);

    m_headerGrid->addWidget(new QLabel(u("单    号："), header), 0, 0);
    m_headerGrid->addWidget(m_number, 0, 1);
    m_headerGrid->addWidget(new QLabel(u("日期："), header), 0, 2);
    m_headerGrid->addWidget(m_date, 0, 3);
    int column = 4;
    if (type.counterpart) {
        m_counterpartCode = new QLineEdit(header);
        m_counterpartCode->setObjectName(QStringLiteral("KHBM"));
        m_counterpartCode->setMaxLength(50);
        m_counterpartButton = new QToolButton(header);
        m_counterpartButton->setObjectName(QStringLiteral("khxz"));
        m_counterpartButton->setText(QStringLiteral("..."));
        m_counterpartName = new QLineEdit(header);
        m_counterpartName->setObjectName(QStringLiteral("KHMC"));
        m_counterpartName->setReadOnly(true);
        m_counterpartName->setStyleSheet(QStringLiteral("background: #e8e8e8;"));
        auto* box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(m_counterpartCode, 1);
        box->addWidget(m_counterpartButton);
        box->addWidget(m_counterpartName, 2);
        m_headerGrid->addWidget(new QLabel(m_tags.counterpartLabel, header), 0, column++);
        m_headerGrid->addLayout(box, 0, column++);
    }
    m_headerGrid->addWidget(new QLabel(u("经办人："), header), 1, 0);
    m_headerGrid->addWidget(m_handler, 1, 1);
    m_headerGrid->addWidget(new QLabel(u("制单人："), header), 1, 2);
    m_headerGrid->addWidget(m_maker, 1, 3);
    m_headerGrid->addWidget(new QLabel(u("备注："), header), 1, 4);
    m_headerGrid->addWidget(m_remark, 1, 5, 1, qMax(1, column - 5));

    // Product panel.
    m_productPanel = new QHBoxLayout;
    m_productLabel = new QLabel(u("选择商品："), this);
    m_quick = new QLineEdit(this);
    m_quick->setObjectName(QStringLiteral("TXMXZ"));
    m_quick->setMinimumWidth(160);
    m_quickButton = new QPushButton(u("选择商品"), this);
    m_quickButton->setObjectName(QStringLiteral("BitBtn1"));
    m_quickButton->setAutoDefault(false);
    m_quickHint = new QLabel(u("可直接输入编码、条码、简拼进行方便选择！"), this);
    m_quickHint->setStyleSheet(QStringLiteral("color: #7a4b00;"));
    m_productPanel->addWidget(m_productLabel);
    m_productPanel->addWidget(m_quick);
    m_productPanel->addWidget(m_quickButton);
    m_productPanel->addWidget(m_quickHint);
    m_productPanel->addStretch();
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(m_shown.get());
    m_grid->routeMessagesTo(m_dialogs);
    m_navigator = new RowNavigator(m_grid, RowNavigator::All, this);
    m_productPanel->addWidget(m_navigator);

    // Bottom panel.
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("Panel_bottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    m_bottom = new QHBoxLayout;
    bottomLayout->addLayout(m_bottom);
    bottomLayout->addStretch();
    m_approve = new QPushButton(u("审核通过"), bottom);
    m_approve->setObjectName(QStringLiteral("BitBtn_sh"));
    m_unapprove = new QPushButton(u("取消审核"), bottom);
    m_unapprove->setObjectName(QStringLiteral("BitBtn_fsh"));
    for (QPushButton* b : {m_approve, m_unapprove}) {
        b->setAutoDefault(false);
        b->setMinimumSize(96, 34);
        bottomLayout->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addWidget(header);
    layout->addLayout(m_productPanel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(bottom);

    // Enter moves on and Ctrl+Up/Down step, before the controls see the key.
    for (QWidget* w : {static_cast<QWidget*>(m_number), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_handler), static_cast<QWidget*>(m_remark),
                       static_cast<QWidget*>(m_quick)})
        w->installEventFilter(this);
    if (m_counterpartCode)
        m_counterpartCode->installEventFilter(this);

    DocumentForm* form = m_form.get();
    connect(newButton, &QToolButton::clicked, this, [this] { newRequested(); });
    connect(saveButton, &QToolButton::clicked, form, &DocumentForm::save);
    connect(deleteButton, &QToolButton::clicked, form, &DocumentForm::deleteDocument);
    connect(designButton, &QToolButton::clicked, this, [this] {
        m_main.templateSettings().showFor({m_form->type().templateCode}, m_form->reportData());
    });
    connect(printButton, &QToolButton::clicked, form, &DocumentForm::print);
    connect(exitButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_approve, &QPushButton::clicked, this, [this] { approvalRequested(true); });
    connect(m_unapprove, &QPushButton::clicked, this, [this] { approvalRequested(false); });

    connect(m_number, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_form->setNumber(text);
    });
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
        if (text.size() > limit) {
            text.truncate(limit);
            m_remark->setPlainText(text);
            m_remark->moveCursor(QTextCursor::End);
        }
        m_form->setHeader(QStringLiteral("BZ"), text);
    });
    if (m_counterpartCode) {
        connect(m_counterpartCode, &QLineEdit::editingFinished, this, [this] {
            const QString code = m_counterpartCode->text().trimmed();
            const auto& spec = *m_form->type().counterpart;
            if (code != m_form->headerText(spec.codeColumn))
                counterpartTyped(code);
        });
        connect(m_counterpartButton, &QToolButton::clicked, this, [this] {
            if (m_pickers.counterpart)
                m_pickers.counterpart(m_tags.counterpart);
        });
    }
    connect(m_quickButton, &QPushButton::clicked, this, &DocumentWindow::runQuickSelect);
    connect(m_grid, &DataGrid::ellipsisClicked, this, [this](int row, int) {
        m_form->lines().setCurrentRow(row);
        if (m_pickers.products)
            m_pickers.products(m_tags.products);
    });

    connect(m_navigator, &RowNavigator::insertRequested, this, [this] {
        m_form->insertLine(); // appended, not inserted at the cursor
        m_grid->setFocus();
    });
    connect(m_navigator, &RowNavigator::deleteRequested, this,
            [this] { m_form->deleteLine(m_form->lines().currentRow()); });
}

void DocumentWindow::newRequested()
{
    m_form->newDocument();
    if (m_form->type().focusCounterpartOnNew && m_counterpartCode)
        m_counterpartCode->setFocus();
}

void DocumentWindow::counterpartTyped(const QString& code)
{
    if (!m_form->counterpartEntered(code))
        m_counterpartCode->setFocus();
}

void DocumentWindow::setProductPanelCaptions(const QString& label, const QString& button)
{
    m_productLabel->setText(label);
    m_quickButton->setText(button);
}

void DocumentWindow::hideProductSelection()
{
    for (QWidget* w : {static_cast<QWidget*>(m_productLabel), static_cast<QWidget*>(m_quick),
                       static_cast<QWidget*>(m_quickButton), static_cast<QWidget*>(m_quickHint)})
        w->hide();
}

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
    m_bottom->addWidget(caption);
    m_bottom->addWidget(box);
    m_bottom->addSpacing(10);
    return box;
}

void DocumentWindow::openNumber(const QString& number)
{
    m_number->setText(number);
}

void DocumentWindow::showDocument()
{
    m_showing = true;
    const DocumentForm& f = *m_form;
    if (m_number->text() != f.number())
        m_number->setText(f.number());
    const QDate day = f.header(QStringLiteral("RQ")).toDate();
    m_date->setDate(day.isValid() ? day : QDate::currentDate());
    if (const auto& spec = f.type().counterpart) {
        m_counterpartCode->setText(f.headerText(spec->codeColumn));
        m_counterpartName->setText(f.headerText(spec->nameColumn));
    }
    QStringList items = f.handlers();
    const QString handler = f.headerText(QStringLiteral("JBR"));
    if (!handler.isEmpty() && !items.contains(handler))
        items.prepend(handler);
    m_handler->clear();
    m_handler->addItems(items);
    m_handler->setCurrentIndex(items.indexOf(handler));
    m_maker->setText(f.headerText(QStringLiteral("ZDR")));
    if (m_remark->toPlainText() != f.headerText(QStringLiteral("BZ")))
        m_remark->setPlainText(f.headerText(QStringLiteral("BZ")));
    headerShown();
    m_showing = false;
}

void DocumentWindow::showApproval(bool approved)
{
    m_approve->setEnabled(!approved);
    m_unapprove->setEnabled(approved);
    if (m_counterpartCode) {
        m_counterpartCode->setEnabled(!approved);
        m_counterpartButton->setEnabled(!approved);
    }
    m_grid->setEditTriggers(approved ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked |
                                           QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed);
    m_quick->setEnabled(!approved);
    m_quickButton->setEnabled(!approved);
    m_navigator->setEditingEnabled(!approved);
    approvalShown(approved);
}

void DocumentWindow::runQuickSelect()
{
    const QString text = m_quick->text().trimmed();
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

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            if (watched == m_quick) // quick-select mode
                runQuickSelect();
            else
                focusNextChild();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
            key->modifiers() == Qt::ControlModifier) {
            m_form->stepNumber(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentWindow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        event->modifiers() == Qt::ControlModifier) {
        m_form->stepNumber(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DocumentWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // At the top left of the work area, filling it less 4 pixels each way.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->move(0, 0);
        sub->resize(m_main.workArea()->viewport()->size() - QSize(4, 4));
    }
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
    if (!m_form->canClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
