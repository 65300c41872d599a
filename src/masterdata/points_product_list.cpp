/*
 * Supplies MasterTableList with its settings for the table BM_JFSP: columns, statement and the way
 * rows are written.
 */
#include "masterdata/points_product_list.h"

namespace {

MasterTableList::Definition definition()
{
    MasterTableList::Definition d;
    d.table = QStringLiteral("BM_JFSP");
    d.columns = PointsProductList::gridColumns();
    d.mode = RowTableModel::EditMode::WriteOnLeave;
    d.scope = RowTableModel::SaveScope::RowByRow;
    // The fields are listed in the same order as in gridColumns(); a column added in one place
    // belongs in the other.
    d.select = QStringLiteral("SELECT BM, MC, XH, DW, BZ, KCSL, JF FROM BM_JFSP ORDER BY BM");
    return d;
}

} // namespace

QList<GridColumn> PointsProductList::gridColumns()
{
    // The leading :: is needed: inside the class the plain name finds this parameterless method
    // and not the free function.
    return withListWidths(::gridColumns(
        QStringLiteral("BM_JFSP"),
        {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("XH"), QStringLiteral("DW"),
         QStringLiteral("BZ"), QStringLiteral("KCSL"), QStringLiteral("JF")}));
}

PointsProductList::PointsProductList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MasterTableList(dataModule, dialogs, definition(), parent)
{
}
