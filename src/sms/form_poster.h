#pragma once

#include "sms/form_encoding.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>

class RequestProgress;

/// Posts a form over HTTP/1.1 (http:// or https://) and waits for the whole
/// reply while the event loop keeps running, so that the caller sees one
/// synchronous call. Each call uses its own connections and closes them
/// before it returns; nothing is kept between calls.
class FormPoster
{
public:
    static constexpr std::chrono::milliseconds DefaultReadTimeout{600000};
    /// The longest a whole call may take, redirects included: a gateway that
    /// trickles its reply a byte at a time never lets the read time-out run out.
    static constexpr std::chrono::milliseconds DefaultCallTimeout{600000};
    /// The gateway's replies are a line or a list of words; anything bigger
    /// (after decompression) is not a reply of it.
    static constexpr qsizetype DefaultMaximumReplySize = 1024 * 1024;
    /// Redirects followed within one call before it gives up.
    static constexpr int MaximumRedirects = 15;

    /// \a progress (may be null) is told when a request starts and ends and
    /// can cancel it. Without one, user input waits until the call is over.
    explicit FormPoster(RequestProgress* progress = nullptr) : m_progress(progress) {}

    /// The longest wait for the next bytes of the reply (or for the
    /// connection) before the call fails as timed out.
    void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout = timeout; }
    std::chrono::milliseconds readTimeout() const { return m_readTimeout; }
    /// The longest the whole call may take before it fails as timed out.
    void setCallTimeout(std::chrono::milliseconds timeout) { m_callTimeout = timeout; }
    std::chrono::milliseconds callTimeout() const { return m_callTimeout; }
    /// The largest reply body, in bytes, after decompression.
    void setMaximumReplySize(qsizetype bytes) { m_maximumReplySize = bytes; }
    qsizetype maximumReplySize() const { return m_maximumReplySize; }

    /// Certificate authorities trusted besides the system's, for a gateway
    /// with a certificate of its own.
    void setExtraCaCertificates(const QList<QSslCertificate>& certificates)
    {
        m_extraCaCertificates = certificates;
    }

    /// POSTs \a fields in their order as application/x-www-form-urlencoded
    /// to \a url, follows redirects on the same host (never from https to
    /// http) and returns the reply body unchanged. \a activity is what the
    /// progress display says. Throws GatewayError for anything but a reply
    /// with a 2xx status within the time and size limits.
    QByteArray PostForm(const QUrl& url, const QList<FormField>& fields,
                        const QString& activity = {}) const;

private:
    RequestProgress* m_progress = nullptr;
    std::chrono::milliseconds m_readTimeout = DefaultReadTimeout;
    std::chrono::milliseconds m_callTimeout = DefaultCallTimeout;
    qsizetype m_maximumReplySize = DefaultMaximumReplySize;
    QList<QSslCertificate> m_extraCaCertificates;
};
