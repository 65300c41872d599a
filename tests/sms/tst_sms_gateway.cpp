/*
 * Drives SmsGateway against a local HTTP server that records each request and gives scripted
 * answers. The tests set the server's answer callback, make a blocking call, then compare the
 * returned bytes or the thrown GatewayError with what the server recorded. They cover the exact
 * form and headers, compressed and plain replies, redirects, network and protocol failures, limits
 * on size and time, cancelling, and settings that are refused before a request is made. The server
 * has to listen before its address is read, since the gateway is built from that address.
 */
#include "foundation/installation_settings.h"
#include "recording_http_server.h"
#include "sms/gateway_error.h"
#include "sms/request_progress.h"
#include "sms/sms_gateway.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace std::chrono_literals;

namespace {
// The Id that the expected bodies repeat as Id=1234; a change here has to be made in those byte
// strings too.
const QString EnterpriseId = QStringLiteral("1234");
// Holds characters that mean something in a form: unescaped, the & would end the field and the =
// would look like a new value. It is encoded as p%40ss+1%26%3D. The failure tests also search
// error messages for it, so it should stay a string that cannot turn up there by chance.
const QString Password = QStringLiteral("p@ss 1&=");

// Runs \a call and gives the GatewayError it throws, or nullopt.
template <typename Call> std::optional<GatewayError> failureOf(Call call)
{
    // Only GatewayError is turned into a value; another exception type passes through and ends the
    // test. The error is returned as a copy, so it outlives the catch block, and the caller makes
    // the checks, because a failing QVERIFY leaves only the function it stands in.
    try {
        call();
    } catch (const GatewayError& error) {
        return error;
    }
    return std::nullopt;
}

// A send of one message, which carries the account and its password.
std::optional<GatewayError> sendFailure(const SmsGateway& gateway)
{
    return failureOf([&] {
        gateway.SendMessageStr({QStringLiteral("u"), Password}, QStringLiteral("m"),
                               QStringLiteral("13800000000"));
    });
}

// Counts the calls and cancels the request after a short while, as the
// busy dialog's button would.
class CancellingProgress : public RequestProgress
{
public:
    void started(const QString& text, std::function<void()> cancel) override
    {
        // Counted so that a test can tell one start and one finish from none or several.
        ++starts;
        activity = text;
        // The lambda holds its own copy of cancel, because the parameter is gone by the time the
        // timer fires. The timer needs an event loop that runs during the call, and the answer has
        // to take longer than 100 ms, or there is nothing left to cancel; cancelEndsTheCall stalls
        // the server for that reason.
        QTimer::singleShot(100ms, [cancel] { cancel(); });
    }
    void finished() override { ++finishes; }

    int starts = 0;
    int finishes = 0;
    QString activity;
};
} // namespace

// Slots ending in _data fill a table, and Qt Test runs the slot of the same name once for each
// row. QFETCH finds a column by its name and type, so both have to match the addColumn line. Each
// run builds its own server and gateway, so the request counts start from zero.
class SmsGatewayTest : public QObject
{
    Q_OBJECT
private slots:
    // What goes on the wire for each operation: the request line, every
    // header of the gateway's table, and the exact body bytes (fields in
    // order; Message and Keywords as lower-cased UTF-8, the rest in GBK).
    void request_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");

        // Shows both encodings in one body. The name 青禾 is GBK, %C7%E0%BA%CC, while the same two
        // characters inside the message are UTF-8, %E9%9D%92%E7%A6%BE. Lower-casing touches ASCII
        // letters only: Hello becomes hello, but À stays %C3%80 and the full-width Ａ stays
        // %EF%BC%A1. The comma between the phone numbers is escaped as %2C.
        QTest::newRow("SendMessageStr")
            << QStringLiteral("send") << QByteArray("/service.asmx/SendMessageStr")
            << QByteArray("Id=1234&Name=%C7%E0%BA%CC&Psw=p%40ss+1%26%3D"
                          "&Message=hello+%E5%BC%A0%E4%B8%89%E3%80%90%E9%9D%92%E7%A6%BE%E3%80%91"
                          "%C3%80%EF%BC%A1"
                          "&Phone=13800000000%2C13900000000&Timestamp=0");
        QTest::newRow("GetBalanceStr")
            << QStringLiteral("balance") << QByteArray("/service.asmx/GetBalanceStr")
            << QByteArray("Id=1234&Name=%C7%E0%BA%CC&Psw=p%40ss+1%26%3D");
        // The keywords 法轮ABC go out as UTF-8 with the Latin part lower-cased to abc.
        QTest::newRow("CheckKeywordsStr")
            << QStringLiteral("keywords") << QByteArray("/service.asmx/CheckKeywordsStr")
            << QByteArray("Id=1234&Name=%C7%E0%BA%CC&Psw=p%40ss+1%26%3D"
                          "&Keywords=%E6%B3%95%E8%BD%AEabc");
        // Passwords keep their case, unlike Message and Keywords. The plus sign in New+Pw must
        // become %2B, because a bare + in a form stands for a space.
        QTest::newRow("UpdatePswStr")
            << QStringLiteral("password") << QByteArray("/service.asmx/UpdatePswStr")
            << QByteArray("Id=1234&Name=%C7%E0%BA%CC&OldPsw=%BE%C9%C3%DC%C2%EB&NewPsw=New%2BPw");
    }
    void request()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);

        RecordingHttpServer server;
        QVERIFY(server.listen());
        // The reply comes back byte for byte, line breaks and UTF-8 included.
        const QByteArray replyBody = "State:1,\xE4\xBD\xA0\xE5\xA5\xBD\r\nend ";
        server.answer = [&](const RecordedRequest&) { return ServerAnswer::reply(replyBody); };
        const SmsGateway gateway(server.baseAddress(), EnterpriseId);
        const SmsAccount account{QStringLiteral("青禾"), Password};

        QByteArray reply;
        // The last branch takes whatever is not named before it, so a new operation in
        // request_data needs its own branch here, or it would be sent as a password change.
        if (operation == u"send")
            reply = gateway.SendMessageStr(account, QStringLiteral("Hello 张三【青禾】ÀＡ"),
                                           QStringLiteral("13800000000,13900000000"));
        else if (operation == u"balance")
            reply = gateway.GetBalanceStr(account);
        else if (operation == u"keywords")
            reply = gateway.CheckKeywordsStr(account, QStringLiteral("法轮ABC"));
        else
            reply = gateway.UpdatePswStr(account.name, QStringLiteral("旧密码"),
                                         QStringLiteral("New+Pw"));
        QCOMPARE(reply, replyBody);

        QCOMPARE(server.requests.size(), 1);
        const RecordedRequest& request = server.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, path);
        QCOMPARE(request.version, QByteArray("HTTP/1.1"));
        QCOMPARE(request.body, body);
        // The length counts the encoded bytes, not the characters of the original text.
        QCOMPARE(request.header("Content-Length"), QByteArray::number(body.size()));
        QCOMPARE(request.header("Connection"), QByteArray("Keep-Alive"));
        QCOMPARE(request.header("User-Agent"),
                 QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The Referer is the address of the request itself, base address plus operation path, so
        // it differs from one operation to the next.
        QCOMPARE(request.header("Referer"), server.baseAddress().toLatin1() + path);
        QCOMPARE(request.header("Accept"),
                 QByteArray("image/gif, image/x-xbitmap, image/jpeg, image peg, "
                            "application/x-shockwave-flash, application nd.ms-excel, "
                            "application/msword, */*"));
        QCOMPARE(request.header("Accept-Language"), QByteArray("zh-cn"));
        QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
        // This header offers gzip and deflate to the server, so the client has to be able to
        // unpack both; compressedReply checks that it does.
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("gzip, deflate"));
        // The comparisons above look at one value for each name. An HTTP client may add headers of
        // its own, and a second copy beside the gateway's would show only in the count.
        for (const char* name : {"Connection", "User-Agent", "Content-Type", "Referer", "Accept",
                                 "Accept-Language", "Accept-Encoding", "Cache-Control"})
            QCOMPARE(request.headerCount(name), 1);
    }

    // A compressed reply is handed back as the gateway meant it.
    void compressedReply_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("gzip") << QByteArray("gzip");
        QTest::newRow("deflate") << QByteArray("deflate");
        QTest::newRow("raw deflate") << QByteArray("raw deflate");
    }
    void compressedReply()
    {
        QFETCH(QByteArray, encoding);
        QByteArray plain;
        // The repeated records give the compressor something to shorten. They make 1290 bytes: ten
        // of 25 bytes for the one-digit numbers and forty of 26 for the rest.
        for (int i = 0; i < 50; ++i)
            plain += "State:1,Balance:" + QByteArray::number(i) + ",\xE7\xA6\x81\xE8\xAF\x8D;";
        QByteArray packed;
        if (encoding == "gzip") {
            // Runs the gzip program, which has to be on the search path; without it this row fails
            // at waitForStarted.
            QProcess gzip;
            gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
            QVERIFY(gzip.waitForStarted());
            gzip.write(plain);
            // gzip reads until its input ends. With the channel left open it would keep waiting
            // for more, and waitForFinished would run into its time-out.
            gzip.closeWriteChannel();
            QVERIFY(gzip.waitForFinished());
            packed = gzip.readAllStandardOutput();
        } else if (encoding == "deflate") {
            // qCompress puts four bytes with the unpacked length in front of the zlib stream; an
            // HTTP client does not expect them.
            packed = qCompress(plain).mid(4); // a zlib stream without Qt's length prefix
        } else {
            // Six bytes go from the front, four of Qt's length and two of zlib header, and four
            // from the end, the checksum. Some servers send such bare data under the name deflate,
            // so the client has to take both forms.
            packed = qCompress(plain).mid(6).chopped(4); // no zlib header or checksum either
            // "raw deflate" is only the name of the table row; on the wire the encoding is called
            // deflate, as in the row before.
            encoding = "deflate";
        }
        // Makes sure the reply really is packed, so that the test cannot pass on data sent as it
        // was.
        QVERIFY(packed.size() < plain.size());

        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.answer = [&](const RecordedRequest&) {
            ServerAnswer answer = ServerAnswer::reply(packed);
            answer.headers.append({"Content-Encoding", encoding});
            return answer;
        };
        const SmsGateway gateway(server.baseAddress(), EnterpriseId);
        QCOMPARE(gateway.GetBalanceStr({QStringLiteral("u"), Password}), plain);
    }

    // The address may carry a path and a trailing slash; it and the Id come
    // from the installation settings.
    void addressFromInstallation()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        InstallationSettings installation(folder.filePath(QStringLiteral("Installation.ini")));
        // The trailing slash must not be doubled when the operation's path is added: /gateway/ and
        // service.asmx/GetBalanceStr have to meet as /gateway/service.asmx/GetBalanceStr.
        installation.setValue(install::SmsGatewayAddress,
                              server.baseAddress() + QStringLiteral("/gateway/"));
        installation.setValue(install::SmsEnterpriseId, QStringLiteral("77"));

        const SmsGateway gateway(installation);
        // No answer callback is set here, and the server then replies with ok.
        QCOMPARE(gateway.GetBalanceStr({QStringLiteral("u"), QStringLiteral("p")}),
                 QByteArray("ok"));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].target, QByteArray("/gateway/service.asmx/GetBalanceStr"));
        QCOMPARE(server.requests[0].body, QByteArray("Id=77&Name=u&Psw=p"));
    }

    // Filling in defaults must leave a value that is already set alone. The address is therefore
    // written first and compared afterwards, while the other keys are only checked for being
    // there, not for their values.
    void fillDefaultsAddsTheGatewayKeys()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        InstallationSettings installation(folder.filePath(QStringLiteral("Installation.ini")));
        installation.setValue(install::SmsGatewayAddress, QStringLiteral("http://sms.example:81"));
        installation.fillDefaults();
        QCOMPARE(installation.value(install::SmsGatewayAddress),
                 QStringLiteral("http://sms.example:81"));
        for (const SettingKey& key :
             {install::SmsEnterpriseId, install::SmsDefaultUser, install::SmsTestNumber,
              install::SmsSupplier, install::SmsSupplierContact})
            QVERIFY2(installation.contains(key), key.key);
    }

    // Each call opens its own connection and closes it before it returns.
    void oneConnectionPerCall()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        const SmsGateway gateway(server.baseAddress(), EnterpriseId);
        const SmsAccount account{QStringLiteral("u"), Password};

        gateway.GetBalanceStr(account);
        QCOMPARE(server.connectionsAccepted, 1);
        // The server learns of the close through its own events, which may come slightly after the
        // call has returned. QTRY_COMPARE keeps processing events until the count drops to 0 or
        // its time-out passes; a plain QCOMPARE could fail by chance.
        QTRY_COMPARE(server.connectionsOpen, 0);
        gateway.CheckKeywordsStr(account, QStringLiteral("x"));
        QCOMPARE(server.connectionsAccepted, 2);
        QCOMPARE(server.requests.size(), 2);
        // Connections are numbered from 1, so 2 proves that the second request did not reuse the
        // first connection.
        QCOMPARE(server.requests[1].connection, 2);
        QTRY_COMPARE(server.connectionsOpen, 0);
    }

    // A reply with an older protocol version or an empty body is a reply.
    void plainReplies_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("HTTP/1.0 reply") << QByteArray("HTTP/1.0") << QByteArray("State:1");
        // An empty body has to come back as an empty array and not as an exception. QByteArray
        // treats null and empty as equal, so the comparison accepts either.
        QTest::newRow("empty body") << QByteArray("HTTP/1.1") << QByteArray();
    }
    void plainReplies()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, body);
        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.answer = [&](const RecordedRequest&) {
            ServerAnswer answer = ServerAnswer::reply(body);
            // Changes only the version in the reply's status line. The second call in this test
            // shows that an HTTP/1.0 answer does not lower the version of later requests.
            answer.version = version;
            return answer;
        };
        const SmsGateway gateway(server.baseAddress(), EnterpriseId);
        const SmsAccount account{QStringLiteral("u"), Password};
        QCOMPARE(gateway.CheckKeywordsStr(account, QStringLiteral("a")), body);
        // The next call still speaks HTTP/1.1.
        QCOMPARE(gateway.CheckKeywordsStr(account, QStringLiteral("b")), body);
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests[1].version, QByteArray("HTTP/1.1"));
    }

    // Redirects are followed. 303 asks for the result with GET; the others
    // take the same form to the new place.
    void redirect_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("secondMethod");
        // "absolute" is a marker that redirect() replaces with a full address, because the
        // server's address is not known until it listens.
        QTest::newRow("301 absolute") << 301 << QByteArray("absolute") << QByteArray("POST");
        QTest::newRow("302 relative")
            << 302 << QByteArray("/moved/service.asmx/GetBalanceStr") << QByteArray("POST");
        QTest::newRow("307") << 307 << QByteArray("/moved/service.asmx/GetBalanceStr")
                             << QByteArray("POST");
        QTest::newRow("308") << 308 << QByteArray("/moved/service.asmx/GetBalanceStr")
                             << QByteArray("POST");
        QTest::newRow("303 see other")
            << 303 << QByteArray("/moved/service.asmx/GetBalanceStr") << QByteArray("GET");
    }
    void redirect()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, secondMethod);
        RecordingHttpServer server;
        QVERIFY(server.listen());
        const QByteArray newPath = "/moved/service.asmx/GetBalanceStr";
        if (location == "absolute")
            location = server.baseAddress().toLatin1() + newPath;
        // Answers by path: the old address always redirects and only the new one gives the
        // balance, so the expected reply proves that the redirect was followed.
        server.answer = [&](const RecordedRequest& request) {
            if (request.target == newPath)
                return ServerAnswer::reply(",Balance:1,Sended:2,Totaled:3");
            return ServerAnswer::redirect(status, location);
        };
        const SmsGateway gateway(server.baseAddress(), EnterpriseId);
        QCOMPARE(gateway.GetBalanceStr({QStringLiteral("u"), QStringLiteral("p")}),
                 QByteArray(",Balance:1,Sended:2,Totaled:3"));

        QCOMPARE(server.requests.size(), 2);
        const RecordedRequest& second = server.requests[1];
        QCOMPARE(second.target, newPath);
        QCOMPARE(second.method, secondMethod);
        // A GET after 303 has no body, so the account and password are not sent a second time; the
        // other statuses repeat the form unchanged.
        QCOMPARE(second.body,
                 secondMethod == "POST" ? QByteArray("Id=1234&Name=u&Psw=p") : QByteArray());
        // The Referer is worked out afresh for the new address and does not keep the old path.
        QCOMPARE(second.header("Referer"), server.baseAddress().toLatin1() + newPath);
    }

    // Each answer adds an x to the path, so no address comes up twice and only a limit on the
    // number of redirects can end the chain.
    void endlessRedirectsFail()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.answer = [](const RecordedRequest& request) {
            return ServerAnswer::redirect(302, request.target + "x");
        };
        const SmsGateway gateway(server.baseAddress(), EnterpriseId);
        const auto error = failureOf([&] {
            gateway.GetBalanceStr({QStringLiteral("u"), Password});
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), GatewayError::Kind::Protocol);
        // The first request is not a redirect, hence the plus one. The redirect that would go past
        // the maximum ends the call with a Protocol error.
        QCOMPARE(server.requests.size(), FormPoster::MaximumRedirects + 1);
    }

    // No reply is never an empty reply: each failure is an error with the
    // HTTP client's text, and the password never shows in it.
    void failures_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<GatewayError::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused connection")
            << QStringLiteral("refused") << GatewayError::Kind::Network
            << QStringLiteral("短信平台拒绝连接");
        // The text to look for is the read time-out of 300 ms that failures() sets; change both
        // together.
        QTest::newRow("server never answers")
            << QStringLiteral("stall") << GatewayError::Kind::Timeout << QStringLiteral("300");
        QTest::newRow("server closes without a reply")
            << QStringLiteral("close") << GatewayError::Kind::Network << QStringLiteral("断开");
        QTest::newRow("server error") << QStringLiteral("500") << GatewayError::Kind::Protocol
                                      << QStringLiteral("HTTP 500，平台内部错误");
        QTest::newRow("not found") << QStringLiteral("404") << GatewayError::Kind::Protocol
                                   << QStringLiteral("HTTP 404，找不到该服务地址");
        QTest::newRow("redirect without a location")
            << QStringLiteral("302") << GatewayError::Kind::Protocol << QStringLiteral("302");
        QTest::newRow("redirect to another scheme")
            << QStringLiteral("ftp") << GatewayError::Kind::Protocol
            << QStringLiteral("ftp://127.0.0.1/x");
    }
    void failures()
    {
        QFETCH(QString, scenario);
        QFETCH(GatewayError::Kind, kind);
        QFETCH(QString, text);

        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.answer = [&](const RecordedRequest&) {
            if (scenario == u"stall")
                return ServerAnswer::stall();
            if (scenario == u"close")
                return ServerAnswer::close();
            if (scenario == u"500")
                return ServerAnswer::reply("oops", 500, "Internal Server Error");
            if (scenario == u"404")
                return ServerAnswer::reply("", 404, "Not Found");
            if (scenario == u"ftp")
                return ServerAnswer::redirect(301, "ftp://127.0.0.1/x");
            return ServerAnswer::reply("", 302, "Found");
        };
        // The address is read while the server still listens. Stopping it afterwards leaves an
        // address where nobody answers, which is how the refused connection is made.
        const QString address = server.baseAddress();
        if (scenario == u"refused")
            server.stop();

        SmsGateway gateway(address, EnterpriseId);
        gateway.poster().setReadTimeout(300ms);
        QElapsedTimer clock;
        clock.start();
        // Uses a send and not a balance query, because a message sent twice would do harm; the
        // request count at the end checks that this does not happen.
        const auto error = sendFailure(gateway);
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        QVERIFY2(error->message().contains(text), qPrintable(error->message()));
        // Looks at both texts of the error, the message for the user and what(), since either may
        // end up on a screen or in a log.
        QVERIFY(!error->message().contains(Password));
        QVERIFY(!QString::fromUtf8(error->what()).contains(Password));
        // Said in Chinese: no English text of the HTTP client or the server
        // ("Error transferring … server replied: Internal Server Error").
        QVERIFY2(!QString(error->message())
                      .remove(QStringLiteral("HTTP"))
                      .contains(QRegularExpression(QStringLiteral("[A-Za-z]{4,}"))),
                 qPrintable(error->message()));
        // A generous bound that shows the call ended by itself; it does not measure the 300 ms.
        QVERIFY(clock.elapsed() < 10000);
        // A dropped connection must not make the client send the message again.
        QCOMPARE(server.requests.size(), scenario == u"refused" ? 0 : 1);
    }

    // A broken or hostile gateway ends the call within its limits: the
    // reply's size (after decompression) and the whole call's time, however
    // the bytes come. The limits are small here so that each case is quick.
    void hostileReplies_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<GatewayError::Kind>("kind");
        QTest::addColumn<QString>("text");
        // The texts name the limits set in hostileReplies(): 256 * 1024 bytes is shown as 256 KB
        // and 1500 ms as 1.5 秒. A changed limit needs a changed text here.
        QTest::newRow("endless chunked reply")
            << QStringLiteral("chunks") << GatewayError::Kind::Protocol << QStringLiteral("256 KB");
        QTest::newRow("3 GB reply")
            << QStringLiteral("huge") << GatewayError::Kind::Protocol << QStringLiteral("256 KB");
        QTest::newRow("huge reply without its length")
            << QStringLiteral("unannounced") << GatewayError::Kind::Protocol
            << QStringLiteral("256 KB");
        QTest::newRow("a few bytes unpacking to megabytes")
            << QStringLiteral("bomb") << GatewayError::Kind::Protocol << QStringLiteral("256 KB");
        QTest::newRow("one byte at a time")
            << QStringLiteral("trickle") << GatewayError::Kind::Timeout << QStringLiteral("1.5 秒");
    }
    void hostileReplies()
    {
        QFETCH(QString, scenario);
        QFETCH(GatewayError::Kind, kind);
        QFETCH(QString, text);
        // Eight megabytes of one repeated character pack into roughly 8 KB, far below the 256 KB
        // limit, so only a count of the unpacked bytes can stop this reply. As in compressedReply,
        // mid(4) drops Qt's length prefix.
        const QByteArray bomb = qCompress(QByteArray(8 * 1024 * 1024, '0')).mid(4);
        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.answer = [&](const RecordedRequest&) {
            if (scenario == u"chunks")
                return ServerAnswer::endlessChunks();
            // Three gigabytes is 3221225472, more than a 32-bit signed int can hold. The LL makes
            // the multiplication 64 bits wide; without it the product would overflow.
            if (scenario == u"huge")
                return ServerAnswer::huge(3LL * 1024 * 1024 * 1024);
            if (scenario == u"unannounced") {
                ServerAnswer answer = ServerAnswer::huge(3LL * 1024 * 1024 * 1024);
                answer.version = "HTTP/1.0"; // no length: the body runs to the close
                answer.streamLength = -1;
                return answer;
            }
            if (scenario == u"bomb") {
                ServerAnswer answer = ServerAnswer::reply(bomb);
                answer.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
                return answer;
            }
            // Never silent for as long as the read time-out.
            return ServerAnswer::trickle(100, 200);
        };
        SmsGateway gateway(server.baseAddress(), EnterpriseId);
        // Three limits that are told apart by the error: the size limit gives Protocol, the time
        // limits give Timeout. The read time-out is shorter than the call's limit, but the trickle
        // keeps sending and does not set it off, so that row has to end at 1.5 seconds with the
        // whole call's limit in its text.
        gateway.poster().setMaximumReplySize(256 * 1024);
        gateway.poster().setCallTimeout(1500ms);
        gateway.poster().setReadTimeout(1000ms);
        QElapsedTimer clock;
        clock.start();
        const auto error = sendFailure(gateway);
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        QVERIFY2(error->message().contains(text), qPrintable(error->message()));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // The client stopped reading soon after the limit.
        QVERIFY2(server.streamedBytes < 16 * 1024 * 1024,
                 qPrintable(QString::number(server.streamedBytes)));
        QCOMPARE(server.requests.size(), 1);
    }

    // The whole call's limit is an installation setting.
    void callTimeoutFromInstallation()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.answer = [](const RecordedRequest&) { return ServerAnswer::trickle(100, 200); };
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        InstallationSettings installation(folder.filePath(QStringLiteral("Installation.ini")));
        // With no time-out in the settings file, the gateway uses the poster's default. This is
        // read before the value is written, from a gateway made just for the comparison.
        QCOMPARE(SmsGateway(installation).poster().callTimeout(), FormPoster::DefaultCallTimeout);
        installation.setValue(install::SmsGatewayAddress, server.baseAddress());
        installation.setValue(install::SmsEnterpriseId, EnterpriseId);
        // The setting is text in whole seconds, while the poster works in milliseconds: "1"
        // becomes 1000 ms. The gateway is built after the values are set.
        installation.setValue(install::SmsTimeoutSeconds, QStringLiteral("1"));
        SmsGateway gateway(installation);
        QCOMPARE(gateway.poster().callTimeout(), std::chrono::milliseconds(1000));
        QElapsedTimer clock;
        clock.start();
        const auto error = failureOf([&] {
            gateway.GetBalanceStr({QStringLiteral("u"), Password});
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), GatewayError::Kind::Timeout);
        // The slow reply would go on past this, so ending within four seconds shows that the
        // one-second setting took effect in the call and was not merely stored.
        QVERIFY(clock.elapsed() < 4000);
    }

    // The form holds the account and its password: a redirect to another
    // host (or another port of this one) is not followed, so nothing of the
    // form reaches it.
    void redirectToAnotherPlaceIsRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        // The plain literals "host" and "port" fit the QString column because Qt Test stores a
        // const char* as a QString.
        QTest::newRow("307 to another host") << 307 << "host" << QStringLiteral("另一台主机");
        QTest::newRow("301 to another host") << 301 << "host" << QStringLiteral("另一台主机");
        QTest::newRow("308 to another port") << 308 << "port" << QStringLiteral("另一个端口");
    }
    void redirectToAnotherPlaceIsRefused()
    {
        QFETCH(int, status);
        QFETCH(QString, where);
        QFETCH(QString, text);
        RecordingHttpServer other;
        QVERIFY(other.listen(where == u"host" ? QHostAddress(QStringLiteral("127.0.0.2"))
                                              : QHostAddress(QHostAddress::LocalHost)));
        RecordingHttpServer server;
        QVERIFY(server.listen());
        const QByteArray target = other.baseAddress().toLatin1() + "/service.asmx/SendMessageStr";
        server.answer = [&](const RecordedRequest&) {
            return ServerAnswer::redirect(status, target);
        };
        const SmsGateway gateway(server.baseAddress(), EnterpriseId);
        const auto error = sendFailure(gateway);
        QVERIFY(error);
        QCOMPARE(error->kind(), GatewayError::Kind::Protocol);
        QVERIFY2(error->message().contains(text), qPrintable(error->message()));
        // One request at the first server shows that the refusal came from its redirect, and the
        // zeros below show that not even a connection was opened to the other one.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(other.requests.size(), 0);
        QCOMPARE(other.connectionsAccepted, 0);
    }

    void cancelEndsTheCall()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.answer = [](const RecordedRequest&) { return ServerAnswer::stall(); };
        CancellingProgress progress;
        const SmsGateway gateway(server.baseAddress(), EnterpriseId, &progress);
        const auto error = failureOf([&] {
            gateway.GetBalanceStr({QStringLiteral("u"), Password});
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), GatewayError::Kind::Cancelled);
        // A cancelled call still reports exactly one finish for its one start; a dialog that
        // relies on finished() to close would otherwise stay open.
        QCOMPARE(progress.starts, 1);
        QCOMPARE(progress.finishes, 1);
        QCOMPARE(progress.activity, QStringLiteral("正在查询短信余额，请稍候……"));
        QCOMPARE(server.requests.size(), 1);
    }

    void badSettingsFailWithoutTheNetwork_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("id");
        // Each row breaks one thing and keeps the other value usable, so the error can be traced
        // to it. The last address looks like a host with a port but has no scheme.
        QTest::newRow("no address") << QString() << EnterpriseId;
        QTest::newRow("no Id") << QStringLiteral("http://127.0.0.1:9") << QString();
        QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1") << EnterpriseId;
        QTest::newRow("no host") << QStringLiteral("http://") << EnterpriseId;
        QTest::newRow("not an address") << QStringLiteral("127.0.0.1:80") << EnterpriseId;
    }
    void badSettingsFailWithoutTheNetwork()
    {
        QFETCH(QString, address);
        QFETCH(QString, id);
        // Built outside failureOf, so the constructor has to accept bad settings without throwing;
        // the error belongs to the call.
        const SmsGateway gateway(address, id);
        const auto error = failureOf([&] {
            gateway.GetBalanceStr({QStringLiteral("u"), Password});
        });
        QVERIFY(error);
        // Configuration, and not Network, shows that the settings were refused as such and not
        // after a failed attempt to connect.
        QCOMPARE(error->kind(), GatewayError::Kind::Configuration);
    }
};

// The .moc file included below holds the meta-object code that Q_OBJECT needs. Because the class
// is defined in a .cpp, the include has to stay in this file, after the class, or the program does
// not link.
QINGHE_TEST(SmsGatewayTest)
#include "tst_sms_gateway.moc"
