/*
 * Offers the points products for picking, with the columns of PointsProductList and its own SELECT
 * over the same fields.
 */
#include "masterdata/points_product_picker.h"

#include "masterdata/points_product_list.h"

QList<GridColumn> PointsProductPicker::gridColumns()
{
    return PointsProductList::gridColumns();
}

QString PointsProductPicker::pickerName()
{
    return QStringLiteral("TXZJFSP");
}

PointsProductPicker::PointsProductPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MasterPicker(dataModule, dialogs, gridColumns(), {}, parent)
{
    setPickerName(pickerName());
}

// The statement has no ? marks, so the parameter list is left untouched.
QString PointsProductPicker::selectStatement(QVariantList&) const
{
    return QStringLiteral("SELECT BM, MC, XH, DW, BZ, KCSL, JF FROM BM_JFSP ORDER BY BM");
}
