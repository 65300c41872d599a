/*
 * Turns a failure to open the database into a message that says what to do next. In openFailure,
 * classify finds a Reason by searching the driver's text for known phrases, summary words the
 * message for it, and the driver's text is attached as detail. notPrepared and missingSchema skip
 * that search and build their errors directly. No state is kept and the database is not touched.
 */
#include "foundation/connection_failure.h"

namespace connectionfailure {

namespace {

bool has(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

// How a workstation stores a (new) database password: the setup tool's join,
// which changes nothing in the database.
QString joinCommand(const ConnectionSpec& spec)
{
    // Only the address is filled in; the words for the new password and the install folder are for
    // the reader to replace. The password is piped to standard input, so it is not among the
    // arguments of qinghe-setup.
    return QStringLiteral("echo '新密码' | qinghe-setup --install 安装文件夹 --database %1 "
                          "--database-password-stdin --join")
        .arg(spec.describe());
}

} // namespace

// The tests run from specific to general and the first match wins, so a text that names both a
// refused password and a failed connection is reported as a password problem.
Reason classify(const QString& text, const ConnectionSpec& spec)
{
    // The client library's and the server's texts; neither is translated
    // for the program, so their English wording is matched.
    if (has(text, "password authentication failed") || has(text, "authentication failed for"))
        return spec.passwordUnreadable ? Reason::PasswordUnreadable : Reason::WrongPassword;
    // TDM_CS leaves the password empty when the stored one cannot be read, so the server may
    // answer with this text or with the refusal above. The flag is therefore checked in both
    // places.
    if (has(text, "no password supplied") || has(text, "password is required"))
        return spec.passwordUnreadable ? Reason::PasswordUnreadable : Reason::PasswordMissing;
    // "does not exist" alone would fit a role as well as a database, so the word with its opening
    // quotation mark must be there too: database "shop" does not exist passes this test by and
    // matches the next.
    if (has(text, "role \"") && has(text, "does not exist"))
        return Reason::MissingRole;
    if (has(text, "database \"") && has(text, "does not exist"))
        return Reason::MissingDatabase;
    // A server that is starting up or shutting down does answer, but it counts as unreachable
    // because the advice is the same: try again.
    if (has(text, "connection refused") || has(text, "could not connect") ||
        has(text, "timeout expired") || has(text, "could not translate host name") ||
        has(text, "no route to host") || has(text, "network is unreachable") ||
        has(text, "server closed the connection") || has(text, "no connection to the server") ||
        has(text, "the database system is starting up") ||
        has(text, "the database system is shutting down"))
        return Reason::ServerUnreachable;
    return Reason::Other;
}

QString unreachableText()
{
    return QStringLiteral("无法连接数据库服务器，请检查服务器或网络后重试");
}

QString summary(Reason reason, const ConnectionSpec& spec)
{
    switch (reason) {
    case Reason::ServerUnreachable:
        return unreachableText();
    case Reason::WrongPassword:
        return QStringLiteral("数据库服务器不接受用户“%1”的密码。如果数据库密码已经改过，"
                              "请在这台工作站上用新密码运行：\n%2")
            .arg(spec.user, joinCommand(spec));
    case Reason::PasswordMissing:
        return QStringLiteral("数据库服务器要求用户“%1”的密码，而这个安装文件夹没有保存数据库密码。"
                              "请在这台工作站上运行：\n%2")
            .arg(spec.user, joinCommand(spec));
    case Reason::PasswordUnreadable:
        return QStringLiteral("这个安装文件夹保存的数据库密码是在另一个系统账户下保存的，"
                              "当前账户的密钥无法读取它。请用安装时的账户运行本软件，"
                              "或在当前账户下重新保存密码：\n%1")
            .arg(joinCommand(spec));
    case Reason::MissingRole:
        return QStringLiteral("数据库服务器上没有用户“%1”。请检查 Default.ini 中 [dbdz] Tdbdz "
                              "的数据库地址，或请管理员在服务器上建立这个用户")
            .arg(spec.user);
    case Reason::MissingDatabase:
        return QStringLiteral("数据库服务器上没有数据库“%1”。请检查 Default.ini 中 [dbdz] Tdbdz "
                              "的数据库地址，或请管理员在服务器上建立这个数据库，"
                              "再用 qinghe-setup 准备数据")
            .arg(spec.database);
    case Reason::Other:
        // Leaves the switch for the general message below, which names only the address; the cause
        // is then found in the driver's text.
        break;
    }
    return QStringLiteral("无法打开数据库 %1").arg(spec.describe());
}

StoreError openFailure(const QString& driverText, const ConnectionSpec& spec)
{
    const Reason reason = classify(driverText, spec);
    // Only an unreachable server has a Kind of its own. A wrong password and a missing database
    // both carry Kind::Other and differ only in their text.
    return StoreError::withDetail(summary(reason, spec), driverText,
                                  reason == Reason::ServerUnreachable
                                      ? StoreError::Kind::Unreachable
                                      : StoreError::Kind::Other);
}

StoreError notPrepared(const ConnectionSpec& spec, const QString& driverText)
{
    // A data file has no server to prepare, so the setup advice is left out and the driver's text
    // goes into the message itself.
    if (spec.engine == StoreEngine::Sqlite)
        return StoreError(QStringLiteral("不是本系统的数据文件（%1）").arg(driverText));
    // %1 stands twice in the text, and the single arg fills both places.
    return StoreError::withDetail(
        QStringLiteral("数据库 %1 中还没有本系统的数据。请先在第一台工作站上运行 "
                       "qinghe-setup --install 安装文件夹 --database %1 --database-password-stdin "
                       "准备数据，其他工作站再加 --join 加入")
            .arg(spec.describe()),
        driverText);
}

StoreError missingSchema(const ConnectionSpec& spec)
{
    return StoreError(QStringLiteral("数据库“%1”中没有 schema“%2”。请先在服务器上执行 "
                                     "CREATE SCHEMA %2（由本系统的数据库用户所有），"
                                     "再用 qinghe-setup 准备数据")
                          .arg(spec.database, spec.schema));
}

} // namespace connectionfailure
