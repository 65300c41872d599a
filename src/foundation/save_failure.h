#pragma once

class RowTableModel;
class UserDialogs;

/// Tells why a list's save failed: "编码存在重复无法保存，请删除重复后重试"
/// only when the store refused a duplicate key, since it asks the user to
/// delete rows; any other failure (a lost connection, a refused value …)
/// goes to the standard error box with the store's reason.
void reportSaveFailure(const RowTableModel& rows, UserDialogs& dialogs);
