#pragma once

#include "masterdata/supplier_list.h"
#include "masterdata/ui/master_list_window.h"

class QLineEdit;
class TDM_CS;

/// "供货商信息": the suppliers, with the filter and their count; changes
/// wait until "保存[&S]". Fills the main window's work area.
class TBM_GHS : public MasterListWindow
{
    Q_OBJECT
public:
    explicit TBM_GHS(TDM_CS& dataModule, QWidget* parent = nullptr);

    SupplierList& list() { return *m_list; }

private:
    SupplierList* m_list;
    QLineEdit* m_count;
};
