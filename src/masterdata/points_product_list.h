#pragma once

#include "masterdata/master_table_list.h"

/// The logic of the points-product window "积分兑换商品": the gifts members
/// redeem points for, in code order. A row is written when it is left, a
/// deletion at once; "保存[&S]" writes the row still being edited, without
/// a transaction.
class PointsProductList : public MasterTableList
{
    Q_OBJECT
public:
    static QList<GridColumn> gridColumns();

    PointsProductList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);
};
