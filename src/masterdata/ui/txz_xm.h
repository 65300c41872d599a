#pragma once

#include "masterdata/income_expense_item_picker.h"
#include "masterdata/ui/master_picker_dialog.h"

class TDM_CS;

/// "项目选择": the item picker, a window kept above the main window; it
/// lists the income or the expense items, as the caller asks, and chooses
/// by double-click. Caller tags in IncomeExpenseItemPicker.
class Txz_xm : public MasterPickerDialog
{
    Q_OBJECT
public:
    using Kind = IncomeExpenseItemPicker::Kind;

    explicit Txz_xm(TDM_CS& dataModule, QWidget* parent = nullptr);

    IncomeExpenseItemPicker& picker() { return *m_picker; }

    /// Shows the items of that kind for the caller, without blocking it.
    void showFor(const QString& callerTag, Kind kind);
    /// The same, modally; true when an item was chosen.
    bool pick(const QString& callerTag, Kind kind);

private:
    IncomeExpenseItemPicker* m_picker;
};
