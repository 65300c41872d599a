#include "sms/form_poster.h"

#include "sms/content_decoding.h"

#include "sms/gateway_error.h"
#include "sms/request_progress.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {
// What the gateway has always been sent; some gateways look at these.
constexpr char UserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)";
constexpr char Accept[] = "image/gif, image/x-xbitmap, image/jpeg, image peg, "
                          "application/x-shockwave-flash, application nd.ms-excel, "
                          "application/msword, */*";

QString failureText(const QString& detail)
{
    return QStringLiteral("短信平台请求失败：") + detail;
}

bool isHttpScheme(const QUrl& url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

// The form body as a device that can be read once. The HTTP client resends
// a request by itself when the connection drops before the reply begins;
// for SendMessageStr that would send every message twice. It needs to
// rewind the body for that, and this body refuses once any of it was read,
// so the call fails instead.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(ReadOnly | Unbuffered); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read; }
    bool reset() override { return m_read == 0; }

protected:
    qint64 readData(char* out, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_data.size() - m_read);
        std::memcpy(out, m_data.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

// Shared with the cancel function handed to the progress display, which may
// hold on to it a little longer than the call runs.
struct PendingRequest
{
    QPointer<QNetworkReply> reply;
    bool cancelled = false;
};

class ProgressScope
{
public:
    ProgressScope(RequestProgress* progress, const QString& activity,
                  std::shared_ptr<PendingRequest> pending)
        : m_progress(progress)
    {
        if (m_progress)
            m_progress->started(activity, [pending] {
                pending->cancelled = true;
                if (pending->reply)
                    pending->reply->abort();
            });
    }
    ~ProgressScope()
    {
        if (m_progress)
            m_progress->finished();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    RequestProgress* m_progress;
};

GatewayError replyError(const QNetworkReply& reply, const PendingRequest& pending,
                        std::chrono::milliseconds timeout)
{
    using Kind = GatewayError::Kind;
    if (pending.cancelled)
        return {Kind::Cancelled, QStringLiteral("短信平台请求已取消")};
    const QNetworkReply::NetworkError code = reply.error();
    // The transfer timer aborts the reply, which reads as a cancel that
    // nobody asked for.
    if (code == QNetworkReply::OperationCanceledError)
        return {Kind::Timeout,
                QStringLiteral("短信平台请求超时：%1 毫秒内没有收到回复").arg(timeout.count())};
    if (code == QNetworkReply::TimeoutError)
        return {Kind::Timeout, failureText(reply.errorString())};
    if (code == QNetworkReply::ContentReSendError)
        return {Kind::Network,
                failureText(QStringLiteral("连接在收到回复之前断开，为免重复发送未再重试"))};
    Kind kind = Kind::Network;
    if (code == QNetworkReply::SslHandshakeFailedError)
        kind = Kind::Tls;
    else if (code >= QNetworkReply::ContentAccessDenied)
        kind = Kind::Protocol;
    return {kind, failureText(reply.errorString())};
}
} // namespace

QByteArray FormPoster::PostForm(const QUrl& url, const QList<FormField>& fields,
                                const QString& activity) const
{
    using Kind = GatewayError::Kind;
    if (!url.isValid() || !isHttpScheme(url) || url.host().isEmpty())
        throw GatewayError(Kind::Configuration, QStringLiteral("短信平台地址无效：") +
                                                    url.toDisplayString(QUrl::RemoveUserInfo));

    const QByteArray body = encodeFormBody(fields);
    // A manager of its own: its connections close when it goes, so no
    // connection outlives the call.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    auto pending = std::make_shared<PendingRequest>();
    ProgressScope progress(m_progress, activity, pending);

    QUrl target = url;
    bool post = true;
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(target);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setTransferTimeout(
            int(std::clamp<qint64>(m_readTimeout.count(), 1, std::numeric_limits<int>::max())));
        request.setRawHeader("Connection", "Keep-Alive");
        request.setRawHeader("User-Agent", UserAgent);
        if (post)
            request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        request.setRawHeader("Referer", target.toEncoded());
        request.setRawHeader("Accept", Accept);
        request.setRawHeader("Accept-Language", "zh-cn");
        // Set by hand, so the reply is decompressed here rather than by Qt.
        request.setRawHeader("Accept-Encoding", "gzip, deflate");
        request.setRawHeader("Cache-Control", "no-cache");
        if (target.scheme() == u"https") {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            if (!m_extraCaCertificates.isEmpty())
                tls.addCaCertificates(m_extraCaCertificates);
            tls.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
            request.setSslConfiguration(tls);
        }

        std::unique_ptr<OneShotBody> upload;
        if (post) {
            request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            upload = std::make_unique<OneShotBody>(body);
        }
        std::unique_ptr<QNetworkReply> reply(post ? manager.post(request, upload.get())
                                                  : manager.get(request));
        pending->reply = reply.get();
        if (pending->cancelled)
            reply->abort();
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec(m_progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        }
        pending->reply = nullptr;

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // On 307 and 308 the client wants to rewind the body for the new
        // place, which the one-shot body refuses; the form is sent again
        // below, on purpose.
        const bool keepsForm =
            (status == 307 || status == 308) && reply->error() == QNetworkReply::ContentReSendError;
        if ((reply->error() != QNetworkReply::NoError && !keepsForm) || pending->cancelled)
            throw replyError(*reply, *pending, m_readTimeout);

        if (status >= 200 && status < 300) {
            const auto body = decodeContent(reply->readAll(), reply->rawHeader("Content-Encoding"));
            if (!body)
                throw GatewayError(Kind::Protocol, failureText(QStringLiteral("回复内容无法解压")));
            return *body;
        }

        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const bool redirect =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect || location.isEmpty())
            throw GatewayError(
                Kind::Protocol,
                failureText(QStringLiteral("HTTP %1 %2")
                                .arg(status)
                                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                         .toString())));
        if (redirects >= MaximumRedirects)
            throw GatewayError(Kind::Protocol, failureText(QStringLiteral("转向次数过多")));
        const QUrl next = target.resolved(location);
        // The form holds the password: never let a redirect take it off TLS.
        if (!isHttpScheme(next) || (target.scheme() == u"https" && next.scheme() != u"https"))
            throw GatewayError(Kind::Protocol,
                               failureText(QStringLiteral("拒绝转向到 ") +
                                           next.toDisplayString(QUrl::RemoveUserInfo)));
        // 303 asks for the result with GET; the others keep the form, so a
        // gateway that moved still gets it.
        if (status == 303)
            post = false;
        target = next;
    }
}
