#pragma once

#include "masterdata/master_table_list.h"

/// The logic of the category window "商品类别" (`TBM_SPLB`): the categories
/// in code order, written as they are left, and "统一修改积分规则", which
/// gives every product the points rule of its category.
class CategoryList : public MasterTableList
{
    Q_OBJECT
public:
    CategoryList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// "统一修改积分规则": JFGZ of every product := the JFGZ of the category
    /// whose code equals the product's LB (products of no category keep
    /// theirs), after the edited row is written; then "修改成功！".
    bool applyPointsRules();
};
