/*
 * Reads lastErrorKind() to pick the warning or the error box, so call it right after the failed
 * save().
 */
#include "foundation/save_failure.h"

#include "foundation/row_table_model.h"
#include "foundation/user_dialogs.h"

void reportSaveFailure(const RowTableModel& rows, UserDialogs& dialogs)
{
    if (rows.lastErrorKind() == StoreError::Kind::DuplicateKey)
        dialogs.warn(QStringLiteral("编码存在重复无法保存，请删除重复后重试"),
                     QStringLiteral("提示"));
    else
        dialogs.error(rows.lastError());
}
