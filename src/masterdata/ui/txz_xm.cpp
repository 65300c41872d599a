/*
 * Lets a caller choose an income or expense item, either beside its own window or modally. Both
 * ways set the kind before the list is opened, because the one picker serves both kinds.
 */
#include "masterdata/ui/txz_xm.h"

Txz_xm::Txz_xm(TDM_CS& dataModule, QWidget* parent)
    : MasterPickerDialog(parent), m_picker(new IncomeExpenseItemPicker(dataModule, dialogs(), this))
{
    Layout layout;
    layout.objectName = QStringLiteral("Txz_xm");
    layout.title = QStringLiteral("项目选择");
    layout.size = QSize(420, 400);
    layout.filterBox = true;
    build(m_picker, layout);
}

void Txz_xm::showFor(const QString& callerTag, Kind kind)
{
    m_picker->setKind(kind);
    setCallerTag(callerTag);
    // show() does nothing for a window already on screen, so the list is opened directly.
    if (isVisible())
        m_picker->open(); // already up for another caller: its list now
    show();
    raise();
    activateWindow();
}

bool Txz_xm::pick(const QString& callerTag, Kind kind)
{
    m_picker->setKind(kind);
    return MasterPickerDialog::pick(callerTag);
}
