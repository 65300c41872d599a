#include "recording_http_server.h"
#include "sms/gateway_error.h"
#include "sms/sms_gateway.h"
#include "support/test_registry.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace std::chrono_literals;

namespace {
// The server needs both halves; a client that is to trust it is given the certificate alone.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
};

// A fresh self-signed certificate for 127.0.0.1, made by the openssl tool.
std::optional<TestCertificate> makeCertificate(QString* why)
{
    if (!QSslSocket::supportsSsl()) {
        *why = QStringLiteral("this Qt has no TLS backend");
        return std::nullopt;
    }
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        *why = QStringLiteral("the openssl tool is missing (tools/packages.sh installs it)");
        return std::nullopt;
    }
    // The folder is deleted when the function returns, so both files are read into memory before
    // that.
    QTemporaryDir folder;
    QProcess tool;
    tool.setWorkingDirectory(folder.path());
    // -nodes leaves the key without a passphrase, so QSslKey can load it unaided. The address
    // stands in subjectAltName as an IP entry because the client connects by number and the check
    // of the peer's name looks there.
    tool.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem",
                         "-out", "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                         "subjectAltName=IP:127.0.0.1"});
    // A tool that did not start also ends up here, as waitForFinished() then returns false.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        *why = QStringLiteral("openssl failed: ") +
               QString::fromLocal8Bit(tool.readAllStandardError());
        return std::nullopt;
    }
    QFile certificate(folder.filePath(QStringLiteral("cert.pem")));
    QFile key(folder.filePath(QStringLiteral("key.pem")));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("openssl wrote no certificate");
        return std::nullopt;
    }
    // These constructors report no error: unusable PEM gives a null object, hence the isNull()
    // checks below. The algorithm named for the key must match the rsa:2048 request above.
    TestCertificate made{QSslCertificate(certificate.readAll(), QSsl::Pem),
                         QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem)};
    if (made.certificate.isNull() || made.key.isNull()) {
        *why = QStringLiteral("the certificate made by openssl does not load");
        return std::nullopt;
    }
    return made;
}

// An empty result means that the call threw nothing; an exception of another type passes through
// to the caller.
template <typename Call> std::optional<GatewayError> failureOf(Call call)
{
    try {
        call();
    } catch (const GatewayError& error) {
        return error;
    }
    return std::nullopt;
}
} // namespace

// A macro because QSKIP has to leave the test function itself, which it could not do from a
// helper. It declares `why` in that function, so it fits once per scope, and `name` becomes an
// optional to be read with ->.
#define REQUIRE_CERTIFICATE(name)                                                                  \
    QString why;                                                                                   \
    const auto name = makeCertificate(&why);                                                       \
    if (!name)                                                                                     \
        QSKIP(qPrintable(why));

class SmsGatewayTlsTest : public QObject
{
    Q_OBJECT
private slots:
    void httpsWorksLikeHttp()
    {
        REQUIRE_CERTIFICATE(tls);
        RecordingHttpServer server;
        server.useTls(tls->certificate, tls->key);
        QVERIFY(server.listen());
        server.answer = [](const RecordedRequest&) { return ServerAnswer::reply("State:1"); };
        SmsGateway gateway(server.baseAddress(), QStringLiteral("9"));
        // A self-signed certificate is its own issuer, so adding it as a CA is what lets the
        // handshake succeed.
        gateway.poster().setExtraCaCertificates({tls->certificate});
        gateway.poster().setReadTimeout(30s);

        QCOMPARE(gateway.SendMessageStr({QStringLiteral("u"), QStringLiteral("p")},
                                        QStringLiteral("A"), QStringLiteral("13800000000")),
                 QByteArray("State:1"));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].version, QByteArray("HTTP/1.1"));
        QCOMPARE(server.requests[0].target, QByteArray("/service.asmx/SendMessageStr"));
        QCOMPARE(server.requests[0].body,
                 QByteArray("Id=9&Name=u&Psw=p&Message=a&Phone=13800000000&Timestamp=0"));
        QCOMPARE(server.requests[0].header("Referer"), QByteArray("https://127.0.0.1:") +
                                                           QByteArray::number(server.port()) +
                                                           "/service.asmx/SendMessageStr");
    }

    void untrustedCertificateFails()
    {
        REQUIRE_CERTIFICATE(tls);
        RecordingHttpServer server;
        server.useTls(tls->certificate, tls->key);
        QVERIFY(server.listen());
        // No extra CA is set on this client, so nothing vouches for the self-signed certificate.
        SmsGateway gateway(server.baseAddress(), QStringLiteral("9"));
        gateway.poster().setReadTimeout(30s);
        const auto error = failureOf([&] {
            gateway.GetBalanceStr({QStringLiteral("u"), QStringLiteral("secret-pw")});
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), GatewayError::Kind::Tls);
        QVERIFY2(error->message().contains(QStringLiteral("SSL")), qPrintable(error->message()));
        QVERIFY(!error->message().contains(QStringLiteral("secret-pw")));
        // The handshake fails before the form is sent, so the server has no request to record.
        QVERIFY(server.requests.isEmpty());
    }

    // The form carries the password: a redirect may not take it off TLS.
    void redirectToPlainHttpIsRefused()
    {
        REQUIRE_CERTIFICATE(tls);
        // A real listener at the redirect's target: had the client followed it, the request would
        // be recorded here.
        RecordingHttpServer plain;
        QVERIFY(plain.listen());
        RecordingHttpServer server;
        server.useTls(tls->certificate, tls->key);
        QVERIFY(server.listen());
        const QByteArray target = plain.baseAddress().toLatin1() + "/service.asmx/GetBalanceStr";
        server.answer = [&](const RecordedRequest&) { return ServerAnswer::redirect(301, target); };
        SmsGateway gateway(server.baseAddress(), QStringLiteral("9"));
        gateway.poster().setExtraCaCertificates({tls->certificate});
        gateway.poster().setReadTimeout(30s);

        const auto error = failureOf([&] {
            gateway.GetBalanceStr({QStringLiteral("u"), QStringLiteral("p")});
        });
        QVERIFY(error);
        // Protocol and not Tls: the handshake succeeded, and what is refused is the server's
        // answer.
        QCOMPARE(error->kind(), GatewayError::Kind::Protocol);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(plain.requests.isEmpty());
    }
};

QINGHE_TEST(SmsGatewayTlsTest)
#include "tst_sms_gateway_tls.moc"
