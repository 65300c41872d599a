/*
 * Builds a throw-away PostgreSQL cluster in a temporary folder and drives it with the command-line
 * tools of an installed server. The constructor works in a fixed order: find the binaries, hand
 * over the folder, run initdb, write the login rules, start on a free port, then create the
 * studio's role and database. A step that fails puts its reason into m_unavailable and throws
 * nothing, so callers look at that reason before they use the server. The tools go through run(),
 * which changes to the postgres user where that is needed, and m_running tells the destructor
 * whether there is a server to shut down.
 */
#include "support/own_postgres_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Decides both who must own the cluster's folder and whether run() goes through runuser.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// A port nobody listens on now: the kernel's pick for a socket bound to port 0.
int freeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // Stays 0 when the socket cannot be bound or asked for its port; the constructor then skips
    // the start for that attempt.
    int port = 0;
    // bind() does not write the chosen port back into the address, so getsockname() has to fetch
    // it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

OwnPostgresServer::OwnPostgresServer()
{
    const QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sorted as numbers, because by name "9" would come after "16". A name that is no whole
    // number, such as "9.6", counts as 0 and comes first.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    // There is no break, so the last hit stays: with 15 and 16 installed but initdb only in 15,
    // m_bin ends up as the bin folder of 15.
    for (const QString& version : versions)
        if (QFile::exists(lib.filePath(version + QStringLiteral("/bin/initdb"))))
            m_bin = lib.filePath(version + QStringLiteral("/bin"));
    if (m_bin.isEmpty()) {
        m_unavailable = QStringLiteral("PostgreSQL server binaries not found");
        return;
    }
    if (!m_dir.isValid()) {
        m_unavailable = QStringLiteral("no temporary folder for the server");
        return;
    }
    // PostgreSQL refuses to run as root: the cluster then belongs to postgres.
    if (runningAsRoot()) {
        const passwd* user = ::getpwnam("postgres");
        if (!user ||
            ::chown(QFile::encodeName(m_dir.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            m_unavailable = QStringLiteral("the postgres system user cannot own the server");
            return;
        }
    }
    // Filled by run() with what initdb printed, so that the reason for a skipped test says what
    // went wrong.
    QString output;
    if (!run(tool("initdb"),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-U"),
              QStringLiteral("postgres"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-A"), QStringLiteral("trust")},
             &output)) {
        m_unavailable = QStringLiteral("initdb failed: ") + output;
        return;
    }
    // The superuser as on the shared server (trusted); every other role
    // logs in with its password.
    {
        // Truncating the file that initdb made keeps its owner, so the server can still read it
        // when the tests run as root. It is written before the first start, so the trust rules
        // from initdb are never in force.
        QFile hba(m_dir.filePath(QStringLiteral("data/pg_hba.conf")));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_unavailable = QStringLiteral("cannot write pg_hba.conf");
            return;
        }
        // The first matching line wins, so the line for postgres must stand above the one for all
        // roles. The local line serves psql(), which comes through the socket; the studio's role
        // over TCP falls through to the third line and needs its password.
        hba.write("local all all trust\n"
                  "host all postgres 127.0.0.1/32 trust\n"
                  "host all all 127.0.0.1/32 scram-sha-256\n");
    }
    // Another process may take the free port before the server does.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        // Kept in the member, so a later stop() and start() come back on the same port and
        // addresses given out earlier still fit.
        m_port = freeLocalPort();
        if (m_port != 0)
            start();
    }
    if (!m_running) {
        m_unavailable = QStringLiteral("the test's own PostgreSQL server did not start");
        return;
    }
    // The role comes first because the database names it as its owner, and the extension last
    // because it goes into that database. Each statement gets its own psql call, as CREATE
    // DATABASE cannot run inside a transaction block. A failure here leaves m_running true, so the
    // destructor still stops the server.
    if (!psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                  .arg(QLatin1String(studioRole), QLatin1String(studioPassword))) ||
        !psql(QStringLiteral("CREATE DATABASE %1 OWNER %2")
                  .arg(QLatin1String(studioDatabase), QLatin1String(studioRole))) ||
        !psql(QStringLiteral("CREATE EXTENSION citext"), QLatin1String(studioDatabase)))
        m_unavailable = QStringLiteral("the studio's role and database could not be made");
}

// An immediate stop skips the final checkpoint, which is fine for data about to be deleted. This
// body runs before m_dir is destroyed, so pg_ctl still finds the data folder.
OwnPostgresServer::~OwnPostgresServer()
{
    if (m_running)
        run(tool("pg_ctl"),
            {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("stop")});
}

QString OwnPostgresServer::tool(const char* name) const
{
    return m_bin + u'/' + QLatin1String(name);
}

// Returns true only when the program ended normally with exit code 0 within two minutes. When it
// cannot be started or runs out of time, output keeps its old value.
bool OwnPostgresServer::run(const QString& program, const QStringList& arguments, QString* output,
                            bool asServerUser) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asServerUser && runningAsRoot()) {
        // The "--" ends runuser's own options, so that switches such as -D reach the program.
        process.setProgram(QStringLiteral("runuser"));
        process.setArguments(QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                         QStringLiteral("--"), program} +
                             arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    // The postgres user may have no access to the folder the tests were started in, but it can
    // enter the root folder.
    process.setWorkingDirectory(QStringLiteral("/"));
    process.start();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool OwnPostgresServer::start()
{
    // With -w pg_ctl returns once the server is ready, so true means that clients can connect. The
    // socket goes into the temporary folder, where psql() looks for it, and fsync is off because
    // the data need not survive a crash.
    m_running = run(tool("pg_ctl"),
                    {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                     QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
                     QStringLiteral("-w"), QStringLiteral("-o"),
                     QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                         .arg(m_port)
                         .arg(m_dir.path()),
                     QStringLiteral("start")});
    return m_running;
}

bool OwnPostgresServer::stop()
{
    const bool stopped =
        run(tool("pg_ctl"),
            {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    // After a failed stop m_running stays true, so the destructor tries again.
    if (stopped)
        m_running = false;
    return stopped;
}

ConnectionSpec OwnPostgresServer::studioSpec() const
{
    ConnectionSpec spec;
    spec.engine = StoreEngine::Postgresql;
    spec.host = QStringLiteral("127.0.0.1");
    spec.port = m_port;
    spec.user = QLatin1String(studioRole);
    spec.database = QLatin1String(studioDatabase);
    spec.password = QLatin1String(studioPassword);
    return spec;
}

QString OwnPostgresServer::superuserUrl(const QString& database) const
{
    return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(m_port).arg(database);
}

// Given a folder as its host, psql uses the socket in it, where no login needs a password. It
// therefore runs as the current user, without runuser. -X ignores a personal psqlrc, and -At
// leaves bare values in the output, without headings or alignment.
bool OwnPostgresServer::psql(const QString& sql, const QString& database, QString* output) const
{
    return run(tool("psql"),
               {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(m_port),
                QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-X"),
                QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), database,
                QStringLiteral("-c"), sql},
               output, false);
}
