/*
 * Builds the one-row entry window in code and keeps its boxes in step with an
 * IncomeExpenseDocument. Number, date and remark go to the document on every change; item and
 * amount go when the box is left, on Enter or at closing. The document answers with
 * documentChanged, on which showDocument writes its values back into the boxes. While that runs,
 * m_showing stops the box signals from returning to the document as edits; item and amount are
 * compared with the document instead.
 */
#include "cash/ui/income_expense_window.h"

#include "documents/ui/single_row_window.h"
#include "foundation/data_module.h"
#include "foundation/picker_callers.h"
#include "foundation/ui/shared_windows.h"
#include "foundation/ui/window_host.h"
#include "masterdata/ui/txz_xm.h"
#include "reports/ui/tgg_dj.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

using single_row_window::toolButton;

} // namespace

IncomeExpenseWindow::IncomeExpenseWindow(WindowHost& host, IncomeExpenseDocument::Kind kind,
                                         QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_document(host.dataModule(), m_dialogs, kind)
{
    // The kind's parameters give the object name, the caption, the picker tag and the template
    // code, so income and expense share the rest of the constructor.
    const auto& p = m_document.parameters();
    setObjectName(p.windowClass);
    setWindowTitle(p.caption);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    auto* newButton = toolButton(this, "新增[&A]", "ToolButton_xz");
    auto* saveButton = toolButton(this, "保存[&S]", "ToolButton_bc");
    auto* exitButton = toolButton(this, "退出[&E]", "ToolButton_tc");
    auto* designButton = toolButton(this, "设计[&J]", "ToolButton_sj");
    auto* printButton = toolButton(this, "打印[&P]", "ToolButton_dy");
    auto* deleteButton = toolButton(this, "删除[&D]", "ToolButton_sc");
    for (QToolButton* b :
         {newButton, saveButton, exitButton, designButton, printButton, deleteButton})
        toolbar->addWidget(b);
    toolbar->addStretch();

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Edit_ID"));
    m_number->setMaxLength(16);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("RQ"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_item = new QLineEdit(this);
    m_item->setObjectName(QStringLiteral("XM"));
    m_item->setMaxLength(50);
    m_itemButton = new QToolButton(this);
    m_itemButton->setObjectName(QStringLiteral("xmxz"));
    m_itemButton->setText(QStringLiteral("..."));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("JE"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("BZ"));
    m_remark->setTabChangesFocus(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(u("单号："), this), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel(u("日期："), this), 0, 2);
    fields->addWidget(m_date, 0, 3);
    auto* itemBox = new QHBoxLayout;
    itemBox->setSpacing(2);
    itemBox->addWidget(m_item, 1);
    itemBox->addWidget(m_itemButton);
    fields->addWidget(new QLabel(u("项目："), this), 1, 0);
    fields->addLayout(itemBox, 1, 1);
    auto* amountBox = new QHBoxLayout;
    amountBox->addWidget(m_amount, 1);
    amountBox->addWidget(new QLabel(u("元"), this));
    fields->addWidget(new QLabel(u("金额："), this), 1, 2);
    fields->addLayout(amountBox, 1, 3);
    fields->addWidget(new QLabel(u("备注："), this), 2, 0, Qt::AlignTop);
    fields->addWidget(m_remark, 2, 1, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(fields, 1);

    // A key press reaches the box with the focus before it reaches this window. The filter sees
    // Enter and the query key first, before a box can use them up.
    for (QWidget* w : {static_cast<QWidget*>(m_number), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_item), static_cast<QWidget*>(m_amount),
                       static_cast<QWidget*>(m_remark)})
        w->installEventFilter(this);

    connect(newButton, &QToolButton::clicked, this, [this] {
        m_document.newDocument();
        m_item->setFocus();
    });
    connect(saveButton, &QToolButton::clicked, &m_document, &IncomeExpenseDocument::save);
    connect(exitButton, &QToolButton::clicked, this, &QWidget::close);
    connect(designButton, &QToolButton::clicked, this, [this] {
        m_host.templateSettings().showFor({m_document.parameters().templateCode},
                                          m_document.reportData());
    });
    connect(printButton, &QToolButton::clicked, &m_document, &IncomeExpenseDocument::print);
    connect(deleteButton, &QToolButton::clicked, &m_document,
            &IncomeExpenseDocument::deleteDocument);

    // textChanged also fires for a setText from code, which is how openNumber gets a number
    // loaded. The m_showing test keeps showDocument's own writing out of it.
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_document.setNumber(text);
    });
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (!m_showing)
            m_document.setDate(day);
    });
    // Item and amount wait for editingFinished, so a half-typed amount such as "12." is not handed
    // to the document.
    connect(m_item, &QLineEdit::editingFinished, this, &IncomeExpenseWindow::takeItem);
    connect(m_amount, &QLineEdit::editingFinished, this, &IncomeExpenseWindow::takeAmount);
    connect(m_remark, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        QString text = m_remark->toPlainText();
        // The remark is held to 200 characters: of a pasted text of 230 the first 200 stay.
        // setPlainText fires textChanged again, so this handler runs once more inside itself with
        // the shortened text, which passes the test and ends there. It also puts the cursor at the
        // start, hence the move to the end.
        if (text.size() > 200) {
            text.truncate(200);
            m_remark->setPlainText(text);
            m_remark->moveCursor(QTextCursor::End);
        }
        m_document.setRemark(text);
    });
    connect(&m_document, &IncomeExpenseDocument::documentChanged, this,
            &IncomeExpenseWindow::showDocument);

    // The item picker's choice goes into the item box.
    const QString tag = p.windowClass;
    // The tag ties a choice made in the shared picker to this window; the button below passes the
    // same tag when it opens the picker. The chosen row's MC goes to the document and not straight
    // to the box.
    host.dataModule().pickerCallers().connect(tag, this, [this](const QVariantMap& row) {
        m_document.setItem(row.value(QStringLiteral("MC")).toString());
    });
    connect(m_itemButton, &QToolButton::clicked, this, [this, tag] {
        if (Txz_xm* picker = m_host.shared().get<Txz_xm>())
            picker->pick(tag, m_document.kind() == IncomeExpenseDocument::Kind::Income
                                  ? Txz_xm::Kind::Income
                                  : Txz_xm::Kind::Expense);
    });
    // The first filling comes after the connections but runs under m_showing, so it does not count
    // as input.
    showDocument();
}

void IncomeExpenseWindow::openNumber(const QString& number)
{
    // The document is not called here: the changed text fires textChanged, whose handler calls
    // setNumber. This works because m_showing is false outside showDocument.
    m_number->setText(number);
}

void IncomeExpenseWindow::showDocument()
{
    m_showing = true;
    // Rewriting equal text would throw the cursor to the end while the user is still typing a
    // number in the middle, so the box is written only when it differs.
    if (m_number->text() != m_document.number())
        m_number->setText(m_document.number());
    const QDate day = m_document.date();
    // QDateEdit ignores an invalid date and would keep showing the previous document's day, so
    // today stands in.
    m_date->setDate(day.isValid() ? day : QDate::currentDate());
    m_item->setText(m_document.item());
    // An amount of 12.5 shows as "12.50" and a missing one as an empty box. takeAmount compares
    // against this same format, so the two must be changed together.
    m_amount->setText(m_document.amount() ? m_document.amount()->format(QStringLiteral("#0.00"))
                                          : QString());
    QPalette palette = m_amount->palette();
    palette.setColor(QPalette::Text,
                     m_document.amountIsNegative() ? QColor(Qt::red) : QColor(Qt::black));
    m_amount->setPalette(palette);
    // Setting the same remark again would move the cursor to the start and drop the undo history
    // on every refresh.
    if (m_remark->toPlainText() != m_document.remark())
        m_remark->setPlainText(m_document.remark());
    m_showing = false;
}

void IncomeExpenseWindow::takeItem()
{
    // Leaving the box untouched must not count as an edit. The test also lets Enter, focus loss
    // and closing call this one after another without repeating an accepted value.
    if (m_item->text() != m_document.item())
        m_document.setItem(m_item->text());
}

void IncomeExpenseWindow::takeAmount()
{
    // The comparison is with the amount as displayed, not with its value. A box showing "12.50"
    // that was merely passed through is equal and is not parsed again, so decimals beyond the two
    // shown are not lost.
    const QString shown =
        m_document.amount() ? m_document.amount()->format(QStringLiteral("#0.00")) : QString();
    if (m_amount->text().trimmed() != shown)
        m_document.setAmount(m_amount->text());
}

bool IncomeExpenseWindow::shortcutKey(QKeyEvent* key)
{
    // Used by both the event filter and keyPressEvent; true means the key was handled and must go
    // no further.
    return single_row_window::receiptQueryKey(m_host, key);
}

bool IncomeExpenseWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (shortcutKey(key))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Moving on takes what was typed.
            if (watched == m_item)
                takeItem();
            else if (watched == m_amount)
                takeAmount();
            // Enter works like Tab. This holds for the remark box too, since it has the filter:
            // Enter leaves it instead of starting a new line.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IncomeExpenseWindow::keyPressEvent(QKeyEvent* event)
{
    if (!shortcutKey(event))
        QWidget::keyPressEvent(event);
}

void IncomeExpenseWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is placed at its first showing only; hiding and showing it again leaves it where
    // the user moved it.
    if (m_placed)
        return;
    m_placed = true;
    single_row_window::placeChild(this);
}

void IncomeExpenseWindow::closeEvent(QCloseEvent* event)
{
    // What is typed in the box with the focus counts before the question.
    takeItem();
    takeAmount();
    // canClose decides whether the window may go; ignoring the event keeps it open with its
    // contents.
    if (!m_document.canClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
