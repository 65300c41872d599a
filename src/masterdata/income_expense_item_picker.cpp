/*
 * Supplies the shared picker base with two columns of BM_XM and a statement that splits that table
 * on SZ; the kind held when open() runs decides which part is read.
 */
#include "masterdata/income_expense_item_picker.h"

#include "masterdata/master_table_list.h"

QList<GridColumn> IncomeExpenseItemPicker::gridColumns()
{
    const QString t = QStringLiteral("BM_XM");
    return withListWidths(
        {GridColumn::of(t, "BM"), GridColumn::of(t, "MC").withTitle(QStringLiteral("项目名称"))});
}

IncomeExpenseItemPicker::IncomeExpenseItemPicker(TDM_CS& dataModule, UserDialogs& dialogs,
                                                 QObject* parent)
    : MasterPicker(dataModule, dialogs, gridColumns(), {QStringLiteral("BM"), QStringLiteral("MC")},
                   parent)
{
}

QString IncomeExpenseItemPicker::selectStatement(QVariantList& params) const
{
    params = {QVariant(true)};
    if (m_kind == Kind::Expense)
        return QStringLiteral("SELECT BM, MC FROM BM_XM WHERE SZ = ? ORDER BY BM");
    // SZ <> ? is not true for a NULL flag, so without the IS NULL test such items would appear in
    // neither list.
    return QStringLiteral("SELECT BM, MC FROM BM_XM WHERE SZ IS NULL OR SZ <> ? ORDER BY BM");
}
