#pragma once

#include "masterdata/employee_list.h"
#include "masterdata/ui/master_list_window.h"

class TDM_CS;

/// "员工资料": the employees but the administrator, each row written when
/// it is left; fills the main window's work area.
class TBM_YG : public MasterListWindow
{
    Q_OBJECT
public:
    explicit TBM_YG(TDM_CS& dataModule, QWidget* parent = nullptr);

    EmployeeList& list() { return *m_list; }

private:
    EmployeeList* m_list;
};
