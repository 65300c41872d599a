// The login window and the start of the main window on the offscreen screen.
#include "app/tdl.h"
#include "app/tform1.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Tests the login dialog on its own and through Tform1::runLogin(). That call blocks in the
// dialog's event loop, so those tests queue a timer beforehand to act as the user.
class LoginWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

    // findChildren searches the whole widget tree, so labels inside nested panels are included.
    static QStringList labelTexts(const QWidget& w)
    {
        QStringList texts;
        for (const QLabel* label : w.findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite, false);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void layoutAndFirstStart()
    {
        QTemporaryDir desktop;
        Tdl window(f->dm(), program::title(Edition::Studio));
        // Showing the window writes a launcher file to this folder, so a temporary one is set
        // before show() to keep the test off the real desktop.
        window.setDesktopFolder(desktop.path());
        QCOMPARE(window.windowTitle(), QStringLiteral("青禾影楼收费管理系统(专业版) v24.1118"));
        const QStringList labels = labelTexts(window);
        QVERIFY(labels.contains(QStringLiteral("登录名称：")));
        QVERIFY(labels.contains(QStringLiteral("登录密码：")));
        const auto hint = window.findChild<QLabel*>(QStringLiteral("Label_hint"));
        QVERIFY(hint->text().startsWith(QStringLiteral("初始密码：登录名称用sa")));
        // The hint names the user sa but must not give away the password, although the box below
        // is already filled with it, masked by its echo mode.
        QVERIFY(!hint->text().contains(QString::fromLatin1(StudioFixture::adminPassword)));

        const auto name = window.findChild<QLineEdit*>(QStringLiteral("Edit_dlmc"));
        const auto password = window.findChild<QLineEdit*>(QStringLiteral("Edit_mm"));
        QCOMPARE(name->text(), QStringLiteral("sa"));
        QCOMPARE(password->text(), QString::fromLatin1(StudioFixture::adminPassword));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("CheckBox_bcmm"))->isChecked());
        const auto reminder = window.findChild<QCheckBox*>(QStringLiteral("CheckBox_srtx"));
        QCOMPARE(reminder->text(), QStringLiteral("自动打开生日提醒"));
        QVERIFY(reminder->isChecked());
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("BitBtn_dl"))->text(),
                 QStringLiteral("登 录"));
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("BitBtn_tc"))->text(),
                 QStringLiteral("退 出"));
        // No log.jpg in this folder: the picture area is empty and disabled.
        QVERIFY(!window.findChild<QLabel*>(QStringLiteral("Image1"))->isEnabled());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Checked after the window is up, because showing it is what creates the launcher.
        QVERIFY(QFile::exists(
            desktop.filePath(QStringLiteral("青禾影楼收费管理系统(专业版).desktop"))));
    }

    void aPackagedProgramsLauncherStartsItsScript()
    {
        QTemporaryDir desktop;
        // Names the program the launcher must start. It has to be set before the window is shown,
        // as that is when the file is written.
        qputenv("QINGHE_LAUNCHER", "/usr/bin/qinghe");
        {
            Tdl window(f->dm(), program::title(Edition::Studio));
            window.setDesktopFolder(desktop.path());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // The environment belongs to the whole process, so the variable is removed before the
        // checks below, which leave the function at once when they fail.
        qunsetenv("QINGHE_LAUNCHER");
        QFile launcher(desktop.filePath(QStringLiteral("青禾影楼收费管理系统(专业版).desktop")));
        QVERIFY(launcher.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(launcher.readAll());
        // The line breaks on both sides make this match a complete line, so an extra argument
        // after the quoted path would fail. On failure the whole file is printed.
        QVERIFY2(entry.contains(QStringLiteral("\nExec=\"/usr/bin/qinghe\"\n")), qPrintable(entry));
    }

    void enterMovesTheFocusAndEscapeCancels()
    {
        Tdl window(f->dm(), program::title(Edition::Studio));
        window.setDesktopFolder(QString());
        window.show();
        // Waits for an active window, not just a visible one, because focusWidget() depends on the
        // window being active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto name = window.findChild<QLineEdit*>(QStringLiteral("Edit_dlmc"));
        const auto password = window.findChild<QLineEdit*>(QStringLiteral("Edit_mm"));
        const auto logIn = window.findChild<QPushButton*>(QStringLiteral("BitBtn_dl"));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), password);
        logIn->setFocus();
        // Enter on the focused login button must do nothing: the dialog stays open and nobody is
        // logged in. A login takes a click, as in the next test.
        QTest::keyClick(logIn, Qt::Key_Return);
        QVERIFY(window.isVisible()); // Enter never presses "登 录"
        QVERIFY(!f->dm().login().loggedIn);
        QTest::keyClick(&window, Qt::Key_Escape);
        // Escape has to end the dialog as rejected, the result of a cancelled login.
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    void loggingInOpensTheMainWindowWithItsCaption()
    {
        // Set before the main window is created, so that both the login title and the later
        // caption use this brand's name, 映川 instead of 青禾.
        f->context().settings.setValue(keys::DlBrand, QStringLiteral("TQ"));
        Tform1 main(f->dm());
        // A zero timer fires when the event loop next runs, which is inside runLogin(), where the
        // login dialog is the active modal widget.
        QTimer::singleShot(0, [] {
            auto* login = qobject_cast<Tdl*>(QApplication::activeModalWidget());
            QVERIFY(login);
            QVERIFY(
                login->windowTitle().startsWith(QStringLiteral("映川影楼收费管理系统（专业版） ")));
            // No typing is needed, since name and password are already filled in.
            login->findChild<QPushButton*>(QStringLiteral("BitBtn_dl"))->click();
        });
        QVERIFY(main.runLogin());
        QCOMPARE(main.windowTitle(), QStringLiteral("映川影楼收费管理系统（专业版）  v24.1118"));
        QCOMPARE(f->dm().login().employeeCode, QStringLiteral("000"));
    }

    void cancellingTheLoginEndsTheStart()
    {
        Tform1 main(f->dm());
        // Queued before runLogin() blocks; clicking 退 出 inside its loop is what lets the call
        // return, with false.
        QTimer::singleShot(0, [] {
            QApplication::activeModalWidget()
                ->findChild<QPushButton*>(QStringLiteral("BitBtn_tc"))
                ->click();
        });
        QVERIFY(!main.runLogin());
    }

    // The start-up timing leaves at the login window without anyone at it.
    void exitAtLoginEndsTheStartOnceTheWindowIsUp()
    {
        // Set before runLogin(), which must then show the login window and leave it without a
        // click.
        qputenv("QINGHE_EXIT_AT_LOGIN", "1");
        Tform1 main(f->dm());
        bool shown = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            // Still waiting: end it the user's way, so that a failure does not hang.
            if (auto* login = QApplication::activeModalWidget())
                login->findChild<QPushButton*>(QStringLiteral("BitBtn_tc"))->click();
        });
        // Records that the login dialog really was up, so leaving without showing it would fail
        // the test.
        QTimer::singleShot(0,
                           [&] { shown = qobject_cast<Tdl*>(QApplication::activeModalWidget()); });
        // The guard's 5000 ms lies above the 4000 ms limit checked below. If the program leaves by
        // itself after 1000 ms the test passes; if the guard has to click, at least about 5000 ms
        // have gone by and the time check fails.
        guard.start(5000);
        QElapsedTimer clock;
        clock.start();
        const bool loggedIn = main.runLogin();
        // Removed before the checks, so that a failed one does not leave it set for later tests.
        qunsetenv("QINGHE_EXIT_AT_LOGIN");
        QVERIFY(!loggedIn);
        QVERIFY(shown);
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(!f->dm().login().loggedIn);
    }
};

QINGHE_TEST(LoginWindowTest)
#include "tst_login_window.moc"
