#include "sms/form_poster.h"

#include "sms/content_decoding.h"

#include "sms/gateway_error.h"
#include "sms/request_progress.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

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
    bool overdue = false;  // the whole call ran out of time
    bool tooLarge = false; // the reply grew past the limit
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

QString kilobytes(qsizetype bytes)
{
    return QString::number((bytes + 1023) / 1024);
}

GatewayError tooLargeError(qsizetype limit)
{
    return {
        GatewayError::Kind::Protocol,
        failureText(
            QStringLiteral("回复超过 %1 KB，不是短信平台的回复，已中止").arg(kilobytes(limit)))};
}

GatewayError overdueError(std::chrono::milliseconds limit)
{
    return {GatewayError::Kind::Timeout, QStringLiteral("短信平台请求超时：%1 秒内没有收完回复")
                                             .arg(QString::number(limit.count() / 1000.0, 'g', 6))};
}

// The status in words; the reason phrase is the server's (and English).
QString statusText(int status)
{
    static const std::pair<int, const char*> known[] = {
        {400, "请求无效"},          {401, "需要登录验证"},       {403, "拒绝访问"},
        {404, "找不到该服务地址"},  {405, "不接受这种请求"},     {408, "平台等待请求超时"},
        {413, "请求太大"},          {429, "请求太频繁"},         {500, "平台内部错误"},
        {501, "平台不支持该服务"},  {502, "平台的上游服务出错"}, {503, "平台暂时无法服务"},
        {504, "平台的上游服务超时"}};
    for (const auto& [code, text] : known)
        if (code == status)
            return QStringLiteral("HTTP %1，%2").arg(status).arg(QString::fromUtf8(text));
    return QStringLiteral("HTTP %1").arg(status);
}

// What went wrong, in Chinese: Qt's own texts are English and name the
// whole address.
QString networkText(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return statusText(status);
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("短信平台拒绝连接，请检查平台地址和端口");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("短信平台在回复之前断开了连接");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到短信平台的主机“%1”，请检查平台地址和网络")
            .arg(reply.url().host());
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接短信平台超时，请检查网络");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("与短信平台的加密连接（SSL/TLS）没有建立：平台的证书不受信任或无效");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("网络不可用，请检查网络连接");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("无法通过代理服务器连接短信平台");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("转向次数过多");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("拒绝从加密连接转向未加密的地址");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("短信平台的回复不符合 HTTP 协议");
    default:
        break;
    }
    if (status > 0)
        return statusText(status);
    return QStringLiteral("网络错误（代码 %1）").arg(int(reply.error()));
}

GatewayError replyError(const QNetworkReply& reply, const PendingRequest& pending,
                        std::chrono::milliseconds timeout, std::chrono::milliseconds callTimeout,
                        qsizetype maximumSize)
{
    using Kind = GatewayError::Kind;
    if (pending.cancelled)
        return {Kind::Cancelled, QStringLiteral("短信平台请求已取消")};
    if (pending.tooLarge)
        return tooLargeError(maximumSize);
    if (pending.overdue)
        return overdueError(callTimeout);
    const QNetworkReply::NetworkError code = reply.error();
    // The transfer timer aborts the reply, which reads as a cancel that
    // nobody asked for.
    if (code == QNetworkReply::OperationCanceledError)
        return {Kind::Timeout,
                QStringLiteral("短信平台请求超时：%1 毫秒内没有收到回复").arg(timeout.count())};
    if (code == QNetworkReply::TimeoutError)
        return {Kind::Timeout, failureText(networkText(reply))};
    if (code == QNetworkReply::ContentReSendError)
        return {Kind::Network,
                failureText(QStringLiteral("连接在收到回复之前断开，为免重复发送未再重试"))};
    Kind kind = Kind::Network;
    if (code == QNetworkReply::SslHandshakeFailedError)
        kind = Kind::Tls;
    else if (code >= QNetworkReply::ContentAccessDenied)
        kind = Kind::Protocol;
    return {kind, failureText(networkText(reply))};
}

int effectivePort(const QUrl& url)
{
    return url.port(url.scheme() == u"https" ? 443 : 80);
}

// The form holds the account and its password: it may follow the gateway
// to another path or port of the same host, or up to TLS there, but never
// to another host and never off TLS.
std::optional<QString> refusedRedirect(const QUrl& from, const QUrl& to)
{
    if (!isHttpScheme(to))
        return QStringLiteral("拒绝转向到 ") + to.toDisplayString(QUrl::RemoveUserInfo);
    if (from.scheme() == u"https" && to.scheme() != u"https")
        return QStringLiteral("拒绝从加密连接转向未加密的地址 ") +
               to.toDisplayString(QUrl::RemoveUserInfo);
    if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("短信平台要求转到另一台主机“%1”，为保护账号和密码没有跟随")
            .arg(to.host());
    if (from.scheme() == to.scheme() && effectivePort(from) != effectivePort(to))
        return QStringLiteral("短信平台要求转到另一个端口 %1，为保护账号和密码没有跟随")
            .arg(effectivePort(to));
    return std::nullopt;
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
    QDeadlineTimer deadline(m_callTimeout.count());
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
        if (deadline.hasExpired())
            throw overdueError(m_callTimeout);
        std::unique_ptr<QNetworkReply> reply(post ? manager.post(request, upload.get())
                                                  : manager.get(request));
        pending->reply = reply.get();
        if (pending->cancelled)
            reply->abort();
        // The body is taken as it comes, so that a reply without end is cut
        // off at the limit instead of filling the memory.
        QByteArray received;
        const auto take = [&] {
            if (pending->tooLarge || !reply->isOpen())
                return;
            received += reply->read(m_maximumReplySize + 1 - received.size());
            if (received.size() > m_maximumReplySize) {
                pending->tooLarge = true;
                reply->abort();
            }
        };
        const QMetaObject::Connection announced =
            QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
                const qint64 announced =
                    reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                if (announced > m_maximumReplySize) {
                    pending->tooLarge = true;
                    reply->abort();
                }
            });
        const QMetaObject::Connection arriving =
            QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
        QTimer overdue;
        overdue.setSingleShot(true);
        QObject::connect(&overdue, &QTimer::timeout, reply.get(), [&] {
            pending->overdue = true;
            reply->abort();
        });
        if (!reply->isFinished()) {
            overdue.start(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec(m_progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        }
        overdue.stop();
        QObject::disconnect(announced);
        QObject::disconnect(arriving);
        pending->reply = nullptr;
        if (!pending->tooLarge && !pending->cancelled && !pending->overdue)
            take();

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // On 307 and 308 the client wants to rewind the body for the new
        // place, which the one-shot body refuses; the form is sent again
        // below, on purpose.
        const bool keepsForm =
            (status == 307 || status == 308) && reply->error() == QNetworkReply::ContentReSendError;
        if ((reply->error() != QNetworkReply::NoError && !keepsForm) || pending->cancelled ||
            pending->tooLarge || pending->overdue)
            throw replyError(*reply, *pending, m_readTimeout, m_callTimeout, m_maximumReplySize);

        if (status >= 200 && status < 300) {
            bool tooLarge = false;
            const auto content = decodeContent(received, reply->rawHeader("Content-Encoding"),
                                               m_maximumReplySize, &tooLarge);
            if (tooLarge)
                throw tooLargeError(m_maximumReplySize);
            if (!content)
                throw GatewayError(Kind::Protocol, failureText(QStringLiteral("回复内容无法解压")));
            return *content;
        }

        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const bool redirect =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect || location.isEmpty())
            throw GatewayError(
                Kind::Protocol,
                failureText(QStringLiteral("短信平台回复了错误（%1）").arg(statusText(status))));
        if (redirects >= MaximumRedirects)
            throw GatewayError(Kind::Protocol, failureText(QStringLiteral("转向次数过多")));
        const QUrl next = target.resolved(location);
        if (const auto refusal = refusedRedirect(target, next))
            throw GatewayError(Kind::Protocol, failureText(*refusal));
        // 303 asks for the result with GET; the others keep the form, so a
        // gateway that moved still gets it.
        if (status == 303)
            post = false;
        target = next;
    }
}
