/*
 * Runs one employee's cash-up: it computes the figures for a date range, compares the expected
 * cash with the counted cash, and saves or prints the result. The first showEvent() fills the
 * employee list and calls employeeChosen(), which sets the dates and empties the boxes; compute()
 * then fills them. m_parts finds a box by column and m_methods by payment method. The typed count
 * lives in m_counted, and save(), print() and closeEvent() each pass it to m_cashUp before acting.
 */
#include "queries/ui/tjbjz.h"

#include "foundation/ui/window_host.h"
#include "queries/ui/report_window_parts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QLineEdit* figureBox(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

Tjbjz::Tjbjz(TDM_CS& dataModule, WindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_cashUp(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("Tjbjz"));
    setWindowTitle(ShiftCashUp::Title);

    auto* toolbar = new QHBoxLayout;
    auto tool = [this, toolbar](const char* name, const char* text) {
        return reportwindow::toolButton(this, toolbar, name, text);
    };
    QToolButton* query = tool("ToolButton_hz", "计算[&H]");
    QToolButton* save = tool("ToolButton_bc", "保存交班");
    QToolButton* print = tool("ToolButton_dy", "打印");
    QToolButton* exit = tool("ToolButton_tc", "退出[&E]");
    toolbar->addStretch();

    auto* who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("交班员工："), this));
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("ComboBox_yg"));
    m_employee->setMinimumWidth(120);
    who->addWidget(m_employee);
    who->addSpacing(12);
    const auto range = reportwindow::dateRange(this, who, QStringLiteral("收款日期："));
    m_from = range.from;
    m_to = range.to;
    who->addStretch();

    // The parts of the expected cash, then the other methods, each in two
    // columns: every figure once.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    // The next free grid row. Both helpers below hold it by reference and move it on, so the order
    // of their calls is the order on screen.
    int row = 0;
    auto heading = [this, grid, &row](const QString& text) {
        auto* label = new QLabel(text, this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        grid->addWidget(label, row++, 0, 1, 4);
    };
    // Needs a name for each label, since names.at(i) is read for every one.
    auto boxes = [this, grid, &row](const QStringList& labels, const QStringList& names) {
        QList<QLineEdit*> made;
        for (int i = 0; i < labels.size(); ++i) {
            QLineEdit* edit = figureBox(this, names.at(i));
            grid->addWidget(new QLabel(labels.at(i) + u'：', this), row + i / 2, (i % 2) * 2);
            grid->addWidget(edit, row + i / 2, (i % 2) * 2 + 1);
            made << edit;
        }
        // Rounds up to whole rows: five labels fill two rows and half of a third, and (5 + 1) / 2
        // moves on by 3.
        row += (static_cast<int>(labels.size()) + 1) / 2;
        return made;
    };
    heading(QStringLiteral("现金收支（付出为负）"));
    QStringList partLabels, partNames;
    // Empty figures are enough here, as only the labels and columns are used. compute() calls
    // cashParts() again with real figures and looks the boxes up by column, so the columns must
    // not depend on the figures.
    const QList<ShiftCashUp::Part> parts = ShiftCashUp::cashParts({});
    for (const ShiftCashUp::Part& part : parts) {
        partLabels << part.label;
        partNames << QStringLiteral("Edit_xj_") + part.column.toLower();
    }
    const QList<QLineEdit*> partEdits = boxes(partLabels, partNames);
    for (int i = 0; i < parts.size(); ++i)
        m_parts.insert(parts.at(i).column, partEdits.at(i));
    m_expected = figureBox(this, QStringLiteral("Edit_yyxj"));
    grid->addWidget(new QLabel(QStringLiteral("应有现金："), this), row, 0);
    grid->addWidget(m_expected, row++, 1);

    heading(QStringLiteral("其他收款方式"));
    QStringList methodNames;
    const QStringList& methods = ShiftCashUp::otherMethods();
    for (int i = 0; i < methods.size(); ++i)
        methodNames << QStringLiteral("Edit_fs%1").arg(i + 1);
    // The boxes come back in the order of the methods, which lets the loop below pair them by
    // index.
    const QList<QLineEdit*> methodEdits = boxes(methods, methodNames);
    for (int i = 0; i < methods.size(); ++i)
        m_methods.insert(methods.at(i), methodEdits.at(i));
    m_total = figureBox(this, QStringLiteral("Edit_srhj"));
    grid->addWidget(new QLabel(QStringLiteral("收入合计："), this), row, 0);
    grid->addWidget(m_total, row++, 1);

    m_counted = new QLineEdit(this);
    m_counted->setObjectName(QStringLiteral("Edit_sdxj"));
    m_counted->setAlignment(Qt::AlignRight);
    // The row is not advanced any more: count and difference share the last one.
    grid->addWidget(new QLabel(QStringLiteral("实点现金："), this), row, 0);
    grid->addWidget(m_counted, row, 1);
    m_difference = figureBox(this, QStringLiteral("Edit_ce"));
    grid->addWidget(new QLabel(QStringLiteral("差额："), this), row, 2);
    grid->addWidget(m_difference, row, 3);

    reportwindow::layOutFigures(this, toolbar, who, grid);

    connect(query, &QToolButton::clicked, this, &Tjbjz::compute);
    connect(save, &QToolButton::clicked, this, &Tjbjz::save);
    connect(print, &QToolButton::clicked, this, &Tjbjz::print);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(m_employee, &QComboBox::currentTextChanged, this, &Tjbjz::employeeChosen);
    // textEdited reports typing only, not clear() or setText(). Code that changes the box itself
    // must therefore call countTyped() or setCounted() on its own.
    connect(m_counted, &QLineEdit::textEdited, this, &Tjbjz::countTyped);
}

// Leaves the counted cash alone, because that is the user's entry and not a result.
void Tjbjz::clearFigures()
{
    for (QLineEdit* edit : std::as_const(m_methods))
        edit->clear();
    for (QLineEdit* edit : std::as_const(m_parts))
        edit->clear();
    m_expected->clear();
    m_total->clear();
    m_difference->clear();
}

void Tjbjz::employeeChosen()
{
    // A new employee starts after their own last cash-up, with nothing counted.
    m_from->setDate(m_cashUp.defaultFrom(m_employee->currentText()));
    m_to->setDate(m_cashUp.today());
    m_counted->clear();
    // Clearing the box sends no textEdited signal, so m_cashUp has to be told separately.
    m_cashUp.setCounted(QString());
    clearFigures();
}

void Tjbjz::compute()
{
    // Done before the calculation, so that a failed one leaves empty boxes and not the figures of
    // an earlier range.
    clearFigures();
    if (!m_cashUp.compute(m_employee->currentText(), m_from->date(), m_to->date()))
        return;
    for (const ShiftCashUp::Part& part : ShiftCashUp::cashParts(m_cashUp.figures()))
        m_parts.value(part.column)->setText(ShiftCashUp::text(part.amount));
    for (const QString& method : ShiftCashUp::otherMethods())
        m_methods.value(method)->setText(ShiftCashUp::text(m_cashUp.amountOf(method)));
    m_expected->setText(ShiftCashUp::text(m_cashUp.expectedCash()));
    m_total->setText(ShiftCashUp::text(m_cashUp.figures().totalIncome()));
    // A count typed for another cash-up is not this one's.
    if (!m_cashUp.counted())
        m_counted->clear();
    // Passes on what is left in the box and fills in the difference. It has to follow the clearing
    // above, or a count that m_cashUp no longer holds would be handed back to it.
    countTyped();
}

void Tjbjz::countTyped()
{
    // The result is ignored, since half-typed text is no error while typing; save() is where it is
    // tested.
    m_cashUp.setCounted(m_counted->text());
    // Without computed figures, or when difference() has no value, the box is emptied.
    const auto diff = m_cashUp.computed() ? m_cashUp.difference() : std::nullopt;
    m_difference->setText(diff ? ShiftCashUp::text(*diff) : QString());
}

void Tjbjz::save()
{
    // Text that setCounted() refuses stops the save, and the focus returns to the box for
    // correction.
    if (!m_cashUp.setCounted(m_counted->text())) {
        m_dialogs.message(QStringLiteral("实点现金不是金额"), ShiftCashUp::Title,
                          UserDialogs::Icon::Warning);
        m_counted->setFocus();
        return;
    }
    m_cashUp.save();
}

void Tjbjz::print()
{
    // Unlike save(), refused text brings no message from this window.
    m_cashUp.setCounted(m_counted->text());
    m_cashUp.print();
}

void Tjbjz::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    {
        // Adding the first items and then choosing the current employee would each run
        // employeeChosen(). The block ends with these braces, and the one call after them does the
        // work once.
        const QSignalBlocker block(m_employee);
        m_employee->addItems(m_cashUp.employees());
        const int me = m_employee->findText(m_cashUp.currentEmployee());
        // findText() gives -1 for a user who is not in the list; the first entry is taken then.
        m_employee->setCurrentIndex(me >= 0 ? me : 0);
        // Without the menu item's right only one's own shift.
        m_employee->setEnabled(m_cashUp.mayCashUpOthers());
    }
    employeeChosen();
    reportwindow::placeTopLeft(this, reportwindow::FiguresSize);
}

void Tjbjz::closeEvent(QCloseEvent* event)
{
    // canClose() must judge the count as it stands in the box now. The exit button goes through
    // close(), so it meets the same test.
    m_cashUp.setCounted(m_counted->text());
    if (!m_cashUp.canClose()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    event->accept();
}

void Tjbjz::keyPressEvent(QKeyEvent* event)
{
    // Either Enter key moves to the next control instead of reaching the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}
