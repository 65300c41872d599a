/*
 * Drives the CUPS command-line clients and turns their English output into a queue state or a job
 * result. submitPrintJob asks printQueueState first, passes the data to lp only for a ready queue,
 * and asks again when lp ends without confirming the job, so that the message fits the queue's
 * present state. Both go through run(), which blocks the calling thread; one submission can start
 * up to five programs, each with its own time limits.
 */
#include "foundation/platform/print_queue.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

// Unless the program both started and finished, exitCode and the texts keep their defaults.
// exitCode is also -1 after a crash.
struct Run
{
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The CUPS clients in the C locale, so that what they say can be read; the
// job's title still goes as UTF-8 bytes.
Run run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // The limit applies to the start and to the finish separately, so one call can block for about
    // 40 seconds, plus up to one more after a kill.
    result.started = process.waitForStarted(int(PrintServiceTimeout.count()));
    if (!result.started)
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Marks the end of input, without which lp would go on waiting for data. Bytes still buffered
    // are sent while waitForFinished runs.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(int(PrintServiceTimeout.count()));
    if (!result.finished) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A queue's name as CUPS allows it (an instance after one "/"); nothing
// that the programs could take for an option.
bool isPrinterName(const QString& name)
{
    // Only a leading hyphen is refused: "till-2" and "till/draft" match, "-d" and "a/b/c" do not.
    static const QRegularExpression valid(
        QStringLiteral("^[^\\s/\\\\'\"#?\\-][^\\s/\\\\'\"#?]{0,126}(/[^\\s/\\\\'\"#?]{1,127})?$"));
    // Needed beside the pattern, whose $ also matches just before a final line break.
    for (const QChar c : name)
        if (c.isNonCharacter() || c.category() == QChar::Other_Control)
            return false;
    return valid.match(name).hasMatch();
}

// What an administrator wrote, without the service's own English defaults.
QString reasonOf(const QStringList& lines)
{
    static const QStringList defaults{QStringLiteral("Paused"), QStringLiteral("Rejecting Jobs"),
                                      QStringLiteral("reason unknown")};
    QStringList reasons;
    for (const QString& line : lines) {
        const QString text = line.trimmed();
        // The lines "Paused" and "Out of paper" give "Out of paper"; defaults alone give an empty
        // reason.
        if (!text.isEmpty() && !defaults.contains(text, Qt::CaseInsensitive))
            reasons << text;
    }
    return reasons.join(QStringLiteral("；"));
}

// The indented lines after the line at `at`.
QStringList detailLines(const QStringList& lines, qsizetype at)
{
    QStringList details;
    // Stops at the first line without a tab, so the next status line is not taken for a reason.
    for (qsizetype i = at + 1; i < lines.size() && lines[i].startsWith(u'\t'); ++i)
        details << lines[i];
    return details;
}

PrintQueueState stateOf(PrintQueueState::Status status, const QString& printer,
                        const QString& reason = {})
{
    PrintQueueState state;
    state.status = status;
    state.printer = printer;
    state.reason = reason;
    return state;
}

} // namespace

QString PrintQueueState::describe() const
{
    const QString why = reason.isEmpty() ? QString() : QStringLiteral("（原因：%1）").arg(reason);
    switch (status) {
    case Status::Ready:
        return {};
    case Status::NoClient:
        return QStringLiteral("找不到系统的打印程序 lp（请安装 cups-client）");
    case Status::NoService:
        return QStringLiteral("系统的打印服务（CUPS）没有运行或没有响应");
    case Status::NoDefault:
        return QStringLiteral("系统没有设置默认打印机");
    case Status::BadName:
        return QStringLiteral("“%1”不是有效的打印机名称").arg(printer);
    case Status::Unknown:
        return QStringLiteral("系统中没有打印机“%1”").arg(printer);
    case Status::Stopped:
        // Both texts go in with one arg() call: chained calls would take a "%2" inside a printer's
        // name for the second placeholder.
        return QStringLiteral("打印机“%1”已暂停%2，请先在系统的打印机设置中恢复它")
            .arg(printer, why);
    case Status::Refusing:
        return QStringLiteral("打印机“%1”不接受打印任务%2，请先在系统的打印机设置中让它接受任务")
            .arg(printer, why);
    }
    return {};
}

PrintQueueState printQueueState(const QString& printer)
{
    using Status = PrintQueueState::Status;
    QString name = printer.trimmed();
    if (!name.isEmpty() && !isPrinterName(name))
        return stateOf(Status::BadName, name);

    const Run scheduler =
        run(QStringLiteral("lpstat"), {QStringLiteral("-r"), QStringLiteral("-d")});
    // Tested before finished, which is also false when lpstat could not be started.
    if (!scheduler.started)
        return stateOf(Status::NoClient, name);
    if (!scheduler.finished || scheduler.out.contains(QLatin1String("scheduler is not running")))
        return stateOf(Status::NoService, name);
    if (name.isEmpty()) {
        // The line "system default destination: till" gives "till". "no system default
        // destination" does not match, because ^ ties the pattern to the start of a line.
        static const QRegularExpression defaultLine(
            QStringLiteral("^system default destination: (\\S+)\\s*$"),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = defaultLine.match(scheduler.out);
        if (!match.hasMatch())
            return stateOf(Status::NoDefault, name);
        name = match.captured(1);
        if (!isPrinterName(name))
            return stateOf(Status::BadName, name);
    }

    // An instance ("name/copy") shares its queue with the printer.
    const QString queue = name.section(u'/', 0, 0);
    const Run status =
        run(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue, QStringLiteral("-a"), queue});
    if (!status.finished)
        return stateOf(Status::NoService, name);
    const QStringList lines = status.out.split(u'\n');
    // All start false, so a queue must be reported as enabled and as accepting before it can count
    // as ready.
    bool enabled = false, accepting = false, known = false;
    QString reason;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The space after the name keeps "till" from matching the line of "till2".
        if (line.startsWith(QStringLiteral("printer ") + queue + u' ')) {
            known = true;
            enabled = !line.contains(QLatin1String(" disabled since"));
            if (!enabled)
                reason = reasonOf(detailLines(lines, i));
        } else if (line.startsWith(queue + QStringLiteral(" not accepting requests"))) {
            known = true;
            accepting = false;
            // -p stands before -a in the arguments, so enabled is already settled here. A queue
            // that is both stopped and refusing is reported as Stopped and must keep the reason
            // from its printer line.
            if (enabled)
                reason = reasonOf(detailLines(lines, i));
        } else if (line.startsWith(queue + QStringLiteral(" accepting requests"))) {
            known = true;
            accepting = true;
        }
    }
    // The exit code counts too: a matching line from a failed lpstat is not enough.
    if (!known || status.exitCode != 0)
        return stateOf(Status::Unknown, name);
    if (!enabled)
        return stateOf(Status::Stopped, name, reason);
    if (!accepting)
        return stateOf(Status::Refusing, name, reason);
    return stateOf(Status::Ready, name);
}

PrintJobResult submitPrintJob(const PrintJob& job, const QByteArray& data)
{
    PrintJobResult result;
    const PrintQueueState state = printQueueState(job.printer);
    result.printer = state.printer;
    if (!state.ready()) {
        result.failure = state.describe();
        return result;
    }
    // The resolved name is passed even for the default printer, so the job goes to the queue that
    // was checked if the default changes meanwhile.
    QStringList arguments{QStringLiteral("-d"), state.printer, QStringLiteral("-t"), job.title};
    if (job.raw)
        arguments << QStringLiteral("-o") << QStringLiteral("raw");
    // Zero and negative counts leave the option out, just as 1 does.
    if (job.copies > 1)
        arguments << QStringLiteral("-n") << QString::number(job.copies);
    if (job.collate)
        arguments << QStringLiteral("-o") << QStringLiteral("collate=true");
    if (job.sides != PrintJob::Sides::OneSided)
        arguments << QStringLiteral("-o")
                  << (job.sides == PrintJob::Sides::LongEdge
                          ? QStringLiteral("sides=two-sided-long-edge")
                          : QStringLiteral("sides=two-sided-short-edge"));
    // No file: lp reads the job from its input.
    const Run lp = run(QStringLiteral("lp"), arguments, data);
    if (!lp.started) {
        result.failure = stateOf(PrintQueueState::Status::NoClient, state.printer).describe();
        return result;
    }
    if (!lp.finished) {
        result.failure = stateOf(PrintQueueState::Status::NoService, state.printer).describe();
        return result;
    }
    static const QRegularExpression requestId(QStringLiteral("request id is (\\S+)"));
    const QRegularExpressionMatch match = requestId.match(lp.out);
    // Exit code 0 without an id is no confirmation. From "request id is till-12 (0 file(s))" the
    // job id is "till-12".
    if (lp.exitCode != 0 || !match.hasMatch()) {
        // The queue changed its mind after the check, or the service failed.
        const PrintQueueState now = printQueueState(state.printer);
        result.failure =
            now.ready()
                ? QStringLiteral("打印服务没有接受送往打印机“%1”的打印任务").arg(state.printer)
                : now.describe();
        return result;
    }
    result.accepted = true;
    result.jobId = match.captured(1);
    return result;
}

} // namespace platform
