/*
 * Connects the birthday reminder's rules to a dialog with two query modes, a day box and a
 * greeting button. The constructor runs the first query, and afterwards the buttons and modes do;
 * the count box follows the counted signal. Both ways of closing pass through closing(), which
 * empties the list and then checks the greeting.
 */
#include "reminders/ui/tsrtx.h"

#include "foundation/data_module.h"
#include "foundation/ui/data_grid.h"
#include "reminders/ui/reminder_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

TSRTX::TSRTX(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_reminder(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TSRTX"));
    setWindowTitle(BirthdayReminder::Title);
    setModal(false);

    QToolButton* query =
        reminderwindow::toolButton(this, "SpeedButton1", QStringLiteral("查询[&H]"));
    QToolButton* exit =
        reminderwindow::toolButton(this, "SpeedButton2", QStringLiteral("退出[&E]"));
    m_byBirthday = new QRadioButton(QStringLiteral("按生日查询"), this);
    m_byBirthday->setObjectName(QStringLiteral("RadioButton1"));
    m_byBirthday->setChecked(true);
    auto* byWedding = new QRadioButton(QStringLiteral("按婚期查询"), this);
    byWedding->setObjectName(QStringLiteral("RadioButton2"));
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(query);
    toolbar->addWidget(exit);
    toolbar->addSpacing(16);
    toolbar->addWidget(m_byBirthday);
    toolbar->addWidget(byWedding);
    toolbar->addStretch();

    const reminderwindow::RangeBar range =
        reminderwindow::rangeBar(this, m_reminder.storedDays(), QStringLiteral("天以内"));
    m_days = range.days;
    m_count = range.count;
    QHBoxLayout* rangeBar = range.layout;
    rangeBar->addSpacing(24);
    auto* greeting = new QPushButton(QStringLiteral("自动短信"), this);
    greeting->setObjectName(QStringLiteral("Button1"));
    // A push button in a QDialog is an auto-default one, so Enter in the day box would press it
    // and start the greeting check.
    greeting->setAutoDefault(false);
    rangeBar->addWidget(greeting);
    rangeBar->addStretch();

    m_grid = reminderwindow::grid(this, m_reminder.shown(), m_dialogs);
    reminderwindow::layOut(this, toolbar, rangeBar, m_grid, QSize(794, 512));

    connect(query, &QToolButton::clicked, this, &TSRTX::query);
    connect(exit, &QToolButton::clicked, this, &QDialog::close);
    // clicked, not toggled: a change of mode toggles both buttons and would query twice. It also
    // lets a click on the mode already chosen query again, and setChecked() above does not emit
    // it.
    connect(m_byBirthday, &QRadioButton::clicked, this, &TSRTX::query);
    connect(byWedding, &QRadioButton::clicked, this, &TSRTX::query);
    connect(m_days, &QLineEdit::textChanged, this, &TSRTX::daysChanged);
    connect(greeting, &QPushButton::clicked, this, &TSRTX::checkGreeting);
    // Connected before the first query, so that its count reaches the box.
    connect(&m_reminder, &BirthdayReminder::counted, this,
            [this] { m_count->setText(m_reminder.countText()); });

    // An older data file lacks the dates' columns until its upgrade.
    if (!dataModule.login().dataNeedsUpgrade)
        this->query();
}

void TSRTX::query()
{
    m_reminder.query(m_byBirthday->isChecked() ? BirthdayReminder::Mode::Birthday
                                               : BirthdayReminder::Mode::Wedding,
                     m_days->text());
}

// Runs no query: after a close the list stays empty until the user asks for one.
void TSRTX::showReminder()
{
    reminderwindow::showCentred(this);
}

void TSRTX::daysChanged(const QString& text)
{
    reminderwindow::applyDayCheck(m_days, text, m_reminder.daysChanged(text));
}

void TSRTX::checkGreeting()
{
    // greetingDue() also records today when it returns true, and a second call that day then finds
    // the greeting gone out. The starter therefore has to be set before the first check.
    if (m_reminder.greetingDue() && m_startGreeting)
        m_startGreeting();
}

void TSRTX::closing()
{
    // Comes first, so that a row still being edited is in the member table before the greeting
    // check looks for birthdays.
    m_reminder.closeList();
    checkGreeting();
}

void TSRTX::closeEvent(QCloseEvent* event)
{
    // The base closeEvent() is not called: it would go through reject() and run closing() a second
    // time.
    closing();
    event->accept();
}

void TSRTX::reject()
{
    // Escape arrives here without a close event, so closing() has to run here too.
    closing();
    QDialog::reject();
}
