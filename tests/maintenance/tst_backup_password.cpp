// A PostgreSQL store's backup connects with the database password as the
// installation holds it when the backup runs: a password changed while the
// program runs is used at once, a wrong one is reported with the tool's
// reason. Against a server of the test's own that asks for passwords.
#include "foundation/data_module.h"
#include "maintenance/backup.h"
#include "setup/store_preparation.h"
#include "support/own_postgres_server.h"
#include "support/scripted_user_dialogs.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// One server serves all the cases, and each begins by connecting with studioPassword. A case that
// changes the role's password therefore sets it back as its last step, or the next one could not
// log in.
class BackupPasswordTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<OwnPostgresServer> server;

private slots:
    void initTestCase()
    {
        server = std::make_unique<OwnPostgresServer>();
        // Leaves without a failure and with nothing prepared; init() looks at the server again
        // before each case.
        if (!server->unavailableReason().isEmpty())
            return;
        Store store;
        store.open(server->studioSpec(), Store::OpenMode::Create);
        PreparationOptions options;
        options.adminPassword = QStringLiteral("admin-pass");
        options.backupFolder = QStringLiteral("backup/");
        prepareStore(store, options);
    }
    void init() { QINGHE_REQUIRE_OWN_SERVER(server); }
    void cleanupTestCase() { server.reset(); }

    void thePasswordIsReadWhenTheBackupRuns_data()
    {
        QTest::addColumn<QString>("kept");
        // Only the start of the message. The success text is complete, while the failure text is
        // followed by a reason that the case checks separately.
        QTest::addColumn<QString>("says");
        QTest::newRow("the new password") << "new-pass" << QStringLiteral("备份成功！");
        QTest::newRow("a wrong password")
            << "wrong-pass" << QStringLiteral("备份失败，请重试！\n原因：");
    }
    void thePasswordIsReadWhenTheBackupRuns()
    {
        QFETCH(QString, kept);
        QFETCH(QString, says);
        QTemporaryDir dir;
        // The settings and the key file lie in this case's temporary folder, so nothing carries
        // over between cases or rows.
        AppContext context(ProgramFolder(dir.path()),
                           dir.filePath(QStringLiteral("config/secret.key")));
        context.settings.setValue(keys::DbUsePath, QStringLiteral("T"));
        context.settings.setValue(keys::DbPath, server->studioSpec().describe());
        // The installation keeps the password in protected form. Both rows start with the right
        // one, so that openConnection succeeds before anything changes.
        context.installation.setValue(
            install::DatabasePassword,
            context.secrets.protect(QLatin1String(OwnPostgresServer::studioPassword)));
        TDM_CS dm(context);
        dm.openConnection();

        // The password changes on the server and, with the setup tool's
        // join, in the installation, while the program keeps running.
        QVERIFY(server->psql(QStringLiteral("ALTER ROLE studio PASSWORD 'new-pass'")));
        // The server has new-pass in both rows and only the kept value differs. PostgreSQL checks
        // a password when a session starts, so the connection already open in dm survives the
        // change and the outcome depends on the backup's own login.
        context.installation.setValue(install::DatabasePassword, context.secrets.protect(kept));

        ScriptedUserDialogs dialogs;
        dialogs.textAnswers << dir.filePath(QStringLiteral("copy"));
        Backup(dm).backupOnDemand(dialogs);
        QCOMPARE(dialogs.entries.size(), 2); // the chooser and the outcome
        QVERIFY2(dialogs.last().text.startsWith(says), qPrintable(dialogs.last().text));
        // The scripted answer is "copy" without an extension, so the backup has to add .bak
        // itself. A missing file counts as size 0, which is the expected result for the wrong
        // password.
        const bool written = QFileInfo(dir.filePath(QStringLiteral("copy.bak"))).size() > 0;
        QCOMPARE(written, kept == QLatin1String("new-pass"));
        if (!written) // the dump tool's own reason
            QVERIFY2(dialogs.last().text.contains(QStringLiteral("password authentication failed")),
                     qPrintable(dialogs.last().text));
        // The password must not show up in the message, not even next to the tool's reason.
        QVERIFY(!dialogs.last().text.contains(kept));

        // Back to the password the following row or case connects with.
        QVERIFY(server->psql(QStringLiteral("ALTER ROLE studio PASSWORD '%1'")
                                 .arg(QLatin1String(OwnPostgresServer::studioPassword))));
    }

    void aBackupRightAfterTheServerRestartedWorks()
    {
        QTemporaryDir dir;
        AppContext context(ProgramFolder(dir.path()),
                           dir.filePath(QStringLiteral("config/secret.key")));
        context.settings.setValue(keys::DbUsePath, QStringLiteral("T"));
        context.settings.setValue(keys::DbPath, server->studioSpec().describe());
        context.installation.setValue(
            install::DatabasePassword,
            context.secrets.protect(QLatin1String(OwnPostgresServer::studioPassword)));
        TDM_CS dm(context);
        dm.openConnection();
        // Shows that the session works before the server goes down. The prepared store holds one
        // row in this table.
        QCOMPARE(dm.store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_YG")).toInt(), 1);

        ScriptedUserDialogs dialogs;
        // Stopped while dm still holds its connection, so that session is dead from here on.
        QVERIFY(server->stop());
        dialogs.textAnswers << dir.filePath(QStringLiteral("down"));
        // This attempt has to end in a message with a reason, and leave dm fit for the second
        // attempt below.
        Backup(dm).backupOnDemand(dialogs);
        QVERIFY2(dialogs.last().text.startsWith(QStringLiteral("备份失败，请重试！\n原因：")),
                 qPrintable(dialogs.last().text));
        QVERIFY(server->start());
        // Making the copy is the first thing done after the restart.
        dialogs.textAnswers << dir.filePath(QStringLiteral("up"));
        // Uses the same dm without calling openConnection again, so the backup itself has to cope
        // with the session the restart broke.
        Backup(dm).backupOnDemand(dialogs);
        QCOMPARE(dialogs.last().text, QStringLiteral("备份成功！"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("up.bak"))).size() > 0);
    }

    void aConnectionOpenedAgainTakesTheNewPasswordToo()
    {
        QTemporaryDir dir;
        AppContext context(ProgramFolder(dir.path()),
                           dir.filePath(QStringLiteral("config/secret.key")));
        context.settings.setValue(keys::DbUsePath, QStringLiteral("T"));
        context.settings.setValue(keys::DbPath, server->studioSpec().describe());
        context.installation.setValue(
            install::DatabasePassword,
            context.secrets.protect(QLatin1String(OwnPostgresServer::studioPassword)));
        TDM_CS dm(context);
        dm.openConnection();
        QVERIFY(server->psql(QStringLiteral("ALTER ROLE studio PASSWORD 'new-pass'")));
        // The installation now agrees with the server, while dm still runs on the session it
        // opened with the old password.
        context.installation.setValue(install::DatabasePassword,
                                      context.secrets.protect(QStringLiteral("new-pass")));
        // The server restarts: the program's session ends.
        QVERIFY(server->psql(QStringLiteral(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'studio'")));
        // The test does not reopen anything, so this statement succeeds only if the store connects
        // again by itself, and the server now accepts new-pass alone. A password remembered from
        // the first connection would fail here.
        QCOMPARE(dm.store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_YG")).toInt(), 1);
        QVERIFY(server->psql(QStringLiteral("ALTER ROLE studio PASSWORD '%1'")
                                 .arg(QLatin1String(OwnPostgresServer::studioPassword))));
    }
};

QINGHE_TEST(BackupPasswordTest)
#include "tst_backup_password.moc"
