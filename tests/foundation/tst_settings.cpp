/*
 * Exercises the ini-backed settings against a real file in a temporary folder. Each test starts
 * with the file absent, puts bytes or values into it, and compares what the accessors return with
 * what is on disk. Objects are often built afresh on the same path, so a value has to travel
 * through the file and not through memory. The cases cover defaults, letter case, rewriting in
 * place, unreadable content and text encoding.
 */
#include "foundation/installation_settings.h"
#include "foundation/settings.h"
#include "support/test_registry.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class SettingsTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_path;

    // Replaces the whole content. Without QIODevice::Text the \r\n pairs reach the disk as
    // written, and the file closes on return, so a later read sees all the bytes.
    void writeRaw(const QByteArray& bytes)
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened gives the same empty result as an empty one.
    QByteArray readRaw()
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Runs before each test and each data row. The folder lives as long as the test object, so the
    // file of the previous test has to be removed here.
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("Default.ini"));
        QFile::remove(m_path);
    }

    void absentFileGivesTheDefaults()
    {
        const Settings settings(m_path);
        QCOMPARE(settings.value(keys::DlUser), QStringLiteral("sa"));
        QVERIFY(settings.flag(keys::DlRememberPassword));
        QVERIFY(settings.flag(keys::DlBirthdayReminder));
        QCOMPARE(settings.number(keys::DlLoginCount), 0);
        QVERIFY(!settings.flag(keys::DbUsePath));
        QVERIFY(!settings.flag(keys::XsdShortNumbers));
        QVERIFY(!settings.flag(keys::XsdPrintWithoutPreview));
        QCOMPARE(settings.value(keys::XsdDrawerDriverVariant), QStringLiteral("1"));
        QCOMPARE(settings.number(keys::XsdBirthdayDays), 30);
        QCOMPARE(settings.value(keys::XsdDrawerPort), QString());
        // value() answered with the default above, while contains() reports only what is stored.
        QVERIFY(!settings.contains(keys::DlUser));
        QVERIFY(!QFile::exists(m_path)); // reading never creates the file
    }

    void sectionsAndKeysIgnoreLetterCase()
    {
        writeRaw("[DL]\r\nUSER=zhang\r\n[Xsd]\r\nddh=T\r\n");
        const Settings settings(m_path);
        QCOMPARE(settings.value(keys::DlUser), QStringLiteral("zhang"));
        QVERIFY(settings.flag(keys::XsdShortNumbers));
        QVERIFY(settings.setValue(keys::DlUser, QStringLiteral("li")));
        // The existing key is rewritten in place, not added a second time.
        QCOMPARE(readRaw().count("USER="), 1);
        // The byte search respects letter case, so this catches a second line added in the other
        // spelling.
        QCOMPARE(readRaw().count("user="), 0);
        QCOMPARE(Settings(m_path).value(keys::DlUser), QStringLiteral("li"));
    }

    void everyReadSeesTheLatestWrite()
    {
        const Settings first(m_path);
        // Both objects exist before the write, so a copy taken at construction would still answer
        // "sa" below.
        const Settings second(m_path);
        QCOMPARE(second.value(keys::DlUser), QStringLiteral("sa"));
        first.setValue(keys::DlUser, QStringLiteral("wang"));
        QCOMPARE(second.value(keys::DlUser), QStringLiteral("wang"));
        writeRaw("[dl]\r\nuser=edited by hand\r\n");
        QCOMPARE(first.value(keys::DlUser), QStringLiteral("edited by hand"));
    }

    void writesKeepOtherLinesAndSections()
    {
        writeRaw("; studio notes\r\n[dl]\r\nuser=sa\r\n\r\n[dxqf]\r\nGSMM=abc\r\n");
        const Settings settings(m_path);
        settings.setValue(keys::DlBirthdayReminder, QStringLiteral("F"));
        settings.setValue(keys::XsdPrintWithoutPreview, QStringLiteral("T"));
        const QString text = QString::fromUtf8(readRaw());
        QVERIFY(text.contains(QStringLiteral("; studio notes")));
        QVERIFY(text.contains(QStringLiteral("GSMM=abc")));
        QCOMPARE(settings.value(keys::DlBirthdayReminder), QStringLiteral("F"));
        QCOMPARE(settings.value(keys::XsdPrintWithoutPreview), QStringLiteral("T"));
        // The new key lands inside its own section.
        QVERIFY(text.indexOf(QStringLiteral("srtx=F")) < text.indexOf(QStringLiteral("[dxqf]")));
        QVERIFY(settings.remove(keys::DlBirthdayReminder));
        QVERIFY(!settings.contains(keys::DlBirthdayReminder));
        // The stored F is gone, so the default T shows again.
        QCOMPARE(settings.value(keys::DlBirthdayReminder), QStringLiteral("T"));
    }

    void garbageFallsBackToDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("count");
        QTest::newRow("letters") << QByteArray("[dl]\ncs=abc\n") << 0;
        QTest::newRow("empty") << QByteArray("[dl]\ncs=\n") << 0;
        QTest::newRow("number") << QByteArray("[dl]\ncs= 12 \n") << 12;
        // The length is given because the content begins with a NUL byte, where a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe[dl\n=\n\n", 10) << 0;
        // A key before any section header does not count as one of [dl], so the 5 is not found.
        QTest::newRow("no section") << QByteArray("cs=5\n") << 0;
    }
    void garbageFallsBackToDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, count);
        writeRaw(content);
        QCOMPARE(Settings(m_path).number(keys::DlLoginCount), count);
    }

    void readsFilesInTheSystemCodePage()
    {
        // Files edited on the studio's Windows machines are GBK, not UTF-8.
        QStringEncoder gbk("GBK");
        writeRaw(gbk(QStringLiteral("[DL]\r\nRJMC=彩\r\n")));
        QCOMPARE(Settings(m_path).value(keys::DlEditionName), QStringLiteral("彩"));
    }

    void installationDefaultsFillOnlyWhatIsMissing()
    {
        const InstallationSettings installation(m_path);
        installation.setValue(install::Contact, QStringLiteral("123"));
        // Runs after Contact is set, so an overwrite of the existing "123" would show in the next
        // check.
        installation.fillDefaults();
        QCOMPARE(installation.value(install::Contact), QStringLiteral("123"));
        QCOMPARE(installation.value(install::Developer, QString()),
                 QString::fromUtf8(install::Developer.defaultValue));
    }
};

QINGHE_TEST(SettingsTest)
#include "tst_settings.moc"
