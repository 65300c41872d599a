#pragma once

#include "masterdata/category_list.h"
#include "masterdata/ui/master_list_window.h"

class TDM_CS;

/// "商品类别": the product categories with their points rules.
class TBM_SPLB : public MasterListWindow
{
    Q_OBJECT
public:
    explicit TBM_SPLB(TDM_CS& dataModule, QWidget* parent = nullptr);

    CategoryList& list() { return *m_list; }

private:
    CategoryList* m_list;
};
