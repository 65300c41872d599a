/*
 * Turns an order into printer bytes: a template is read from an INI-style file, its placeholders
 * are filled from the order, and the GBK text goes to a printer. TicketTemplate::read checks the
 * widths of the lines it takes, so a bad one is reported with its line in the file; bytes refuses
 * a template with a problem and otherwise passes each line through expand; send then picks the
 * route from the port setting. Reading and expanding share walkPlaceholders, widthTextOf and
 * widthOf, so both take a placeholder apart in the same way. A line that fails to expand leaves
 * the caller with no bytes at all.
 */
#include "photoorders/receipt_ticket.h"

#include "foundation/ini_file.h"
#include "foundation/platform/file_system.h"
#include "foundation/platform/parallel_port.h"
#include "foundation/platform/port_devices.h"
#include "foundation/platform/print_queue.h"
#include "foundation/platform/serial_port.h"
#include "foundation/program_folder.h"
#include "foundation/settings.h"
#include "foundation/text_checks.h"
#include "foundation/user_dialogs.h"

#include <QFileInfo>
#include <QStringEncoder>

namespace {

// Applied after the value has been cut to its width, so the printed amount can be longer than the
// placeholder asked for.
const QString kMoney = QStringLiteral("0.00");
// send compares the trimmed port setting with this text exactly; a match selects the print queue
// instead of a device.
const QString kDriverPort = QStringLiteral("打印机驱动");

// Profile values lose their surrounding blanks; as on Windows, a value in
// double quotes keeps them ("  [je,8]" indents the amount).
QString unquoted(const QString& value)
{
    // The size test keeps a lone quote character from serving as both the opening and the closing
    // quote, which would turn it into an empty value.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// A placeholder's width: empty is 0; anything but a whole number from 0 to
// the bound is refused, since the width is what the line is padded to.
std::optional<int> widthOf(const QString& widthText)
{
    // "[id]" and "[id,]" both arrive here as empty text, so both mean width 0.
    if (widthText.isEmpty())
        return 0;
    bool isNumber = false;
    const int width = widthText.toInt(&isNumber);
    // toInt clears isNumber for text such as "8x" and for numbers too large for an int, so these
    // are refused along with -1 and 256.
    if (!isNumber || width < 0 || width > TicketTemplate::MaxWidth)
        return std::nullopt;
    return width;
}

// Quotes the whole placeholder, because a line may hold several; used both when the file is read
// and when a line is expanded.
QString widthError(const QString& inside, const QString& widthText)
{
    return QStringLiteral("小票格式“[%1]”中的宽度“%2”不是 0 到 %3 的整数")
        .arg(inside, widthText)
        .arg(TicketTemplate::MaxWidth);
}

// Calls `placeholder` with the text inside each "[…]" of the line, left to
// right; a "[" without "]" ends the line's placeholders. The texts between
// go to `literal`. False as soon as `placeholder` returns false.
template <typename Literal, typename Placeholder>
bool walkPlaceholders(const QString& line, Literal literal, Placeholder placeholder)
{
    // The first character not yet handed over. In "No [id,8]!" the literal gets "No ", the
    // placeholder gets "id,8", and the last round passes on "!".
    qsizetype at = 0;
    while (at < line.size()) {
        const qsizetype open = line.indexOf(u'[', at);
        // The search for "]" starts behind the "[", so a "]" standing earlier in the line is plain
        // text: "a]b[id]" gives the literal "a]b" and the placeholder "id".
        const qsizetype close = open < 0 ? -1 : line.indexOf(u']', open + 1);
        if (open < 0 || close < 0) {
            // Without a complete pair the rest of the line, an unclosed "[" included, is printed
            // as it stands.
            literal(QStringView(line).mid(at));
            break;
        }
        literal(QStringView(line).mid(at, open - at));
        if (!placeholder(line.mid(open + 1, close - open - 1)))
            return false;
        at = close + 1;
    }
    return true;
}

// Splits at the first comma only: "je,8,2" gives "8,2", which widthOf then refuses as no whole
// number.
QString widthTextOf(const QString& inside)
{
    const qsizetype comma = inside.indexOf(u',');
    return comma < 0 ? QString() : inside.mid(comma + 1).trimmed();
}

QString fileError(const QString& path, int line, const QString& detail)
{
    const QString name = QFileInfo(path).fileName();
    return line > 0 ? QStringLiteral("小票格式文件“%1”第 %2 行有错误：%3")
                          .arg(name)
                          .arg(line)
                          .arg(detail)
                    : QStringLiteral("小票格式文件“%1”无法使用：%2").arg(name, detail);
}

// Tells expand how to fit a value: Left and Right pad the text to the width, Money goes through
// moneyText, and Name ignores the width.
enum class Kind { Left, Right, Money, Name };

// The kind defaults to Left, so a bare `{order.number}` in valueOf is left-aligned text.
struct Value
{
    QString text;
    Kind kind = Kind::Left;
};

// The value of a placeholder name; an unknown name is its own value.
Value valueOf(const QString& name, const TicketOrder& order, const TicketLine* line)
{
    // Stands in when the order has no line, so the lookups below need no null test: code, name and
    // memo come out empty, price and amount as zero.
    const TicketLine empty;
    const TicketLine& l = line ? *line : empty;
    // The amount stays unformatted here, since moneyText cuts the plain digits first and formats
    // afterwards.
    const auto money = [](const Decimal& value) { return Value{value.toString(), Kind::Money}; };
    // Names are matched with their case: "QK" is the outstanding amount, while "qk" falls through
    // to the end and prints itself.
    if (name == QLatin1String("id"))
        return {order.number};
    if (name == QLatin1String("now"))
        return {order.now};
    if (name == QLatin1String("czybm"))
        return {order.employeeCode};
    if (name == QLatin1String("khbm"))
        return {order.customerCode};
    if (name == QLatin1String("khmc"))
        return {order.customerName};
    if (name == QLatin1String("spbm"))
        return {l.code};
    if (name == QLatin1String("spmc"))
        return {l.name};
    // Unlike price and amount, the quantity is left blank when there is no line.
    if (name == QLatin1String("sl"))
        return {line ? l.quantity.toString() : QString(), Kind::Right};
    if (name == QLatin1String("dj"))
        return money(l.price);
    if (name == QLatin1String("je"))
        return money(l.amount);
    if (name == QLatin1String("bz"))
        return {l.memo};
    if (name == QLatin1String("zje"))
        return money(order.total);
    if (name == QLatin1String("ss"))
        return money(order.shooting);
    if (name == QLatin1String("QK"))
        return money(order.outstanding);
    if (name == QLatin1String("qx"))
        return {order.pickedUp};
    return {name, Kind::Name};
}

// A money value fitted like right-aligned text, then read back: a width
// shorter than the number keeps its last characters (1234.5 in 3 is 4.50).
std::optional<QString> moneyText(const QString& plain, int width)
{
    QString fitted = PadText(plain, width, QStringLiteral("R")).trimmed();
    // When the cut leaves only blanks the amount counts as zero and prints as 0.00, rather than an
    // empty string going to the parser.
    if (fitted.isEmpty())
        fitted = QStringLiteral("0");
    const std::optional<Decimal> value = Decimal::parse(fitted);
    if (!value)
        return std::nullopt;
    return value->format(kMoney);
}

} // namespace

// Builds the three line lists section by section and stops at the first error. A missing file is
// no error: the ticket comes back with no lines and no problem, and bytes then yields just the two
// mode switches.
TicketTemplate TicketTemplate::read(const QString& path)
{
    TicketTemplate ticket;
    // Starts again from an empty ticket, so lines collected before the error are dropped and a
    // ticket with a problem has none.
    const auto refuse = [&](int line, const QString& detail) {
        ticket = TicketTemplate();
        ticket.problem = TicketError{fileError(path, line, detail), line};
        return ticket;
    };
    const platform::SmallFile file = platform::readSmallFile(path, MaxFileSize);
    switch (file.status) {
    case platform::SmallFile::Status::Read:
        break;
    case platform::SmallFile::Status::Missing:
        return ticket;
    case platform::SmallFile::Status::TooLarge:
        return refuse(0, QStringLiteral("文件超过 %1 KB").arg(MaxFileSize / 1024));
    case platform::SmallFile::Status::NotRegular:
    case platform::SmallFile::Status::Unreadable:
        return refuse(0, file.why);
    }

    const QList<IniFile::Entry> entries = IniFile::entries(file.bytes);
    // As a profile is read: the first section of the name, its first key.
    const auto find = [&](const QString& section,
                          const QString& key) -> std::optional<IniFile::Entry> {
        // Remembers where the first section of the name begins. A second [Title] further down has
        // another sectionLine and is passed over, even for keys the first one lacks.
        int sectionLine = -1;
        for (const IniFile::Entry& e : entries) {
            if (e.section.compare(section, Qt::CaseInsensitive) != 0)
                continue;
            if (sectionLine < 0)
                sectionLine = e.sectionLine;
            if (e.sectionLine == sectionLine && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e;
        }
        return std::nullopt;
    };
    // Each name goes with the list it fills; its first letter is also the prefix of the section's
    // keys.
    const std::pair<const char*, QStringList*> sections[] = {
        {"Title", &ticket.title}, {"Data", &ticket.data}, {"Footer", &ticket.footer}};
    for (const auto& [name, lines] : sections) {
        const QString section = QString::fromLatin1(name);
        const auto count = find(section, QStringLiteral("Count"));
        bool isNumber = false;
        // A missing or non-numeric Count leaves isNumber false and the section empty; a negative
        // one passes the bound below but gives the loop no rounds.
        const qlonglong n = count ? count->value.toLongLong(&isNumber) : 0;
        // isNumber can be true only when the entry was found, so count may be dereferenced here.
        // Checking before the loop also keeps a huge Count from filling the list with blank lines.
        if (isNumber && n > MaxLines)
            return refuse(
                count->line,
                QStringLiteral("Count 为 %1，每段最多 %2 行").arg(count->value).arg(MaxLines));
        for (int i = 0; isNumber && i < n; ++i) {
            // Keys count from 0: in [Title] a Count of 3 reads T0, T1 and T2.
            const auto entry = find(section, section.left(1) + QString::number(i));
            if (!entry) {
                // A gap in the numbering keeps its place as an empty line, so with Count 3 and no
                // T1 a blank line is printed between T0 and T2.
                lines->append(QString());
                continue;
            }
            const QString line = unquoted(entry->value);
            QString bad;
            // A trial walk that produces no text and only tests the widths, so that the error can
            // name the file's line. Unknown names pass, because expand prints them as they are.
            walkPlaceholders(
                line, [](QStringView) {},
                [&](const QString& inside) {
                    if (widthOf(widthTextOf(inside)))
                        return true;
                    bad = widthError(inside, widthTextOf(inside));
                    return false;
                });
            if (!bad.isEmpty())
                return refuse(entry->line, bad);
            lines->append(line);
        }
    }
    return ticket;
}

QString TicketTemplate::pathIn(const ProgramFolder& folder)
{
    return folder.filePath(QStringLiteral("PrintFormat/xpjlt.piv"));
}

namespace receipt_ticket {

// Collects literal text and fitted values from left to right. The first failure ends the walk, and
// the part already built is dropped.
std::optional<QString> expand(const QString& templateLine, const TicketOrder& order,
                              const TicketLine* line, TicketError* error)
{
    QString result;
    const bool expanded = walkPlaceholders(
        templateLine, [&](QStringView text) { result += text; },
        [&](const QString& inside) {
            const qsizetype comma = inside.indexOf(u',');
            const QString name = (comma < 0 ? inside : inside.left(comma)).trimmed();
            const QString widthText = widthTextOf(inside);
            const std::optional<int> width = widthOf(widthText);
            if (!width) {
                // The caller may pass no error. Only the message is set, as the template line's
                // place in the file is not known here.
                if (error)
                    error->message = widthError(inside, widthText);
                return false;
            }
            const Value value = valueOf(name, order, line);
            switch (value.kind) {
            case Kind::Name: // an unknown name prints itself, whatever the width
                result += value.text;
                break;
            case Kind::Left:
                result += PadText(value.text, *width, QStringLiteral("L"));
                break;
            case Kind::Right:
                result += PadText(value.text, *width, QStringLiteral("R"));
                break;
            case Kind::Money: {
                const std::optional<QString> money = moneyText(value.text, *width);
                if (!money) {
                    if (error)
                        error->message = QStringLiteral("小票格式“[%1]”的金额“%2”不是有效的数字")
                                             .arg(inside, value.text);
                    return false;
                }
                result += *money;
                break;
            }
            }
            return true;
        });
    if (!expanded)
        return std::nullopt;
    return result;
}

std::optional<QByteArray> bytes(const TicketTemplate& ticket, const TicketOrder& order,
                                TicketError* error)
{
    // Copied whole, so the caller also gets the line number that read recorded.
    if (ticket.problem) {
        if (error)
            *error = *ticket.problem;
        return std::nullopt;
    }
    QStringEncoder gbk("GBK");
    // The opening switch goes in first and its partner last. An early return gives up the whole
    // buffer, so a failed expansion cannot leave the printer in this mode.
    QByteArray out("\x1C\x26", 2);
    const auto write = [&](const QStringList& lines, const TicketLine* line) {
        for (const QString& templateLine : lines) {
            const std::optional<QString> text = expand(templateLine, order, line, error);
            if (!text)
                return false;
            out += gbk.encode(*text);
            out += "\r\n";
        }
        return true;
    };
    const int current = order.currentLine;
    // An index outside the list, such as -1 or any index of an empty order, gives nullptr, and the
    // title then prints empty product fields.
    const TicketLine* currentLine =
        current >= 0 && current < order.lines.size() ? &order.lines[current] : nullptr;
    if (!write(ticket.title, currentLine))
        return std::nullopt;
    // All [Data] lines are written for one order line before the next begins: two template lines
    // and three order lines print six.
    for (const TicketLine& line : order.lines)
        if (!write(ticket.data, &line))
            return std::nullopt;
    // The footer takes the first order line whatever the current one is; the test is needed
    // because first() must not be called on an empty list.
    if (!write(ticket.footer, order.lines.isEmpty() ? nullptr : &order.lines.first()))
        return std::nullopt;
    out += QByteArray("\x1C\x2E", 2);
    return out;
}

QString port(const Settings& settings)
{
    return settings.value(keys::XsdReceiptPort).trimmed();
}

// Tries three routes in order: the driver's name goes to the print queue, a name containing COM to
// a serial port, and anything else to a parallel port. The queue comes first because it needs no
// device path.
bool send(const QByteArray& bytes, const Settings& settings, const Settings& installation,
          UserDialogs& dialogs)
{
    const QString name = port(settings);
    if (name == kDriverPort) {
        platform::PrintJob job;
        job.printer = settings.value(keys::XsdReceiptPrinter).trimmed();
        job.title = QStringLiteral("小票");
        // The bytes already hold the printer's own codes and GBK text, so they must reach it
        // unchanged.
        job.raw = true;
        const platform::PrintJobResult result = platform::submitPrintJob(job, bytes);
        if (result.accepted)
            return true;
        dialogs.error(QStringLiteral("小票没有打印：") + result.failure);
        return false;
    }
    const QString device = platform::portDevicePath(installation, name);
    // Names both the port and the device it is mapped to, for the failure messages of the serial
    // and the parallel route.
    const QString shown = QStringLiteral("小票打印机端口“%1”（%2）")
                              .arg(name, device.isEmpty() ? QStringLiteral("未设置设备") : device);
    // Matches anywhere in the name and in any case, so "com3" takes the serial route too.
    if (name.contains(QLatin1String("COM"), Qt::CaseInsensitive)) {
        const QString baudText = settings.value(keys::XsdReceiptBaud);
        bool isNumber = false;
        const int baud = baudText.toInt(&isNumber);
        // Stops before the port is opened, so a bad setting is reported as such and not as a
        // device failure.
        if (!isNumber) {
            dialogs.error(
                QStringLiteral("“%1”不是有效的整数，请检查小票打印机波特率！").arg(baudText));
            return false;
        }
        if (platform::writeSerialPort(device, baud, bytes))
            return true;
        dialogs.error(shown + QStringLiteral("无法打开或写入"));
        return false;
    }
    QString why;
    if (platform::writeParallelPort(device, bytes, &why))
        return true;
    dialogs.error(shown + QStringLiteral("输入/输出错误：") + why);
    return false;
}

} // namespace receipt_ticket
