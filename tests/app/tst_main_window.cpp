// The main window on the offscreen screen: menus from the command table,
// permissions, one window per command, Ctrl+F12, banner and status bar.
#include "app/tdl.h"
#include "app/tform1.h"
#include "foundation/command_table.h"
#include "foundation/password_hash.h"
#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/ui/tggqx.h"
#include "reminders/ui/tsrtx.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Runs a logged-in main window through its menus, permissions, child windows, closing, titles and
// pictures. init() builds a fresh SQLite fixture before each test; settings and employees are put
// in place before logIn(), because the window is checked right after it is built. The window is a
// local of its test and borrows the fixture, so it is gone before cleanup() drops the store.
// Message boxes block the caller, so a ModalAnswerer with the replies is created before the step
// that opens them, and its record of texts is checked afterwards.
class MainWindowTest : public QObject
{
    Q_OBJECT
private:
    // Rebuilt for each test and each data row. logIn() hands out a window that works on this
    // object, so the fixture has to outlive the window.
    std::unique_ptr<StudioFixture> f;

    // Stores an employee who can log in with the password "pw". Code "002" gives the display name
    // 员工002, which the permission window test looks for. Only QX1 varies between callers; it is
    // stored exactly as given, while QXQT stays 'QX-'.
    void addEmployee(const QString& code, const QString& login, const QString& qx1)
    {
        f->store().execute(
            QStringLiteral(
                "INSERT INTO BM_YG (BM, MC, DLMC, MM, QX1, QXQT) VALUES (?, ?, ?, ?, ?, 'QX-')"),
            {code, QString(QStringLiteral("员工") + code), login,
             PasswordHash::hash(QStringLiteral("pw")), qx1});
    }

    // The caller owns the window. Tests check the pointer with QVERIFY before using it, because
    // QVERIFY can only leave the function it stands in.
    std::unique_ptr<Tform1> logIn(const QString& name, const QString& password)
    {
        return testsupport::loggedInMainWindow(*f, name, password);
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The company name is what the Label_gsmc check expects, and the picture name points to a
        // file that does not exist, which backgroundPicture() needs for its first refreshCompany()
        // to return false.
        f->store().execute(
            QStringLiteral("UPDATE BM_GSXX SET GSMC = '青禾婚纱摄影', LOG = 'missing.jpg'"));
    }
    // Qt Test calls this after a failed test too. A failed check returns from the test function,
    // which destroys its local window first.
    void cleanup() { f.reset(); }

    void menusAreBuiltFromTheCommandTable()
    {
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), QStringLiteral("青禾影楼收费管理系统(专业版)  v24.1118"));
        const QList<QAction*> menus = main->menuBar()->actions();
        QCOMPARE(menus.size(), 5);
        // Menus are numbered from 1 in the command table but from 0 in the menu bar's list, so
        // menu 1 is compared with menus[0] and menu 5 with menus[4].
        for (int m = 1; m <= 5; ++m) {
            QCOMPARE(menus[m - 1]->text(), commands::menuTitle(m));
            const QList<QAction*> items = menus[m - 1]->menu()->actions();
            const QList<MenuCommand> expected = commands::menu(m);
            // The sizes are compared first because the loop below uses one index for both lists; a
            // shorter expected list would otherwise be read past its end.
            QCOMPARE(items.size(), expected.size());
            for (int p = 0; p < items.size(); ++p) {
                QCOMPARE(items[p]->isSeparator(), expected[p].separator);
                QCOMPARE(items[p]->data().toString(), expected[p].token());
                // Separators are compared by flag and token only; the caption matters just for
                // real items.
                if (!expected[p].separator)
                    QCOMPARE(items[p]->text(), expected[p].caption);
            }
        }
        // This entry exists but stays hidden until Ctrl+F12 is pressed, which
        // ctrlF12RevealsImportExport() covers.
        QVERIFY(!main->action(QStringLiteral("importExport"))->isVisible());
        QVERIFY(main->action(QStringLiteral("about"))->isVisible());
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("Label_gsmc"))->text(),
                 QStringLiteral("青禾婚纱摄影"));
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusBar_operator"))->text(),
                 QStringLiteral("操作员：系统管理员"));
        QVERIFY(main->findChild<QLabel*>(QStringLiteral("StatusBar_developer"))
                    ->text()
                    .startsWith(QStringLiteral("研发单位：")));
        QVERIFY(main->findChild<QPushButton*>(QStringLiteral("SpeedButton_contact"))->isVisible());
        // The expression matches object names that start with SpeedButton_, and findChildren()
        // searches at any depth and returns hidden buttons as well, so hiding one would not change
        // the count of 9.
        QCOMPARE(
            main->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^SpeedButton_")))
                .size(),
            9);
    }

    // Each row gives the stored QX1 text and whether the permissions and changePassword commands
    // must be enabled with it.
    void permissionsDecideWhatIsEnabled_data()
    {
        QTest::addColumn<QString>("qx1");
        QTest::addColumn<bool>("permissions");
        QTest::addColumn<bool>("password");
        QTest::newRow("empty string: all") << "" << true << true;
        // This is the four-letter text null, stored as an ordinary string and not as an SQL NULL.
        // It matches neither command, so both are disabled.
        QTest::newRow("null: none") << "null" << false << false;
        // With 118 alone only the permissions command is enabled, so 121 in the next row is what
        // adds changePassword.
        QTest::newRow("one token") << "118," << true << false;
        // The codes stand in descending order here and both commands are still enabled, so the
        // lookup must not depend on sorted codes.
        QTest::newRow("out of order") << "121,118," << true << true;
    }
    void permissionsDecideWhatIsEnabled()
    {
        QFETCH(QString, qx1);
        QFETCH(bool, permissions);
        QFETCH(bool, password);
        addEmployee(QStringLiteral("002"), QStringLiteral("li"), qx1);
        auto main = logIn(QStringLiteral("li"), QStringLiteral("pw"));
        QVERIFY(main);
        QCOMPARE(main->action(QStringLiteral("permissions"))->isEnabled(), permissions);
        QCOMPARE(main->action(QStringLiteral("changePassword"))->isEnabled(), password);
        QVERIFY(
            main->action(QStringLiteral("about"))->isEnabled()); // the help menu is never guarded
        // A disabled item's shortcut or command does nothing.
        main->runCommand(QStringLiteral("permissions"));
        // The permissions window opens inside the work area, so counting sub-windows shows whether
        // the command ran: 1 for "118,", 0 for "null".
        QCOMPARE(main->workArea()->subWindowList().size(), permissions ? 1 : 0);
        // The backup button is tried only with the most restricted row. No reply is prepared, and
        // after 100 ms of event processing no box may have been recorded as unexpected.
        if (qx1 == QLatin1String("null")) {
            ModalAnswerer answerer({});
            auto* backup = main->findChild<QPushButton*>(QStringLiteral("SpeedButton_backup"));
            QVERIFY(backup->isEnabled()); // the button stays enabled
            backup->click();
            QTest::qWait(100);
            QCOMPARE(answerer.unexpected, QStringList());
        }
    }

    void closingAsksAboutTheBackup()
    {
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        // The fixture's day is 18 November 2024, a Monday, so the weekday copy is 星期一.bak and the
        // dated copy 20241118.bak.
        const QString weekday = f->folder().filePath(QStringLiteral("backup/星期一.bak"));
        const QString dated = f->folder().filePath(QStringLiteral("backup/20241118.bak"));
        {
            // The inner block ends this answerer before the one for the second close is created,
            // so the two sets of replies do not overlap.
            ModalAnswerer answerer({QMessageBox::Cancel});
            QVERIFY(!main->close());
            QCOMPARE(answerer.seen, QStringList{QStringLiteral(
                                        "退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")});
        }
        QVERIFY(main->isVisible());
        QVERIFY(QFile::exists(weekday)); // made even after Cancel
        QVERIFY(!QFile::exists(dated));
        ModalAnswerer answerer({QMessageBox::Yes});
        // Yes lets the window close. The dated file is checked without waiting, so the copy has to
        // be finished by the time close() returns.
        QVERIFY(main->close());
        QVERIFY(QFile::exists(dated));
    }

    void anOlderDataFileStartsWithTheUpgradeNoteOnly()
    {
        // A file of an older release: the reminders' columns are not there yet.
        f->store().exec(QStringLiteral("ALTER TABLE BM_KH DROP COLUMN HQ"));
        // With the birthday reminder switched on, a reminder window would be due at login; the
        // test shows that the upgrade note takes its place.
        f->context().settings.setFlag(keys::DlBirthdayReminder, true);
        // Must exist before logIn(), since the note appears during start-up. A second Ok is held
        // ready although one box is expected, so an extra box is answered and then caught by the
        // count of 1 instead of blocking the test.
        ModalAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        // Gives windows and boxes that are opened later from the event loop time to appear before
        // they are counted.
        QTest::qWait(300);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen.constFirst().contains(QStringLiteral("账套升级")),
                 qPrintable(answerer.seen.join(u'\n')));
        QVERIFY2(answerer.unexpected.isEmpty(), qPrintable(answerer.unexpected.join(u'\n')));
        // topLevelWidgets() also lists hidden windows, so a reminder window that exists but is not
        // shown is accepted.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TSRTX*>(w) || !w->isVisible());
    }

    void theManualWithoutAViewerSaysSo_data()
    {
        QTest::addColumn<bool>("opener");
        QTest::newRow("xdg-open finds no program") << true;
        QTest::newRow("no xdg-open at all") << false;
    }
    // Both rows must end in the same message: one box that speaks of the browser and gives the
    // manual's full path.
    void theManualWithoutAViewerSaysSo()
    {
        QFETCH(bool, opener);
        const QString manual = f->folder().filePath(QStringLiteral("操作手册.html"));
        // The manual has to exist, so that a missing file cannot be the reason for the message; a
        // small one is written if the fixture folder has none.
        if (!QFileInfo::exists(manual)) {
            QFile file(manual);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<html><body>操作手册</body></html>");
        }
        // A machine without a browser: xdg-open says so by its exit code 3.
        QTemporaryDir bin;
        if (opener) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
                         "exit 3\n");
            // Closing flushes the text and gives up the write handle. Linux can refuse to run a
            // file that is still open for writing.
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            main->runCommand(QStringLiteral("manual"));
            // The outcome of an outside program may come after runCommand() has returned, so the
            // box is awaited for up to 5 seconds while the answerer is still alive.
            QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 5000);
            const QString text = answerer.seen.constFirst();
            QVERIFY2(text.contains(QStringLiteral("浏览器")), qPrintable(text));
            QVERIFY2(text.contains(QDir::toNativeSeparators(manual)), qPrintable(text));
            // 找不到 would mean the manual itself was not found, which is wrong here because the file
            // exists.
            QVERIFY(!text.contains(QStringLiteral("找不到")));
        }
        qputenv("PATH", path);
    }

    void upgradeStartsTheUpdaterEvenWhenTheCloseIsCancelled()
    {
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        const QString marker = f->folder().filePath(QStringLiteral("updater-ran"));
        const QString updater = f->folder().filePath(QStringLiteral("UPDate"));
        {
            // The inner block closes the script before it is made executable and run.
            QFile script(updater);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        }
        QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Yes agrees to leave the program, and Cancel answers the box that follows and calls the
        // close off. The window stays visible, yet the updater has been started.
        ModalAnswerer answerer({QMessageBox::Yes, QMessageBox::Cancel});
        main->action(QStringLiteral("softwareUpgrade"))->trigger();
        // value(0) gives an empty string when no box was seen, so the comparison fails cleanly
        // instead of reading past the list.
        QCOMPARE(answerer.seen.value(0), QStringLiteral("升级前需要先退出软件，是否现在退出？"));
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY(main->isVisible());
        // The script runs in its own process and may finish later than trigger(), so the marker is
        // polled for.
        QTRY_VERIFY(QFile::exists(marker));
    }

    void ctrlF12RevealsImportExport()
    {
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        main->runCommand(QStringLiteral("permissions"));
        // Fetches the window that the command above has opened, to have a child that can receive
        // the key.
        QWidget* child = main->dispatcher().openWindow(QStringLiteral("permissions"));
        QVERIFY(child);
        // The key goes to a child window; the main window sees it first.
        QTest::keyClick(child, Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(main->action(QStringLiteral("importExport"))->isVisible());
    }

    void oneWindowPerCommand()
    {
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        QWidget* first = main->dispatcher().run(QStringLiteral("permissions"));
        QVERIFY(first);
        // A second run must hand back the same widget, and the count of 1 below shows that no
        // other sub-window was added.
        QCOMPARE(main->dispatcher().run(QStringLiteral("permissions")), first);
        QCOMPARE(main->workArea()->subWindowList().size(), 1);
        QCOMPARE(main->workArea()->subWindowList().first()->pos(), QPoint(0, 0));
        // The window's own "退出[&E]" closes it and frees it.
        QPointer<QWidget> watch(first);
        first->findChild<QToolButton*>(QStringLiteral("ToolButton_tc"))->click();
        // A QPointer turns null when its widget is destroyed. The deletion goes through the event
        // loop, so it is polled for and not checked at once.
        QTRY_VERIFY(watch.isNull());
        QTRY_COMPARE(main->workArea()->subWindowList().size(), 0);
        QWidget* again = main->dispatcher().run(QStringLiteral("permissions"));
        // Only checked for not being null: the first window is freed, and its address may be used
        // again for the new one, so comparing the two would prove nothing.
        QVERIFY(again);
        QCOMPARE(main->workArea()->subWindowList().size(), 1);
        // A separate window stays outside the work area.
        QWidget* password = main->dispatcher().run(QStringLiteral("changePassword"));
        QVERIFY(password && password->isWindow());
        // It has the main window as parent and is still a window of its own, so it is destroyed
        // with the main window without taking a place in the work area.
        QCOMPARE(password->parentWidget(), main.get());
        QCOMPARE(password->windowTitle(), QStringLiteral("修改密码 :系统管理员"));
    }

    void closingThePermissionWindowAppliesOnesOwnChanges()
    {
        addEmployee(QStringLiteral("002"), QStringLiteral("li"), QStringLiteral("118,121,"));
        auto main = logIn(QStringLiteral("li"), QStringLiteral("pw"));
        QVERIFY(main);
        QVERIFY(main->action(QStringLiteral("changePassword"))->isEnabled());
        auto* window = qobject_cast<TGGQX*>(main->dispatcher().run(QStringLiteral("permissions")));
        QVERIFY(window);
        // The window opens with the logged-in employee selected, so the ticks changed below are
        // the user's own.
        QCOMPARE(window->editor().selected(), QStringLiteral("员工002"));
        window->editor().menuTicks(1).fill(false);
        window->editor().menuTicks(1)[8] = true; // 权限设置 only
        // Writes the ticks straight to the store, past the window's own saving. The check that
        // follows shows that the running menus do not change yet.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QX1 = ? WHERE BM = '002'"),
                           {window->editor().menuString(1)});
        QVERIFY(main->action(QStringLiteral("changePassword"))->isEnabled());
        QPointer<QWidget> watch(window);
        main->workArea()->closeAllSubWindows();
        // The window must be really gone before the menus are checked, because its closing is what
        // applies the new QX1. Then changePassword is disabled, while permissions, the one tick
        // left, stays enabled.
        QTRY_VERIFY(watch.isNull());
        QVERIFY(!main->action(QStringLiteral("changePassword"))->isEnabled());
        QVERIFY(main->action(QStringLiteral("permissions"))->isEnabled());
    }

    void editionsAndTheContactButton()
    {
        // These values are set before logIn(), because the finished window is checked without any
        // refresh. The brand alone decides the name in the title, as
        // titlesAreNotExtendedWithTheProgramName() shows; the installation value is what the
        // status bar must contain.
        f->context().settings.setValue(keys::DlBrand, QStringLiteral("TQ"));
        f->context().settings.setValue(keys::MainHideContact, QStringLiteral("T"));
        f->context().installation.setValue(install::SecondDeveloper, QStringLiteral("映川软件"));
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), QStringLiteral("映川影楼收费管理系统（专业版）  v24.1118"));
        QVERIFY(!main->action(QStringLiteral("about"))->isVisible());
        QVERIFY(!main->findChild<QWidget*>(QStringLiteral("Image_logo"))->isVisible());
        QVERIFY(!main->findChild<QPushButton*>(QStringLiteral("SpeedButton_contact"))->isVisible());
        QVERIFY(main->findChild<QLabel*>(QStringLiteral("StatusBar_developer"))
                    ->text()
                    .contains(QStringLiteral("映川软件")));
    }

    void titlesAreNotExtendedWithTheProgramName()
    {
        // Qt adds " — " and the application display name to the title every
        // window shows once that name is set; the program never sets it, and
        // the error box names the edition on its own.
        f->context().settings.setValue(keys::DlBrand, QStringLiteral("TQ"));
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        // Qt returns the application name when no display name was set, so equal values here mean
        // that nobody has set a different one.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QString errorTitle;
        QTimer poll;
        // error() blocks until its box is closed, so the title has to be read from inside the
        // box's own event loop. The timer fires there every 20 ms, notes the title and closes the
        // box, which lets error() return.
        connect(&poll, &QTimer::timeout, this, [&errorTitle] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                errorTitle = box->windowTitle();
                box->close();
            }
        });
        poll.start(20);
        WidgetUserDialogs(main.get()).error(QStringLiteral("磁盘已满"));
        // The box shows the edition name without the version that the main window's title carries,
        // and with nothing added by Qt.
        QCOMPARE(errorTitle, QStringLiteral("映川影楼收费管理系统（专业版）"));
    }

    void backgroundPicture()
    {
        auto main = logIn(QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(main);
        QVERIFY(!main->refreshCompany()); // missing file: empty background, no message
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // Saved in the fixture folder under the bare name that is then stored in LOG, so the name
        // has to be resolved against that folder.
        QVERIFY(picture.save(f->folder().filePath(QStringLiteral("bg.png"))));
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET LOG = 'bg.png'"));
        QVERIFY(main->refreshCompany());
    }

    // The rows cover zero padding (9:05:03 becomes 09:05:03), the last second of a day and
    // midnight. Sunday must read 日, although Qt numbers it as day 7.
    void clockText_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("monday") << QDateTime(QDate(2024, 11, 18), QTime(9, 5, 3))
                                << "2024-11-18 09:05:03 星期一";
        QTest::newRow("sunday") << QDateTime(QDate(2024, 11, 24), QTime(23, 59, 59))
                                << "2024-11-24 23:59:59 星期日";
        QTest::newRow("saturday") << QDateTime(QDate(2026, 12, 26), QTime(0, 0))
                                  << "2026-12-26 00:00:00 星期六";
    }
    void clockText()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        // A static function of the given moment, so the check needs neither a login nor the
        // current time.
        QCOMPARE(Tform1::clockText(moment), text);
    }
};

QINGHE_TEST(MainWindowTest)
#include "tst_main_window.moc"
