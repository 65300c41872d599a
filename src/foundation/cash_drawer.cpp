/*
 * Turns the drawer settings into a short byte sequence or a program call and sends it along one of
 * four routes. OpenCashDrawer picks the route from the port text alone: the printer driver's name
 * goes to the print queue, a name with LPT or COM to that kind of port, and other text runs the
 * command as a program. DrawerCommand supplies the bytes for both port routes and driverPulse
 * those for the print queue. Each route returns whether the pulse left; what the user is told
 * differs by route.
 */
#include "foundation/cash_drawer.h"

#include "foundation/app_context.h"
#include "foundation/platform/hidden_program.h"
#include "foundation/platform/parallel_port.h"
#include "foundation/platform/port_devices.h"
#include "foundation/platform/print_queue.h"
#include "foundation/platform/serial_port.h"
#include "foundation/settings.h"
#include "foundation/user_dialogs.h"

#include <array>

namespace {

// One choice of pulse. The number at the start of its text must match its place in the table
// counted from 1, because DrawerCommand uses those digits as the index.
struct Command
{
    const char* choice;
    std::array<int, 5> bytes;
    // How many of the five bytes are sent; the rest is padding. Command 1 sends 3, so its two
    // trailing zeros never reach the printer.
    int length;
};

// The drawer-kick sequences of the receipt printers studios use: escape,
// "p", drawer pin, pulse-on time, pulse-off time (command 1 is the short form).
constexpr std::array<Command, 7> commands{{
    {"01:chr(27)+'p'+chr(7)", {27, 112, 7, 0, 0}, 3},
    {"02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)", {27, 112, 0, 17, 8}, 5},
    {"03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)", {27, 112, 0, 5, 255}, 5},
    {"04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)", {27, 112, 0, 50, 200}, 5},
    {"05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)", {27, 112, 0, 60, 255}, 5},
    {"06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)", {27, 112, 0, 60, 240}, 5},
    {"07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)", {27, 112, 0, 100, 150}, 5},
}};
// Counted from 1 like the choice texts: 4 means commands[3], the pulse 27, 112, 0, 50, 200.
constexpr int fallbackCommand = 4;

// The table holds int, so values above 127 need the cast; it keeps the low eight bits, and 255
// goes out as the byte 0xFF.
QByteArray bytesOf(const Command& command)
{
    QByteArray bytes;
    for (int i = 0; i < command.length; ++i)
        bytes.append(char(command.bytes[i]));
    return bytes;
}

} // namespace

// Only references are kept, so both settings and the dialogs must outlive this object.
CashDrawer::CashDrawer(const Settings& settings, const Settings& installation, UserDialogs& dialogs)
    : m_settings(settings), m_installation(installation), m_dialogs(dialogs)
{
}

CashDrawer::CashDrawer(const AppContext& context, UserDialogs& dialogs)
    : CashDrawer(context.settings, context.installation, dialogs)
{
}

QByteArray CashDrawer::DrawerCommand(const QString& command)
{
    // "03:Chr(27)..." gives "03", number 3 and commands[2]. A lone "3", a program name, "00" or
    // "12" all end at the fallback.
    const QString head = command.left(2);
    int number = 0;
    // isDigit also accepts digits of other scripts, such as full-width ones; the bound of 128
    // leaves only 0 to 9. The size test stands first so that head[1] is not read from a shorter
    // text.
    if (head.size() == 2 && head[0].isDigit() && head[1].isDigit() && head[0].unicode() < 128 &&
        head[1].unicode() < 128)
        number = head.toInt();
    if (number < 1 || number > int(commands.size()))
        number = fallbackCommand;
    return bytesOf(commands[number - 1]);
}

QByteArray CashDrawer::driverPulse(const QString& variant)
{
    static constexpr char builtIn[] = {27, 112, 0, char(128), char(128)};
    // The length is passed explicitly because the third byte is 0; read as a C string the pulse
    // would end after two bytes.
    if (variant != QLatin1String("1"))
        return QByteArray(builtIn, sizeof builtIn);
    QByteArray bytes;
    for (const QString& value : QStringLiteral("27,112,0,128,128").split(u','))
        bytes.append(char(value.toInt()));
    return bytes;
}

QStringList CashDrawer::portChoices()
{
    // The last entry contains neither "LPT" nor "COM", which is how OpenCashDrawer comes to run
    // the command as a program.
    return {driverPort(),           QStringLiteral("LPT1"), QStringLiteral("LPT2"),
            QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
            QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
            commandPort()};
}

QStringList CashDrawer::baudChoices()
{
    return {QStringLiteral("1800"), QStringLiteral("4800"), QStringLiteral("9600"),
            QStringLiteral("19200")};
}

QStringList CashDrawer::commandChoices()
{
    QStringList choices;
    for (const Command& command : commands)
        choices << QString::fromLatin1(command.choice);
    return choices;
}

bool CashDrawer::OpenCashDrawer()
{
    return OpenCashDrawer(
        m_settings.value(keys::XsdDrawerPort), m_settings.value(keys::XsdDrawerBaud),
        m_settings.value(keys::XsdDrawerCommand), m_settings.value(keys::XsdDrawerDriverVariant));
}

bool CashDrawer::OpenCashDrawer(const QString& port, const QString& baudRate,
                                const QString& command, const QString& variant)
{
    // The driver's name must match in full, while the port names below need only be contained, in
    // capitals.
    if (port == driverPort())
        return printDriverPulse(variant);
    const QByteArray bytes = DrawerCommand(command);
    if (port.contains(QLatin1String("LPT")))
        return writeParallel(port, bytes);
    if (port.contains(QLatin1String("COM")))
        return writeSerial(port, baudRate, bytes);
    // Here the command is the program's own text; the bytes worked out above are not used.
    return platform::runHidden(command); // a program that cannot be run is ignored
}

bool CashDrawer::printDriverPulse(const QString& variant)
{
    platform::PrintJob job;
    job.printer = m_settings.value(keys::XsdReceiptPrinter).trimmed();
    job.title = QStringLiteral("钱箱");
    job.raw = true;
    const platform::PrintJobResult result = platform::submitPrintJob(job, driverPulse(variant));
    if (!result.accepted)
        m_dialogs.message(QStringLiteral("钱箱没有打开：") + result.failure, QStringLiteral("提示"),
                          UserDialogs::Icon::Warning);
    return result.accepted;
}

bool CashDrawer::writeParallel(const QString& port, const QByteArray& bytes)
{
    const QString device = platform::portDevicePath(m_installation, port);
    QString why;
    if (platform::writeParallelPort(device, bytes, &why))
        return true;
    // The three texts go in with one arg call, so a percent sign inside one of them is not taken
    // for a placeholder.
    m_dialogs.error(QStringLiteral("钱箱端口“%1”（%2）输入/输出错误：%3")
                        .arg(port, device.isEmpty() ? QStringLiteral("未设置设备") : device, why));
    return false;
}

bool CashDrawer::writeSerial(const QString& port, const QString& baudRate, const QByteArray& bytes)
{
    bool isNumber = false;
    // An empty text or "9600 baud" fails here, before the port is touched. A number outside
    // baudChoices is passed on.
    const int baud = baudRate.toInt(&isNumber);
    if (!isNumber) {
        m_dialogs.error(QStringLiteral("“%1”不是有效的整数，请检查波特率！").arg(baudRate));
        return false;
    }
    // The port number is the last character of the name ("COM3" is port 3).
    const QString device =
        platform::portDevicePath(m_installation, QStringLiteral("COM") + port.right(1));
    return platform::writeSerialPort(device, baud, bytes); // a port that will not open is ignored
}
