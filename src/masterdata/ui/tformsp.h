#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/product_list.h"

#include <QWidget>

class CategoryTreeView;
class DataGrid;
class RowNavigator;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDM_CS;
class WindowHost;

/// "商品资料": the product window, a child window filling the main window's
/// work area: category tree on the left, the product grid on the right.
class TFormSP : public QWidget
{
    Q_OBJECT
public:
    TFormSP(TDM_CS& dataModule, WindowHost& mainWindow, QWidget* parent = nullptr);

    ProductList& list() { return m_list; }
    DataGrid* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* toolButton(const char* name, const QString& caption);
    void chooseCategory(bool root, const QString& code);
    void insertProduct();
    void regenerateInitials();
    void showPicture();

    WindowHost& m_main;
    WidgetUserDialogs m_dialogs;
    ProductList m_list;
    CategoryTreeView* m_tree;
    DataGrid* m_grid;
    RowNavigator* m_navigator;
    QLineEdit* m_filter;
    QLineEdit* m_count;
    QPushButton* m_copy;
    QPushButton* m_paste;
    bool m_sized = false;
};
