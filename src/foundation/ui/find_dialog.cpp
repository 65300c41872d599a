/*
 * Asks for a text and a column and passes them on through findNext; the search itself is left to
 * the receiver. The dialog stays open after each request, so pressing the button again asks for
 * the next match.
 */
#include "foundation/ui/find_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("查找"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Edit_find"));
    m_column = new QComboBox(this);
    m_column->setObjectName(QStringLiteral("ComboBox_column"));

    auto* next = new QPushButton(QStringLiteral("查找下一个[&N]"), this);
    next->setObjectName(QStringLiteral("BitBtn_next"));
    // Enter in the text box then triggers the search.
    next->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BitBtn_close"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容："), m_text);
    form->addRow(QStringLiteral("查找范围："), m_column);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(next, &QPushButton::clicked, this, [this] {
        if (!m_text->text().isEmpty())
            emit findNext(m_text->text(), column());
    });
    // Hiding keeps the text and column for the next time the dialog is shown.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

void FindDialog::setColumns(const QStringList& titles, const QList<int>& columns)
{
    // Read before clear(), which would lose the choice. It is looked up again by model column, not
    // by position; if that column is gone, the choice falls back to all columns.
    const int previous = column();
    m_column->clear();
    m_column->addItem(QStringLiteral("全部列"), -1);
    for (int i = 0; i < titles.size() && i < columns.size(); ++i)
        m_column->addItem(titles[i], columns[i]);
    const int at = m_column->findData(previous);
    m_column->setCurrentIndex(at < 0 ? 0 : at);
}

QString FindDialog::text() const
{
    return m_text->text();
}

int FindDialog::column() const
{
    // An empty box has no current data, and toInt() would turn that into 0, a real column.
    return m_column->count() == 0 ? -1 : m_column->currentData().toInt();
}
