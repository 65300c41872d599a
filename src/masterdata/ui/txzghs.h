#pragma once

#include "masterdata/supplier_picker.h"
#include "masterdata/ui/master_picker_dialog.h"

class TDM_CS;

/// "供货商选择": the supplier picker, modal; chooses by double-click,
/// Enter, "+" or "保存[&S]". Caller tags in SupplierPicker.
class Txzghs : public MasterPickerDialog
{
    Q_OBJECT
public:
    explicit Txzghs(TDM_CS& dataModule, QWidget* parent = nullptr);

    SupplierPicker& picker() { return *m_picker; }

private:
    SupplierPicker* m_picker;
};
