/*
 * Accepts connections on a port the system picks, cuts the incoming bytes into HTTP requests,
 * records each one and sends the answer the test's function chooses for it. A new connection goes
 * from accept to readFrom, which keeps an unfinished request with its socket until the rest
 * arrives and hands complete ones to serve; bodies sent in pieces go on to stream. The work is
 * driven by Qt signals, so requests are taken in while an event loop runs. TLS has to be chosen
 * before listen, because that is where the server object is made.
 */
#include "recording_http_server.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

// With a repeated header the first value wins.
QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Shows a header that was sent twice, which header() cannot.
int RecordedRequest::headerCount(QByteArrayView name) const
{
    int count = 0;
    for (const auto& header : headers)
        count += header.first.compare(name, Qt::CaseInsensitive) == 0;
    return count;
}

// No Content-Length is set here, since serve adds it from the body's size.
ServerAnswer ServerAnswer::reply(const QByteArray& body, int status, const QByteArray& reason)
{
    ServerAnswer answer;
    answer.status = status;
    answer.reason = reason;
    answer.body = body;
    answer.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    return answer;
}

ServerAnswer ServerAnswer::redirect(int status, const QByteArray& location)
{
    ServerAnswer answer;
    answer.status = status;
    answer.reason = "Moved";
    answer.headers = {{"Location", location}};
    return answer;
}

// streamLength keeps its default of -1, so the stream goes on until the client leaves.
ServerAnswer ServerAnswer::endlessChunks()
{
    ServerAnswer answer = of(Kind::Stream);
    answer.chunked = true;
    answer.streamPiece = QByteArray(64 * 1024, 'x');
    return answer;
}

// Goes out in pieces of 64 KiB with the last one cut to fit: 150000 bytes become 65536, 65536 and
// 18928.
ServerAnswer ServerAnswer::huge(qint64 length)
{
    ServerAnswer answer = of(Kind::Stream);
    answer.streamLength = length;
    answer.streamPiece = QByteArray(64 * 1024, 'y');
    return answer;
}

ServerAnswer ServerAnswer::trickle(qint64 length, int intervalMs)
{
    ServerAnswer answer = of(Kind::Stream);
    answer.streamLength = length;
    answer.streamPiece = "z";
    answer.streamIntervalMs = intervalMs;
    return answer;
}

RecordingHttpServer::RecordingHttpServer()
{
    // Set in the constructor so that a request can be answered before a test has chosen anything.
    answer = [](const RecordedRequest&) { return ServerAnswer::reply("ok"); };
}

RecordingHttpServer::~RecordingHttpServer() = default;

void RecordingHttpServer::useTls(const QSslCertificate& certificate, const QSslKey& key)
{
    m_tls = true;
    m_certificate = certificate;
    m_key = key;
}

bool RecordingHttpServer::listen()
{
    return listen(QHostAddress::LocalHost);
}

bool RecordingHttpServer::listen(const QHostAddress& address)
{
    if (m_tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate);
        configuration.setPrivateKey(m_key);
        // No certificate is asked of the client.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        connect(server.get(), &QSslServer::errorOccurred, this,
                [this](QSslSocket*, QAbstractSocket::SocketError) { ++tlsHandshakeFailures; });
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &RecordingHttpServer::accept);
    // Port 0 lets the system choose a free one, so the number is known only after this call.
    return m_server->listen(address, 0);
}

// Ends listening only; connections already accepted stay open.
void RecordingHttpServer::stop()
{
    if (m_server)
        m_server->close();
}

quint16 RecordingHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString RecordingHttpServer::baseAddress() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(m_tls ? "https" : "http",
             m_server ? m_server->serverAddress().toString() : QStringLiteral("127.0.0.1"))
        .arg(port());
}

void RecordingHttpServer::accept()
{
    // One signal can stand for several waiting connections, hence the loop.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++connectionsAccepted;
        ++connectionsOpen;
        socket->setParent(this);
        socket->setProperty("connection", connectionsAccepted);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --connectionsOpen;
            socket->deleteLater();
        });
        // Data may have arrived before readyRead was connected, and no signal would come for it
        // again.
        readFrom(socket);
    }
}

void RecordingHttpServer::readFrom(QTcpSocket* socket)
{
    // A request can be spread over several reads, so what was left last time is put in front of
    // the new bytes.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        request.version = requestLine.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        // Without the header this is 0, and the request ends with its head.
        const qsizetype length = request.header("Content-Length").toLongLong();
        // Waits for the whole body. With the head ending at 100 and a length of 50, 154 bytes are
        // needed, 4 of them for the blank line.
        if (buffer.size() < headEnd + 4 + length)
            break;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        request.connection = socket->property("connection").toInt();
        // Recorded before it is answered, so the answer function already finds the request at the
        // end of the list.
        requests.append(request);
        serve(socket, request);
        // After a closing answer the rest of the buffer is given up, even if it holds another
        // request.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    socket->setProperty("buffer", buffer);
}

// For a stall nothing is written and the socket stays open, so the client is left to its own
// timeout.
void RecordingHttpServer::serve(QTcpSocket* socket, const RecordedRequest& request)
{
    const ServerAnswer reply = answer(request);
    switch (reply.kind) {
    case ServerAnswer::Kind::Stall:
        return;
    case ServerAnswer::Kind::Close:
        socket->disconnectFromHost();
        return;
    case ServerAnswer::Kind::Stream:
        stream(socket, reply);
        return;
    case ServerAnswer::Kind::Reply:
        break;
    }
    QByteArray out =
        reply.version + ' ' + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    out += reply.body;
    socket->write(out);
}

void RecordingHttpServer::stream(QTcpSocket* socket, const ServerAnswer& answer)
{
    QByteArray head = answer.version + ' ' + QByteArray::number(answer.status) + ' ' +
                      answer.reason + "\r\nContent-Type: text/plain\r\n";
    head += answer.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                           : "Content-Length: " + QByteArray::number(answer.streamLength) + "\r\n";
    socket->write(head + "\r\n");
    auto sent = std::make_shared<qint64>(0);
    QPointer<QTcpSocket> alive(socket);
    // One piece at a time, the next when the last has gone out (or after
    // the interval), so that the server never holds more than a piece.
    auto next = std::make_shared<std::function<void()>>();
    *next = [this, alive, answer, sent, next] {
        if (!alive || alive->state() != QAbstractSocket::ConnectedState)
            return;
        if (answer.streamLength >= 0 && *sent >= answer.streamLength)
            return;
        QByteArray piece = answer.streamPiece;
        if (answer.streamLength >= 0)
            piece.truncate(qsizetype(std::min<qint64>(piece.size(), answer.streamLength - *sent)));
        *sent += piece.size();
        streamedBytes += piece.size();
        // Chunked encoding puts the size in hexadecimal before each piece, so 65536 bytes are
        // announced as 10000.
        alive->write(answer.chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n"
                                    : piece);
        if (answer.streamIntervalMs > 0)
            QTimer::singleShot(answer.streamIntervalMs, alive.data(), [next] {
                // A disconnect during the interval may have emptied the function.
                if (*next)
                    (*next)();
            });
    };
    // Without an interval, an empty write buffer is the sign to send the next piece.
    if (answer.streamIntervalMs == 0)
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, next] {
            if (socket->bytesToWrite() == 0 && *next)
                (*next)();
        });
    // The function holds a shared pointer to itself; emptying it here breaks that circle so it can
    // be freed.
    connect(socket, &QTcpSocket::disconnected, socket, [next] { *next = nullptr; });
    (*next)();
}
