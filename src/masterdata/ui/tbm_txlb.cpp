/*
 * Configures the shared list window for package names: a PackageList with insert and delete, in a
 * window of 540 by 345.
 */
#include "masterdata/ui/tbm_txlb.h"

TBM_TXLB::TBM_TXLB(TDM_CS& dataModule, QWidget* parent)
    : MasterListWindow(parent), m_list(new PackageList(dataModule, dialogs(), this))
{
    Layout layout;
    layout.objectName = QStringLiteral("TBM_TXLB");
    layout.title = QStringLiteral("套系名称");
    layout.navigator = RowNavigator::Insert | RowNavigator::Delete;
    layout.size = QSize(540, 345);
    build(m_list, layout);
}
