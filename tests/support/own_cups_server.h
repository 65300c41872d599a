#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <chrono>

/// A CUPS print service of the test's own: cupsd on a local socket in a
/// temporary folder, which the program's print clients (lp, lpstat) reach
/// through CUPS_SERVER while it runs. Its queues are raw queues whose jobs
/// a backend of the test writes into files, each with its title, so that a
/// test sees exactly what reached the "printer". cupsd runs only as root
/// (as the tests do in CI); otherwise the tests that need it are skipped.
class OwnCupsServer
{
public:
    OwnCupsServer();
    ~OwnCupsServer();
    OwnCupsServer(const OwnCupsServer&) = delete;
    OwnCupsServer& operator=(const OwnCupsServer&) = delete;

    /// Empty when the service runs; otherwise why it could not be started.
    const QString& unavailableReason() const { return m_unavailable; }
    /// The value of CUPS_SERVER that reaches it.
    QString socketPath() const;

    /// An enabled queue that accepts jobs.
    bool addQueue(const QString& name);
    bool setDefault(const QString& name);
    bool stopQueue(const QString& name);  ///< cupsdisable: jobs wait in the queue
    bool startQueue(const QString& name); ///< cupsenable
    bool rejectJobs(const QString& name); ///< cupsreject: new jobs are refused
    bool acceptJobs(const QString& name); ///< cupsaccept

    struct Job
    {
        QString id;
        QString title;
        QByteArray bytes;
    };
    /// The jobs that reached the queue's printer, oldest first.
    QList<Job> printed(const QString& queue) const;
    /// Waits until \a count jobs reached the queue's printer; its jobs then.
    QList<Job> waitForPrinted(const QString& queue, int count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// The jobs still waiting in the queue.
    int waiting(const QString& queue) const;

private:
    bool admin(const QString& program, const QStringList& arguments) const;
    QString outputFolder(const QString& queue) const;

    QTemporaryDir m_dir;
    qint64 m_pid = 0;
    QByteArray m_previousServer;
    bool m_hadServer = false;
    bool m_environmentSet = false;
    QString m_unavailable;
};

/// Use at the start of a test function: skips it when no print service
/// could be started, or fails it when the run promised one
/// (QINGHE_REQUIRE_CUPS=1, as ./test sets it when it runs as root).
#define QINGHE_REQUIRE_CUPS(server)                                                                \
    do {                                                                                           \
        if (!(server).unavailableReason().isEmpty()) {                                             \
            if (qEnvironmentVariable("QINGHE_REQUIRE_CUPS") == QLatin1String("1"))                 \
                QFAIL(qPrintable((server).unavailableReason()));                                   \
            QSKIP(qPrintable((server).unavailableReason()));                                       \
        }                                                                                          \
    } while (false)
