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
