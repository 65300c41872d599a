/*
 * Supplies the general picker with the columns, filter fields, picker name and query for choosing
 * a supplier from BM_GHS.
 */
#include "masterdata/supplier_picker.h"

#include "masterdata/master_table_list.h"

QList<GridColumn> SupplierPicker::gridColumns()
{
    // The leading :: is needed because the member gridColumns() hides the free function of that
    // name.
    return withListWidths(
        ::gridColumns(QStringLiteral("BM_GHS"),
                      {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("LXR"),
                       QStringLiteral("DH"), QStringLiteral("DZ"), QStringLiteral("BZ")}));
}

QString SupplierPicker::pickerName()
{
    return QStringLiteral("Txzghs");
}

SupplierPicker::SupplierPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MasterPicker(dataModule, dialogs, gridColumns(), {QStringLiteral("BM"), QStringLiteral("MC")},
                   parent)
{
    // The purchase receipt's "TXSD" must not reach the photo order's member "TXSD".
    setPickerName(pickerName());
}

// The parameter list stays untouched because the statement has no placeholders. Its fields follow
// the order of gridColumns().
QString SupplierPicker::selectStatement(QVariantList&) const
{
    return QStringLiteral("SELECT BM, MC, LXR, DH, DZ, BZ FROM BM_GHS ORDER BY BM");
}
