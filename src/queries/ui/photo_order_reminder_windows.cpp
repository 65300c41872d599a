/*
 * Provides two variants of the document query window that replace its condition and filter bars
 * with one short bar of their own. Each owns a helper object that works on the base window's
 * query, so results still arrive in the base grid. The base constructor has to finish before the
 * helper is made, and the first show event then calls the overridden showing().
 */
#include "queries/ui/photo_order_reminder_windows.h"

#include "foundation/ui/window_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TbbxsdReminder::TbbxsdReminder(WindowHost& host, PhotoOrderReminder::Kind kind,
                               DocumentOpener opener, QWidget* parent)
    : DocumentQueryWindow(host, PhotoOrderReminder::member(kind), std::move(opener), parent)
{
    // Made in the body because query() and dialogs() belong to the finished base. As a member of
    // the subclass it is also destroyed before the base's query.
    m_reminder = std::make_unique<PhotoOrderReminder>(host.dataModule(), dialogs(), kind, query());
    // They hold the reminder's values.
    conditionBar()->hide();
    filterBar()->hide();

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("显示最近"), bar));
    // The stored text is given to the constructor, before textChanged is connected, so loading it
    // does not come back through daysChanged().
    m_days = new QLineEdit(m_reminder->storedDays(), bar);
    m_days->setObjectName(QStringLiteral("Edit3"));
    m_days->setMaximumWidth(60);
    row->addWidget(m_days);
    row->addWidget(new QLabel(PhotoOrderReminder::unitText(kind), bar));
    auto* search = new QPushButton(QStringLiteral("查询"), bar);
    search->setObjectName(QStringLiteral("Button2"));
    row->addWidget(search);
    row->addStretch();
    insertBar(bar);

    connect(m_days, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_reminder->daysChanged(text); });
    connect(search, &QPushButton::clicked, this, [this] {
        m_reminder->search(m_days->text());
        showDates();
    });
}

// Replaces the base version without calling it: the reminder prepares the query from the text in
// the box, and the date boxes then follow.
void TbbxsdReminder::showing()
{
    m_reminder->showing(m_days->text());
    showDates();
}

TbbxsdJD::TbbxsdJD(WindowHost& host, DocumentOpener opener, QWidget* parent)
    : DocumentQueryWindow(host, ProgressQuery::member(), std::move(opener), parent)
{
    m_progress = std::make_unique<ProgressQuery>(query());
    setWindowTitle(QStringLiteral("照相取件单查询"));
    // The base toolbar goes as well, so this bar needs its own run and exit buttons.
    toolbar()->hide();
    conditionBar()->hide();
    filterBar()->hide();

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("单号："), bar));
    m_number = new QLineEdit(bar);
    m_number->setObjectName(QStringLiteral("Edit2"));
    row->addWidget(m_number);
    QToolButton* run = toolButton("SpeedButton_hz", QStringLiteral("汇总[&H]"));
    QToolButton* exit = toolButton("SpeedButton_tc", QStringLiteral("退出[&E]"));
    row->addWidget(run);
    row->addWidget(exit);
    row->addStretch();
    insertBar(bar);

    connect(run, &QToolButton::clicked, this, [this] { runQuery(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    // Leaving the box (Enter moves on) looks the order up.
    connect(m_number, &QLineEdit::editingFinished, this, [this] { runQuery(); });
}

// Does what the base version does except for showDates(), as the date boxes sit in the hidden
// condition bar.
void TbbxsdJD::showing()
{
    query().setDatesToToday();
    query().applyRights();
}

// Replaces the base's plain run of the query, for the button and for editingFinished alike. The
// text is passed on as typed, even when it is empty.
void TbbxsdJD::runQuery()
{
    m_progress->lookUp(m_number->text());
}
