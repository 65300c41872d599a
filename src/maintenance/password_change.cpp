/*
 * Lets the logged-in employee replace their own password. confirm runs its checks in a fixed
 * order, tells the user about the first one that fails, and on success writes the new hash and an
 * audit row in one transaction. The employee comes from the data module's login, so a caller
 * passes in nothing but the typed texts.
 */
#include "maintenance/password_change.h"

#include "foundation/audit_trail.h"
#include "foundation/data_module.h"
#include "foundation/password_hash.h"
#include "foundation/user_dialogs.h"

namespace {
const QString kTitle = QStringLiteral("提示：");
}

PasswordChange::PasswordChange(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
}

QString PasswordChange::caption() const
{
    return QStringLiteral("修改密码 :") + m_dm.login().employeeName;
}

bool PasswordChange::confirm(const QString& oldPassword, const QString& newPassword,
                             const QString& repeat)
{
    try {
        const auto row = m_dm.store().firstRow(QStringLiteral("SELECT MM FROM BM_YG WHERE BM = ?"),
                                               {m_dm.login().employeeCode});
        // A missing row is answered like a wrong password; the new password is not looked at until
        // the old one matches.
        if (!row || !PasswordHash::verify(oldPassword, row->value(0).toString())) {
            m_dialogs.inform(QStringLiteral("原密码错！"), kTitle);
            return false;
        }
        if (newPassword.isEmpty()) {
            m_dialogs.inform(QStringLiteral("新密码不能为空！"), kTitle);
            return false;
        }
        if (newPassword != repeat) {
            m_dialogs.inform(QStringLiteral("新密码与验证密码不一致！"), kTitle);
            return false;
        }
        // Hash and audit row are committed together; a StoreError before the commit leaves the old
        // password in force.
        Transaction tx(m_dm.store());
        m_dm.store().execute(QStringLiteral("UPDATE BM_YG SET MM = ? WHERE BM = ?"),
                             {PasswordHash::hash(newPassword), m_dm.login().employeeCode});
        // The event, never the password.
        audit_trail::record(m_dm, {audit_trail::kind::password, {}, {}, QString()});
        tx.commit();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    m_dialogs.inform(QStringLiteral("密码修改成功！"), kTitle);
    return true;
}
