#pragma once
// A small HTTP/1.1 server for the gateway tests: it records every request
// as it arrived (request line, headers in order, body bytes) and answers as
// the test says: a reply, a redirect, no answer at all, a closed socket, or
// a body streamed piece by piece (without end, huge, or a byte at a time).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connection = 0; // 1 for the first connection the server accepted

    /// The value of a header (name matched without regard to case); empty
    /// when absent.
    QByteArray header(QByteArrayView name) const;
    int headerCount(QByteArrayView name) const;
};

struct ServerAnswer
{
    enum class Kind { Reply, Stall, Close, Stream };
    Kind kind = Kind::Reply;
    int status = 200;
    QByteArray reason = "OK";
    QByteArray version = "HTTP/1.1";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Stream: the body is sent in chunked encoding (else with
    /// Content-Length: streamLength) one piece after the other, a piece
    /// every streamIntervalMs (0: as fast as the client reads), until
    /// streamLength bytes are out (-1: never) or the client goes.
    bool chunked = false;
    qint64 streamLength = -1;
    QByteArray streamPiece;
    int streamIntervalMs = 0;

    static ServerAnswer reply(const QByteArray& body, int status = 200,
                              const QByteArray& reason = "OK");
    static ServerAnswer redirect(int status, const QByteArray& location);
    static ServerAnswer stall() { return of(Kind::Stall); }
    static ServerAnswer close() { return of(Kind::Close); }
    /// A chunked reply whose chunks never end.
    static ServerAnswer endlessChunks();
    /// A reply of \a length bytes, announced by its Content-Length.
    static ServerAnswer huge(qint64 length);
    /// A reply of \a length bytes, one byte every \a intervalMs.
    static ServerAnswer trickle(qint64 length, int intervalMs);

private:
    static ServerAnswer of(Kind kind)
    {
        ServerAnswer answer;
        answer.kind = kind;
        return answer;
    }
};

class RecordingHttpServer : public QObject
{
    Q_OBJECT
public:
    RecordingHttpServer();
    ~RecordingHttpServer() override;

    /// Serves TLS with this certificate and key instead of plain HTTP.
    void useTls(const QSslCertificate& certificate, const QSslKey& key);
    bool listen(const QHostAddress& address);
    bool listen();
    void stop();

    quint16 port() const;
    /// "http://127.0.0.1:port" (or https; the address it listens on).
    QString baseAddress() const;

    /// Decides the answer to each request; the default replies "ok".
    std::function<ServerAnswer(const RecordedRequest&)> answer;

    QList<RecordedRequest> requests;
    int connectionsAccepted = 0;
    int connectionsOpen = 0;
    int tlsHandshakeFailures = 0;
    /// Body bytes the streamed replies have written so far.
    qint64 streamedBytes = 0;

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void serve(QTcpSocket* socket, const RecordedRequest& request);
    void stream(QTcpSocket* socket, const ServerAnswer& answer);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
