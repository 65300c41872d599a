/*
 * Runs gateway calls with a busy dialog attached and checks what the user sees and can do while
 * the request is outstanding. The call blocks its caller but keeps events running, so a local
 * server's answer callback or a timer can look at the dialog in the middle of it. One test copies
 * what is on screen into plain values and compares them after the call; the other stalls the
 * server, dismisses the dialog and expects a Cancelled error. Both end by checking that no dialog
 * or override cursor is left.
 */
#include "recording_http_server.h"
#include "sms/gateway_error.h"
#include "sms/sms_gateway.h"
#include "sms/ui/sms_busy_dialog.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace std::chrono_literals;

namespace {
// Counts a dialog only while it is visible, so nullptr means nothing on screen, whether the object
// was hidden or destroyed.
QProgressDialog* busyDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
            dialog && dialog->objectName() == u"SmsBusyDialog" && dialog->isVisible())
            return dialog;
    return nullptr;
}

// What the screen showed while the request was outstanding.
struct Observed
{
    // The defaults describe an empty screen: if the answer callback did not run, shownWhileWaiting
    // fails at dialogShown.
    bool dialogShown = false;
    bool applicationModal = false;
    QString label;
    QString cancelCaption;
    std::optional<Qt::CursorShape> cursor;
};

// Copies values instead of keeping the dialog pointer, which need not outlive the call.
Observed observe()
{
    Observed seen;
    if (QProgressDialog* dialog = busyDialog()) {
        seen.dialogShown = true;
        seen.applicationModal = dialog->windowModality() == Qt::ApplicationModal;
        seen.label = dialog->labelText();
        if (auto* button = dialog->findChild<QPushButton*>())
            seen.cancelCaption = button->text();
    }
    if (const QCursor* cursor = QApplication::overrideCursor())
        seen.cursor = cursor->shape();
    return seen;
}
} // namespace

class SmsBusyDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void shownWhileWaiting()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        Observed seen;
        server.answer = [&](const RecordedRequest&) {
            seen = observe();
            return ServerAnswer::reply(",Balance:1,Sended:0,Totaled:1");
        };
        QWidget window;
        window.show();
        SmsBusyDialog busy(&window);
        const SmsGateway gateway(server.baseAddress(), QStringLiteral("1"), &busy);
        QCOMPARE(gateway.GetBalanceStr({QStringLiteral("u"), QStringLiteral("p")}),
                 QByteArray(",Balance:1,Sended:0,Totaled:1"));

        // Checked here and not in the callback, because a failing QVERIFY returns without a value,
        // which a lambda returning ServerAnswer cannot do.
        QVERIFY(seen.dialogShown);
        QVERIFY(seen.applicationModal);
        QCOMPARE(seen.label, QStringLiteral("正在查询短信余额，请稍候……"));
        QCOMPARE(seen.cancelCaption, QStringLiteral("取消"));
        QCOMPARE(seen.cursor, std::optional(Qt::BusyCursor));
        // Over as soon as the call is.
        QCOMPARE(busyDialog(), nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void userCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << QStringLiteral("button");
        QTest::newRow("escape key") << QStringLiteral("escape");
        QTest::newRow("close box") << QStringLiteral("close");
    }
    void userCancels()
    {
        QFETCH(QString, how);
        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.answer = [](const RecordedRequest&) { return ServerAnswer::stall(); };
        SmsBusyDialog busy;
        SmsGateway gateway(server.baseAddress(), QStringLiteral("1"), &busy);
        // Far longer than the 20 ms poll, so the stalled call ends by the user's action and not by
        // a time-out.
        gateway.poster().setReadTimeout(60s);

        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QProgressDialog* dialog = busyDialog();
            // Waits until the server has the request, so that a request under way is cancelled,
            // and acts once although the timer keeps firing.
            if (acted || !dialog || server.requests.isEmpty())
                return;
            acted = true;
            if (how == u"button")
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            else if (how == u"escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        poll.start(20ms);

        std::optional<GatewayError> error;
        try {
            gateway.SendMessageStr({QStringLiteral("u"), QStringLiteral("p")}, QStringLiteral("m"),
                                   QStringLiteral("13800000000"));
        } catch (const GatewayError& e) {
            error = e;
        }
        QVERIFY(acted);
        QVERIFY(error);
        QCOMPARE(error->kind(), GatewayError::Kind::Cancelled);
        QCOMPARE(busyDialog(), nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

QINGHE_TEST(SmsBusyDialogTest)
#include "tst_sms_busy_dialog.moc"
