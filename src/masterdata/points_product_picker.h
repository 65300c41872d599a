#pragma once

#include "masterdata/master_picker.h"

/// The logic of the points-product picker "积分兑换商品选择" (`TXZJFSP`):
/// every points product in code order, read each time it is shown.
///
/// Caller tag: "TDXD" points redemption, from the ellipsis of a line's
/// `SPBM`: the redemption's current line is edited, its `SPBM` set to the
/// delivered `BM` and posted (the line then fills itself from `BM_JFSP`).
/// The row also carries `MC`, `XH`, `DW`, `BZ`, `KCSL` and `JF`.
class PointsProductPicker : public MasterPicker
{
    Q_OBJECT
public:
    /// The name its choices are delivered under (see PickerCallers): the
    /// member picker's "TDXD" is the same redemption's member box.
    static QString pickerName();
    static QList<GridColumn> gridColumns();

    PointsProductPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

protected:
    QString selectStatement(QVariantList& params) const override;
};
