#pragma once

#include "foundation/decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ProgramFolder;
class Settings;
class UserDialogs;

/// A placeholder whose width is not a number, or a template file that
/// cannot be used; the ticket is not printed.
struct TicketError
{
    QString message;
    int line = 0; ///< the file's line (1-based); 0 when not on a line
};

/// The ticket template PrintFormat/xpjlt.piv: lines printed once at the
/// top ([Title] T0…), once per order line ([Data] D0…) and at the end
/// ([Footer] F0…), each section with its Count (missing: 0).
struct TicketTemplate
{
    /// The bounds of a file: a ticket is a few dozen lines on a roll of
    /// 32 to 48 columns.
    static constexpr qint64 MaxFileSize = 64 * 1024;
    static constexpr int MaxLines = 100; ///< a section's Count
    static constexpr int MaxWidth = 255; ///< a placeholder's width, in columns

    QStringList title;
    QStringList data;
    QStringList footer;
    /// Why the file cannot be used (then it has no lines), by its line.
    std::optional<TicketError> problem;

    /// Reads the file; a missing file or section gives no lines. A file
    /// that is not a regular file, is too large, has a Count or a width
    /// beyond the bounds gives `problem` instead.
    static TicketTemplate read(const QString& path);
    /// PrintFormat/xpjlt.piv of the installation.
    static QString pathIn(const ProgramFolder& folder);
};

/// One order line as the ticket shows it.
struct TicketLine
{
    QString code; ///< spbm
    QString name; ///< spmc
    Decimal quantity;
    Decimal price;  ///< dj
    Decimal amount; ///< je
    QString memo;   ///< bz
};

/// The order as the ticket shows it.
struct TicketOrder
{
    QString number;       ///< id
    QString now;          ///< now: the date and time of printing
    QString employeeCode; ///< czybm: the logged-in employee
    QString customerCode;
    QString customerName;
    Decimal total;       ///< zje
    Decimal shooting;    ///< ss
    Decimal outstanding; ///< QK
    QString pickedUp;    ///< qx, as stored
    QList<TicketLine> lines;
    int currentLine = 0; ///< the grid's current line, for [Title]
};

/// The receipt ticket: the template's placeholders expanded with the order,
/// in GBK, framed by the printer's double-byte mode switches.
namespace receipt_ticket {

/// One template line with `line` as the current order line (nullptr: the
/// order has none). Placeholders "[name]" or "[name,width]"; the width
/// counts printer columns (a Chinese character takes two). Nullopt with
/// `error` set when a width is not a number from 0 to MaxWidth.
std::optional<QString> expand(const QString& templateLine, const TicketOrder& order,
                              const TicketLine* line, TicketError* error);

/// The ticket's bytes: 0x1C 0x26, the [Title] lines with the current line,
/// the [Data] lines for each order line, the [Footer] lines with the first
/// line, each with CR LF, then 0x1C 0x2E. Nullopt with `error` set when the
/// template has a problem or a line cannot be expanded.
std::optional<QByteArray> bytes(const TicketTemplate& ticket, const TicketOrder& order,
                                TicketError* error);

/// The port the ticket printer hangs on: Default.ini [xsd] xpdk, "LPT1" by
/// default; "打印机驱动" for a raw job to the printer of [xsd] xpdyj (empty:
/// the default printer).
QString port(const Settings& settings);

/// Sends the bytes to the ticket printer's port: a parallel port's device
/// file (as Installation.ini [ports] maps the name), a serial port at the
/// baud rate of [xsd] xpbt, or a raw job "小票" to the print service's
/// printer (only when its queue is enabled and accepting). False, after
/// telling the user why, when the port or the queue fails.
bool send(const QByteArray& bytes, const Settings& settings, const Settings& installation,
          UserDialogs& dialogs);

} // namespace receipt_ticket
