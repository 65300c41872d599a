#pragma once

#include "masterdata/points_product_list.h"
#include "masterdata/ui/master_list_window.h"

class TDM_CS;

/// "积分兑换商品": the points products, each row written when it is left.
class TJFSP : public MasterListWindow
{
    Q_OBJECT
public:
    explicit TJFSP(TDM_CS& dataModule, QWidget* parent = nullptr);

    PointsProductList& list() { return *m_list; }

private:
    PointsProductList* m_list;
};
