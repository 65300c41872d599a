/*
 * Sets up the shared picker dialog for points products, with a choose button and a navigator that
 * only moves, and makes it modal.
 */
#include "masterdata/ui/txzjfsp.h"

TXZJFSP::TXZJFSP(TDM_CS& dataModule, QWidget* parent)
    : MasterPickerDialog(parent), m_picker(new PointsProductPicker(dataModule, dialogs(), this))
{
    Layout layout;
    layout.objectName = QStringLiteral("TXZJFSP");
    layout.title = QStringLiteral("积分兑换商品选择");
    layout.size = QSize(800, 465);
    layout.chooseButton = true;
    layout.navigator = RowNavigator::Moves;
    build(m_picker, layout);
    setModal(true);
}
