#pragma once

#include "masterdata/category_tree.h"

#include <QTreeWidget>

/// The category tree of the product window and the product picker: the
/// root "商品类别" (every category), expanded, and one node per category
/// captioned "code.name" in code order.
class CategoryTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CategoryTreeView(QWidget* parent = nullptr);

    /// Builds the tree and selects the root (without announcing it).
    void setCategories(const QList<ProductCategory>& categories);
    QTreeWidgetItem* root() const { return m_root; }
    /// Back to the node chosen before (a choice the logic refused).
    void revertChoice();

signals:
    /// A node was chosen: the root, or the category with that code.
    void categoryChosen(bool root, const QString& code);

private:
    void chosen(QTreeWidgetItem* item);

    QTreeWidgetItem* m_root = nullptr;
    QTreeWidgetItem* m_chosen = nullptr;
    QTreeWidgetItem* m_previous = nullptr;
    bool m_building = false;
};
