/*
 * Pipes the bytes to lp and waits for it to end, so true means that the spooler took the job, not
 * that it was printed.
 */
#include "foundation/platform/raw_printer.h"

#include <QProcess>

namespace platform {

bool printRawToDefaultPrinter(const QByteArray& bytes)
{
    QProcess lp;
    lp.setStandardOutputFile(QProcess::nullDevice());
    lp.setStandardErrorFile(QProcess::nullDevice());
    // No destination: the spooler's default printer; the job reads stdin.
    lp.start(QStringLiteral("lp"),
             {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted(3000))
        return false;
    lp.write(bytes);
    // Marks the end of the job; waitForFinished then also sends what is still buffered.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(10000)) {
        lp.kill();
        lp.waitForFinished(1000);
        return false;
    }
    return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
}

} // namespace platform
