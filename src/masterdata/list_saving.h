#pragma once

class RowTableModel;
class UserDialogs;

/// Saving and closing the master-data lists that hold their edits until
/// "保存[&S]": the same rules and messages for every one of them.
namespace listsaving {

/// Writes the pending changes in one go. Success says "保存成功！"; a
/// failure writes nothing, keeps the changes pending and says why
/// (reportSaveFailure: the duplicate-code message only for a refused
/// duplicate key). A new row without a code is
/// refused, with its row number, before anything is written.
bool save(RowTableModel& rows, UserDialogs& dialogs);

/// What to do with pending changes before the rows go away (the window
/// closes, or the list is read again): asks "当前还没有保存，是否现在保存？".
/// Yes saves, and a save that fails keeps the window (no edit is lost
/// unseen); No drops them (reading the rows again when `rereadOnNo`);
/// Cancel keeps them. True when the caller may go on.
bool settle(RowTableModel& rows, UserDialogs& dialogs, bool rereadOnNo);

} // namespace listsaving
