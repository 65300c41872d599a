/*
 * Builds the stock list window: a category tree beside a grid, with a filter box, a zero-stock
 * check box and a row of buttons. The widgets hold no stock logic; they pass each action to the
 * StockList member, whose filtered model the grid shows. A change of tree node or check box
 * reloads from the store, whereas typing in the filter box just narrows the rows already there.
 */
#include "purchasing/ui/tkc_kcdtb.h"

#include "foundation/ui/data_grid.h"
#include "foundation/ui/window_host.h"
#include "reports/ui/tgg_dj.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TKC_KCDTB::TKC_KCDTB(WindowHost& main, QWidget* parent)
    : QWidget(parent), m_main(main), m_dialogs(this), m_list(main.dataModule(), m_dialogs)
{
    setObjectName(QStringLiteral("TKC_KCDTB"));
    setWindowTitle(StockList::caption());

    auto* toolbar = new QHBoxLayout;
    // The connects below pick the buttons by position, made[0] to made[4], so a change of order
    // here must be repeated there.
    const std::pair<const char*, const char*> buttons[] = {{"退出[&E]", "ToolButton_tc"},
                                                           {"导出[&O]", "ToolButton_dc"},
                                                           {"保存[&S]", "ToolButton_bc"},
                                                           {"设计[&J]", "ToolButton_sj"},
                                                           {"打印[&P]", "ToolButton_dy"}};
    QList<QToolButton*> made;
    for (const auto& [text, name] : buttons) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(72, 30);
        toolbar->addWidget(b);
        made << b;
    }
    m_zeroStock = new QCheckBox(QStringLiteral("显示库存数量为零的商品"), this);
    m_zeroStock->setObjectName(QStringLiteral("CheckBox1"));
    toolbar->addSpacing(16);
    toolbar->addWidget(m_zeroStock);
    toolbar->addStretch();

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("过滤："), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Edit_gl"));
    filterRow->addWidget(m_filter, 1);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&m_list.shown());
    m_grid->routeMessagesTo(m_dialogs);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    // Extra width goes to the grid; the tree keeps its own when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addLayout(filterRow);
    layout->addWidget(splitter, 1);

    connect(made[0], &QToolButton::clicked, this, &QWidget::close);
    connect(made[1], &QToolButton::clicked, this, [this] { m_list.exportRows(); });
    connect(made[2], &QToolButton::clicked, this, [this] { m_list.save(); });
    connect(made[3], &QToolButton::clicked, this, [this] {
        // The template settings get the rows as currently listed and filtered.
        m_main.templateSettings().showFor({QStringLiteral("kc_kcdtb")}, m_list.reportData());
    });
    connect(made[4], &QToolButton::clicked, this, [this] { m_list.print(); });
    connect(m_zeroStock, &QCheckBox::toggled, this, &TKC_KCDTB::relist);
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_list.setFilterText(text); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TKC_KCDTB::relist);

    // The tree: the root stands for every category.
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("商品类别")});
    root->setData(0, Qt::UserRole, StockList::allCategories());
    // Each category hangs directly under the root, even if its code begins with another's. Since
    // list() matches by prefix, picking "01" also lists the products of "0102".
    for (const auto& [code, name] : m_list.categories()) {
        auto* node = new QTreeWidgetItem(root, {code + u'.' + name});
        // relist() reads the code from this role, not from the visible text, which has the name
        // joined on.
        node->setData(0, Qt::UserRole, code);
        node->setToolTip(0, code + u'.' + name);
    }
    root->setExpanded(true);
    m_list.applyRights();
    // Selecting the root triggers the first load through currentItemChanged, so it must come after
    // that connect, and after the rights so that the columns are settled before rows appear.
    m_tree->setCurrentItem(root);
}

// Serves both the tree and the check box; it ignores their signal arguments and reads the current
// state of both. With no current node it lists every category.
void TKC_KCDTB::relist()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    m_list.list(item ? item->data(0, Qt::UserRole).toString() : StockList::allCategories(),
                m_zeroStock->isChecked());
}

void TKC_KCDTB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placement happens on the first show only, so a size the user has chosen since survives
    // hiding and showing again.
    if (m_placed)
        return;
    m_placed = true;
    // Inside an MDI area the frame, not this widget, is moved and sized to fill the work area;
    // with another parent nothing is placed.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->move(0, 0);
        sub->resize(m_main.workArea()->viewport()->size());
    }
}

void TKC_KCDTB::closeEvent(QCloseEvent* event)
{
    // Clearing the box fires textChanged, which also resets the filter in the list, so a window
    // shown again does not start with old filter text.
    m_filter->clear();
    QWidget::closeEvent(event);
}
