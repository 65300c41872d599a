#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/product_picker.h"

#include <QDialog>

class CategoryTreeView;
class DataGrid;
class RowNavigator;
class QLineEdit;
class QToolButton;
class TDM_CS;
class WindowHost;

/// "商品选择": the product picker of the document lines, modal, the size of
/// the main window's work area. Made once at start-up and found with
/// main.shared().get<TXZSP>(); a document window calls
///
///     main.shared().get<TXZSP>()->execFor("trkd");
///
/// with its caller tag, and receives the choice through dm.pickerCallers()
/// (see product_choice.h). Double click, "+" choose; Escape closes.
class TXZSP : public QDialog
{
    Q_OBJECT
public:
    TXZSP(TDM_CS& dataModule, WindowHost& mainWindow);

    ProductPicker& picker() { return m_picker; }
    DataGrid* grid() const { return m_grid; }

    /// Shows the picker for the caller until a row is chosen or it is closed.
    int execFor(const QString& callerTag);
    /// The part of execFor() before the modal loop (tests show it themselves).
    void prepareFor(const QString& callerTag);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseCurrent();
    void chooseCategory(bool root, const QString& code);

    WindowHost& m_main;
    WidgetUserDialogs m_dialogs;
    ProductPicker m_picker;
    CategoryTreeView* m_tree;
    DataGrid* m_grid;
    RowNavigator* m_navigator;
    QLineEdit* m_filter;
    QToolButton* m_save;
    QToolButton* m_export;
    bool m_choosing = false;
};
