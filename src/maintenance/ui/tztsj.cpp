/*
 * Runs an upgrade script and lists the statements it returns. The script is loaded into a text box
 * once, at construction, and start() sends the box's present text, so edits survive hiding and
 * showing the dialog. Script and list share one panel, which showEvent() hides and Ctrl+F12
 * reveals, each with its own window height.
 */
#include "maintenance/ui/tztsj.h"

#include "maintenance/ui/statement_list_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tztsj::Tztsj(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_upgrade(dataModule)
{
    setObjectName(QStringLiteral("Tztsj"));
    setWindowTitle(QStringLiteral("账套升级"));

    auto* startButton = new QPushButton(QStringLiteral("开 始"), this);
    startButton->setObjectName(QStringLiteral("BitBtn_ks"));
    auto* exit = new QPushButton(QStringLiteral("退 出"), this);
    exit->setObjectName(QStringLiteral("BitBtn_tc"));
    startButton->setAutoDefault(false);
    exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(exit);
    buttons->addStretch();

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_script = new QPlainTextEdit(m_panel);
    m_script->setObjectName(QStringLiteral("Memo1"));
    m_script->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_script->setPlainText(m_upgrade.script());
    m_ticks = new QListWidget(m_panel);
    m_ticks->setObjectName(QStringLiteral("CheckListBox1"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_script, 1);
    panelLayout->addWidget(m_ticks, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addWidget(m_panel, 1);

    connect(startButton, &QPushButton::clicked, this, &Tztsj::start);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    resize(560, closedHeight);
}

void Tztsj::showEvent(QShowEvent* event)
{
    // Every showing starts with the script hidden.
    m_panel->hide();
    // Drops any minimum height still in force from the open state, which would keep the window
    // from shrinking to closedHeight. The base class is called last and so sees the small size.
    setMinimumHeight(0);
    resize(width(), closedHeight);
    QDialog::showEvent(event);
}

void Tztsj::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be Ctrl alone; Ctrl+Shift+F12 goes on to the base class.
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::ControlModifier) {
        m_panel->show();
        resize(width(), openHeight);
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tztsj::start()
{
    // The list is filled even while the panel is hidden, so opening the panel after a run shows
    // that run's statements.
    showStatements(m_ticks, m_upgrade.run(m_script->toPlainText(), m_dialogs));
}
