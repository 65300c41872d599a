#pragma once

#include "masterdata/master_table_list.h"

/// The logic of the item window "收支项目资料": income and expense items in
/// code order, filtered on code and name; a new item is an expense ("支出"
/// ticked). Changes wait until "保存[&S]", which writes them row by row
/// without a transaction, as the supplier window does.
class IncomeExpenseItemList : public MasterTableList
{
    Q_OBJECT
public:
    static QList<GridColumn> gridColumns();

    IncomeExpenseItemList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);
};
