#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace platform {

/// A queue of the system's print service (CUPS, through its clients
/// lpstat and lp, run without a shell and read in the C locale).
struct PrintQueueState
{
    enum class Status {
        Ready,     ///< enabled and accepting jobs
        NoClient,  ///< the print programs (cups-client) are not installed
        NoService, ///< the print service does not run or does not answer
        NoDefault, ///< no printer was named and the system has no default one
        BadName,   ///< the name cannot be a printer's
        Unknown,   ///< the service has no printer of that name
        Stopped,   ///< the queue is stopped: a job would wait there
        Refusing,  ///< the queue does not accept jobs
    };
    Status status = Status::NoService;
    /// The queue's name (the default printer's when none was asked for).
    QString printer;
    /// What the service's administrator wrote about a stopped or refusing
    /// queue, when anything.
    QString reason;

    bool ready() const { return status == Status::Ready; }
    /// Why nothing can be printed there, for the user; empty when ready.
    QString describe() const;
};

/// The state of the queue \a printer (empty: the system's default printer).
PrintQueueState printQueueState(const QString& printer);

/// One print job.
struct PrintJob
{
    QString printer;  ///< empty: the system's default printer
    QString title;    ///< the job's name in the queue ("小票", "钱箱", a report's title)
    bool raw = false; ///< the bytes go to the device unchanged
    int copies = 1;
    bool collate = false;
    enum class Sides { OneSided, LongEdge, ShortEdge };
    Sides sides = Sides::OneSided;
};

/// What became of a job.
struct PrintJobResult
{
    bool accepted = false; ///< the print service took the job into an enabled queue
    QString printer;       ///< the queue it went to (or would have)
    QString jobId;         ///< the service's id ("till-12")
    QString failure;       ///< why it was not accepted, for the user
};

/// Checks the queue first; a queue that is not ready gets nothing. Then
/// hands \a data to it as one job. Accepted only when the service says it
/// queued the job.
PrintJobResult submitPrintJob(const PrintJob& job, const QByteArray& data);

/// The longest wait for the print service's programs.
inline constexpr std::chrono::milliseconds PrintServiceTimeout{20000};

} // namespace platform
