#pragma once

#include "masterdata/master_picker.h"

/// The logic of the item picker "项目选择" (`Txz_xm`): the expense items or
/// the income items, as the caller asks, in code order, filtered on code and
/// name. An item whose "支出" box was never ticked counts as income.
///
/// Caller tags: "TSRD" other income document (asks for income items) and
/// "TZCD" expense document (expense items): the document's item box takes
/// the delivered `MC`. The row also carries `BM`.
class IncomeExpenseItemPicker : public MasterPicker
{
    Q_OBJECT
public:
    enum class Kind { Income, Expense };

    static QList<GridColumn> gridColumns();

    IncomeExpenseItemPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// Which items the next showing lists.
    void setKind(Kind kind) { m_kind = kind; }
    Kind kind() const { return m_kind; }

protected:
    QString selectStatement(QVariantList& params) const override;

private:
    Kind m_kind = Kind::Expense;
};
