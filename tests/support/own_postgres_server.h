#pragma once

#include "foundation/store.h"

#include <QString>
#include <QTemporaryDir>

/// A PostgreSQL server of the test's own, so that a test may stop and start
/// it, or give it password logins, without disturbing the shared server of
/// the run. It is set up like ./test sets up its server (as the postgres
/// user when the tests run as root), on a free local port. The superuser
/// is trusted; every other role logs in over TCP with its password.
class OwnPostgresServer
{
public:
    /// The studio's role and its database, owned by it.
    static constexpr const char* studioRole = "studio";
    static constexpr const char* studioPassword = "Stu-dio:pass";
    static constexpr const char* studioDatabase = "qinghe";

    OwnPostgresServer();
    ~OwnPostgresServer();
    OwnPostgresServer(const OwnPostgresServer&) = delete;
    OwnPostgresServer& operator=(const OwnPostgresServer&) = delete;

    /// Empty when the server runs; otherwise why it could not be made.
    const QString& unavailableReason() const { return m_unavailable; }

    bool start();
    /// Fast shutdown: the server ends the connections of its clients.
    bool stop();
    int port() const { return m_port; }

    /// The studio's database over TCP, with the password.
    ConnectionSpec studioSpec() const;
    /// The superuser's address of a database, as QINGHE_TEST_PG names the shared server.
    QString superuserUrl(const QString& database = QLatin1String(studioDatabase)) const;
    /// Runs SQL as the superuser on the database through psql; false when it fails.
    bool psql(const QString& sql, const QString& database = QStringLiteral("postgres"),
              QString* output = nullptr) const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr,
             bool asServerUser = true) const;
    QString tool(const char* name) const;

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
    QString m_unavailable;
};

/// Use in init(): skips the test function when no server could be made,
/// or fails it when the run promised PostgreSQL.
#define QINGHE_REQUIRE_OWN_SERVER(server)                                                          \
    do {                                                                                           \
        if (!(server)->unavailableReason().isEmpty()) {                                            \
            if (qEnvironmentVariable("QINGHE_REQUIRE_PG") == QLatin1String("1"))                   \
                QFAIL(qPrintable((server)->unavailableReason()));                                  \
            QSKIP(qPrintable((server)->unavailableReason()));                                      \
        }                                                                                          \
    } while (false)
