/*
 * Runs a cupsd of the test's own in a temporary folder and captures what is printed through it.
 * The constructor writes the configuration, starts the daemon and sends this process's CUPS calls
 * to its socket through CUPS_SERVER; on a failure it leaves the reason in m_unavailable. Queues
 * added later use a backend script that stores jobs as files, which printed() and waitForPrinted()
 * read back. The destructor stops the daemon and puts CUPS_SERVER back.
 */
#include "support/own_cups_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");

// The test's printer: each job's bytes to FOLDER/ID.job, its title to
// FOLDER/ID.title (FOLDER from the queue's address "capture:FOLDER").
const char* const kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Test capture"'; exit 0; }
dir=${DEVICE_URI#capture:}
printf '%s' "$3" > "$dir/$1.title" || exit 1
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$dir/$1.part" && mv "$dir/$1.part" "$dir/$1.job"
)";

// A short write counts as a failure too, so no truncated configuration is accepted.
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setPermissions(mode);
}

// Returns standard output followed by standard error. `ok` becomes true only for a normal exit
// with code 0; a tool that cannot start or exceeds 20 seconds counts as failed.
QString runTool(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The C locale keeps the tools' messages in English, which the search for "scheduler is
    // running" relies on.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool done = process.waitForStarted(5000) && process.waitForFinished(20000);
    if (ok)
        *ok = done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

OwnCupsServer::OwnCupsServer()
{
    if (::geteuid() != 0) {
        m_unavailable = QStringLiteral(
            "a CUPS print service of the test's own needs root (cupsd); run the tests as root, "
            "as ./test does in CI");
        return;
    }
    if (!QFile::exists(kCupsd)) {
        m_unavailable = QStringLiteral("cupsd is not installed (package cups-daemon)");
        return;
    }
    if (!m_dir.isValid()) {
        m_unavailable = QStringLiteral("no temporary folder for the print service");
        return;
    }
    const QDir root(m_dir.path());
    // QTemporaryDir makes a folder that only its owner may enter, while CUPS runs filters under
    // another user; mode 0755 lets them reach the files inside.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    // Has to come before the links below, because creating bin/backend also creates the bin folder
    // they go into.
    for (const char* folder : {"spool", "cache", "state", "log", "tmp", "bin/backend", "out"})
        root.mkpath(QString::fromLatin1(folder));
    // ServerBin points to the private bin folder, so the installed helper programs are linked into
    // it. The backend folder is not linked, which leaves the capture script as the sole backend.
    for (const char* part : {"daemon", "filter", "notifier", "monitor", "cgi-bin", "driver"}) {
        const QString system = QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(part);
        if (QFile::exists(system))
            QFile::link(system, root.filePath(QStringLiteral("bin/") + QString::fromLatin1(part)));
    }
    // The backend is executable by its owner alone, which makes cupsd run it as root; it needs
    // that to write into the output folders, which root creates. In the configuration the one
    // Listen line names a socket file, so no network port is opened.
    const bool written =
        writeFile(root.filePath(QStringLiteral("bin/backend/capture")), kBackend,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
        writeFile(root.filePath(QStringLiteral("cupsd.conf")),
                  QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "  </Limit>\n</Policy>\n")
                      .arg(socketPath())
                      .toUtf8(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther) &&
        writeFile(root.filePath(QStringLiteral("cups-files.conf")),
                  QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\n"
                                 "CacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                                 "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                 "PageLog %1/log/page_log\nDataDir /usr/share/cups\n")
                      .arg(root.path())
                      .toUtf8(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    if (!written) {
        m_unavailable = QStringLiteral("the print service's files could not be written");
        return;
    }

    // -f keeps cupsd in the foreground, so the forked process stays the daemon and its pid can be
    // waited for and signalled. If execl() fails, _exit() ends the child without running the
    // parent's exit handlers a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray conf = QFile::encodeName(root.filePath(QStringLiteral("cupsd.conf")));
        const QByteArray files =
            QFile::encodeName(root.filePath(QStringLiteral("cups-files.conf")));
        ::execl(kCupsd.toLocal8Bit().constData(), "cupsd", "-f", "-c", conf.constData(), "-s",
                files.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child < 0) {
        m_unavailable = QStringLiteral("cupsd could not be started");
        return;
    }
    // Stored before the wait for readiness, so the destructor also stops a daemon that runs but
    // did not answer in time.
    m_pid = child;

    // The old value must be saved before it is overwritten. Whether it was set is kept apart,
    // since an unset variable and an empty one both read as empty.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(socketPath()));
    m_environmentSet = true;
    // Either variable would take precedence over the queue chosen with setDefault().
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // A started process does not yet accept connections, so the scheduler is asked until it
        // answers, for up to 10 seconds.
        if (runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                .contains(QLatin1String("scheduler is running")))
            return;
        int status = 0;
        // The daemon has ended, and waitpid() has collected it. Its pid may now be given to
        // another process, so it is cleared to keep the destructor from signalling it.
        if (::waitpid(child, &status, WNOHANG) == child) {
            m_pid = 0;
            break;
        }
        QThread::msleep(50);
    }
    // Reached after an early exit or when the time ran out; the last 400 bytes of the daemon's log
    // go into the reason.
    QFile log(root.filePath(QStringLiteral("log/error_log")));
    m_unavailable = QStringLiteral("cupsd did not start: ") +
                    (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(400))
                                                   : QStringLiteral("no log"));
}

OwnCupsServer::~OwnCupsServer()
{
    // SIGTERM lets cupsd shut down in order; after 5 seconds it is killed so that a stuck daemon
    // cannot hold up the tests.
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGTERM);
        int status = 0;
        QDeadlineTimer deadline(5000);
        while (::waitpid(pid_t(m_pid), &status, WNOHANG) == 0 && !deadline.hasExpired())
            QThread::msleep(20);
        if (deadline.hasExpired()) {
            ::kill(pid_t(m_pid), SIGKILL);
            ::waitpid(pid_t(m_pid), &status, 0);
        }
    }
    // False when the constructor returned before changing the variable, which then must stay as it
    // is.
    if (m_environmentSet) {
        if (m_hadServer)
            qputenv("CUPS_SERVER", m_previousServer);
        else
            qunsetenv("CUPS_SERVER");
    }
}

// Used for both the Listen line and CUPS_SERVER, so the daemon and its clients agree. A value that
// starts with a slash is taken by CUPS as a local socket.
QString OwnCupsServer::socketPath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("cups.sock"));
}

QString OwnCupsServer::outputFolder(const QString& queue) const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("out/") + queue);
}

// Does nothing while the service is unavailable: CUPS_SERVER may then be unset, and the tool would
// change the machine's own print service instead.
bool OwnCupsServer::admin(const QString& program, const QStringList& arguments) const
{
    if (!m_unavailable.isEmpty())
        return false;
    // The administration tools live in /usr/sbin, which not every PATH holds.
    const QString path = QStringLiteral("/usr/sbin/") + program;
    bool ok = false;
    const QString output = runTool(QFile::exists(path) ? path : program, arguments, &ok);
    if (!ok)
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                 qPrintable(output));
    return ok;
}

// The folder is made first because the backend does not create it. A queue "front" gets the
// address capture:FOLDER/out/front, from which the script takes the path after "capture:". -E
// follows -p here, where it enables the queue and lets it accept jobs; placed before, it would ask
// for encryption.
bool OwnCupsServer::addQueue(const QString& name)
{
    return QDir().mkpath(outputFolder(name)) &&
           admin(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), name, QStringLiteral("-v"),
                  QStringLiteral("capture:") + outputFolder(name), QStringLiteral("-E")});
}

bool OwnCupsServer::setDefault(const QString& name)
{
    return admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

// Jobs can still be submitted to a stopped queue and wait there, whereas rejectJobs() turns new
// ones away.
bool OwnCupsServer::stopQueue(const QString& name)
{
    return admin(QStringLiteral("cupsdisable"), {name});
}

bool OwnCupsServer::startQueue(const QString& name)
{
    return admin(QStringLiteral("cupsenable"), {name});
}

bool OwnCupsServer::rejectJobs(const QString& name)
{
    return admin(QStringLiteral("cupsreject"), {name});
}

bool OwnCupsServer::acceptJobs(const QString& name)
{
    return admin(QStringLiteral("cupsaccept"), {name});
}

QList<OwnCupsServer::Job> OwnCupsServer::printed(const QString& queue) const
{
    const QDir folder(outputFolder(queue));
    // The script writes the title first and renames ID.part to ID.job at the end, so a file
    // matched here is complete and has its title beside it.
    QStringList files = folder.entryList({QStringLiteral("*.job")}, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        // Compared as numbers, because as text "10.job" would sort before "9.job".
        return a.section(u'.', 0, 0).toInt() < b.section(u'.', 0, 0).toInt();
    });
    QList<Job> jobs;
    for (const QString& file : files) {
        Job job;
        job.id = file.section(u'.', 0, 0);
        QFile bytes(folder.filePath(file));
        if (bytes.open(QIODevice::ReadOnly))
            job.bytes = bytes.readAll();
        QFile title(folder.filePath(job.id + QStringLiteral(".title")));
        if (title.open(QIODevice::ReadOnly))
            job.title = QString::fromUtf8(title.readAll());
        jobs.append(job);
    }
    return jobs;
}

// Returns what is there once `count` jobs have arrived or the time is up, so the list can be
// shorter or longer than asked for and the caller has to check its size.
QList<OwnCupsServer::Job> OwnCupsServer::waitForPrinted(const QString& queue, int count,
                                                        std::chrono::milliseconds timeout) const
{
    QDeadlineTimer deadline(timeout);
    QList<Job> jobs = printed(queue);
    while (jobs.size() < count && !deadline.hasExpired()) {
        QThread::msleep(50);
        jobs = printed(queue);
    }
    return jobs;
}

int OwnCupsServer::waiting(const QString& queue) const
{
    const QString output = runTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    int count = 0;
    // lpstat starts a job's line with queue and job id, such as "front-12", so a matching line
    // adds 1. Other lines, such as an error text, add 0.
    for (const QString& line : output.split(u'\n'))
        count += line.startsWith(queue + u'-');
    return count;
}
