#include "foundation/login.h"

#include "foundation/audit_trail.h"
#include "foundation/data_module.h"
#include "foundation/password_hash.h"
#include "foundation/schema.h"
#include "foundation/user_dialogs.h"

namespace {
const QString kTitle = QStringLiteral("提示");
}

Login::Login(TDM_CS& dataModule, UserDialogs& dialogs) : m_dm(dataModule), m_dialogs(dialogs) {}

void Login::prepare()
{
    const Settings& settings = m_dm.context().settings;
    loginName = settings.value(keys::DlUser);
    rememberPassword = settings.value(keys::DlRememberPassword) == QLatin1String("T");
    password.clear();
    if (rememberPassword) {
        // An unreadable protected value (another user's key, a damaged
        // file) leaves the box empty.
        const SecretStore& secrets = m_dm.context().secrets;
        const QString stored = settings.contains(keys::DlPassword)
                                   ? settings.value(keys::DlPassword)
                                   : m_dm.context().installation.value(install::InitialPassword);
        password = secrets.unprotect(stored).value_or(QString());
    }
    openBirthdayReminder = settings.value(keys::DlBirthdayReminder) == QLatin1String("T");

    try {
        m_dm.openConnection();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
}

bool Login::isFirstRun() const
{
    return m_dm.context().settings.number(keys::DlLoginCount) == 0;
}

Login::Outcome Login::attempt()
{
    // Every date text of the program is built and read as "yyyy-MM-dd" by the
    // program itself, whatever the system's short date format, so there is
    // never a need to change the system's settings and restart here.

    if (loginName.isEmpty()) {
        m_dialogs.inform(QStringLiteral("请先填写“登录名称”!"), kTitle);
        return Outcome::Stay;
    }

    std::optional<QSqlRecord> employee;
    try {
        if (!m_dm.isConnected())
            m_dm.openConnection();
        employee = m_dm.store().firstRow(
            QStringLiteral("SELECT BM, MC, MM, QXQT FROM BM_YG WHERE DLMC = ? ORDER BY BM"),
            {loginName});
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return Outcome::Stay;
    }
    if (!employee) {
        m_dialogs.inform(u'"' + loginName + QStringLiteral("\"不存在,请重新填写!"), kTitle);
        return Outcome::Stay;
    }

    const QString code = textOf(*employee, "BM");
    const QString stored = textOf(*employee, "MM");
    if (!PasswordHash::verify(password, stored)) {
        logLogin(audit_trail::kind::failedLogin, code, textOf(*employee, "MC"));
        if (m_dm.addWrongPassword() >= 3) {
            m_dialogs.inform(QStringLiteral("错误次数过多，系统将自动退出！"), kTitle);
            return Outcome::Rejected;
        }
        m_dialogs.inform(QStringLiteral("“登录密码”有误,请重新填写!"), kTitle);
        return Outcome::Stay;
    }

    if (PasswordHash::needsRehash(stored)) {
        // A password from an older data file is stored in the clear until
        // its owner logs in once.
        try {
            m_dm.store().execute(QStringLiteral("UPDATE BM_YG SET MM = ? WHERE BM = ?"),
                                 {PasswordHash::hash(password), code});
        } catch (const StoreError&) {
            // The login stands; the next login tries again.
        }
    }

    LoginState state;
    state.employeeCode = code;
    state.employeeName = textOf(*employee, "MC");
    state.otherPermissions = textOf(*employee, "QXQT");
    state.shortNumbers = m_dm.context().settings.value(keys::XsdShortNumbers) == QLatin1String("T");
    state.loggedIn = true;
    // A data file of an older release: said before any window's first query
    // meets a column it lacks.
    QStringList missing;
    try {
        missing = schema::missingFrom(m_dm.store());
    } catch (const StoreError&) {
        // Not known; the windows say what they meet.
    }
    state.dataNeedsUpgrade = !missing.isEmpty();
    m_dm.setLogin(state);
    writeSettings();
    logLogin(audit_trail::kind::login, code, state.employeeName);
    if (state.dataNeedsUpgrade)
        m_dialogs.inform(upgradeNote(missing), kTitle);
    return Outcome::Accepted;
}

QString Login::upgradeNote(const QStringList& missing)
{
    const int shown = 5;
    QString parts = missing.mid(0, shown).join(QStringLiteral("、"));
    if (missing.size() > shown)
        parts += QStringLiteral(" 等 %1 处").arg(missing.size());
    return QStringLiteral("这个账套的数据是旧版本软件的，还没有升级（缺少 %1）。\n"
                          "请先在“系统维护”菜单中运行“账套升级”（升级前请让其他工作站退出本软件），"
                          "否则有的窗口会出错。")
        .arg(parts);
}

void Login::logLogin(const QString& kind, const QString& code, const QString& name)
{
    try {
        audit_trail::record(m_dm.store(), {code, name, audit_trail::workstationName()},
                            {kind, {}, {}, QStringLiteral("登录名称 ") + loginName});
    } catch (const StoreError&) {
        // A login is no write of the studio's data; it stands without its row.
    }
}

void Login::writeSettings() const
{
    const Settings& settings = m_dm.context().settings;
    settings.setValue(keys::DlUser, loginName);
    if (rememberPassword)
        settings.setValue(keys::DlPassword, m_dm.context().secrets.protect(password));
    else
        settings.remove(keys::DlPassword);
    settings.setFlag(keys::DlRememberPassword, rememberPassword);
    settings.setValue(keys::DlLoginCount, QString::number(settings.number(keys::DlLoginCount) + 1));
    settings.setFlag(keys::DlBirthdayReminder, openBirthdayReminder);
}
