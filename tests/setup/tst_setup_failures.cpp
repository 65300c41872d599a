// A setup that fails says why in the tool's own name and leaves the place
// as it found it: no data/, PrintFormat/, backup/ or 图片/ of a setup that
// did not happen, while what was there before stays.
#include "setup/installer.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class SetupFailureTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SecretStore> m_secrets;

    QString folder() const { return m_dir->filePath(QStringLiteral("studio")); }

    // The setup tool itself: exit code, standard error.
    static std::pair<int, QString> runTool(const QStringList& arguments,
                                           const QByteArray& input = {})
    {
        QProcess tool;
        tool.start(QStringLiteral(QINGHE_SETUP_TOOL), arguments);
        if (!tool.waitForStarted())
            return {-1, QStringLiteral("not started")};
        tool.write(input);
        tool.closeWriteChannel();
        tool.waitForFinished(60000);
        // Qt's own notes (a missing runtime folder …) may come first.
        QStringList lines;
        for (const QString& line : QString::fromUtf8(tool.readAllStandardError()).split(u'\n'))
            if (!line.startsWith(QLatin1String("QStandardPaths:")))
                lines << line;
        return {tool.exitCode(), lines.join(u'\n')};
    }
    QString failureOf(const InstallOptions& options)
    {
        try {
            installStudio(options, *m_secrets);
        } catch (const InstallError& e) {
            return e.message();
        }
        return QString();
    }
    static QString sharedServer() { return qEnvironmentVariable("QINGHE_TEST_PG"); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_secrets =
            std::make_unique<SecretStore>(m_dir->filePath(QStringLiteral("config/secret.key")));
    }
    void cleanup()
    {
        m_secrets.reset();
        m_dir.reset();
    }

    void theToolNamesItselfAndTheRightPasswordOption()
    {
        // A password in the address: refused, with the option that exists.
        auto [code, error] =
            runTool({QStringLiteral("--install"), folder(), QStringLiteral("--database"),
                     QStringLiteral("postgresql://studio:s3cret@127.0.0.1:1/qinghe")});
        QCOMPARE(code, 1);
        QVERIFY2(error.startsWith(QStringLiteral("qinghe-setup: ")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("--database-password-stdin")), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("s3cret")));
        QVERIFY(!QFileInfo::exists(folder()));
        // An option that does not exist: the parser signs with the tool's name too.
        std::tie(code, error) =
            runTool({QStringLiteral("--install"), folder(), QStringLiteral("--database-password"),
                     QStringLiteral("x")});
        QVERIFY(code != 0);
        QVERIFY2(error.startsWith(QStringLiteral("qinghe-setup: ")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(folder()));
        // A sample studio size it does not make.
        std::tie(code, error) = runTool({QStringLiteral("--install"), folder(),
                                         QStringLiteral("--demo-size"), QStringLiteral("huge")});
        QCOMPARE(code, 2);
        QCOMPARE(error.trimmed(),
                 QStringLiteral("qinghe-setup: --demo-size is small, large or twenty-years"));
        QVERIFY(!QFileInfo::exists(folder()));
    }

    void aFailedSetupLeavesNoFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("folderWasThere");
        QTest::addColumn<QString>("says");
        for (bool there : {false, true}) {
            const char* where = there ? ", into a folder that was there" : "";
            QTest::addRow("join without a database%s", where)
                << "join" << there << QStringLiteral("加入已有的数据库需要 --database");
            QTest::addRow("server down%s", where)
                << "down" << there
                << QStringLiteral("无法连接数据库服务器，请检查服务器或网络后重试");
            QTest::addRow("join a database not prepared%s", where)
                << "join empty" << there << QStringLiteral("中还没有本系统的数据");
            QTest::addRow("missing schema%s", where)
                << "schema" << there << QStringLiteral("中没有 schema“nosuch_branch”");
        }
    }
    void aFailedSetupLeavesNoFolders()
    {
        QFETCH(QString, kind);
        QFETCH(bool, folderWasThere);
        QFETCH(QString, says);
        InstallOptions options;
        options.folder = folder();
        options.adminPassword = QStringLiteral("first-pass");
        if (kind == QLatin1String("join")) {
            options.joinExisting = true;
        } else if (kind == QLatin1String("down")) {
            options.databaseUrl = QStringLiteral("postgresql://studio@127.0.0.1:1/qinghe");
        } else {
            if (sharedServer().isEmpty()) {
                if (StudioFixture::postgresRequired())
                    QFAIL("QINGHE_TEST_PG is not set");
                QSKIP("QINGHE_TEST_PG is not set");
            }
            QString why;
            ConnectionSpec spec = *ConnectionSpec::fromPostgresUrl(sharedServer(), &why);
            if (kind == QLatin1String("join empty")) {
                // A schema of its own that nobody prepared.
                spec.schema = QStringLiteral("empty_%1").arg(QCoreApplication::applicationPid());
                Store admin;
                admin.open(*ConnectionSpec::fromPostgresUrl(sharedServer(), &why),
                           Store::OpenMode::Create);
                admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(spec.schema));
                admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(spec.schema));
                options.joinExisting = true;
            } else {
                spec.schema = QStringLiteral("nosuch_branch");
            }
            options.databaseUrl = spec.describe();
        }
        if (folderWasThere) {
            QVERIFY(QDir().mkpath(folder()));
            QFile mine(folder() + QStringLiteral("/qinghe"));
            QVERIFY(mine.open(QIODevice::WriteOnly));
            mine.write("the program, copied before the setup");
        }

        const QString failure = failureOf(options);
        QVERIFY2(failure.contains(says), qPrintable(failure));
        if (folderWasThere) {
            QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("qinghe")});
        } else {
            QVERIFY(!QFileInfo::exists(folder()));
        }
        if (kind == QLatin1String("join empty")) {
            QString why;
            Store admin;
            admin.open(*ConnectionSpec::fromPostgresUrl(sharedServer(), &why),
                       Store::OpenMode::Create);
            admin.exec(
                QStringLiteral("DROP SCHEMA %1 CASCADE")
                    .arg(QStringLiteral("empty_%1").arg(QCoreApplication::applicationPid())));
        }
    }

    void aSetupThatWorkedKeepsItsFolders()
    {
        InstallOptions options;
        options.folder = m_dir->filePath(QStringLiteral("a/b/studio"));
        options.adminPassword = QStringLiteral("first-pass");
        installStudio(options, *m_secrets);
        const ProgramFolder made(options.folder);
        for (const QString& path : {made.dataFolder(), made.printFormatFolder(),
                                    made.backupFolder(), made.picturesFolder()})
            QVERIFY2(QFileInfo(path).isDir(), qPrintable(path));
        QVERIFY(QFileInfo::exists(made.defaultDataFile()));
    }
};

QINGHE_TEST(SetupFailureTest)
#include "tst_setup_failures.moc"
