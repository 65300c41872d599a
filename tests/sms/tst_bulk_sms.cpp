// The bulk SMS window's logic on both engines, against a local HTTP server
// standing in for the gateway: the counter, the account read once, the
// recipient tools and phone filters, the send with its keyword check first
// and one request with every number, and the birthday greeting.
#include "foundation/installation_settings.h"
#include "foundation/settings.h"
#include "recording_http_server.h"
#include "sms/bulk_sms.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

namespace {

// The fields of a form body, decoded (Name and Phone are ASCII here).
QMap<QString, QString> formOf(const QByteArray& body)
{
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        QByteArray value = pair.mid(eq + 1);
        // Plus signs become spaces before the percent decoding. The other way round, a real plus
        // sent as %2B would turn into a space too. If a field name came twice, the later value
        // would replace the earlier.
        value.replace('+', ' ');
        fields.insert(QString::fromLatin1(pair.left(eq)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

// The gateway's method is the last part of the path; a target without a slash is taken whole.
QString methodOf(const RecordedRequest& r)
{
    return QString::fromLatin1(r.target.mid(r.target.lastIndexOf('/') + 1));
}

} // namespace

// Covers the functions that need neither a store nor a gateway, so no fixture is built for it.
class BulkSmsCounterTest : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix the rule: characters without line breaks, plus the company name, plus 8. So 69
    // gives 77, and four Chinese characters with a company name of four give 16. Messages hold 70
    // characters each, rounded up: 70 is one, 77 is two and 141 is three.
    void counts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("messages");
        QTest::newRow("69 ASCII, no company") << QString(69, u'a') << QString() << 77 << 2;
        QTest::newRow("62 ASCII: exactly 70") << QString(62, u'a') << QString() << 70 << 1;
        QTest::newRow("Chinese counts once")
            << QStringLiteral("生日快乐") << QStringLiteral("青禾软件") << 16 << 1;
        QTest::newRow("line breaks count nothing")
            << QStringLiteral("ab\r\ncd") << QString() << 12 << 1;
        QTest::newRow("141 makes three") << QString(133, u'x') << QString() << 141 << 3;
    }
    void counts()
    {
        QFETCH(QString, message);
        QFETCH(QString, company);
        QFETCH(int, characters);
        QFETCH(int, messages);
        const BulkSms::Count c = BulkSms::count(message, company);
        QCOMPARE(c.characters, characters);
        QCOMPARE(c.messages, messages);
    }
    void theCounterText()
    {
        // The braces fill in the characters first, then the messages.
        QCOMPARE(BulkSms::counterText({77, 2}),
                 QStringLiteral("您已输入了77个字符。分为2条发送（70字符/条）字数会加“公司名称”"));
    }
    // Blank lines are treated by where they stand: before the first number they vanish, between
    // two numbers they leave an empty entry, and a line break at the end adds nothing.
    void joiningTheRecipientLines_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("joined");
        QTest::newRow("in order") << "138\n139\n137"
                                  << "138,139,137";
        QTest::newRow("blank lines before the first skipped") << "\n  \n138\n139"
                                                              << "138,139";
        QTest::newRow("later blank lines stay empty") << "138\n\n139"
                                                      << "138,,139";
        QTest::newRow("a final line break") << "138\r\n139\r\n"
                                            << "138,139";
        QTest::newRow("empty") << ""
                               << "";
    }
    void joiningTheRecipientLines()
    {
        QFETCH(QString, lines);
        QFETCH(QString, joined);
        QCOMPARE(BulkSms::joinedRecipients(lines), joined);
    }
};

// Each test, and each data row, gets a new fixture and a new server from init. The server's
// answers come from the three reply members at the moment a request arrives, so a test can change
// them any time before it sends.
class BulkSmsTest : public QObject
{
    Q_OBJECT
public:
    explicit BulkSmsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<RecordingHttpServer> server;
    // The clock is fixed to this day. The birthdays in the greeting tests and the date noted after
    // sending are worked out from it.
    const QDate today{2026, 6, 15};
    // An empty reply means that the check found nothing to object to, and the send goes on.
    QByteArray keywordReply = "";
    QByteArray sendReply = "State:1,Id:77";
    QByteArray passwordReply = "1";

    void addMember(const QString& code, const QString& phone, const QVariant& solar = QVariant())
    {
        // Without a birthday a null of type date is bound instead of an untyped value, so the
        // column gets NULL with a type the database driver knows.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, DH, SR) VALUES (?, ?, ?, ?)"),
                           {code, QString(QStringLiteral("会员") + code), phone,
                            solar.isValid() ? solar : QVariant(QMetaType::fromType<QDate>())});
    }
    // Lists the gateway methods in the order they were called, which lets a test check the order
    // as well as the number of requests.
    QStringList calls() const
    {
        QStringList list;
        for (const RecordedRequest& r : server->requests)
            list << methodOf(r);
        return list;
    }
    // Needs at least one recorded request, as last() may not be called on an empty list.
    QMap<QString, QString> lastForm() const { return formOf(server->requests.last().body); }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Fixed before any test makes its BulkSms, so the window never sees the real date.
        f->context().clock.setFixed(today);
        // The same test object runs all the tests, so a reply set by one would otherwise carry
        // over to the next.
        keywordReply = "";
        sendReply = "State:1,Id:77";
        passwordReply = "1";
        server = std::make_unique<RecordingHttpServer>();
        // Must come before baseAddress() is written to the settings, because the port is not known
        // until the server listens.
        QVERIFY(server->listen());
        server->answer = [this](const RecordedRequest& r) {
            const QString method = methodOf(r);
            if (method == QLatin1String("CheckKeywordsStr"))
                return ServerAnswer::reply(keywordReply);
            if (method == QLatin1String("SendMessageStr"))
                return ServerAnswer::reply(sendReply);
            if (method == QLatin1String("GetBalanceStr"))
                return ServerAnswer::reply(",Balance:80,Sended:20,Totaled:100");
            // Whatever is not named above gets this reply; in these tests that is the change of
            // password.
            return ServerAnswer::reply(passwordReply);
        };
        InstallationSettings& inst = f->context().installation;
        // The gateway and account settings are in place before a test makes its BulkSms, which
        // takes its account from them when the studio has none of its own yet.
        inst.setValue(install::SmsGatewayAddress, server->baseAddress());
        inst.setValue(install::SmsEnterpriseId, QStringLiteral("1234"));
        inst.setValue(install::SmsDefaultUser, QStringLiteral("studio"));
        // The default password is kept in protected form, as the window expects to find it.
        inst.setValue(install::SmsDefaultPassword,
                      f->context().secrets.protect(QStringLiteral("s3cret")));
        // This number turns up at the end of the Phone field in the tests that send, unless a test
        // sets another.
        inst.setValue(install::SmsTestNumber, QStringLiteral("13999999999"));
    }
    void cleanup()
    {
        server.reset();
        f.reset();
    }

    void theAccountIsReadOrInitialisedAndNeverStoredInTheClear()
    {
        // Making the window is enough: with no account stored in the studio, the defaults of the
        // installation are taken over and written to the settings, the password protected.
        BulkSms sms(f->dm(), f->dialogs);
        QCOMPARE(sms.userBox(), QStringLiteral("studio"));
        QCOMPARE(sms.passwordBox(), QStringLiteral("s3cret"));
        QCOMPARE(f->context().settings.value(keys::SmsUser), QStringLiteral("studio"));
        const QString stored = f->context().settings.value(keys::SmsPassword);
        QVERIFY(SecretStore::isProtected(stored));
        // The settings value alone would not show whether the plain password had also been written
        // to the ini file, so the file itself is searched.
        QFile ini(f->folder().defaultIni());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("s3cret"));
        QCOMPARE(sms.companyBox(), QStringLiteral("青禾软件"));
    }

    // Two windows are used one after the other on the same settings. The first keeps the account
    // it was opened with even after saving a new one, and the second reads the new one.
    void savedCredentialsAreUsedOnlyAfterReopening()
    {
        BulkSms sms(f->dm(), f->dialogs);
        sms.saveAccount(QStringLiteral("other"), QStringLiteral("newpass"), QStringLiteral("青禾"));
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("保存成功！请退出短信群发界面重新进入！")});
        QVERIFY(!f->context().settings.value(keys::SmsPassword).contains(u"newpass"));
        sms.showBalance();
        QCOMPARE(lastForm().value(QStringLiteral("Name")), QStringLiteral("studio"));
        QCOMPARE(lastForm().value(QStringLiteral("Psw")), QStringLiteral("s3cret"));
        // The reply gives Balance 80, Sended 20 and Totaled 100, while the text puts the total
        // first and the remainder last.
        QCOMPARE(f->dialogs.texts().last(),
                 QStringLiteral("总短信条数：100   已发送条数：20    剩余可用条数：80"));
        BulkSms reopened(f->dm(), f->dialogs);
        reopened.showBalance();
        QCOMPARE(lastForm().value(QStringLiteral("Name")), QStringLiteral("other"));
        QCOMPARE(lastForm().value(QStringLiteral("Psw")), QStringLiteral("newpass"));
        QCOMPARE(reopened.companyBox(), QStringLiteral("青禾"));
    }

    // The last column is the password that must be in the settings afterwards. It changes in the
    // first row alone; a refusal by the gateway and an empty entry both leave the old one. The
    // empty entry must not reach the gateway at all, hence 0 requests.
    void changingThePassword_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("changed") << "n3w" << QByteArray("1") << 1
                                 << QStringLiteral("修改成功\n请退出短信群发界面重新进入！")
                                 << "n3w";
        QTest::newRow("refused") << "n3w" << QByteArray("0") << 1
                                 << QStringLiteral("修改失败，请检查旧密码是否输入正确！")
                                 << "s3cret";
        QTest::newRow("empty new password")
            << "" << QByteArray("1") << 0 << QStringLiteral("新密码不能为空！") << "s3cret";
    }
    void changingThePassword()
    {
        QFETCH(QString, newPassword);
        QFETCH(QByteArray, reply);
        QFETCH(int, requests);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        passwordReply = reply;
        BulkSms sms(f->dm(), f->dialogs);
        // The answers are used up in order, the old password first and then the new, as the two
        // form fields below confirm.
        f->dialogs.textAnswers = {QStringLiteral("s3cret"), newPassword};
        sms.changePassword();
        QCOMPARE(server->requests.size(), requests);
        // With no request recorded there is no first form to look at.
        if (requests) {
            QCOMPARE(formOf(server->requests.first().body).value(QStringLiteral("OldPsw")),
                     QStringLiteral("s3cret"));
            QCOMPARE(formOf(server->requests.first().body).value(QStringLiteral("NewPsw")),
                     newPassword);
        }
        QCOMPARE(f->dialogs.texts(), QStringList{message});
        // The new password is never shown back.
        QVERIFY(newPassword.isEmpty() || !f->dialogs.texts().first().contains(newPassword));
        // The stored value is checked for being protected after a failed change too, not just
        // after a successful one.
        const QString kept = f->context().settings.value(keys::SmsPassword);
        QVERIFY(SecretStore::isProtected(kept));
        QCOMPARE(f->context().secrets.unprotect(kept), std::optional<QString>(stored));
        // The account in use stays until the window is made again.
        QCOMPARE(sms.account().password, QStringLiteral("s3cret"));
    }

    void theSendChecksTheWordsFirstThenSendsEveryNumberInOneRequest()
    {
        BulkSms sms(f->dm(), f->dialogs);
        // The line breaks at the beginning and end must not lead to empty numbers in the Phone
        // field.
        sms.setRecipients(QStringLiteral("\n13800000001\n13800000002\n13800000003\n"));
        sms.setMessage(QStringLiteral("周末特惠"), QStringLiteral("青禾"));
        QVERIFY(sms.send(QStringLiteral("青禾")));
        QCOMPARE(calls(), (QStringList{"CheckKeywordsStr", "SendMessageStr"}));
        // The words are checked without the signature, which is added for the sending itself.
        QCOMPARE(formOf(server->requests.first().body).value(QStringLiteral("Keywords")),
                 QStringLiteral("周末特惠"));
        // The three recipients come in list order and the installation's test number after them,
        // all in one field.
        QCOMPARE(lastForm().value(QStringLiteral("Phone")),
                 QStringLiteral("13800000001,13800000002,13800000003,13999999999"));
        QCOMPARE(lastForm().value(QStringLiteral("Message")), QStringLiteral("周末特惠【青禾】"));
        QCOMPARE(lastForm().value(QStringLiteral("Timestamp")), QStringLiteral("0"));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("发送成功！")});
    }

    // In the first two rows the keyword check ends the matter, so the send must not follow. In the
    // other two the check passes and the gateway refuses the message, which is told by the return
    // value and not by a dialog.
    void whatTheKeywordCheckOrTheSendSays_data()
    {
        QTest::addColumn<QByteArray>("keywords");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("wrong account")
            << QByteArray("-3") << QByteArray("State:1") << QStringList{"CheckKeywordsStr"}
            << QStringList{QStringLiteral("用户名或密码出错！")};
        QTest::newRow("forbidden words")
            << QByteArray("\xe6\xb3\x95\xe8\xbd\xae") << QByteArray("State:1")
            << QStringList{"CheckKeywordsStr"}
            << QStringList{QStringLiteral("您发送的以下内容不合法，请检查并删除：法轮")};
        QTest::newRow("refused by the gateway: nothing shown")
            << QByteArray("") << QByteArray("State:0")
            << QStringList{"CheckKeywordsStr", "SendMessageStr"} << QStringList{};
        // This text starts with the same characters as the success reply State:1, so looking at
        // the beginning alone would take it for a success.
        QTest::newRow("state 10 is a refusal, not a success")
            << QByteArray("")
            << QByteArray(
                   "State:10,Msg:"
                   "\xe8\xb4\xa6\xe6\x88\xb7\xe4\xbd\x99\xe9\xa2\x9d\xe4\xb8\x8d\xe8\xb6\xb3")
            << QStringList{"CheckKeywordsStr", "SendMessageStr"} << QStringList{};
    }
    void whatTheKeywordCheckOrTheSendSays()
    {
        QFETCH(QByteArray, keywords);
        QFETCH(QByteArray, sent);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, messages);
        keywordReply = keywords;
        sendReply = sent;
        BulkSms sms(f->dm(), f->dialogs);
        sms.setRecipients(QStringLiteral("13800000001"));
        QVERIFY(!sms.send(QString()));
        // The local variable from QFETCH has the same name as the method, so the method needs
        // this->.
        QCOMPARE(this->calls(), calls);
        QCOMPARE(f->dialogs.texts(), messages);
    }

    // The rows also show that an empty list is no obstacle: the request is sent even when neither
    // a recipient nor a test number is there, with an empty Phone field.
    void withoutATestNumberNothingIsAppended_data()
    {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("testNumber");
        QTest::addColumn<QString>("phones");
        QTest::newRow("no test number") << "13800000001"
                                        << ""
                                        << "13800000001";
        QTest::newRow("empty list: the test number alone") << ""
                                                           << "13999999999"
                                                           << "13999999999";
        QTest::newRow("empty list, no test number") << ""
                                                    << ""
                                                    << "";
    }
    void withoutATestNumberNothingIsAppended()
    {
        QFETCH(QString, recipients);
        QFETCH(QString, testNumber);
        QFETCH(QString, phones);
        // Set before the window is made, replacing the number that init put there.
        f->context().installation.setValue(install::SmsTestNumber, testNumber);
        BulkSms sms(f->dm(), f->dialogs);
        sms.setRecipients(recipients);
        QVERIFY2(sms.send(QStringLiteral("青禾")), qPrintable(f->dialogs.texts().join(u'|')));
        QCOMPARE(lastForm().value(QStringLiteral("Phone")), phones);
        // An empty message goes as the signature alone.
        QCOMPARE(lastForm().value(QStringLiteral("Message")), QStringLiteral("【青禾】"));
    }

    void aGatewayThatDoesNotAnswerIsReportedWithoutThePassword()
    {
        // The settings still hold the address, but nothing listens there any more, so the
        // connection fails without a wait for a timeout.
        server->stop();
        BulkSms sms(f->dm(), f->dialogs);
        QVERIFY(!sms.send(QString()));
        // One failure gives one dialog: after the failed keyword check the send is not tried as
        // well.
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QVERIFY(!f->dialogs.last().text.isEmpty());
        QVERIFY(!f->dialogs.last().text.contains(u"s3cret"));
    }

    void thePhoneFiltersOfBothAddersAndDuplicateRemoval()
    {
        // Each member tests one condition: 11 digits beginning with 1, 12 digits beginning with 1,
        // 11 digits beginning with 0, no phone at all, and a good phone without a birthday.
        addMember("0001", QStringLiteral("13800000001"), QDate(1990, 6, 21));
        addMember("0002", QStringLiteral("138000000022"), QDate(1991, 6, 21));
        addMember("0003", QStringLiteral("05715550000"), QDate(1992, 6, 21));
        addMember("0004", QString(), QDate(1993, 6, 21));
        addMember("0005", QStringLiteral("13900000005"));
        BulkSms sms(f->dm(), f->dialogs);
        sms.openMembers();
        QCOMPARE(sms.members().rowCount(), 5);
        // Nothing is marked on opening.
        sms.addMarkedPhones();
        QCOMPARE(sms.recipients(), QString());
        sms.markAll(true);
        sms.addMarkedPhones();
        // Adding twice puts the numbers in twice, because duplicates are left for
        // removeDuplicates. The marked members add the 12-digit number too, but neither the one
        // beginning with 0 nor the empty one, and the highest member code comes first.
        sms.addMarkedPhones();
        QCOMPARE(sms.recipients(), QStringLiteral("13900000005\n138000000022\n13800000001\n"
                                                  "13900000005\n138000000022\n13800000001"));
        sms.removeDuplicates();
        QCOMPARE(sms.recipients(), QStringLiteral("13900000005\n138000000022\n13800000001"));
        // Emptied first, since the greeting adds its numbers to the list that is there.
        sms.setRecipients(QString());
        // The greeting takes 11 digits beginning with 1, of the members whose
        // birthday is six days ahead.
        QVERIFY(sms.queryAndSend(QStringLiteral("7"), QStringLiteral("生日快乐"),
                                 QStringLiteral("青禾")));
        // The 7 days include today, so from 15 June the day looked for is 21 June. Four members
        // have that birthday, but only the first has a phone that passes the greeting's stricter
        // filter.
        QCOMPARE(sms.members().rowCount(), 4);
        QCOMPARE(sms.recipients(), QStringLiteral("13800000001"));
        QCOMPARE(lastForm().value(QStringLiteral("Phone")),
                 QStringLiteral("13800000001,13999999999"));
        QCOMPARE(lastForm().value(QStringLiteral("Message")), QStringLiteral("生日快乐【青禾】"));
        QCOMPARE(f->context().settings.value(keys::SmsGreetingLastSent),
                 QStringLiteral("2026-06-15"));
    }

    // With no birthday found, the numbers already in the list still get the message, and the day
    // is noted as sent all the same.
    void theGreetingWithNoBirthdaySendsOnlyTheList()
    {
        addMember("0001", QStringLiteral("13800000001"), QDate(1990, 1, 1));
        BulkSms sms(f->dm(), f->dialogs);
        sms.setRecipients(QStringLiteral("13700000007"));
        QVERIFY(sms.queryAndSend(QStringLiteral("7"), QStringLiteral("生日快乐"), QString()));
        QCOMPARE(sms.members().rowCount(), 0);
        QCOMPARE(calls(), (QStringList{"CheckKeywordsStr", "SendMessageStr"}));
        QCOMPARE(lastForm().value(QStringLiteral("Phone")),
                 QStringLiteral("13700000007,13999999999"));
        QCOMPARE(f->context().settings.value(keys::SmsGreetingLastSent),
                 QStringLiteral("2026-06-15"));
    }

    void theRecipientTools()
    {
        BulkSms sms(f->dm(), f->dialogs);
        sms.addRecipient(QStringLiteral("138"));
        // A line is taken as it is typed; whether it is a number is not checked here.
        sms.addRecipient(QStringLiteral("abc"));
        sms.addRecipient(QStringLiteral("139"));
        QCOMPARE(sms.recipients(), QStringLiteral("138\nabc\n139"));
        // Lines are counted from 0, so 1 removes the middle one.
        sms.deleteRecipientLine(1);
        QCOMPARE(sms.recipients(), QStringLiteral("138\n139"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("numbers.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The import trims the text at both ends and keeps what lies between, including the
        // Windows line breaks and the repeated number. That leaves three lines, and three is the
        // number reported. The two entries from before are replaced.
        out.write("  13800000001\r\n13800000002\r\n13800000001\r\n\r\n");
        // Closed first, so that the content is in the file when the import opens it.
        out.close();
        f->dialogs.textAnswers = {file};
        sms.importNumbers();
        QCOMPARE(sms.recipients(), QStringLiteral("13800000001\r\n13800000002\r\n13800000001"));
        QCOMPARE(f->dialogs.texts().last(), QStringLiteral("本次共导入3个手机号码"));
        // An empty answer stands for no file chosen, and the list stays as it was.
        f->dialogs.textAnswers = {QString()};
        sms.importNumbers();
        QCOMPARE(sms.recipients(), QStringLiteral("13800000001\r\n13800000002\r\n13800000001"));
    }

    void theMessageLimitIsSaidButNothingIsCut()
    {
        BulkSms sms(f->dm(), f->dialogs);
        // The limit is measured with the 8 added characters: 280 gives 288 and no dialog, 293
        // gives 301 and the notice. The text itself keeps its 293 characters.
        QCOMPARE(sms.setMessage(QString(280, u'a'), QString()).characters, 288);
        QVERIFY(f->dialogs.entries.isEmpty());
        QCOMPARE(sms.setMessage(QString(293, u'a'), QString()).characters, 301);
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("字数达到上限不能接着输入。。。。")});
        QCOMPARE(sms.message().size(), 293);
    }
};

// Registered without an engine, as this class has no constructor that takes one; the class after
// it does.
QINGHE_TEST(BulkSmsCounterTest)
QINGHE_STORE_TEST(BulkSmsTest)
#include "tst_bulk_sms.moc"
