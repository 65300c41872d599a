#include "photoorders/receipt_ticket.h"

#include "foundation/ini_file.h"
#include "foundation/platform/parallel_port.h"
#include "foundation/platform/port_devices.h"
#include "foundation/platform/raw_printer.h"
#include "foundation/platform/serial_port.h"
#include "foundation/program_folder.h"
#include "foundation/settings.h"
#include "foundation/text_checks.h"
#include "foundation/user_dialogs.h"

#include <QStringEncoder>

namespace {

const QString kMoney = QStringLiteral("0.00");
const QString kDriverPort = QStringLiteral("打印机驱动");

// Profile values lose their surrounding blanks; as on Windows, a value in
// double quotes keeps them ("  [je,8]" indents the amount).
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

QStringList sectionLines(const IniFile& file, const QString& section, const QString& prefix)
{
    bool isNumber = false;
    const int count =
        file.read(section, QStringLiteral("Count")).value_or(QString()).toInt(&isNumber);
    QStringList lines;
    for (int i = 0; isNumber && i < count; ++i)
        lines << unquoted(file.read(section, prefix + QString::number(i)).value_or(QString()));
    return lines;
}

enum class Kind { Left, Right, Money, Name };

struct Value
{
    QString text;
    Kind kind = Kind::Left;
};

// The value of a placeholder name; an unknown name is its own value.
Value valueOf(const QString& name, const TicketOrder& order, const TicketLine* line)
{
    const TicketLine empty;
    const TicketLine& l = line ? *line : empty;
    const auto money = [](const Decimal& value) { return Value{value.toString(), Kind::Money}; };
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
    if (fitted.isEmpty())
        fitted = QStringLiteral("0");
    const std::optional<Decimal> value = Decimal::parse(fitted);
    if (!value)
        return std::nullopt;
    return value->format(kMoney);
}

} // namespace

TicketTemplate TicketTemplate::read(const QString& path)
{
    const IniFile file(path);
    return {sectionLines(file, QStringLiteral("Title"), QStringLiteral("T")),
            sectionLines(file, QStringLiteral("Data"), QStringLiteral("D")),
            sectionLines(file, QStringLiteral("Footer"), QStringLiteral("F"))};
}

QString TicketTemplate::pathIn(const ProgramFolder& folder)
{
    return folder.filePath(QStringLiteral("PrintFormat/xpjlt.piv"));
}

namespace receipt_ticket {

std::optional<QString> expand(const QString& templateLine, const TicketOrder& order,
                              const TicketLine* line, TicketError* error)
{
    QString result;
    qsizetype at = 0;
    while (at < templateLine.size()) {
        const qsizetype open = templateLine.indexOf(u'[', at);
        const qsizetype close = open < 0 ? -1 : templateLine.indexOf(u']', open + 1);
        if (open < 0 || close < 0) {
            // No placeholder left, or a "[" without "]": the rest as it is.
            result += QStringView(templateLine).mid(at);
            break;
        }
        result += QStringView(templateLine).mid(at, open - at);
        const QString inside = templateLine.mid(open + 1, close - open - 1);
        const qsizetype comma = inside.indexOf(u',');
        const QString name = (comma < 0 ? inside : inside.left(comma)).trimmed();
        int width = 0;
        if (comma >= 0) {
            const QString widthText = inside.mid(comma + 1).trimmed();
            bool isNumber = false;
            width = widthText.toInt(&isNumber);
            if (!widthText.isEmpty() && (!isNumber || width < 0)) {
                if (error)
                    error->message = QStringLiteral("小票格式“[%1]”中的宽度“%2”不是有效的整数")
                                         .arg(inside, widthText);
                return std::nullopt;
            }
            if (widthText.isEmpty())
                width = 0;
        }
        const Value value = valueOf(name, order, line);
        switch (value.kind) {
        case Kind::Name: // an unknown name prints itself, whatever the width
            result += value.text;
            break;
        case Kind::Left:
            result += PadText(value.text, width, QStringLiteral("L"));
            break;
        case Kind::Right:
            result += PadText(value.text, width, QStringLiteral("R"));
            break;
        case Kind::Money: {
            const std::optional<QString> money = moneyText(value.text, width);
            if (!money) {
                if (error)
                    error->message = QStringLiteral("小票格式“[%1]”的金额“%2”不是有效的数字")
                                         .arg(inside, value.text);
                return std::nullopt;
            }
            result += *money;
            break;
        }
        }
        at = close + 1;
    }
    return result;
}

std::optional<QByteArray> bytes(const TicketTemplate& ticket, const TicketOrder& order,
                                TicketError* error)
{
    QStringEncoder gbk("GBK");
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
    const TicketLine* currentLine =
        current >= 0 && current < order.lines.size() ? &order.lines[current] : nullptr;
    if (!write(ticket.title, currentLine))
        return std::nullopt;
    for (const TicketLine& line : order.lines)
        if (!write(ticket.data, &line))
            return std::nullopt;
    if (!write(ticket.footer, order.lines.isEmpty() ? nullptr : &order.lines.first()))
        return std::nullopt;
    out += QByteArray("\x1C\x2E", 2);
    return out;
}

QString port(const Settings& settings)
{
    return settings.value(keys::XsdReceiptPort).trimmed();
}

bool send(const QByteArray& bytes, const Settings& settings, const Settings& installation,
          UserDialogs& dialogs)
{
    const QString name = port(settings);
    if (name == kDriverPort) {
        if (platform::printRawToDefaultPrinter(bytes))
            return true;
        dialogs.error(QStringLiteral("小票无法送到默认打印机"));
        return false;
    }
    const QString device = platform::portDevicePath(installation, name);
    const QString shown = QStringLiteral("小票打印机端口“%1”（%2）")
                              .arg(name, device.isEmpty() ? QStringLiteral("未设置设备") : device);
    if (name.contains(QLatin1String("COM"), Qt::CaseInsensitive)) {
        const QString baudText = settings.value(keys::XsdReceiptBaud);
        bool isNumber = false;
        const int baud = baudText.toInt(&isNumber);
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
