#include "masterdata/package_list.h"

namespace {

MasterTableList::Definition definition()
{
    const QString t = QStringLiteral("BM_TXLB");
    MasterTableList::Definition d;
    d.table = t;
    d.columns = {GridColumn::of(t, QStringLiteral("BM")).withWidth(120),
                 GridColumn::of(t, QStringLiteral("MC")).withWidth(260)};
    d.mode = RowTableModel::EditMode::WriteOnLeave;
    // The packages in the order they were entered, as the studio made them up.
    d.select = QStringLiteral("SELECT BM, MC FROM BM_TXLB");
    return d;
}

} // namespace

PackageList::PackageList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MasterTableList(dataModule, dialogs, definition(), parent)
{
}
