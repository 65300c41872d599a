#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/package_contents.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class TDM_CS;
class WindowHost;

/// "套系明细": the products of one photo package, chosen by double click
/// from the product list, saved with "保存[&S]". Fills the main window's
/// work area.
class TBM_TX : public QWidget
{
    Q_OBJECT
public:
    TBM_TX(TDM_CS& dataModule, WindowHost& mainWindow, QWidget* parent = nullptr);

    PackageContents& contents() { return m_contents; }
    DataGrid* lineGrid() const { return m_lines; }
    DataGrid* productGrid() const { return m_products; }
    QComboBox* packageBox() const { return m_package; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void choosePackage(const QString& name);

    WindowHost& m_main;
    WidgetUserDialogs m_dialogs;
    PackageContents m_contents;
    QComboBox* m_package;
    DataGrid* m_lines;
    DataGrid* m_products;
    bool m_shown = false;
};
