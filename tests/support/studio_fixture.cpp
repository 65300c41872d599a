/*
 * Sets up and clears away the program folder, store and data module of one test case. For SQLite
 * it copies a template prepared once per process; for PostgreSQL it creates and prepares a schema
 * of its own. The data module is made last, from a context that already holds the store's
 * settings. Errors from the store end up in m_unavailable, and after a failed PostgreSQL setup
 * there is no data module, so tests must check the reason before calling dm() or store().
 */
#include "support/studio_fixture.h"

#include "foundation/password_hash.h"
#include "reports/report_table_printer.h"
#include "setup/store_preparation.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Hashed on first use and then shared by the stores this process prepares.
QString adminHash()
{
    static const QString hash =
        PasswordHash::hash(QString::fromLatin1(StudioFixture::adminPassword));
    return hash;
}

PreparationOptions preparation(const QString& backupFolder)
{
    PreparationOptions options;
    options.adminPasswordHash = adminHash();
    options.backupFolder = backupFolder;
    return options;
}

// Preparing a SQLite store takes a while; every test case copies one made
// once per process.
QString sqliteTemplate()
{
    // Static, so the template's folder lasts until the process ends and later fixtures can still
    // copy from it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("template.db"));
        Store store;
        store.open(ConnectionSpec::sqlite(file), Store::OpenMode::Create);
        prepareStore(store, preparation(QStringLiteral("backup/")));
        // Only the main database file is copied, so content still in the write-ahead log must be
        // moved into it first.
        store.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        store.close();
        return file;
    }();
    return path;
}

// The process id keeps test processes on one server apart, and the counter the fixtures within a
// process: process 4711 gets t_4711_0, then t_4711_1.
QString nextSchemaName()
{
    static QAtomicInt counter;
    return QStringLiteral("t_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

bool StudioFixture::postgresRequired()
{
    return qEnvironmentVariable("QINGHE_REQUIRE_PG") == QLatin1String("1");
}

StudioFixture::StudioFixture(testsupport::Engine engine, bool connect, const QString& postgresUrl)
    : m_engine(engine)
{
    const ProgramFolder folder(m_dir.path());
    QDir().mkpath(folder.dataFolder());
    QDir().mkpath(folder.backupFolder());
    m_context =
        std::make_unique<AppContext>(folder, m_dir.filePath(QStringLiteral("config/secret.key")));
    m_context->clock.setFixed(QDate(2024, 11, 18));
    // As the setup tool leaves it.
    m_context->installation.setValue(
        install::InitialPassword, m_context->secrets.protect(QString::fromLatin1(adminPassword)));

    if (engine == testsupport::Engine::Sqlite) {
        QFile::copy(sqliteTemplate(), folder.defaultDataFile());
        QFile::setPermissions(folder.defaultDataFile(), QFile::ReadOwner | QFile::WriteOwner);
    } else {
        const QString url =
            postgresUrl.isEmpty() ? qEnvironmentVariable("QINGHE_TEST_PG") : postgresUrl;
        // Kept for the destructor, which connects again to drop the schema.
        m_postgresUrl = url;
        if (url.isEmpty()) {
            m_unavailable = QStringLiteral("PostgreSQL suite skipped: QINGHE_TEST_PG is not set "
                                           "(./test starts a server and sets it)");
            return;
        }
        QString why;
        auto spec = ConnectionSpec::fromPostgresUrl(url, &why);
        if (!spec) {
            m_unavailable = QStringLiteral("QINGHE_TEST_PG is not usable: ") + why;
            return;
        }
        try {
            Store admin;
            admin.open(*spec, Store::OpenMode::Create);
            try {
                // In public, so that dropping a test schema never takes it along.
                admin.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"));
            } catch (const StoreError&) {
                // Another test process created it at the same moment.
            }
            // Set before the schema exists, so the destructor also clears up after a preparation
            // that failed halfway.
            m_schema = nextSchemaName();
            admin.exec(QStringLiteral("CREATE SCHEMA ") + m_schema);
            // Changed only after admin was opened, so it is the second connection that works
            // inside the new schema.
            spec->schema = m_schema;
            Store store;
            store.open(*spec, Store::OpenMode::Create);
            prepareStore(store, preparation(folder.backupFolder() + u'/'));
        } catch (const StoreError& e) {
            m_unavailable = QStringLiteral("PostgreSQL server not usable: ") + e.message();
            return;
        }
        // Written only once the store is prepared, and before the data module opens its
        // connection, which is given no address of its own.
        m_context->settings.setValue(keys::DbUsePath, QStringLiteral("T"));
        m_context->settings.setValue(keys::DbPath, spec->describe());
    }

    m_dm = std::make_unique<TDM_CS>(*m_context);
    m_dm->setTablePrinter(std::make_unique<ReportTablePrinter>(*m_dm));
    // Without connect the data module exists but is not open, and the test has to open it before
    // it uses the store.
    if (connect) {
        try {
            m_dm->openConnection();
        } catch (const StoreError& e) {
            m_unavailable = QStringLiteral("store did not open: ") + e.message();
        }
    }
}

StudioFixture::~StudioFixture()
{
    // Gives up the fixture's own connection first, as locks it still held would block DROP SCHEMA.
    // On SQLite m_schema is empty, and the data file goes with the temporary folder.
    m_dm.reset();
    if (!m_schema.isEmpty()) {
        QString why;
        if (auto spec = ConnectionSpec::fromPostgresUrl(m_postgresUrl, &why)) {
            try {
                Store admin;
                admin.open(*spec, Store::OpenMode::Create);
                admin.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
            } catch (const StoreError&) {
                // The throw-away cluster goes with the test run anyway.
            }
        }
    }
}

// Checks no password and looks up no employee, so the code need not exist in the store. It needs
// the data module, so the fixture must have been set up successfully.
void StudioFixture::loginAs(const QString& code, const QString& name, const QString& permissions)
{
    LoginState state;
    state.employeeCode = code;
    state.employeeName = name;
    state.otherPermissions = permissions;
    state.loggedIn = true;
    m_dm->setLogin(state);
}
