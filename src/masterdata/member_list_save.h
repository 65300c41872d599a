#pragma once

class RowTableModel;
class UserDialogs;

/// Saving and closing the cached lists of the member and level windows:
/// every pending change in one transaction, with the windows' messages.
namespace memberlists {

/// Writes the pending changes. Success says "保存成功！"; a failure writes
/// nothing, keeps the changes pending and says why (a duplicate code). A
/// pending row without a code is refused before anything is written.
bool save(RowTableModel& rows, UserDialogs& dialogs);

/// What to do with pending changes before the rows go away (the window
/// closes, or the list is read again): asks "当前还没有保存，是否现在保存？".
/// Yes saves; No drops them (reading the rows again when `rereadOnNo`);
/// Cancel keeps them. True when the caller may go on: nothing was pending,
/// the save succeeded, or No.
bool settle(RowTableModel& rows, UserDialogs& dialogs, bool rereadOnNo);

} // namespace memberlists
