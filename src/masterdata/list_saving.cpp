/*
 * Writes a table model's pending edits and settles them before the rows go away. save() looks for
 * blank codes, then writes, then shows the outcome. settle() asks only when something is pending
 * and hands a Yes to save(), so a refused or failed write also stops the caller.
 */
#include "masterdata/list_saving.h"

#include "foundation/row_table_model.h"
#include "foundation/save_failure.h"
#include "foundation/user_dialogs.h"

namespace listsaving {

bool save(RowTableModel& rows, UserDialogs& dialogs)
{
    rows.fetchAll();
    if (const int code = rows.fieldIndex(QStringLiteral("BM")); code >= 0) {
        for (int r = 0; r < rows.rowCount(); ++r) {
            // Rows in state Stored are skipped, and trimming makes a code of blanks count as
            // empty. The first hit ends the save; index 0 is reported as row 1.
            if (rows.rowState(r) != RowTableModel::RowState::Stored &&
                rows.value(r, code).toString().trimmed().isEmpty()) {
                // The store would refuse it too, but with a message about duplicates.
                dialogs.warn(QStringLiteral("第%1行的编码为空，请输入编码后再保存！").arg(r + 1),
                             QStringLiteral("提示"));
                return false;
            }
        }
    }
    if (!rows.save()) {
        reportSaveFailure(rows, dialogs);
        return false;
    }
    dialogs.inform(QStringLiteral("保存成功！"), QStringLiteral("提示"));
    return true;
}

bool settle(RowTableModel& rows, UserDialogs& dialogs, bool rereadOnNo)
{
    if (!rows.hasPendingChanges())
        return true;
    switch (dialogs.ask(QStringLiteral("当前还没有保存，是否现在保存？"), QStringLiteral("提示"),
                        UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Question)) {
    case UserDialogs::Answer::Yes:
        return save(rows, dialogs);
    case UserDialogs::Answer::No:
        // Without the reread a No returns true while the edits stay pending in the model, so a
        // caller can tell it from a Yes by hasPendingChanges().
        if (rereadOnNo)
            rows.discardChanges();
        return true;
    default:
        return false;
    }
}

} // namespace listsaving
