#include "foundation/fonts.h"
#include "foundation/platform/desktop_launcher.h"
#include "foundation/platform/single_instance.h"
#include "support/test_registry.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class PlatformTest : public QObject
{
    Q_OBJECT
private slots:
    void oneInstancePerLockName()
    {
        const QString name =
            QStringLiteral("青禾测试锁(%1)").arg(QCoreApplication::applicationPid());
        auto first = std::make_unique<platform::SingleInstanceLock>(name);
        QVERIFY(first->acquire());
        platform::SingleInstanceLock second(name);
        QVERIFY(!second.acquire());
        platform::SingleInstanceLock other(name + QStringLiteral("x"));
        QVERIFY(other.acquire());
        first.reset();
        QVERIFY(second.acquire());
    }

    // A run that was killed, and the file it left behind, keep nobody out;
    // the lock is the system's, not the file's.
    void aKilledHolderOrAFileLeftBehindKeepsNobodyOut()
    {
        const QString name =
            QStringLiteral("青禾测试锁(%1)被杀").arg(QCoreApplication::applicationPid());
        platform::SingleInstanceLock probe(name);
        const QString path = probe.lockFilePath();
        {
            // A file left behind (by another user, or an older release) whose
            // recorded owner looks alive: only a held lock may keep us out.
            QFile left(path);
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                       QCoreApplication::applicationName().toUtf8() + "\n" +
                       QSysInfo::machineHostName().toUtf8() + "\n");
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        QVERIFY(probe.acquire());

        // A holder killed without any chance to clean up.
        platform::SingleInstanceLock mine(name + QStringLiteral("2"));
        const pid_t child = fork();
        if (child == 0) {
            platform::SingleInstanceLock held(name + QStringLiteral("2"));
            _exit(held.acquire() ? (pause(), 0) : 3);
        }
        QVERIFY(child > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!platform::SingleInstanceLock(name + QStringLiteral("2")).acquire(),
                                 5000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QVERIFY(mine.acquire());
        QFile::remove(path);
        QFile::remove(mine.lockFilePath());
    }

    void desktopLauncher()
    {
        QTemporaryDir desktop;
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
        QVERIFY(QFile::permissions(path) & QFileDevice::ExeOwner);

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
        installChineseFontSubstitutes();
        QVERIFY(!QFont::substitutes(family).isEmpty());
        const QFont font(family, 14);
        QVERIFY2(QFontMetrics(font).inFont(QChar(u'青')), qPrintable(QFontInfo(font).family()));
        QVERIFY(QFontMetrics(font).inFontUcs4(U'影'));
    }
};

QINGHE_TEST(PlatformTest)
#include "tst_platform.moc"
