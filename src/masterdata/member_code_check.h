#pragma once

#include <QString>

class QObject;
class TDM_CS;
class UserDialogs;

namespace membercodes {

/// Whether a code typed into a member grid may be taken: not empty and not
/// the code of a stored member (the shared message of CodeExists). The grid
/// is committing its editor when this runs; a message box shown then would
/// take the editor's focus and end the edit a second time, so the messages
/// are shown later from the event loop, through `dialogs`, while `context` lives.
bool acceptTypedCode(TDM_CS& dataModule, UserDialogs& dialogs, QObject* context,
                     const QString& typed);

} // namespace membercodes
