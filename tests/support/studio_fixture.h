#pragma once

#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "support/scripted_user_dialogs.h"
#include "support/test_engine.h"

#include <QTemporaryDir>
#include <memory>

/// A fresh installation for one test case: a temporary program folder with
/// a prepared store (a SQLite data file, or a new schema of the PostgreSQL
/// server named by QINGHE_TEST_PG), its own secret key, a fixed clock, the
/// data module connected to it and a scripted UserDialogs.
class StudioFixture
{
public:
    static constexpr const char* adminPassword = "admin-pass";

    /// On PostgreSQL the server is the one of QINGHE_TEST_PG, or the one
    /// `postgresUrl` names (a test's own server).
    explicit StudioFixture(testsupport::Engine engine, bool connect = true,
                           const QString& postgresUrl = QString());
    ~StudioFixture();

    /// Empty when the fixture is ready; otherwise why it could not be made.
    const QString& unavailableReason() const { return m_unavailable; }
    /// PostgreSQL suites may only be skipped when the test run did not start a server.
    static bool postgresRequired();

    testsupport::Engine engine() const { return m_engine; }
    const ProgramFolder& folder() const { return m_context->folder; }
    AppContext& context() { return *m_context; }
    TDM_CS& dm() { return *m_dm; }
    Store& store() { return m_dm->store(); }
    ScriptedUserDialogs dialogs;

    /// Sets the login state as if the employee had logged in.
    void loginAs(const QString& code, const QString& name, const QString& permissions = {});

private:
    testsupport::Engine m_engine;
    QTemporaryDir m_dir;
    QString m_schema;
    QString m_postgresUrl;
    QString m_unavailable;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TDM_CS> m_dm;
};

/// Use in init(): skips (or, when the run promised a server, fails) the test
/// function when the fixture could not be made.
#define QINGHE_REQUIRE_FIXTURE(fixture)                                                            \
    do {                                                                                           \
        if (!(fixture)->unavailableReason().isEmpty()) {                                           \
            if (StudioFixture::postgresRequired())                                                 \
                QFAIL(qPrintable((fixture)->unavailableReason()));                                 \
            QSKIP(qPrintable((fixture)->unavailableReason()));                                     \
        }                                                                                          \
    } while (false)
