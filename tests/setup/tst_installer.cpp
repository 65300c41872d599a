// qinghe-setup's work: the installation folder and its prepared data, on
// both engines, checked through the program's own data module and login.
#include "foundation/installation_settings.h"
#include "foundation/login.h"
#include "foundation/password_hash.h"
#include "photoorders/receipt_ticket.h"
#include "reminders/birthday_reminder.h"
#include "reminders/wedding_reminder.h"
#include "setup/installer.h"
#include "support/scripted_user_dialogs.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QCryptographicHash>
#include <QImage>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

class InstallerTest : public QObject
{
    Q_OBJECT
public:
    explicit InstallerTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SecretStore> m_secrets;
    QString m_schema;
    std::optional<ConnectionSpec> m_server;

    InstallOptions options(bool demo)
    {
        InstallOptions o;
        o.folder = m_dir->filePath(QStringLiteral("studio"));
        o.demo = demo;
        o.adminPassword = QStringLiteral("first-pass");
        o.today = QDate(2024, 11, 18);
        if (m_server) {
            ConnectionSpec spec = *m_server;
            spec.schema = m_schema;
            o.databaseUrl = spec.describe();
        }
        return o;
    }

    // Opens the installation as the program does and logs in as sa.
    void logInAsTheProgramWould(const QString& folder, const QString& password)
    {
        AppContext context(ProgramFolder(folder), m_secrets->keyFilePath());
        TDM_CS dm(context);
        ScriptedUserDialogs dialogs;
        Login login(dm, dialogs);
        login.prepare();
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(login.loginName, QStringLiteral("sa"));
        QCOMPARE(login.password, password); // the installer's user gets it filled in
        QCOMPARE(login.attempt(), Login::Outcome::Accepted);
        QCOMPARE(dm.login().employeeCode, QStringLiteral("000"));
    }

    int count(Store& store, const QString& sql) { return store.scalar(sql).toInt(); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_secrets =
            std::make_unique<SecretStore>(m_dir->filePath(QStringLiteral("config/secret.key")));
        m_server.reset();
        if (m_engine == testsupport::Engine::Postgresql) {
            QString why;
            m_server =
                ConnectionSpec::fromPostgresUrl(qEnvironmentVariable("QINGHE_TEST_PG"), &why);
            if (!m_server) {
                const QString reason =
                    QStringLiteral("PostgreSQL suite skipped: QINGHE_TEST_PG is not set");
                if (StudioFixture::postgresRequired())
                    QFAIL(qPrintable(reason));
                QSKIP(qPrintable(reason));
            }
            m_schema = QStringLiteral("setup_%1").arg(QCoreApplication::applicationPid());
            Store admin;
            admin.open(*m_server, Store::OpenMode::Create);
            admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
            admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
        }
    }
    void cleanup()
    {
        if (m_server) {
            Store admin;
            admin.open(*m_server, Store::OpenMode::Create);
            admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        }
        m_secrets.reset();
        m_dir.reset();
    }

    void aFreshInstallation()
    {
        const InstallOptions o = options(false);
        const InstallResult result = installStudio(o, *m_secrets);
        QCOMPARE(result.adminPassword, QStringLiteral("first-pass"));
        const ProgramFolder folder(o.folder);
        for (const QString& path : {folder.dataFolder(), folder.printFormatFolder(),
                                    folder.backupFolder(), folder.picturesFolder()})
            QVERIFY2(QFileInfo(path).isDir(), qPrintable(path));
        QVERIFY(!QImage(folder.loginPicture()).isNull());
        QVERIFY(!QImage(folder.filePath(QStringLiteral("image.jpg"))).isNull());
        const InstallationSettings installation(folder.installationIni());
        QVERIFY(QFileInfo(folder.filePath(installation.value(install::Manual))).size() > 1000);
        // The receipt ticket's format, as the photo order window reads it.
        const TicketTemplate ticket = TicketTemplate::read(TicketTemplate::pathIn(folder));
        QCOMPARE(ticket.title.size(), 7);
        QCOMPARE(ticket.data.size(), 1);
        QCOMPARE(ticket.footer.size(), 6);
        TicketOrder order;
        order.customerName = QStringLiteral("普通客户");
        order.lines = {{QStringLiteral("A01"), QStringLiteral("相册"), Decimal::fromInt(2),
                        Decimal::fromInt(30), Decimal::fromInt(60), QString()}};
        TicketError error;
        const std::optional<QByteArray> bytes = receipt_ticket::bytes(ticket, order, &error);
        QVERIFY2(bytes, qPrintable(error.message));
        QStringEncoder gbk("GBK");
        const QByteArray line = gbk.encode(QStringLiteral("相册") + QString(14, u' ') +
                                           QStringLiteral("     2  60.00\r\n"));
        QVERIFY(bytes->contains(line));
        QVERIFY(
            !installation.value(install::InitialPassword).contains(QStringLiteral("first-pass")));
        QVERIFY(!installation.value(install::Developer).isEmpty());
        QCOMPARE(QFileInfo::exists(folder.defaultDataFile()), !m_server.has_value());
        // The data and the settings are the owner's only.
        QStringList privateFiles{folder.installationIni(), folder.defaultIni()};
        if (!m_server)
            privateFiles << folder.defaultDataFile();
        for (const QString& path : privateFiles) {
            if (path == folder.defaultIni() && !QFileInfo::exists(path))
                continue; // written once the program or the setup has a setting for it
            namespace fs = std::filesystem;
            QCOMPARE(int(fs::status(QFileInfo(path).filesystemAbsoluteFilePath()).permissions() &
                         fs::perms::mask),
                     0600);
        }

        // The folders too: other users may not even list the backups.
        for (const QString& path : {folder.path(), folder.dataFolder(), folder.printFormatFolder(),
                                    folder.backupFolder(), folder.picturesFolder()}) {
            namespace fs = std::filesystem;
            QCOMPARE(int(fs::status(QFileInfo(path).filesystemAbsoluteFilePath()).permissions() &
                         fs::perms::mask),
                     0700);
        }

        logInAsTheProgramWould(o.folder, QStringLiteral("first-pass"));

        AppContext context(folder, m_secrets->keyFilePath());
        TDM_CS dm(context);
        dm.openConnection();
        QCOMPARE(dm.store().scalar(QStringLiteral("SELECT BF FROM BM_GSXX")).toString(),
                 QDir::toNativeSeparators(folder.backupFolder()) + QDir::separator());
        QCOMPARE(count(dm.store(), QStringLiteral("SELECT COUNT(*) FROM BM_KH")), 1);
        QCOMPARE(count(dm.store(), QStringLiteral("SELECT COUNT(*) FROM BM_SP")), 0);
    }

    void theToolSaysOnlyWhatItMeans()
    {
        // The setup tool itself, as a newcomer runs it: its own lines, no
        // notices of the database server's.
        const InstallOptions o = options(false);
        QStringList arguments{QStringLiteral("--install"), o.folder,
                              QStringLiteral("--admin-password"), o.adminPassword};
        if (m_server)
            arguments << QStringLiteral("--database") << o.databaseUrl;
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(QINGHE_SETUP_TOOL), arguments);
        QVERIFY(tool.waitForFinished(120000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput());
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY2(output.contains(QStringLiteral("初始登录：登录名称 sa")), qPrintable(output));
        for (const QString& text : {output, errors})
            QVERIFY2(!text.contains(QLatin1String("NOTICE")) &&
                         !text.contains(QLatin1String("already exists")),
                     qPrintable(text));
    }

    void aSecondInstallationChangesNothing()
    {
        const InstallOptions o = options(false);
        installStudio(o, *m_secrets);
        const ProgramFolder folder(o.folder);
        QByteArray before;
        if (!m_server) {
            QFile file(folder.defaultDataFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        }
        InstallOptions again = options(true);
        again.adminPassword = QStringLiteral("other");
        QVERIFY_THROWS_EXCEPTION(InstallError, installStudio(again, *m_secrets));
        if (!m_server) {
            QFile file(folder.defaultDataFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);
        }
        logInAsTheProgramWould(o.folder, QStringLiteral("first-pass"));
    }

    void anotherWorkstationJoins()
    {
        InstallOptions second = options(false);
        second.folder = m_dir->filePath(QStringLiteral("second"));
        second.joinExisting = true;
        if (!m_server) { // only a server database can be joined
            QVERIFY_THROWS_EXCEPTION(InstallError, installStudio(second, *m_secrets));
            return;
        }
        QVERIFY_THROWS_EXCEPTION(InstallError,
                                 installStudio(second, *m_secrets)); // nothing prepared yet
        installStudio(options(false), *m_secrets);
        const InstallResult joined = installStudio(second, *m_secrets);
        QVERIFY(joined.adminPassword.isEmpty());

        AppContext context(ProgramFolder(second.folder), m_secrets->keyFilePath());
        TDM_CS dm(context);
        ScriptedUserDialogs dialogs;
        Login login(dm, dialogs);
        login.prepare();
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(login.password,
                 QString()); // the initial password belongs to the first workstation
        login.password = QStringLiteral("first-pass");
        QCOMPARE(login.attempt(), Login::Outcome::Accepted);
    }

    void theSmsPasswordIsKeptOnlyProtected()
    {
        InstallOptions o = options(false);
        o.smsPassword = QStringLiteral("gw-secret-1");
        installStudio(o, *m_secrets);
        const ProgramFolder folder(o.folder);
        auto stored = [&] {
            return InstallationSettings(folder.installationIni())
                .value(install::SmsDefaultPassword);
        };
        QVERIFY(SecretStore::isProtected(stored()));
        QCOMPARE(m_secrets->unprotect(stored()),
                 std::optional<QString>(QStringLiteral("gw-secret-1")));
        setSmsPassword(o.folder, QStringLiteral("gw-secret-2"), *m_secrets);
        QCOMPARE(m_secrets->unprotect(stored()),
                 std::optional<QString>(QStringLiteral("gw-secret-2")));
        QFile ini(folder.installationIni());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(!text.contains("gw-secret"));
        QVERIFY_THROWS_EXCEPTION(InstallError,
                                 setSmsPassword(m_dir->filePath(QStringLiteral("nowhere")),
                                                QStringLiteral("x"), *m_secrets));
    }

    // The demo's photo orders in every stage and its receipt vouchers were
    // made through the documents' logic: stock and members' arrears agree
    // with the stored documents.
    void theDemoStudiosDocumentsAgree()
    {
        const InstallOptions o = options(true);
        installStudio(o, *m_secrets);
        AppContext context(ProgramFolder(o.folder), m_secrets->keyFilePath());
        TDM_CS dm(context);
        dm.openConnection();
        Store& store = dm.store();
        const auto orders = [&](const char* condition) {
            return count(store, QStringLiteral("SELECT COUNT(*) FROM XSD_ZB WHERE %1")
                                    .arg(QLatin1String(condition)));
        };
        QVERIFY(orders("1 = 1") >= 30);
        QVERIFY(orders("COALESCE(YYSH, 'F') = 'F' AND COALESCE(SH, 'F') = 'F'") >= 3);
        QVERIFY(orders("YYSH = 'T' AND COALESCE(SH, 'F') = 'F'") >= 3);
        QVERIFY(orders("SH = 'T' AND COALESCE(QX, 'F') = 'F'") >= 3);
        QVERIFY(orders("QX = 'T' AND COALESCE(WC, 'F') = 'F'") >= 3);
        QVERIFY(orders("WC = 'T'") >= 3);
        QVERIFY(store
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_ZB WHERE SS_FS = ?"),
                            {QStringLiteral("充值抵扣")})
                    .toInt() >= 1);
        QVERIFY(orders("KHBM = '999' AND SH = 'T'") >= 1);
        // Receipt vouchers settled some orders in full and some in part.
        QVERIFY(count(store, QStringLiteral("SELECT COUNT(*) FROM SKD_ZB WHERE SH = 'T'")) >= 2);
        QVERIFY(orders("HK > 0 AND QK = 0") >= 1);
        QVERIFY(orders("HK > 0 AND QK > 0") >= 1);
        // Sales returns of items of approved orders: three approved, the
        // first with part of its refund still owed, one saved only.
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM XTD_ZB WHERE SH = 'T'")), 3);
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM XTD_ZB WHERE SH = 'F'")), 1);
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM XTD_ZB WHERE QK > 0")), 1);
        QCOMPARE(count(store, QStringLiteral(
                                  "SELECT COUNT(*) FROM XTD_ZB r JOIN XTD_MX l ON l.ID = r.ID "
                                  "WHERE NOT EXISTS (SELECT 1 FROM XSD_ZB z JOIN XSD_MX m ON "
                                  "m.ID = z.ID WHERE z.SH = 'T' AND z.KHBM = r.KHBM AND "
                                  "m.SPBM = l.SPBM)")),
                 0);
        QVERIFY(count(store, QStringLiteral(
                                 "SELECT COUNT(*) FROM SKD_ZB WHERE SH = 'T' AND CS > 0")) >= 1);
        // The purchase receipt, part paid and part settled by a payment voucher.
        QVERIFY(count(store, QStringLiteral("SELECT COUNT(*) FROM FKD_ZB WHERE SH = 'T'")) >= 1);
        QVERIFY(count(store,
                      QStringLiteral("SELECT COUNT(*) FROM RKD_ZB WHERE HK > 0 AND QK > 0")) >= 1);
        QSqlQuery suppliers = store.exec(QStringLiteral("SELECT BM, ZHQK FROM BM_GHS"));
        while (suppliers.next())
            QCOMPARE(Decimal::fromVariant(suppliers.value(1)),
                     Decimal::fromVariant(store.scalar(
                         QStringLiteral("SELECT COALESCE(SUM(QK), 0) FROM RKD_ZB WHERE SH = 'T' "
                                        "AND GHSBM = ?"),
                         {suppliers.value(0).toString()})));

        // Stock: what the purchase receipt brought in less what the approved
        // orders took, plus what the approved returns brought back.
        QSqlQuery products =
            store.exec(QStringLiteral("SELECT BM, KCSL FROM BM_SP WHERE SLHS = ?"), {true});
        int tracked = 0;
        while (products.next()) {
            ++tracked;
            const QString code = products.value(0).toString();
            const Decimal in = Decimal::fromVariant(store.scalar(
                QStringLiteral("SELECT COALESCE(SUM(SL), 0) FROM RKD_MX WHERE SPBM = ?"), {code}));
            const Decimal out = Decimal::fromVariant(store.scalar(
                QStringLiteral("SELECT COALESCE(SUM(m.SL), 0) FROM XSD_MX m JOIN XSD_ZB z "
                               "ON z.ID = m.ID WHERE z.SH = 'T' AND m.SPBM = ?"),
                {code}));
            const Decimal back = Decimal::fromVariant(store.scalar(
                QStringLiteral("SELECT COALESCE(SUM(m.SL), 0) FROM XTD_MX m JOIN XTD_ZB z "
                               "ON z.ID = m.ID WHERE z.SH = 'T' AND m.SPBM = ?"),
                {code}));
            QCOMPARE(Decimal::fromVariant(products.value(1)), in - out + back);
        }
        QVERIFY(tracked > 0);
        // Arrears (the demo's members start without): the approved orders'
        // QK less the refunds the approved returns still owe.
        QSqlQuery members = store.exec(QStringLiteral("SELECT BM, ZHQK FROM BM_KH"));
        while (members.next()) {
            const Decimal owed = Decimal::fromVariant(store.scalar(
                QStringLiteral("SELECT COALESCE(SUM(QK), 0) FROM XSD_ZB WHERE SH = 'T' AND "
                               "KHBM = ?"),
                {members.value(0).toString()}));
            const Decimal refundOwed = Decimal::fromVariant(store.scalar(
                QStringLiteral("SELECT COALESCE(SUM(QK), 0) FROM XTD_ZB WHERE SH = 'T' AND "
                               "KHBM = ?"),
                {members.value(0).toString()}));
            QCOMPARE(Decimal::fromVariant(members.value(1)), owed - refundOwed);
        }
    }

    void theDemoStudio()
    {
        const InstallOptions o = options(true);
        installStudio(o, *m_secrets);
        AppContext context(ProgramFolder(o.folder), m_secrets->keyFilePath());
        TDM_CS dm(context);
        dm.openConnection();
        Store& store = dm.store();
        QVERIFY(count(store, QStringLiteral("SELECT COUNT(*) FROM BM_KH")) >= 200);
        QCOMPARE(
            count(store,
                  QStringLiteral(
                      "SELECT COUNT(*) FROM BM_KH WHERE BM <> '999' AND (JP IS NULL OR JP = '')")),
            0);
        QVERIFY(count(store, QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE SRBAK IS NOT NULL")) >
                20);
        QCOMPARE(
            count(store,
                  QStringLiteral(
                      "SELECT COUNT(*) FROM BM_KH WHERE SR IS NOT NULL AND SRBAK IS NOT NULL")),
            0);
        QVERIFY(count(store, QStringLiteral("SELECT COUNT(*) FROM BM_KHJB")) >= 3);
        QVERIFY(store.scalar(QStringLiteral("SELECT COUNT(*) FROM BM_SP WHERE SLHS = ?"), {true})
                    .toInt() > 0);
        QVERIFY(store.scalar(QStringLiteral("SELECT COUNT(*) FROM BM_SP WHERE SLHS = ?"), {false})
                    .toInt() > 0);
        QVERIFY(count(store, QStringLiteral("SELECT COUNT(DISTINCT LB) FROM BM_TX")) >= 2);
        QVERIFY(count(store, QStringLiteral(
                                 "SELECT COUNT(*) FROM BM_YG WHERE BM <> '000' AND QX2 <> ''")) >=
                2);
        // Top-ups and a redemption made through their logic: the members'
        // points still add up, the gifts left their stock.
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM CZD_ZB")), 3);
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM CZD_ZB WHERE SH = 'T'")), 2);
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM CZD_ZB WHERE ZS = 200 AND "
                                             "ZJE = 1200 AND ZSJF = 50 AND KHBM = '0003'")),
                 1);
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM DJF_ZB WHERE SH = 'T' AND "
                                             "BCJF = 800 AND ZSL = 2")),
                 1);
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM DJF_MX")), 2);
        QCOMPARE(
            Decimal::fromVariant(store.scalar(QStringLiteral("SELECT SUM(KCSL) FROM BM_JFSP"))),
            Decimal::fromInt(20 + 50 + 10 - 2));
        QCOMPARE(count(store, QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE "
                                             "COALESCE(ZJF, 0) - COALESCE(DXJF, 0) <> "
                                             "COALESCE(SYJF, 0)")),
                 0);

        // Birthdays and wedding dates in the coming weeks, for the reminders.
        int birthdays = 0, weddings = 0, picturesMissing = 0, picturesThere = 0;
        const QDate today = o.today;
        QSqlQuery members = store.exec(QStringLiteral("SELECT SR, HQ FROM BM_KH"));
        while (members.next()) {
            for (int column = 0; column < 2; ++column) {
                const QDate d = members.value(column).toDate();
                if (!d.isValid())
                    continue;
                const QDate thisYear(today.year(), d.month(), d.day());
                const qint64 ahead = today.daysTo(
                    thisYear.isValid() && thisYear >= today ? thisYear : thisYear.addYears(1));
                if (ahead >= 0 && ahead <= 30)
                    ++(column == 0 ? birthdays : weddings);
            }
        }
        QVERIFY(birthdays >= 5);
        QVERIFY(weddings >= 3);
        // The reminders show solar and lunar birthdays and weddings of the
        // coming two weeks on the day the studio is tried.
        context.clock.setFixed(today);
        {
            ScriptedUserDialogs quiet;
            BirthdayReminder reminder(dm, quiet);
            QVERIFY(reminder.query(BirthdayReminder::Mode::Birthday, QStringLiteral("14")));
            int solar = 0, lunar = 0;
            for (int r = 0; r < reminder.rows().rowCount(); ++r)
                ++(reminder.rows().value(r, QStringLiteral("SR")).isValid() ? solar : lunar);
            QVERIFY2(solar >= 5, qPrintable(QString::number(solar)));
            QVERIFY2(lunar >= 5, qPrintable(QString::number(lunar)));
            QVERIFY(reminder.query(BirthdayReminder::Mode::Wedding, QStringLiteral("14")));
            QVERIFY(reminder.rows().rowCount() >= 5);
            WeddingReminder weddingsSoon(dm, quiet);
            QVERIFY(weddingsSoon.query(QStringLiteral("14")));
            weddingsSoon.rows().fetchAll();
            QVERIFY(weddingsSoon.rows().rowCount() >= 3);
            QCOMPARE(quiet.texts(), QStringList());
        }
        QSqlQuery products = store.exec(QStringLiteral("SELECT TP FROM BM_SP"));
        while (products.next())
            ++(QFileInfo::exists(products.value(0).toString()) ? picturesThere : picturesMissing);
        QVERIFY(picturesThere > 0);
        QVERIFY(picturesMissing > 0);

        // Demo employees log in with the initial password.
        ScriptedUserDialogs dialogs;
        Login login(dm, dialogs);
        login.prepare();
        login.loginName = QStringLiteral("wang");
        login.password = QStringLiteral("first-pass");
        QCOMPARE(login.attempt(), Login::Outcome::Accepted);
        QCOMPARE(dm.login().employeeName, QStringLiteral("王前台"));
    }
};

QINGHE_STORE_TEST(InstallerTest)
#include "tst_installer.moc"
