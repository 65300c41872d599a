#include "reminders/ui/txftx.h"

#include "foundation/ui/data_grid.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TXFTX::TXFTX(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_reminder(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TXFTX"));
    setWindowTitle(ChurnReminder::Title);
    setModal(false);

    auto tool = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(80, 28);
        return b;
    };
    QToolButton* query = tool("ToolButton_cx", QStringLiteral("查询[&H]"));
    QToolButton* exit = tool("ToolButton_tc", QStringLiteral("退出[&E]"));
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(query);
    toolbar->addWidget(exit);
    toolbar->addStretch();

    auto* rangeBar = new QHBoxLayout;
    rangeBar->addWidget(new QLabel(QStringLiteral("查询范围："), this));
    m_days = new QLineEdit(ChurnReminder::InitialDays, this);
    m_days->setObjectName(QStringLiteral("Edit1"));
    m_days->setMaximumWidth(60);
    rangeBar->addWidget(m_days);
    rangeBar->addWidget(new QLabel(QStringLiteral("天内未消费"), this));
    rangeBar->addSpacing(24);
    rangeBar->addWidget(new QLabel(QStringLiteral("客户数量："), this));
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("Edit2"));
    m_count->setReadOnly(true);
    m_count->setMaximumWidth(90);
    rangeBar->addWidget(m_count);
    rangeBar->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&m_reminder.shown());
    m_grid->routeMessagesTo(m_dialogs);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addLayout(rangeBar);
    layout->addWidget(m_grid, 1);
    resize(794, 512);

    connect(query, &QToolButton::clicked, this, [this] { m_reminder.query(m_days->text()); });
    connect(exit, &QToolButton::clicked, this, &QDialog::close);
    connect(m_days, &QLineEdit::textChanged, this, &TXFTX::daysChanged);
    connect(&m_reminder, &ChurnReminder::counted, this,
            [this] { m_count->setText(m_reminder.countText()); });

    m_reminder.query(m_days->text());
}

void TXFTX::showReminder()
{
    if (!isVisible()) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void TXFTX::daysChanged(const QString& text)
{
    const dayrange::Check check = m_reminder.checkDays(text);
    if (check.text != text)
        m_days->setText(check.text);
    if (check.refocus)
        m_days->setFocus();
}

void TXFTX::closing()
{
    m_reminder.closeList();
    m_days->setText(QStringLiteral("1"));
}

void TXFTX::closeEvent(QCloseEvent* event)
{
    closing();
    event->accept();
}

void TXFTX::reject()
{
    closing();
    QDialog::reject();
}
