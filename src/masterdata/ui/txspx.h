#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/quick_product_picker.h"

#include <QDialog>

class DataGrid;
class TDM_CS;

/// "商品选择": the match list of the quick-select box, a window that stays
/// on top without blocking the document window. Made once at start-up and
/// found with main.shared().get<Txspx>(); a document window calls
///
///     main.shared().get<Txspx>()->showMatches("txsd", typed, false);
///
/// and receives the choice through dm.pickerCallers() (see
/// product_choice.h). Double click, "+" or Enter choose; Escape closes.
class Txspx : public QDialog
{
    Q_OBJECT
public:
    explicit Txspx(TDM_CS& dataModule, QWidget* parent = nullptr);

    QuickProductPicker& picker() { return m_picker; }
    DataGrid* grid() const { return m_grid; }

    /// Lists the products that match the typed text and shows the list.
    void showMatches(const QString& callerTag, const QString& typed, bool onlyInStock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int row);

    WidgetUserDialogs m_dialogs;
    QuickProductPicker m_picker;
    DataGrid* m_grid;
};
