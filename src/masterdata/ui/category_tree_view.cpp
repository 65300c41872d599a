/*
 * Shows the categories as one level of nodes under a root and turns changes of the current item
 * into categoryChosen(). m_chosen and m_previous remember the last two choices so that a refused
 * one can be taken back, and m_building silences chosen() while the code itself moves the
 * selection.
 */
#include "masterdata/ui/category_tree_view.h"

#include <QTimer>

CategoryTreeView::CategoryTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { chosen(item); });
}

void CategoryTreeView::setCategories(const QList<ProductCategory>& categories)
{
    // clear() deletes the old items while m_root and m_chosen still point to them, so chosen()
    // must stay silent until all are set again.
    m_building = true;
    clear();
    m_root = new QTreeWidgetItem(this, QStringList{CategoryTree::rootCaption()});
    for (const ProductCategory& c : categories) {
        auto* item = new QTreeWidgetItem(m_root, QStringList{c.caption()});
        item->setData(0, Qt::UserRole, c.code);
        item->setToolTip(0, c.caption());
    }
    m_root->setExpanded(true);
    setCurrentItem(m_root);
    m_chosen = m_root;
    m_previous = nullptr;
    m_building = false;
}

void CategoryTreeView::chosen(QTreeWidgetItem* item)
{
    if (m_building || !item || item == m_chosen)
        return;
    m_previous = m_chosen;
    m_chosen = item;
    if (item == m_root)
        emit categoryChosen(true, QString());
    else
        emit categoryChosen(false, item->data(0, Qt::UserRole).toString());
}

void CategoryTreeView::revertChoice()
{
    // The tree is still handing out the refused choice: go back afterwards.
    QTimer::singleShot(0, this, [this] {
        // Nothing to go back to before the first choice, or when the tree was rebuilt in the
        // meantime.
        if (!m_previous)
            return;
        // Keeps the way back from being announced as a new choice.
        m_building = true;
        setCurrentItem(m_previous);
        m_chosen = m_previous;
        m_building = false;
    });
}
