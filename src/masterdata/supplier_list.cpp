/*
 * Sets up the general master table list for BM_GHS and adds a count of the stored suppliers. The
 * definition passes table, columns, query and edit mode to the base class; open() and the
 * afterSave() hook then both lead to recount(), which asks the store rather than the loaded rows,
 * so pending changes do not count.
 */
#include "masterdata/supplier_list.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

namespace {

MasterTableList::Definition definition()
{
    MasterTableList::Definition d;
    d.table = QStringLiteral("BM_GHS");
    d.columns = SupplierList::gridColumns();
    d.mode = RowTableModel::EditMode::Cached;
    d.scope = RowTableModel::SaveScope::RowByRow;
    // Names the same fields in the same order as gridColumns(); change both together.
    d.select = QStringLiteral("SELECT BM, MC, LXR, DH, DZ, LJJE, ZHQK, BZ FROM BM_GHS ORDER BY BM");
    d.filterFields = {QStringLiteral("BM"), QStringLiteral("MC")};
    return d;
}

} // namespace

QList<GridColumn> SupplierList::gridColumns()
{
    const QString t = QStringLiteral("BM_GHS");
    return withListWidths(
        {GridColumn::of(t, "BM"), GridColumn::of(t, "MC"), GridColumn::of(t, "LXR"),
         GridColumn::of(t, "DH"), GridColumn::of(t, "DZ"),
         GridColumn::of(t, "LJJE").withFormat(QStringLiteral("0.00")),
         GridColumn::of(t, "ZHQK").withFormat(QStringLiteral("0.00")), GridColumn::of(t, "BZ")});
}

SupplierList::SupplierList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MasterTableList(dataModule, dialogs, definition(), parent)
{
}

bool SupplierList::open()
{
    if (!MasterTableList::open())
        return false;
    recount();
    return true;
}

void SupplierList::afterSave()
{
    recount();
}

void SupplierList::recount()
{
    try {
        m_count =
            dataModule().store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GHS")).toInt();
    } catch (const StoreError& e) {
        // The former count stays and no signal goes out; open() still returns true, as the rows
        // themselves were read.
        dialogs().error(e.message());
        return;
    }
    emit supplierCountChanged(m_count);
}
