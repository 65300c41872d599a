/*
 * Configures the shared list window for an EmployeeList with insert and delete, keeping the
 * layout's default size.
 */
#include "masterdata/ui/tbm_yg.h"

TBM_YG::TBM_YG(TDM_CS& dataModule, QWidget* parent)
    : MasterListWindow(parent), m_list(new EmployeeList(dataModule, dialogs(), this))
{
    Layout layout;
    layout.objectName = QStringLiteral("TBM_YG");
    layout.title = QStringLiteral("员工资料");
    layout.navigator = RowNavigator::Insert | RowNavigator::Delete;
    build(m_list, layout);
}
