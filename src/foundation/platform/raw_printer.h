#pragma once

#include <QByteArray>

namespace platform {

/// Sends the bytes unchanged to the default printer as one raw print job
/// (the CUPS client "lp -o raw", run without a shell). False when the job
/// cannot be handed to the spooler.
bool printRawToDefaultPrinter(const QByteArray& bytes);

} // namespace platform
