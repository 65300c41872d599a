/*
 * Ranks products by sales amount, quantity or profit over a date range. m_ranking holds the rows
 * and the grid is bound to them once; query() loads them for the dates, and a click on a ranking
 * button calls rankBy() with its measure. The dates are set in the constructor, so query() has a
 * range even before the window is first shown, and showEvent() only has to size the window.
 */
#include "queries/ui/tbbxsdmxtj.h"

#include "foundation/ui/data_grid.h"
#include "foundation/ui/window_host.h"
#include "queries/ui/report_window_parts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Tbbxsdmxtj::Tbbxsdmxtj(TDM_CS& dataModule, WindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_ranking(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("Tbbxsdmxtj"));
    setWindowTitle(ProductRanking::Title);

    auto* bar = new QHBoxLayout;
    const auto range = reportwindow::dateRange(this, bar, QStringLiteral("日期范围："));
    m_from = range.from;
    m_to = range.to;
    const QDate today = m_ranking.today();
    m_from->setDate(today);
    m_to->setDate(today);
    bar->addSpacing(16);
    auto radio = [this, bar](const char* name, const char* text) {
        auto* r = new QRadioButton(QString::fromUtf8(text), this);
        r->setObjectName(QString::fromLatin1(name));
        bar->addWidget(r);
        return r;
    };
    // The three buttons exclude one another because they share this window as parent. None is
    // checked here, so no measure is marked until the user clicks one.
    m_byAmount = radio("RadioButton1", "销售金额排行");
    m_byQuantity = radio("RadioButton2", "销售数排行");
    m_byProfit = radio("RadioButton3", "销售利润排行");
    // The right is read once, at construction; a change to it does not reach a window that is
    // already open.
    m_byProfit->setEnabled(m_ranking.mayRankByProfit());
    bar->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // Later queries and rankings do not bind again, so the grid must stay bound to this one
    // object.
    m_grid->bind(&m_ranking.shown());
    m_grid->routeMessagesTo(m_dialogs);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    QPushButton* query = button("Button_hz", "汇总[&H]");
    QPushButton* exportRows = button("Button_dc", "导出[&O]");
    // The ranking prints as a plain table: it has no template to design.
    QPushButton* design = button("Button_sj", "设计[&J]");
    design->setEnabled(false);
    QPushButton* print = button("Button_dy", "打印[&P]");
    QPushButton* exit = button("Button_tc", "退出[&E]");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1000, 560);

    connect(query, &QPushButton::clicked, this, &Tbbxsdmxtj::query);
    connect(exportRows, &QPushButton::clicked, this, [this] { m_ranking.exportRows(); });
    connect(print, &QPushButton::clicked, this, [this] { m_ranking.print(); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // Clicked, not toggled: choosing the checked button again ranks again.
    using Measure = ProductRanking::Measure;
    connect(m_byAmount, &QRadioButton::clicked, this,
            [this] { m_ranking.rankBy(Measure::Amount); });
    connect(m_byQuantity, &QRadioButton::clicked, this,
            [this] { m_ranking.rankBy(Measure::Quantity); });
    connect(m_byProfit, &QRadioButton::clicked, this,
            [this] { m_ranking.rankBy(Measure::Profit); });
}

QRadioButton* Tbbxsdmxtj::rankButton(ProductRanking::Measure measure) const
{
    // There is no default label, so a compiler can warn when a measure is added without a button.
    // Amount leaves the switch and shares the final return with any value not listed.
    switch (measure) {
    case ProductRanking::Measure::Quantity:
        return m_byQuantity;
    case ProductRanking::Measure::Profit:
        return m_byProfit;
    case ProductRanking::Measure::Amount:
        break;
    }
    return m_byAmount;
}

void Tbbxsdmxtj::query()
{
    // Takes no account of the ranking buttons; the chosen measure reaches m_ranking only through
    // their clicks.
    m_ranking.query(m_from->date(), m_to->date());
}

void Tbbxsdmxtj::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sized at the first show only, so hiding and showing the window again keeps the size the user
    // gave it.
    if (m_placed)
        return;
    m_placed = true;
    reportwindow::fillWorkArea(this, m_host);
}

void Tbbxsdmxtj::keyPressEvent(QKeyEvent* event)
{
    // Enter on the main keys or the keypad acts as a step to the next control and stops here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}
