/*
 * Describes the BM_XM table to the shared master table logic: its columns, how edits are held and
 * saved, the fields to filter on and the starting value of a new row.
 */
#include "masterdata/income_expense_item_list.h"

namespace {

MasterTableList::Definition definition()
{
    MasterTableList::Definition d;
    d.table = QStringLiteral("BM_XM");
    d.columns = IncomeExpenseItemList::gridColumns();
    d.mode = RowTableModel::EditMode::Cached;
    d.scope = RowTableModel::SaveScope::RowByRow;
    d.select = QStringLiteral("SELECT BM, MC, SZ FROM BM_XM ORDER BY BM");
    d.filterFields = {QStringLiteral("BM"), QStringLiteral("MC")};
    d.newRow = {{QStringLiteral("SZ"), true}};
    return d;
}

} // namespace

QList<GridColumn> IncomeExpenseItemList::gridColumns()
{
    // The leading "::" is needed: inside this member the plain name would find the class's own
    // gridColumns, which takes no arguments.
    return withListWidths(
        ::gridColumns(QStringLiteral("BM_XM"),
                      {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("SZ")}));
}

IncomeExpenseItemList::IncomeExpenseItemList(TDM_CS& dataModule, UserDialogs& dialogs,
                                             QObject* parent)
    : MasterTableList(dataModule, dialogs, definition(), parent)
{
}
