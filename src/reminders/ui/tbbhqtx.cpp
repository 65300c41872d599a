/*
 * Shows the wedding list as a child window and passes buttons, keys and closing on to
 * WeddingReminder. The constructor builds the widgets, connects them and runs the first query with
 * the stored day text. Later queries start from the button only; a change of the day text is just
 * stored. Closing goes ahead only if the reminder agrees, since the rows may hold unsaved edits.
 */
#include "reminders/ui/tbbhqtx.h"

#include "foundation/ui/data_grid.h"
#include "foundation/ui/window_host.h"
#include "reminders/ui/reminder_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

TBBHQTX::TBBHQTX(TDM_CS& dataModule, WindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_reminder(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TBBHQTX"));
    setWindowTitle(WeddingReminder::Title);

    auto tool = [this](const char* name, const QString& text) {
        return reminderwindow::toolButton(this, name, text);
    };
    QToolButton* exportRows = tool("ToolButton_dc", QStringLiteral("导出[&O]"));
    QToolButton* exit = tool("ToolButton_tc", QStringLiteral("退出[&E]"));
    QToolButton* query = tool("ToolButton_hz", QStringLiteral("汇总[&H]"));
    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {exportRows, exit, query})
        toolbar->addWidget(b);
    toolbar->addStretch();

    auto* rangeBar = new QHBoxLayout;
    rangeBar->addWidget(new QLabel(QStringLiteral("显示最近"), this));
    // Filled before textChanged is connected, so opening the window does not write the setting
    // back.
    m_days = new QLineEdit(m_reminder.storedDays(), this);
    m_days->setObjectName(QStringLiteral("Edit3"));
    m_days->setMaximumWidth(60);
    rangeBar->addWidget(m_days);
    rangeBar->addWidget(new QLabel(QStringLiteral("天以内要拍摄的单据"), this));
    rangeBar->addStretch();

    m_grid = reminderwindow::grid(this, m_reminder.shown(), m_dialogs);
    // Without the member window's navigator, Insert adds a member and
    // Ctrl+Delete removes one, as in the grids staff know.
    m_grid->installEventFilter(this);

    reminderwindow::layOut(this, toolbar, rangeBar, m_grid, QSize(1000, 560));

    connect(exportRows, &QToolButton::clicked, this, [this] { m_reminder.exportRows(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(query, &QToolButton::clicked, this, [this] { m_reminder.query(m_days->text()); });
    connect(m_days, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_reminder.daysChanged(text); });

    // Needs m_days and the model's grid in place, so it comes last. A stored text that is no whole
    // number leaves the list unfilled.
    m_reminder.query(m_days->text());
}

void TBBHQTX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown many times; only the first show sets its place and focus, so a later
    // one keeps what the user arranged.
    if (m_placed)
        return;
    m_placed = true;
    // The parent is a QMdiSubWindow only when the window sits in the work area. Otherwise the size
    // given to layOut() stays.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = m_host.workArea()) {
            // The viewport is the visible part of the area. One of 1000 x 700 gives a window of
            // 994 x 696.
            const QSize size = area->viewport()->size();
            sub->setGeometry(QRect(0, 0, size.width() - 6, size.height() - 4));
        }
    m_grid->setFocus();
}

void TBBHQTX::closeEvent(QCloseEvent* event)
{
    // False means the user cancelled or saving failed. Ignoring the event keeps the window open
    // with its edits.
    if (!m_reminder.confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TBBHQTX::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast below, which does no check of its own.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Insert and other combinations do not match and go on to the grid. Returning true
        // for a match keeps the grid from handling the key as well.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            m_reminder.appendMember();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            m_reminder.deleteCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
