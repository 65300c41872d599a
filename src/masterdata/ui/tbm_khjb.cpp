/*
 * Puts a toolbar, a row navigator and a grid over the rows of m_levels and turns clicks into calls
 * on it. The constructor builds the widgets, connects them and loads the rows last. Saving,
 * exporting, appending and deleting go to m_levels, and closing asks it whether the window may go.
 */
#include "masterdata/ui/tbm_khjb.h"

#include "foundation/ui/data_grid.h"
#include "foundation/ui/row_navigator.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

// m_levels is handed m_dialogs, so m_dialogs has to stay declared before it: members are
// constructed in declaration order.
TBM_KHJB::TBM_KHJB(TDM_CS& dataModule, QWidget* parent)
    : QWidget(parent), m_dialogs(this), m_levels(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TBM_KHJB"));
    setWindowTitle(MemberLevels::Title);

    auto* toolbar = new QHBoxLayout;
    auto button = [&](const char* name, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(72, 26);
        toolbar->addWidget(b);
        return b;
    };
    QToolButton* save = button("ToolButton_bc", "保存[&S]");
    QToolButton* exportRows = button("ToolButton_dc", "导出[&O]");
    QToolButton* exit = button("ToolButton_tc", "退出[&E]");

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->bind(&m_levels.shown());
    m_grid->routeMessagesTo(m_dialogs);
    m_navigator = new RowNavigator(m_grid, RowNavigator::All, this);
    toolbar->addSpacing(8);
    toolbar->addWidget(m_navigator);
    toolbar->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addWidget(m_grid, 1);
    resize(500, 300);

    connect(save, &QToolButton::clicked, this, [this] { m_levels.save(); });
    connect(exportRows, &QToolButton::clicked, this, [this] { m_levels.exportRows(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(m_navigator, &RowNavigator::insertRequested, this, [this] {
        m_levels.appendLevel();
        m_grid->setFocus();
    });
    connect(m_navigator, &RowNavigator::deleteRequested, this,
            [this] { m_levels.deleteCurrent(); });

    // Loading comes after bind() and routeMessagesTo(), so the grid is already attached when rows
    // arrive.
    m_levels.open();
}

// m_shown limits the sizing to the first show, so a size the user sets later is kept. Outside a
// QMdiSubWindow the cast gives null and nothing is resized.
void TBM_KHJB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The work area gives its windows a size of its own; this one has a fixed one.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->resize(500, 300);
}

// The exit button calls close(), so it passes through this check too; ignoring the event keeps the
// window open.
void TBM_KHJB::closeEvent(QCloseEvent* event)
{
    if (!m_levels.confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
