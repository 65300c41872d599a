/*
 * Exercises the parts that touch the desktop system: a lock that lets one run at a time use a
 * folder, a launcher file written to the desktop, and Chinese font names mapped to fonts that can
 * draw them. The lock tests use temporary folders and a forked child, because a lock has to hold
 * between objects of one process as well as between processes. Failures are expected as results
 * with a reason, or as false.
 */
#include "foundation/fonts.h"
#include "foundation/platform/desktop_launcher.h"
#include "foundation/platform/single_instance.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

class PlatformTest : public QObject
{
    Q_OBJECT
private slots:
    // One installation never runs twice; other installations (another
    // user's folder, a second studio) run beside it. The lock is in the
    // installation folder, not in the temp folder every user shares.
    void oneRunPerInstallationFolder()
    {
        QTemporaryDir mine, theirs;
        QVERIFY(mine.isValid() && theirs.isValid());
        auto first = std::make_unique<platform::SingleInstanceLock>(mine.path());
        QCOMPARE(first->acquire(), platform::SingleInstanceLock::Result::Acquired);
        QCOMPARE(QFileInfo(first->lockFilePath()).absolutePath(), QDir(mine.path()).absolutePath());
        // This second lock is in the same process, so a lock that belongs to the process as a
        // whole would wrongly let it in.
        platform::SingleInstanceLock second(mine.path());
        QCOMPARE(second.acquire(), platform::SingleInstanceLock::Result::HeldElsewhere);
        platform::SingleInstanceLock other(theirs.path());
        QCOMPARE(other.acquire(), platform::SingleInstanceLock::Result::Acquired);
        // Destroying the holder releases the lock. The object that was refused before can then try
        // again and succeed.
        first.reset();
        QCOMPARE(second.acquire(), platform::SingleInstanceLock::Result::Acquired);
    }

    // Another process of the same installation is kept out too, and one
    // killed without any chance to clean up keeps nobody out; so does a
    // file left behind, whoever made it.
    void aKilledHolderOrAFileLeftBehindKeepsNobodyOut()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            // This lock is never acquired; it only tells the path of the file.
            platform::SingleInstanceLock probe(folder.path());
            QFile left(probe.lockFilePath());
            QVERIFY(left.open(QIODevice::WriteOnly));
            // The file names this very process, which is alive. Anyone judging by the number
            // inside would take the lock for held.
            left.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n");
        }
        // Without write permission the file must still not stand in the way of acquiring the lock.
        QFile::setPermissions(QDir(folder.path()).filePath(QStringLiteral("qinghe.lock")),
                              QFileDevice::ReadOwner | QFileDevice::ReadOther);
        {
            platform::SingleInstanceLock probe(folder.path());
            QCOMPARE(probe.acquire(), platform::SingleInstanceLock::Result::Acquired);
        }

        // The child takes the lock and sleeps in pause() until it is killed; it exits with 3 if it
        // did not get the lock. It leaves through _exit() so that the exit handlers and buffers
        // copied from the parent are not run or flushed twice.
        const pid_t child = fork();
        if (child == 0) {
            platform::SingleInstanceLock held(folder.path());
            _exit(held.acquire() == platform::SingleInstanceLock::Result::Acquired ? (pause(), 0)
                                                                                   : 3);
        }
        QVERIFY(child > 0);
        // Parent and child run side by side, so the parent has to keep asking until the child
        // holds the lock, for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(platform::SingleInstanceLock(folder.path()).acquire() ==
                                     platform::SingleInstanceLock::Result::HeldElsewhere,
                                 5000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // SIGKILL cannot be caught, so the child ran no cleanup. waitpid() has returned by now,
        // which means the process is gone and the lock must be free at the first try.
        platform::SingleInstanceLock mine(folder.path());
        QCOMPARE(mine.acquire(), platform::SingleInstanceLock::Result::Acquired);
    }

    // A folder where the lock cannot be made says so; it is not "already running".
    void aFolderWithoutTheLockSaysWhy()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The folder is not created on the way: a missing one gives Unavailable and a text for the
        // user.
        platform::SingleInstanceLock missing(folder.filePath(QStringLiteral("没有这个目录")));
        QCOMPARE(missing.acquire(), platform::SingleInstanceLock::Result::Unavailable);
        QCOMPARE(missing.error(), QStringLiteral("目录不存在"));
    }

    void desktopLauncher()
    {
        QTemporaryDir desktop;
        // The path has a blank in it. Exec is split into arguments at blanks and needs quotes
        // around the program, while Path is a single value and is written without them.
        const QString program = QStringLiteral("/opt/青禾 影楼/qinghe");
        QVERIFY(platform::createDesktopLauncher(desktop.path(),
                                                QStringLiteral("青禾影楼收费管理系统(专业版)"),
                                                program, QStringLiteral("/opt/青禾 影楼")));
        const QString path =
            desktop.filePath(QStringLiteral("青禾影楼收费管理系统(专业版).desktop"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(file.readAll());
        QVERIFY(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(entry.contains(QStringLiteral("Exec=\"/opt/青禾 影楼/qinghe\"\n")));
        QVERIFY(entry.contains(QStringLiteral("Path=/opt/青禾 影楼\n")));
        // The file must be executable by its owner, which is more than a newly created file
        // normally gets.
        QVERIFY(QFile::permissions(path) & QFileDevice::ExeOwner);

        // With no desktop folder, or one that does not exist, the call returns false.
        QVERIFY(
            !platform::createDesktopLauncher(QString(), QStringLiteral("x"), program, QString()));
        QVERIFY(!platform::createDesktopLauncher(desktop.filePath(QStringLiteral("missing")),
                                                 QStringLiteral("x"), program, QString()));
    }

    void chineseFontNamesResolveToAnInstalledFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("hei") << QStringLiteral("黑体");
        QTest::newRow("song") << QStringLiteral("宋体");
        QTest::newRow("li") << QStringLiteral("隶书");
    }
    void chineseFontNamesResolveToAnInstalledFont()
    {
        QFETCH(QString, family);
        // The substitutes have to be installed before the QFont is made, since the font is looked
        // up through them.
        installChineseFontSubstitutes();
        QVERIFY(!QFont::substitutes(family).isEmpty());
        const QFont font(family, 14);
        // A list of substitutes does not prove that any of them is installed or has Chinese
        // glyphs, so the glyphs themselves are looked up. A failure prints the family that was
        // really chosen.
        QVERIFY2(QFontMetrics(font).inFont(QChar(u'青')), qPrintable(QFontInfo(font).family()));
        QVERIFY(QFontMetrics(font).inFontUcs4(U'影'));
    }
};

QINGHE_TEST(PlatformTest)
#include "tst_platform.moc"
