#pragma once

#include "masterdata/master_picker.h"

/// The logic of the supplier picker "供货商选择" (`Txzghs`): all suppliers
/// in code order, filtered on code and name.
///
/// Caller tags and what the caller does with the delivered row (`BM`, `MC`,
/// `LXR`, `DH`, `DZ`, `BZ`): "TXSD" purchase receipt, "Tthd" purchase
/// return, "TFKD" payment voucher (which also marks its lines for
/// refilling): the supplier code and name boxes take `BM` and `MC`;
/// "TGSXX" company window: the default supplier code and name.
class SupplierPicker : public MasterPicker
{
    Q_OBJECT
public:
    /// The name its choices are delivered under (see PickerCallers).
    static QString pickerName();
    static QList<GridColumn> gridColumns();

    SupplierPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

protected:
    QString selectStatement(QVariantList& params) const override;
};
