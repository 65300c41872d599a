#pragma once

class RowTableModel;
class UserDialogs;

/// The save and close rules the product, category and package-name lists
/// share: "保存[&S]" writes what is pending in one transaction and says
/// "保存成功！", or rolls back and says "编码存在重复无法保存，请删除重复后重试";
/// closing with pending changes asks whether to save first.
class ProductMasterRows
{
public:
    static bool save(RowTableModel& rows, UserDialogs& dialogs);
    /// "当前还没有保存，是否现在保存？" (Yes/No/Cancel) when changes are
    /// pending: Yes saves (a failure is not reported and the window closes
    /// anyway), No forgets them, Cancel keeps the window open (false).
    static bool confirmClose(RowTableModel& rows, UserDialogs& dialogs);
};
