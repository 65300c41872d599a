/*
 * Builds one form POST for each gateway service method and returns the reply bytes uninterpreted.
 * The request methods differ in their fields and progress text; all go through call(), which
 * checks the settings and hands the form to the poster. Address and enterprise id are normalised
 * once, on construction. Failures to get a reply surface as GatewayError, while a refusal written
 * in the reply text is left for the caller to read.
 */
#include "sms/sms_gateway.h"

#include "foundation/installation_settings.h"
#include "sms/gateway_error.h"

SmsGateway::SmsGateway(const QString& baseAddress, const QString& enterpriseId,
                       RequestProgress* progress)
    : m_baseAddress(baseAddress.trimmed()), m_enterpriseId(enterpriseId.trimmed()),
      m_poster(progress)
{
    // methodUrl adds its own slash, so "host/sms//" is cut to "host/sms" here. An address of
    // nothing but slashes ends up empty and is reported by call().
    while (m_baseAddress.endsWith(u'/'))
        m_baseAddress.chop(1);
}

SmsGateway::SmsGateway(const InstallationSettings& installation, RequestProgress* progress)
    : SmsGateway(installation.value(install::SmsGatewayAddress),
                 installation.value(install::SmsEnterpriseId), progress)
{
    // Zero or a negative number keeps the poster's default of 600 seconds. The setting bounds the
    // whole call; the read time-out stays as it is, so a value above 600 does not lengthen the
    // wait for a silent gateway.
    const int seconds = installation.number(install::SmsTimeoutSeconds);
    if (seconds > 0)
        m_poster.setCallTimeout(std::chrono::seconds(seconds));
}

QUrl SmsGateway::methodUrl(const QString& method) const
{
    // Strict parsing leaves a malformed address invalid instead of repairing it, and PostForm then
    // rejects it as a configuration error.
    return QUrl(m_baseAddress + QStringLiteral("/service.asmx/") + method, QUrl::StrictMode);
}

QByteArray SmsGateway::call(const QString& method, const QList<FormField>& fields,
                            const QString& activity) const
{
    // Checked before the request is built, so that the error names the missing setting.
    if (m_baseAddress.isEmpty())
        throw GatewayError(
            GatewayError::Kind::Configuration,
            QStringLiteral("短信平台地址未设置（Installation.ini [sms] GatewayAddress）"));
    if (m_enterpriseId.isEmpty())
        throw GatewayError(
            GatewayError::Kind::Configuration,
            QStringLiteral("短信平台企业编号未设置（Installation.ini [sms] EnterpriseId）"));
    return m_poster.PostForm(methodUrl(method), fields, activity);
}

// Two encodings share this form: the message goes as lower-cased UTF-8 ("Hi" is sent as "hi"), the
// account and phones in the code page.
QByteArray SmsGateway::SendMessageStr(const SmsAccount& account, const QString& message,
                                      const QString& phones) const
{
    return call(QStringLiteral("SendMessageStr"),
                {{"Id", codePageBytes(m_enterpriseId)},
                 {"Name", codePageBytes(account.name)},
                 {"Psw", codePageBytes(account.password)},
                 {"Message", lowerCaseUtf8(message)},
                 {"Phone", codePageBytes(phones)},
                 {"Timestamp", "0"}},
                QStringLiteral("正在发送短信，请稍候……"));
}

QByteArray SmsGateway::GetBalanceStr(const SmsAccount& account) const
{
    return call(QStringLiteral("GetBalanceStr"),
                {{"Id", codePageBytes(m_enterpriseId)},
                 {"Name", codePageBytes(account.name)},
                 {"Psw", codePageBytes(account.password)}},
                QStringLiteral("正在查询短信余额，请稍候……"));
}

// The keywords are encoded just as SendMessageStr encodes its message, so the same text is checked
// and sent as the same bytes. Change both together.
QByteArray SmsGateway::CheckKeywordsStr(const SmsAccount& account, const QString& keywords) const
{
    return call(QStringLiteral("CheckKeywordsStr"),
                {{"Id", codePageBytes(m_enterpriseId)},
                 {"Name", codePageBytes(account.name)},
                 {"Psw", codePageBytes(account.password)},
                 {"Keywords", lowerCaseUtf8(keywords)}},
                QStringLiteral("正在检查短信内容，请稍候……"));
}

// Returning without an exception only means that a 2xx reply came; isPasswordChanged tells from
// its text whether the password was changed.
QByteArray SmsGateway::UpdatePswStr(const QString& name, const QString& oldPassword,
                                    const QString& newPassword) const
{
    return call(QStringLiteral("UpdatePswStr"),
                {{"Id", codePageBytes(m_enterpriseId)},
                 {"Name", codePageBytes(name)},
                 {"OldPsw", codePageBytes(oldPassword)},
                 {"NewPsw", codePageBytes(newPassword)}},
                QStringLiteral("正在修改短信密码，请稍候……"));
}
