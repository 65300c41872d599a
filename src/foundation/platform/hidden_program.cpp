/*
 * Turns a command line into a program and its arguments and starts it detached, with all three
 * standard streams on the null device. The caller learns whether it started, not how it ended.
 */
#include "foundation/platform/hidden_program.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool runHidden(const QString& commandLine)
{
    const QString line = commandLine.trimmed();
    if (line.isEmpty())
        return false;
    QString program;
    QStringList arguments;
    const QFileInfo whole(line);
    // Tried before splitting: "/opt/my app/run" would otherwise become the program /opt/my with
    // the argument app/run.
    if (whole.isFile() && whole.isExecutable()) {
        program = whole.absoluteFilePath();
    } else {
        arguments = QProcess::splitCommand(line);
        if (arguments.isEmpty())
            return false;
        program = arguments.takeFirst();
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace platform
