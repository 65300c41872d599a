// The local test gateway script of tools/ answers the program's calls as the
// gateway does, and its log shows what went over the wire.
#include "foundation/installation_settings.h"
#include "sms/bulk_sms.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

// Runs the script as a child process for each test and points the installation settings at it, so
// that BulkSms goes through its real HTTP calls. Results are checked from two sides: the texts the
// dialogs received and the output the script printed, collected in `log`. The account password is
// left to the tests, because one needs the right one and the other a wrong one.
class SmsTestGatewayTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    QProcess gateway;
    QString log;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        log.clear();
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // Listening without a port number makes the system pick a free one. The probe has to be
        // closed again before the script can bind that port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        gateway.setProgram(python);
        gateway.setArguments({QStringLiteral(QINGHE_SOURCE_DIR "/tools/sms_test_gateway.py"),
                              QStringLiteral("--port"), QString::number(port),
                              QStringLiteral("--user"), QStringLiteral("studio"),
                              QStringLiteral("--password"), QStringLiteral("s3cret")});
        gateway.setProcessChannelMode(QProcess::MergedChannels);
        gateway.start();
        QVERIFY(gateway.waitForStarted());
        // The condition is evaluated again and again, and readAll() empties the buffer each time,
        // so the pieces are appended to `log`; a start message split over two reads is still
        // found.
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += QString::fromUtf8(gateway.readAll())).contains(u"SMS test gateway on"), 10000);
        InstallationSettings& inst = f->context().installation;
        inst.setValue(install::SmsGatewayAddress, QStringLiteral("http://127.0.0.1:%1").arg(port));
        inst.setValue(install::SmsEnterpriseId, QStringLiteral("1"));
        inst.setValue(install::SmsDefaultUser, QStringLiteral("studio"));
        inst.setValue(install::SmsTestNumber, QStringLiteral("13999999999"));
    }
    void cleanup()
    {
        // The QProcess object serves the next test too and cannot be started again while its
        // program runs.
        if (gateway.state() != QProcess::NotRunning) {
            gateway.kill();
            gateway.waitForFinished();
        }
        f.reset();
    }

    void answersTheFourCallsAndLogsThem()
    {
        f->context().installation.setValue(install::SmsDefaultPassword,
                                           f->context().secrets.protect(QStringLiteral("s3cret")));
        BulkSms sms(f->dm(), f->dialogs);
        sms.setRecipients(QStringLiteral("13800000001\n13800000002"));
        sms.setMessage(QStringLiteral("周末特惠"), QStringLiteral("青禾"));
        QVERIFY(sms.send(QStringLiteral("青禾")));
        // The second message is refused for its keyword, so it must not count as sent in the
        // balance below.
        sms.setMessage(QStringLiteral("赌博"), QString());
        QVERIFY(!sms.send(QString()));
        sms.showBalance();
        // The three dialogs come from the two sends and the balance, in that order. The first send
        // went to two recipients and the test number, which makes 3 sent and 1000 - 3 = 997 left.
        QCOMPARE(
            f->dialogs.texts(),
            (QStringList{QStringLiteral("发送成功！"),
                         QStringLiteral("您发送的以下内容不合法，请检查并删除：赌博"),
                         QStringLiteral("总短信条数：1000   已发送条数：3    剩余可用条数：997")}));
        // The balance is the last call made, so once it shows up in the log the lines of the
        // earlier calls are there as well.
        QTRY_VERIFY((log += QString::fromUtf8(gateway.readAll())).contains(u"GetBalanceStr"));
        QVERIFY(log.contains(QStringLiteral("CheckKeywordsStr Id='1' Name='studio' Psw='***' "
                                            "Keywords='周末特惠'")));
        // The keyword check above sees the bare text, while the message sent has the signature
        // appended in 【】. The recipients' lines are joined by commas, with the test number last.
        QVERIFY(log.contains(QStringLiteral("SendMessageStr Id='1' Name='studio' Psw='***' "
                                            "Message='周末特惠【青禾】' "
                                            "Phone='13800000001,13800000002,13999999999' "
                                            "Timestamp='0'")));
        QVERIFY(!log.contains(u"s3cret"));
    }

    void aWrongAccountIsRefused()
    {
        f->context().installation.setValue(install::SmsDefaultPassword,
                                           f->context().secrets.protect(QStringLiteral("wrong")));
        BulkSms sms(f->dm(), f->dialogs);
        // No recipients or message are set, yet the account error must be the one dialog shown.
        QVERIFY(!sms.send(QString()));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("用户名或密码出错！")});
    }
};

QINGHE_TEST(SmsTestGatewayTest)
#include "tst_sms_test_gateway.moc"
