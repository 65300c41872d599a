#pragma once

#include "sms/form_poster.h"

#include <QByteArray>
#include <QString>

class InstallationSettings;

/// The gateway account a window signs in with.
struct SmsAccount
{
    QString name;
    QString password;
};

/// Client of the SMS gateway web service: four form POSTs to the base
/// address + "/service.asmx/" + the web method, each returning the reply
/// body unchanged. The enterprise Id goes with every call. Replies are read
/// with the functions of sms/gateway_replies.h. Every call throws
/// GatewayError when no reply comes (see FormPoster).
///
/// Values go in the studio's code page (GBK) except the message text and
/// the words to check, which go as UTF-8 with A-Z lowered, as the gateway
/// wants them.
class SmsGateway
{
public:
    /// \a baseAddress is "http://host:port" or "https://host:port", perhaps
    /// with a path in front of "/service.asmx".
    SmsGateway(const QString& baseAddress, const QString& enterpriseId,
               RequestProgress* progress = nullptr);
    /// Address, Id and time limit from the installation settings ([sms]
    /// GatewayAddress, EnterpriseId and TimeoutSeconds).
    explicit SmsGateway(const InstallationSettings& installation,
                        RequestProgress* progress = nullptr);

    /// The transport, for its read time-out and trusted certificates.
    FormPoster& poster() { return m_poster; }

    /// The url of one web method.
    QUrl methodUrl(const QString& method) const;

    /// Sends \a message (text and signature, as the window composes it) to
    /// \a phones (numbers joined by ","). Timestamp is always "0".
    QByteArray SendMessageStr(const SmsAccount& account, const QString& message,
                              const QString& phones) const;
    QByteArray GetBalanceStr(const SmsAccount& account) const;
    QByteArray CheckKeywordsStr(const SmsAccount& account, const QString& keywords) const;
    QByteArray UpdatePswStr(const QString& name, const QString& oldPassword,
                            const QString& newPassword) const;

private:
    QByteArray call(const QString& method, const QList<FormField>& fields,
                    const QString& activity) const;

    QString m_baseAddress;
    QString m_enterpriseId;
    FormPoster m_poster;
};
