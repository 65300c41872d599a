/*
 * Configures the shared list window for income and expense items, with an export button, a filter
 * box and the full navigator.
 */
#include "masterdata/ui/tbmxm.h"

TBMXM::TBMXM(TDM_CS& dataModule, QWidget* parent)
    : MasterListWindow(parent), m_list(new IncomeExpenseItemList(dataModule, dialogs(), this))
{
    Layout layout;
    layout.objectName = QStringLiteral("TBMXM");
    layout.title = QStringLiteral("收支项目资料");
    layout.exportButton = true;
    layout.filterBox = true;
    layout.navigator = RowNavigator::All;
    layout.size = QSize(758, 465);
    build(m_list, layout);
}
