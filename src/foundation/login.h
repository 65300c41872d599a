#pragma once

#include <QString>
#include <QStringList>

class TDM_CS;
class UserDialogs;

/// The logic of the login window: fills its boxes from Default.ini, opens
/// the connection, checks the employee and fixes the login state.
class Login
{
public:
    enum class Outcome { Stay, Accepted, Rejected };

    Login(TDM_CS& dataModule, UserDialogs& dialogs);

    /// The window's creation: read the [dl] keys and open the connection.
    /// A connection that cannot be opened is reported in the standard error
    /// box; the window still opens.
    void prepare();

    /// "登 录". Stay keeps the window open; Rejected ends the program.
    Outcome attempt();

    /// [dl] cs is 0: the first run on this workstation (make the desktop launcher).
    bool isFirstRun() const;

    /// What the login says of a data file that lacks these tables and
    /// columns ("BM_KH.HQ"): it needs "账套升级".
    static QString upgradeNote(const QStringList& missing);

    QString loginName;
    QString password;
    bool rememberPassword = true;
    bool openBirthdayReminder = true;

private:
    void writeSettings() const;
    void logLogin(const QString& kind, const QString& code, const QString& name);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
};
