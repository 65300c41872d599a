#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/category_list.h"

#include <QWidget>

class DataGrid;
class TDM_CS;

/// "商品类别": the product categories with their points rules.
class TBM_SPLB : public QWidget
{
    Q_OBJECT
public:
    explicit TBM_SPLB(TDM_CS& dataModule, QWidget* parent = nullptr);

    CategoryList& list() { return m_list; }
    DataGrid* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WidgetUserDialogs m_dialogs;
    CategoryList m_list;
    DataGrid* m_grid;
    bool m_shown = false;
};
