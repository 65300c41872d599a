// What the user reads when the PostgreSQL store will not open: each reason
// in Chinese with what to do, the driver's text as detail, the password
// never. Against a server of the test's own that asks for passwords.
#include "foundation/data_module.h"
#include "support/own_postgres_server.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

class ConnectionFailureTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<OwnPostgresServer> server;

    static QString openFailure(const ConnectionSpec& spec, Store::OpenMode mode)
    {
        try {
            Store store;
            store.open(spec, mode);
        } catch (const StoreError& e) {
            return e.message();
        }
        return QString();
    }

private slots:
    void initTestCase() { server = std::make_unique<OwnPostgresServer>(); }
    void init() { QINGHE_REQUIRE_OWN_SERVER(server); }
    void cleanupTestCase() { server.reset(); }

    void eachReasonSaysWhatToDo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("detail");
        QTest::newRow("wrong password")
            << "password" << true << QStringLiteral("数据库服务器不接受用户“studio”的密码")
            << "password authentication failed";
        QTest::newRow("no password kept")
            << "no password" << true << QStringLiteral("这个安装文件夹没有保存数据库密码")
            << "no password supplied";
        QTest::newRow("password kept under another account")
            << "unreadable" << true << QStringLiteral("当前账户的密钥无法读取它")
            << "no password supplied";
        QTest::newRow("missing database")
            << "database" << true << QStringLiteral("数据库服务器上没有数据库“nosuch”")
            << "does not exist";
        QTest::newRow("server down")
            << "stopped" << true << QStringLiteral("无法连接数据库服务器，请检查服务器或网络后重试")
            << "Connection refused";
        QTest::newRow("empty database")
            << "" << true
            << QStringLiteral("中还没有本系统的数据。请先在第一台工作站上运行 qinghe-setup")
            << "bm_yg";
        QTest::newRow("missing schema")
            << "schema" << false
            << QStringLiteral("中没有 schema“branch2”。请先在服务器上执行 CREATE SCHEMA branch2")
            << "";
    }
    void eachReasonSaysWhatToDo()
    {
        QFETCH(QString, change);
        QFETCH(bool, prepared);
        QFETCH(QString, says);
        QFETCH(QString, detail);
        ConnectionSpec spec = server->studioSpec();
        if (change == QLatin1String("password"))
            spec.password = QStringLiteral("an-old-password");
        if (change == QLatin1String("no password") || change == QLatin1String("unreadable"))
            spec.password.clear();
        if (change == QLatin1String("unreadable"))
            spec.passwordUnreadable = true;
        if (change == QLatin1String("database"))
            spec.database = QStringLiteral("nosuch");
        if (change == QLatin1String("schema"))
            spec.schema = QStringLiteral("branch2");
        if (change == QLatin1String("stopped"))
            QVERIFY(server->stop());

        const QString text =
            openFailure(spec, prepared ? Store::OpenMode::Prepared : Store::OpenMode::Create);
        if (change == QLatin1String("stopped"))
            QVERIFY(server->start());
        QVERIFY2(text.contains(says), qPrintable(text));
        if (!detail.isEmpty()) {
            QVERIFY2(text.contains(QStringLiteral("\n\n数据库的信息：")), qPrintable(text));
            QVERIFY2(text.contains(detail, Qt::CaseInsensitive), qPrintable(text));
        }
        // The Chinese comes first; the driver's English only as detail.
        QVERIFY2(text.at(0).unicode() > 0x2e80, qPrintable(text));
        QVERIFY(!text.contains(QLatin1String(OwnPostgresServer::studioPassword)));
        QVERIFY(!text.contains(QStringLiteral("an-old-password")));
    }

    void aChangedPasswordNamesTheJoinThatStoresTheNewOne()
    {
        ConnectionSpec spec = server->studioSpec();
        spec.password = QStringLiteral("an-old-password");
        const QString text = openFailure(spec, Store::OpenMode::Prepared);
        QVERIFY2(
            text.contains(
                QStringLiteral(
                    "qinghe-setup --install 安装文件夹 --database postgresql://studio@127.0.0.1:%1/"
                    "qinghe --database-password-stdin --join")
                    .arg(server->port())),
            qPrintable(text));
    }

    void theDataModuleKnowsAPasswordItCannotRead()
    {
        // The folder was set up under another account: its key protected the
        // password, this account's key cannot read it.
        QTemporaryDir dir;
        AppContext context(ProgramFolder(dir.path()),
                           dir.filePath(QStringLiteral("mine/secret.key")));
        SecretStore theirs(dir.filePath(QStringLiteral("theirs/secret.key")));
        context.installation.setValue(
            install::DatabasePassword,
            theirs.protect(QLatin1String(OwnPostgresServer::studioPassword)));
        context.settings.setValue(keys::DbUsePath, QStringLiteral("T"));
        context.settings.setValue(keys::DbPath, server->studioSpec().describe());
        TDM_CS dm(context);
        const ConnectionSpec spec = dm.connectionFromSettings();
        QVERIFY(spec.passwordUnreadable);
        QVERIFY(spec.password.isEmpty());
        try {
            dm.openConnection();
            QFAIL("opened without the password");
        } catch (const StoreError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("另一个系统账户")),
                     qPrintable(e.message()));
        }
    }
};

QINGHE_TEST(ConnectionFailureTest)
#include "tst_connection_failures.moc"
