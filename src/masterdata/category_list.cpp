/*
 * Sets up the shared master table logic for BM_SPLB and adds one bulk update that copies each
 * category's JFGZ to its products in BM_SP. The update runs inside the database and so sees saved
 * rows only; pending edits are saved first, and a failed save stops it.
 */
#include "masterdata/category_list.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

namespace {

MasterTableList::Definition definition()
{
    const QString t = QStringLiteral("BM_SPLB");
    MasterTableList::Definition d;
    d.table = t;
    d.columns = {GridColumn::of(t, QStringLiteral("BM")).withWidth(100),
                 GridColumn::of(t, QStringLiteral("MC")).withWidth(200),
                 GridColumn::of(t, QStringLiteral("JFGZ")).withWidth(140)};
    d.mode = RowTableModel::EditMode::WriteOnLeave;
    d.select = QStringLiteral("SELECT BM, MC, JFGZ FROM BM_SPLB ORDER BY BM");
    return d;
}

} // namespace

CategoryList::CategoryList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MasterTableList(dataModule, dialogs, definition(), parent)
{
}

bool CategoryList::applyPointsRules()
{
    // A rule just typed counts: the edited rows are written first.
    if (rows().hasPendingChanges() && !rows().save()) {
        dialogs().error(rows().lastError());
        return false;
    }
    try {
        // Without the WHERE EXISTS, a product whose LB matches no category would get NULL from the
        // subquery and lose its own JFGZ.
        dataModule().store().execute(QStringLiteral(
            "UPDATE BM_SP SET JFGZ = (SELECT C.JFGZ FROM BM_SPLB C WHERE C.BM = BM_SP.LB) "
            "WHERE EXISTS (SELECT 1 FROM BM_SPLB C WHERE C.BM = BM_SP.LB)"));
    } catch (const StoreError& e) {
        dialogs().error(e.message());
        return false;
    }
    dialogs().inform(QStringLiteral("修改成功！"), QStringLiteral("提示"));
    return true;
}
