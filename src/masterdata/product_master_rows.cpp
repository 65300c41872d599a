/*
 * Runs the save and close steps for a window that holds a row list, keeping no state of its own:
 * pending changes live in the row model, and the result tells the caller whether to go on.
 */
#include "masterdata/product_master_rows.h"

#include "foundation/row_table_model.h"
#include "foundation/user_dialogs.h"

bool ProductMasterRows::save(RowTableModel& rows, UserDialogs& dialogs)
{
    if (!rows.save()) {
        dialogs.warn(QStringLiteral("编码存在重复无法保存，请删除重复后重试"),
                     QStringLiteral("提示"));
        return false;
    }
    dialogs.inform(QStringLiteral("保存成功！"), QStringLiteral("提示"));
    return true;
}

bool ProductMasterRows::confirmClose(RowTableModel& rows, UserDialogs& dialogs)
{
    if (!rows.hasPendingChanges())
        return true;
    switch (dialogs.ask(QStringLiteral("当前还没有保存，是否现在保存？"), QStringLiteral("提示"),
                        UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Question)) {
    case UserDialogs::Answer::Yes:
        rows.save();
        return true;
    case UserDialogs::Answer::No:
        rows.clear(); // the window goes: nothing of it is written
        return true;
    // Cancel lands here, as would an answer not listed above, so a window with pending changes
    // closes only on Yes or No.
    default:
        return false;
    }
}
