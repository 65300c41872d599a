/*
 * Connects the churn reminder to a dialog with a day box, a count box and a grid. The constructor
 * runs the first query over the initial days, the button runs later ones, and the counted signal
 * fills the count box. Closing empties the list and resets the day box, and the dialog object
 * stays for the next showing.
 */
#include "reminders/ui/txftx.h"

#include "foundation/data_module.h"
#include "foundation/ui/data_grid.h"
#include "reminders/ui/reminder_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TXFTX::TXFTX(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_reminder(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TXFTX"));
    setWindowTitle(ChurnReminder::Title);
    setModal(false);

    QToolButton* query =
        reminderwindow::toolButton(this, "ToolButton_cx", QStringLiteral("查询[&H]"));
    QToolButton* exit =
        reminderwindow::toolButton(this, "ToolButton_tc", QStringLiteral("退出[&E]"));
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(query);
    toolbar->addWidget(exit);
    toolbar->addStretch();

    const reminderwindow::RangeBar range =
        reminderwindow::rangeBar(this, ChurnReminder::InitialDays, QStringLiteral("天内未消费"));
    m_days = range.days;
    m_count = range.count;
    QHBoxLayout* rangeBar = range.layout;
    rangeBar->addStretch();

    m_grid = reminderwindow::grid(this, m_reminder.shown(), m_dialogs);
    reminderwindow::layOut(this, toolbar, rangeBar, m_grid, QSize(794, 512));

    connect(query, &QToolButton::clicked, this, [this] { m_reminder.query(m_days->text()); });
    connect(exit, &QToolButton::clicked, this, &QDialog::close);
    connect(m_days, &QLineEdit::textChanged, this, &TXFTX::daysChanged);
    // Must be connected before the first query below, or its count would not appear.
    connect(&m_reminder, &ChurnReminder::counted, this,
            [this] { m_count->setText(m_reminder.countText()); });

    // An older data file lacks the columns until its upgrade.
    if (!dataModule.login().dataNeedsUpgrade)
        m_reminder.query(m_days->text());
}

// Does not query, so after a close the window comes back with an empty list.
void TXFTX::showReminder()
{
    reminderwindow::showCentred(this);
}

void TXFTX::daysChanged(const QString& text)
{
    reminderwindow::applyDayCheck(m_days, text, m_reminder.checkDays(text));
}

void TXFTX::closing()
{
    m_reminder.closeList();
    // The initial days hold only until the first close. The change runs daysChanged(), which
    // accepts "1" without a message.
    m_days->setText(QStringLiteral("1"));
}

void TXFTX::closeEvent(QCloseEvent* event)
{
    // Accepting here instead of calling QDialog's handler keeps reject(), and with it closing(),
    // from running again.
    closing();
    event->accept();
}

void TXFTX::reject()
{
    // Escape calls reject() directly, without a close event.
    closing();
    QDialog::reject();
}
