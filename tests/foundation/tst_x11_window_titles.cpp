// The titles a window manager is given (_NET_WM_NAME) on a real X display:
// exactly the windows' own titles, with nothing of the program's name added.
// The offscreen run starts a virtual display and runs this test again on it.
#include "support/logged_in_main_window.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

namespace {

// Runs in two processes. On a platform other than xcb the test slot starts a virtual X server and
// launches the same executable again, with the xcb platform and that server's display number. In
// the child the slot takes its other branch, opens the main window and a message box, and compares
// the title xprop reads from the server with the expected one. The parent then judges the child by
// its exit state and its PASS line.
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window's _NET_WM_NAME as xprop reads it from the X server.
QString windowManagerName(const QWidget& window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    // A missing xprop ends up here too, and the text returned matches no expected title, so the
    // comparison fails and shows it.
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("<xprop did not answer>");
    // _NET_WM_NAME(UTF8_STRING) = "提示"
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype quote = line.indexOf(u'"');
    // Output without a quoted value is returned whole so that a failure shows it. For the line
    // above, the first quote is at 28 and the size is 32, so mid(29, 2) gives the two characters.
    if (quote < 0 || !line.endsWith(u'"'))
        return line;
    return line.mid(quote + 1, line.size() - quote - 2);
}

} // namespace

class X11WindowTitlesTest : public QObject
{
    Q_OBJECT
private:
    // Runs this test on a virtual X display; its output when it failed.
    void runOnVirtualDisplay(const char* function)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        // QSKIP returns from this helper alone; the slot returns straight after the call.
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            QSKIP("Xvfb (xvfb) and xprop (x11-utils) are needed to read the titles from X");
        QProcess display;
        display.start(xvfb,
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(display.waitForStarted(), qPrintable(display.errorString()));
        QByteArray number;
        // With -displayfd 1 the server picks a free display and writes its number and a newline to
        // standard output. A read may deliver part of it, so the newline marks the end.
        while (!number.contains('\n') && display.waitForReadyRead(20000))
            number += display.readAllStandardOutput();
        QVERIFY2(number.contains('\n'), "the virtual display did not start");

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("X11WindowTitlesTest"), QString::fromLatin1(function)});
        const bool finished = child.waitForFinished(120000);
        const QString output = QString::fromUtf8(child.readAll());
        // The display is stopped before the checks, since a failing QVERIFY2 returns at once.
        display.kill();
        display.waitForFinished();
        QVERIFY2(finished, "the test on the virtual display did not finish");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(output));
        // A skipped slot also exits with 0, so the PASS line is what proves that it ran.
        QVERIFY2(
            output.contains(
                QStringLiteral("PASS   : X11WindowTitlesTest::%1()").arg(QLatin1String(function))),
            qPrintable(output));
    }

private slots:
    void titlesReachTheWindowManagerAsTheyAre()
    {
        if (!onX11()) {
            runOnVirtualDisplay("titlesReachTheWindowManagerAsTheyAre");
            return;
        }
        StudioFixture f(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(&f);
        auto main = testsupport::loggedInMainWindow(f);
        QVERIFY(main);
        // The property reaches the server with a delay, hence the retry.
        QTRY_COMPARE(windowManagerName(*main), main->windowTitle());
        QCOMPARE(main->windowTitle(), QStringLiteral("青禾影楼收费管理系统(专业版)  v24.1118"));

        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                        QStringLiteral("保存成功！"), QMessageBox::Ok, main.get());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTRY_COMPARE(windowManagerName(box), QStringLiteral("提示"));
    }
};

QINGHE_TEST(X11WindowTitlesTest)
#include "tst_x11_window_titles.moc"
