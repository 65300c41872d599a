#pragma once

#include <QString>

class TDM_CS;
class UserDialogs;

/// The logic of the change-password window: the logged-in employee's own
/// password, checked against the stored one and stored hashed.
class PasswordChange
{
public:
    static constexpr int maxLength = 12;

    PasswordChange(TDM_CS& dataModule, UserDialogs& dialogs);

    /// "修改密码 :" and the employee's name.
    QString caption() const;
    /// "确 定": true when the password was changed. The window stays open
    /// after every outcome.
    bool confirm(const QString& oldPassword, const QString& newPassword, const QString& repeat);

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
};
