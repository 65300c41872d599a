#pragma once

#include <QString>

/// Who is logged in; fixed by the login for the rest of the run (only the
/// short-number flag follows the settings window).
struct LoginState
{
    QString employeeCode;
    QString employeeName;
    QString otherPermissions; ///< QXQT at login time
    bool shortNumbers = false;
    bool loggedIn = false;
    /// The data file is of an older release: the start-up lists wait for
    /// its upgrade ("账套升级").
    bool dataNeedsUpgrade = false;
};
