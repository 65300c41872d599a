#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/package_list.h"

#include <QWidget>

class DataGrid;
class TDM_CS;

/// "套系名称": the names of the photo packages.
class TBM_TXLB : public QWidget
{
    Q_OBJECT
public:
    explicit TBM_TXLB(TDM_CS& dataModule, QWidget* parent = nullptr);

    PackageList& list() { return m_list; }
    DataGrid* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WidgetUserDialogs m_dialogs;
    PackageList m_list;
    DataGrid* m_grid;
    bool m_shown = false;
};
