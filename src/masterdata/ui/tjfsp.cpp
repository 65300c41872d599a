/*
 * Configures the shared list window for a PointsProductList with the full navigator and a size of
 * 800 by 465.
 */
#include "masterdata/ui/tjfsp.h"

TJFSP::TJFSP(TDM_CS& dataModule, QWidget* parent)
    : MasterListWindow(parent), m_list(new PointsProductList(dataModule, dialogs(), this))
{
    Layout layout;
    layout.objectName = QStringLiteral("TJFSP");
    layout.title = QStringLiteral("积分兑换商品");
    layout.navigator = RowNavigator::All;
    layout.size = QSize(800, 465);
    build(m_list, layout);
}
