/*
 * Sets up the shared picker dialog for suppliers, with filter box, choose button and choosing by
 * key, and makes it modal.
 */
#include "masterdata/ui/txzghs.h"

Txzghs::Txzghs(TDM_CS& dataModule, QWidget* parent)
    : MasterPickerDialog(parent), m_picker(new SupplierPicker(dataModule, dialogs(), this))
{
    Layout layout;
    layout.objectName = QStringLiteral("Txzghs");
    layout.title = QStringLiteral("供货商选择");
    layout.size = QSize(708, 465);
    layout.filterBox = true;
    layout.chooseButton = true;
    layout.keysChoose = true;
    build(m_picker, layout);
    setModal(true);
}
