// The bulk SMS window on the offscreen screen through a real main window,
// with a local HTTP server as the gateway: its command, its controls, a send
// to marked members, and the birthday reminder's greeting sent once a day
// when it closes.
#include "app/tform1.h"
#include "foundation/installation_settings.h"
#include "foundation/settings.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/shared_windows.h"
#include "recording_http_server.h"
#include "reminders/ui/tsrtx.h"
#include "sms/ui/tdx_qf.h"
#include "support/logged_in_main_window.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Presses OK on every message box and notes its text; the busy dialog is left alone.
class MessageBoxes : public QObject
{
public:
    // The 20 ms timer keeps firing inside the event loop that a modal box runs, so a box is closed
    // even while the code that opened it waits for an answer.
    MessageBoxes()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null for other modal widgets, which therefore stay open.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->text();
                box->accept();
            }
        });
        m_timer.start(20);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

// Takes what follows the last slash, so "/a/SendMessageStr" gives "SendMessageStr"; a target
// without a slash comes back whole, since -1 + 1 is 0.
QString methodOf(const RecordedRequest& r)
{
    return QString::fromLatin1(r.target.mid(r.target.lastIndexOf('/') + 1));
}

// Reads the first Phone field of the form body, skipping its six-byte prefix and undoing the
// percent encoding, so "Phone=1%2C2" gives "1,2". A body without the field gives an empty array.
QByteArray phoneOf(const RecordedRequest& r)
{
    for (const QByteArray& pair : r.body.split('&'))
        if (pair.startsWith("Phone="))
            return QByteArray::fromPercentEncoding(pair.mid(6));
    return {};
}

} // namespace

// Each test gets a new fixture and gateway from init, logs in through a main window of its own and
// drives the controls by object name. Results are read from the message boxes, the controls and
// the requests the server recorded. Settings that matter at login are set before the main window
// is made.
class BulkSmsWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<RecordingHttpServer> server;

    // Searches all descendants by object name, so renaming a control in the window breaks the
    // tests that look it up.
    template <class T> static T* child(QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QLatin1String(name));
    }
    // Gives one entry per send request, holding its whole comma-separated number list; keyword
    // checks are left out, so the size counts sends rather than recipients.
    QStringList sends() const
    {
        QStringList phones;
        for (const RecordedRequest& r : server->requests)
            if (methodOf(r) == QLatin1String("SendMessageStr"))
                phones << QString::fromLatin1(phoneOf(r));
        return phones;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The server has to listen before its address is stored in the installation settings
        // below.
        server = std::make_unique<RecordingHttpServer>();
        QVERIFY(server->listen());
        // Sends are accepted with "State:1". Other methods get an empty reply, which for the
        // keyword check means that no forbidden word was found.
        server->answer = [](const RecordedRequest& r) {
            return ServerAnswer::reply(methodOf(r) == QLatin1String("SendMessageStr")
                                           ? QByteArray("State:1")
                                           : QByteArray());
        };
        InstallationSettings& inst = f->context().installation;
        inst.setValue(install::SmsGatewayAddress, server->baseAddress());
        inst.setValue(install::SmsEnterpriseId, QStringLiteral("1234"));
        inst.setValue(install::SmsDefaultUser, QStringLiteral("studio"));
        inst.setValue(install::SmsDefaultPassword,
                      f->context().secrets.protect(QStringLiteral("s3cret")));
        // This number belongs to no member, yet the expected lists show it at the end of each
        // send.
        inst.setValue(install::SmsTestNumber, QStringLiteral("13999999999"));
        // The date comes from the fixture's clock, which the tests also compare with, so the
        // birthday stays six days ahead whatever day they run. With 2024-03-10 as today, the first
        // member is born on 1994-03-16; the other two have no birthday and get no greeting.
        const QDate today = f->context().clock.today();
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, DH, SR) VALUES "
                           "('0001', '张三', '13800000001', ?), ('0002', '李四', '13800000002', "
                           "NULL), ('0003', '王五', '05715550000', NULL)"),
            {today.addDays(6).addYears(-30)});
    }
    // The main windows are locals of the tests, so they are gone before the server and then the
    // fixture are released.
    void cleanup()
    {
        server.reset();
        f.reset();
    }

    void sendsToTheMarkedMembers()
    {
        // With the reminder switched off, login does not bring up its window or start a greeting
        // that would add to the recorded sends.
        f->context().settings.setValue(keys::DlBirthdayReminder, QStringLiteral("F"));
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        QAction* command = main->findChild<QAction*>(QStringLiteral("bulkSms"));
        QVERIFY(command && command->isEnabled());
        command->trigger();
        auto* window =
            qobject_cast<TDX_QF*>(main->dispatcher().openWindow(QStringLiteral("bulkSms")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("短信群发"));
        QCOMPARE(child<QPushButton>(window, "MassSendBtn")->text(), QStringLiteral("发  送"));
        QCOMPARE(child<QLineEdit>(window, "Edit3")->text(), QStringLiteral("studio"));
        QCOMPARE(child<QLineEdit>(window, "Edit4")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLabel>(window, "Label_zs")->text(),
                 QStringLiteral("您已输入了0个字符。分为1条发送（70字符/条）字数会加“公司名称”"));
        // These 58 letters are counted as 70, so twelve characters are added once there is text,
        // while the empty message above counts as 0. Seventy is also the most that fits one
        // message, hence still one.
        child<QPlainTextEdit>(window, "mmoMsg")->setPlainText(QString(62 - 4, u'a'));
        QCOMPARE(child<QLabel>(window, "Label_zs")->text(),
                 QStringLiteral("您已输入了70个字符。分为1条发送（70字符/条）字数会加“公司名称”"));
        QCOMPARE(window->sms().members().rowCount(), 3);

        // After both clicks the box holds one number per line, the second member's before the
        // first's. The third member's 05715550000 is not among them.
        child<QPushButton>(window, "Button_qx")->click();
        child<QPushButton>(window, "Button_tjdh")->click();
        QCOMPARE(child<QPlainTextEdit>(window, "mmoDstNo")->toPlainText(),
                 QStringLiteral("13800000002\n13800000001"));
        // Must exist before the click, because a modal box opened by the click could hold that
        // call until something closes it.
        MessageBoxes boxes;
        child<QPushButton>(window, "MassSendBtn")->click();
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("发送成功！")});
        // One request carries all the numbers: the two lines of the box joined by commas, then the
        // test number.
        QCOMPARE(sends(), QStringList{QStringLiteral("13800000002,13800000001,13999999999")});
        // The keyword check goes out ahead of the send.
        QCOMPARE(methodOf(server->requests.first()), QStringLiteral("CheckKeywordsStr"));
    }

    // The keyword check's reply is the gateway's text and is shown as it
    // came, never as markup.
    void theGatewaysReplyIsShownAsPlainText()
    {
        f->context().settings.setValue(keys::DlBirthdayReminder, QStringLiteral("F"));
        // Replaces the answer set in init, so the keyword check gets markup instead of an empty
        // reply.
        server->answer = [](const RecordedRequest&) {
            return ServerAnswer::reply("<html>oops</html>");
        };
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        main->runCommand(QStringLiteral("bulkSms"));
        auto* window =
            qobject_cast<TDX_QF*>(main->dispatcher().openWindow(QStringLiteral("bulkSms")));
        QVERIFY(window);
        child<QPlainTextEdit>(window, "mmoMsg")->setPlainText(QStringLiteral("周末特惠"));
        QStringList texts;
        QList<Qt::TextFormat> formats;
        // A separate poll is used because MessageBoxes keeps only the text, and the format has to
        // be read before the box closes. It is declared after the lists it fills, so it is
        // destroyed before them.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                formats << box->textFormat();
                box->accept();
            }
        });
        poll.start(20);
        child<QPushButton>(window, "Button_nrjc")->click();
        QTRY_COMPARE(texts,
                     QStringList{QStringLiteral("您发送的以下内容不合法：<html>oops</html>")});
        // Comparing the text alone would prove nothing here: text() returns the same string when
        // Qt renders it as rich text, which its automatic format would do for this reply.
        QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
    }

    void thePasswordsAskedAreNotShownAsTyped()
    {
        f->context().settings.setValue(keys::DlBirthdayReminder, QStringLiteral("F"));
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        main->runCommand(QStringLiteral("bulkSms"));
        auto* window =
            qobject_cast<TDX_QF*>(main->dispatcher().openWindow(QStringLiteral("bulkSms")));
        QVERIFY(window);
        QList<QLineEdit::EchoMode> modes;
        QStringList labels;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            modes << dialog->textEchoMode();
            labels << dialog->labelText();
            // Cancelling at the first question ends the password change, so one dialog is seen and
            // no request is made.
            dialog->reject();
        });
        poll.start(20);
        child<QToolButton>(window, "SpeedButton_xgmm")->click();
        QTRY_COMPARE(modes.size(), 1);
        QCOMPARE(modes.first(), QLineEdit::Password);
        QCOMPARE(labels.first(), QStringLiteral("请输入旧密码："));
        // This holds only as long as opening the window does not contact the gateway by itself
        // either.
        QVERIFY(server->requests.isEmpty());
    }

    void closingTheBirthdayReminderSendsTheDaysGreetingOnce()
    {
        // The reminder setting is left at its default here, unlike in the other tests, so the
        // reminder opens after login.
        f->context().settings.setValue(keys::SmsGreetingAutomatic, QStringLiteral("T"));
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* reminder = main->shared().get<TSRTX>();
        // The reminder may appear only once the event loop has run, so the test waits for it
        // before closing it.
        QTRY_VERIFY(reminder->isVisible());
        MessageBoxes boxes;
        reminder->close();
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("发送成功！")});
        // Only the first member has a birthday close enough; the test number follows as in a
        // manual send.
        QCOMPARE(sends(), QStringList{QStringLiteral("13800000001,13999999999")});
        auto* window =
            qobject_cast<TDX_QF*>(main->dispatcher().openWindow(QStringLiteral("bulkSms")));
        QVERIFY(window);
        // The greeting passes through the bulk window, whose message box still holds its text.
        QCOMPARE(child<QPlainTextEdit>(window, "mmoMsg")->toPlainText(),
                 QStringLiteral("生日快乐"));
        QCOMPARE(f->context().settings.value(keys::SmsGreetingLastSent),
                 f->context().clock.today().toString(QStringLiteral("yyyy-MM-dd")));
        // The same day again: nothing more goes out.
        main->findChild<QAction*>(QStringLiteral("birthdayReminder"))->trigger();
        child<QPushButton>(reminder, "Button1")->click();
        reminder->close();
        // That nothing happens cannot be polled for, so the loop runs for 100 ms to let a second
        // send show up before the count is taken.
        QTest::qWait(100);
        QCOMPARE(sends().size(), 1);
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a source file.
QINGHE_TEST(BulkSmsWindowTest)
#include "tst_bulk_sms_window.moc"
