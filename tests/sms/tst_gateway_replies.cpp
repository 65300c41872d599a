/*
 * Fixes how the gateway's raw replies are read: whether a message was accepted, the balance
 * figures, a wrong account, forbidden words and a changed password. Each reader takes the reply
 * bytes and gives a plain answer, without an error for input it cannot read. The readers differ in
 * strictness: some find their mark anywhere in the reply, while the password one wants an exact
 * match.
 */
#include "sms/gateway_replies.h"
#include "support/test_registry.h"

#include <QStringEncoder>
#include <QTest>

class GatewayRepliesTest : public QObject
{
    Q_OBJECT
private slots:
    void messageAccepted_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("state 1") << QByteArray("State:1") << true;
        QTest::newRow("state 1 with more text") << QByteArray("State:1,MsgID:88,Count:3") << true;
        QTest::newRow("state 1 inside") << QByteArray("<string>State:1</string>") << true;
        QTest::newRow("other state") << QByteArray("State:0") << false;
        QTest::newRow("negative state") << QByteArray("State:-1") << false;
        // "State:1" is also the start of "State:10", so the whole number has to be compared; a
        // search for the prefix would take this refusal for a success.
        QTest::newRow("state 10 with a message")
            << QByteArray("State:10,Msg:\xE4\xBD\x99\xE9\xA2\x9D\xE4\xB8\x8D\xE8\xB6\xB3") << false;
        QTest::newRow("state 12") << QByteArray("State:12") << false;
        QTest::newRow("state 100") << QByteArray("<string>State:100</string>") << false;
        QTest::newRow("not a whole number") << QByteArray("State:1.5") << false;
        // The state is compared as a number, so 01 equals 1, while the fraction above is refused.
        QTest::newRow("leading zero") << QByteArray("State:01,MsgID:3") << true;
        QTest::newRow("lower case") << QByteArray("state:1") << false;
        QTest::newRow("spaced") << QByteArray("State: 1") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void messageAccepted()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QCOMPARE(isMessageAccepted(reply), accepted);
    }

    void balance_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("total");
        QTest::newRow("several digits stay apart")
            << QByteArray("State:1,Balance:1234,Sended:56,Totaled:1290") << QStringLiteral("1234")
            << QStringLiteral("56") << QStringLiteral("1290");
        // The last value has no marker after it, so it takes the rest of the reply, line break
        // included; nothing is trimmed.
        QTest::newRow("total runs to the end")
            << QByteArray(",Balance:0,Sended:0,Totaled:10\r\n") << QStringLiteral("0")
            << QStringLiteral("0") << QStringLiteral("10\r\n");
        // QCOMPARE treats null and empty strings as equal, so these rows do not tell a missing
        // value from an empty one.
        QTest::newRow("empty values")
            << QByteArray(",Balance:,Sended:,Totaled:") << QString() << QString() << QString();
        QTest::newRow("no markers")
            << QByteArray("State:-3") << QString() << QString() << QString();
        // The markers must come in the order balance, sent, total. Otherwise all three values are
        // empty, even though each marker is present.
        QTest::newRow("markers out of order")
            << QByteArray(",Sended:5,Balance:1,Totaled:6") << QString() << QString() << QString();
        QTest::newRow("empty reply") << QByteArray() << QString() << QString() << QString();
    }
    void balance()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, balance);
        QFETCH(QString, sent);
        QFETCH(QString, total);
        const GatewayBalance read = readGatewayBalance(reply);
        QCOMPARE(read.balance, balance);
        QCOMPARE(read.sent, sent);
        QCOMPARE(read.total, total);
    }

    void balanceText()
    {
        // The display puts the total first and the balance last, the reverse of the reply, so
        // swapped fields would show up here: 1290, 56, 1234.
        const GatewayBalance balance =
            readGatewayBalance("State:1,Balance:1234,Sended:56,Totaled:1290");
        QCOMPARE(balanceDisplayText(balance),
                 QStringLiteral("总短信条数：1290   已发送条数：56    剩余可用条数：1234"));
    }

    void wrongAccount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("wrong");
        QTest::newRow("-3") << QByteArray("-3") << true;
        // The code counts wherever it stands in the reply, not just when it is the whole reply.
        QTest::newRow("-3 inside") << QByteArray("State:-3,Error") << true;
        QTest::newRow("empty") << QByteArray() << false;
        // A keyword check may answer with words instead of a code, and those must not be taken for
        // an account error.
        QTest::newRow("word list") << QByteArray("\xE6\xB3\x95\xE8\xBD\xAE") << false;
        QTest::newRow("other code") << QByteArray("-2") << false;
    }
    void wrongAccount()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, wrong);
        QCOMPARE(isWrongAccount(reply), wrong);
    }

    void forbiddenWords_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chinese words")
            << QByteArray("\xE6\xB3\x95\xE8\xBD\xAE,\xE5\x85\xAD\xE5\x90\x88\xE5\xBD\xA9")
            << QStringLiteral("法轮,六合彩");
        QTest::newRow("latin word") << QByteArray("casino") << QStringLiteral("casino");
        QTest::newRow("nothing found") << QByteArray() << QString();
        // The same words may arrive in GBK. These bytes start with 0xC1, which never occurs in
        // valid UTF-8, so the reader can tell the two encodings apart.
        QTest::newRow("code page reply")
            << QByteArray(QStringEncoder("GBK").encode(QStringLiteral("六合彩")))
            << QStringLiteral("六合彩");
    }
    void forbiddenWords()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        QCOMPARE(forbiddenWordsText(reply), shown);
    }

    // Only the single byte "1" means success. Even a trailing space or line break makes it a
    // failure, unlike the accepted state, which may be surrounded by other text.
    void passwordChanged_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("changed");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("1 and a space") << QByteArray("1 ") << false;
        QTest::newRow("1 and a line break") << QByteArray("1\r\n") << false;
        QTest::newRow("11") << QByteArray("11") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("-3") << QByteArray("-3") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void passwordChanged()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, changed);
        QCOMPARE(isPasswordChanged(reply), changed);
    }
};

QINGHE_TEST(GatewayRepliesTest)
#include "tst_gateway_replies.moc"
