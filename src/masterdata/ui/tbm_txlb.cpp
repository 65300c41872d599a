#include "masterdata/ui/tbm_txlb.h"

#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/row_navigator.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

TBM_TXLB::TBM_TXLB(TDM_CS& dataModule, QWidget* parent)
    : QWidget(parent), m_dialogs(this), m_list(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TBM_TXLB"));
    setWindowTitle(QStringLiteral("套系名称"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&m_list.shown());
    m_grid->routeMessagesTo(m_dialogs);

    auto* toolbar = new QHBoxLayout;
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(80, 28);
        return b;
    };
    QToolButton* save = button("ToolButton_bc", QStringLiteral("保存[&S]"));
    QToolButton* exit = button("ToolButton_tc", QStringLiteral("退出[&E]"));
    auto* navigator =
        new RowNavigator(m_grid, RowNavigator::Insert | RowNavigator::Delete, this);
    toolbar->addWidget(save);
    toolbar->addWidget(exit);
    toolbar->addWidget(navigator);
    toolbar->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(m_grid, 1);
    resize(540, 345);

    connect(save, &QToolButton::clicked, this, [this] { m_list.save(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(navigator, &RowNavigator::insertRequested, this, [this] {
        if (m_list.insertPackage() >= 0)
            m_grid->setFocus();
    });
    connect(navigator, &RowNavigator::deleteRequested, this,
            [this] { m_list.deleteCurrent(); });

    try {
        m_list.open();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
}

void TBM_TXLB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // 540 by 345 pixels, frame included.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(540, 345);
}

void TBM_TXLB::closeEvent(QCloseEvent* event)
{
    if (!m_list.confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
