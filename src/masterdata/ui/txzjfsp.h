#pragma once

#include "masterdata/points_product_picker.h"
#include "masterdata/ui/master_picker_dialog.h"

class TDM_CS;

/// "积分兑换商品选择": the points-product picker, modal; chooses by
/// double-click or "保存[&S]". Caller tags in PointsProductPicker.
class TXZJFSP : public MasterPickerDialog
{
    Q_OBJECT
public:
    explicit TXZJFSP(TDM_CS& dataModule, QWidget* parent = nullptr);

    PointsProductPicker& picker() { return *m_picker; }

private:
    PointsProductPicker* m_picker;
};
