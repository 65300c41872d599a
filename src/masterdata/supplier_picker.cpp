#include "masterdata/supplier_picker.h"

#include "masterdata/master_table_list.h"

QList<GridColumn> SupplierPicker::gridColumns()
{
    return withListWidths(
        ::gridColumns(QStringLiteral("BM_GHS"),
                      {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("LXR"),
                       QStringLiteral("DH"), QStringLiteral("DZ"), QStringLiteral("BZ")}));
}

SupplierPicker::SupplierPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MasterPicker(dataModule, dialogs, gridColumns(), {QStringLiteral("BM"), QStringLiteral("MC")},
                   parent)
{
}

QString SupplierPicker::selectStatement(QVariantList&) const
{
    return QStringLiteral("SELECT BM, MC, LXR, DH, DZ, BZ FROM BM_GHS ORDER BY BM");
}
