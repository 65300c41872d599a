#pragma once

#include "masterdata/income_expense_item_list.h"
#include "masterdata/ui/master_list_window.h"

class TDM_CS;

/// "收支项目资料": income and expense items with the filter; changes wait
/// until "保存[&S]".
class TBMXM : public MasterListWindow
{
    Q_OBJECT
public:
    explicit TBMXM(TDM_CS& dataModule, QWidget* parent = nullptr);

    IncomeExpenseItemList& list() { return *m_list; }

private:
    IncomeExpenseItemList* m_list;
};
