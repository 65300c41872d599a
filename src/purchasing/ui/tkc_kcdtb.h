/*
 * Declares a widget that sets a tree, a zero-stock check box, a filter box and a grid around one
 * StockList, which it holds by value, so the reference from list() is valid only while the widget
 * lives.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "purchasing/stock_list.h"

#include <QWidget>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QTreeWidget;
class WindowHost;

/// "库存明细表": the products' stock by category, read-only.
class TKC_KCDTB : public QWidget
{
    Q_OBJECT
public:
    explicit TKC_KCDTB(WindowHost& main, QWidget* parent = nullptr);

    StockList& list() { return m_list; }
    QTreeWidget* tree() const { return m_tree; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void relist();

    WindowHost& m_main;
    WidgetUserDialogs m_dialogs;
    StockList m_list;
    QTreeWidget* m_tree;
    QCheckBox* m_zeroStock;
    QLineEdit* m_filter;
    DataGrid* m_grid;
    bool m_placed = false;
};
