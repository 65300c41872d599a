#pragma once

#include "masterdata/master_table_list.h"

/// The logic of the supplier window "供货商信息": all suppliers in code
/// order, filtered on code and name. Changes wait until "保存[&S]", which
/// writes them row by row without a transaction: rows written before a
/// failing one stay written, the rest stay pending.
class SupplierList : public MasterTableList
{
    Q_OBJECT
public:
    static QList<GridColumn> gridColumns();

    SupplierList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// The rows and the number of suppliers.
    bool open() override;
    /// "客户数量：": every stored supplier, counted at opening and after a save.
    int supplierCount() const { return m_count; }

signals:
    void supplierCountChanged(int count);

protected:
    void afterSave() override;

private:
    void recount();

    int m_count = 0;
};
