// The receipt ticket: the placeholders of xpjlt.piv, the sections with their
// counts, the GBK bytes with the printer's mode switches, and the port.
#include "photoorders/receipt_ticket.h"
#include "support/decimal_text.h"
#include "support/scripted_user_dialogs.h"
#include "support/test_registry.h"

#include "foundation/installation_settings.h"
#include "foundation/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sys/stat.h>

using testsupport::dec;

namespace {

// One order for all tests, with two lines that differ in every field so that a value shows which
// line it came from. Outstanding is the total less the shooting payment: 1234.5 - 300 = 934.5.
TicketOrder sampleOrder()
{
    TicketOrder order;
    order.number = QStringLiteral("2024111000100001");
    order.now = QStringLiteral("2024-11-10 09:30:00");
    order.employeeCode = QStringLiteral("001");
    order.customerCode = QStringLiteral("K0008");
    order.customerName = QStringLiteral("王小丫");
    order.total = dec("1234.5");
    order.shooting = dec("300");
    order.outstanding = dec("934.5");
    order.pickedUp = QStringLiteral("F");
    order.lines = {{QStringLiteral("A01"), QStringLiteral("相册"), dec("2"), dec("17.5"), dec("35"),
                    QStringLiteral("加急")},
                   {QStringLiteral("B02"), QStringLiteral("放大照片"), dec("1.5"), dec("10"),
                    dec("1234.5"), QString()}};
    // Counted from zero, so the current line is the second, B02. This lets the section test tell
    // "current line" from "first line".
    order.currentLine = 1;
    return order;
}

// In GBK a Chinese character takes two bytes and an ASCII one a single byte, so the byte length
// equals the printed columns the widths count in.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// A QVERIFY that fails here records the failure but leaves only this helper. The destructor of
// QFile flushes and closes the file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives empty bytes if the file cannot be opened, so a comparison with real content then fails.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Count decides how many numbered lines a section has. The blanks around T0's text are dropped
// when read, whereas the quotes in D1 keep its two leading blanks. The last section is not one of
// the three read, so its text must not appear.
const char* const kTemplate = "[Title]\r\n"
                              "Count=2\r\n"
                              "T0=  青禾影楼  \r\n"
                              "T1=单号:[id] 客户:[khmc,8]|[spbm]\r\n"
                              "[Data]\r\n"
                              "Count=2\r\n"
                              "D0=[spmc,10][sl,4]\r\n"
                              "D1=\"  [je,8]\"\r\n"
                              "[Footer]\r\n"
                              "Count=1\r\n"
                              "F0=合计[zje] 首行[spbm]\r\n"
                              "[Unused]\r\n"
                              "D0=never\r\n";

} // namespace

// Goes from the smallest piece to the whole: expand() fills the placeholders of one line,
// TicketTemplate::read() splits a file into title, data and footer, bytes() joins both into the
// printer's bytes, and send() writes them to the configured port. An error on the way yields no
// ticket at all, with the reason in a TicketError, in the template's problem or in a dialog.
class ReceiptTicketTest : public QObject
{
    Q_OBJECT
private slots:
    void placeholders_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("printed");
        // The current order line is the first: 相册, 2 at 17.5 = 35, "加急".
        QTest::newRow("spmc 8: four blanks after 相册") << "[spmc,8]|"
                                                        << "相册    |";
        // Quantities are padded on the left and names on the right; the "|" in the rows makes
        // trailing blanks visible.
        QTest::newRow("sl 5: four blanks before 2") << "[sl,5]|"
                                                    << "    2|";
        QTest::newRow("je 35 width 2") << "[je,2]"
                                       << "35.00";
        QTest::newRow("je 35 width 3") << "[je,3]"
                                       << "35.00";
        // Money is not padded: a width larger than the amount changes nothing.
        QTest::newRow("je 35 width 10") << "[je,10]|"
                                        << "35.00|";
        QTest::newRow("je 35 no width") << "[je]"
                                        << "35.00";
        // The amount is cut before it gets two decimals: the last three characters of "1234.5" are
        // "4.5", printed as 4.50. In the next row the last two are ".5", printed as 0.50.
        QTest::newRow("zje 1234.5 width 3 keeps its end") << "[zje,3]"
                                                          << "4.50";
        QTest::newRow("zje 1234.5 width 2") << "[zje,2]"
                                            << "0.50";
        QTest::newRow("dj") << "[dj]"
                            << "17.50";
        QTest::newRow("blanks around the name and width") << "[ spmc , 6 ]|"
                                                          << "相册  |";
        // The name needs four columns and three are allowed. Half a character cannot be printed,
        // so 相 takes two and a blank fills the third.
        QTest::newRow("a Chinese character is two columns") << "[spmc,3]|"
                                                            << "相 |";
        // The expected text is a dummy: "R" is not a width, and the test function handles this row
        // apart as a refusal.
        QTest::newRow("right-aligned cut keeps the end") << "[khmc,R]"
                                                         << "";
        QTest::newRow("width 0 is unchanged") << "[spmc,0]|"
                                              << "相册|";
        QTest::newRow("empty width is unchanged") << "[spmc,]|"
                                                  << "相册|";
        // The name alone is left, without its brackets and width, so a misspelt name is visible on
        // the ticket instead of failing it.
        QTest::newRow("unknown name prints the name") << "<[abc,5]>"
                                                      << "<abc>";
        // "ID" and "qk" are unknown in this spelling and print as themselves; QK is the
        // outstanding amount, 934.50.
        QTest::newRow("names are case-sensitive") << "[ID]/[qk]/[QK]"
                                                  << "ID/qk/934.50";
        QTest::newRow("header values")
            << "[id] [czybm] [khbm] [khmc] [ss] [qx] [bz] [spbm] [now]"
            << "2024111000100001 001 K0008 王小丫 300.00 F 加急 A01 2024-11-10 09:30:00";
        // This expected text is not used either; the test function compares the row with its own
        // string.
        QTest::newRow("unclosed [ ends the expansion") << "合计[zje] 备注[bz [id]x"
                                                       << "";
        // With no "]" after it the bracket is ordinary text, and what was expanded before it
        // stays.
        QTest::newRow("unclosed [ at the end") << "[zje] [id"
                                               << "1234.50 [id";
        QTest::newRow("no placeholder") << "谢谢惠顾"
                                        << "谢谢惠顾";
    }
    void placeholders()
    {
        QFETCH(QString, line);
        QFETCH(QString, printed);
        const TicketOrder order = sampleOrder();
        TicketError error;
        // The line is passed explicitly, so [spbm] gives A01 here although the order's current
        // line is B02.
        const std::optional<QString> text =
            receipt_ticket::expand(line, order, &order.lines.first(), &error);
        if (QLatin1String(QTest::currentDataTag()) ==
            QLatin1String("right-aligned cut keeps the end")) {
            // "R" is no number: a failure with a message, not a crash.
            QVERIFY(!text);
            QVERIFY2(error.message.contains(QStringLiteral("R")), qPrintable(error.message));
            return;
        }
        if (QLatin1String(QTest::currentDataTag()) ==
            QLatin1String("unclosed [ ends the expansion")) {
            // The "[" of "[bz" finds the "]" of "[id]": "bz [id" is an unknown name.
            QCOMPARE(*text, QStringLiteral("合计1234.50 备注bz [idx"));
            return;
        }
        // Checked before the dereference below, since reading an empty optional is undefined; the
        // message tells why the expansion failed.
        QVERIFY2(text, qPrintable(error.message));
        QCOMPARE(*text, printed);
    }

    // Covers letters, a number with a letter behind it, a negative number and a second comma. None
    // may be read as the number it starts with: "3a" is not 3.
    void widthThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("letters") << "[spmc,x]";
        QTest::newRow("money") << "[je,3a]";
        QTest::newRow("negative") << "[sl,-2]";
        QTest::newRow("two widths") << "[spmc,2,3]";
    }
    void widthThatIsNoNumber()
    {
        QFETCH(QString, line);
        const TicketOrder order = sampleOrder();
        TicketError error;
        QVERIFY(!receipt_ticket::expand(line, order, &order.lines.first(), &error));
        QVERIFY(!error.message.isEmpty());
        // The whole ticket is refused, not printed half.
        TicketTemplate ticket;
        // The good line comes first, so a ticket built line by line would already hold "ok" when
        // the bad one is met.
        ticket.data = {QStringLiteral("ok"), line};
        QVERIFY(!receipt_ticket::bytes(ticket, order, &error));
    }

    // The same template is stored in both encodings and must lead to identical bytes, so the
    // reader has to tell the encodings apart by itself.
    void sectionsAndBytes_data()
    {
        QTest::addColumn<bool>("gbkFile");
        QTest::newRow("UTF-8 file") << false;
        QTest::newRow("GBK file") << true;
    }
    void sectionsAndBytes()
    {
        QFETCH(bool, gbkFile);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xpjlt.piv"));
        const QString text = QString::fromUtf8(kTemplate);
        writeFile(path, gbkFile ? gbk(text) : text.toUtf8());
        const TicketTemplate ticket = TicketTemplate::read(path);
        QCOMPARE(ticket.title.size(), 2);
        QCOMPARE(ticket.data.size(), 2);
        QCOMPARE(ticket.footer.size(), 1);

        TicketError error;
        const std::optional<QByteArray> bytes =
            receipt_ticket::bytes(ticket, sampleOrder(), &error);
        QVERIFY2(bytes, qPrintable(error.message));
        // Title with the grid's current (second) line, two lines per order
        // line, the footer with the first line.
        const QByteArray expected = QByteArray("\x1C\x26", 2) +
                                    gbk(QStringLiteral("青禾影楼\r\n"
                                                       "单号:2024111000100001 客户:王小丫  |B02\r\n"
                                                       "相册         2\r\n"
                                                       "  35.00\r\n"
                                                       "放大照片   1.5\r\n"
                                                       "  1234.50\r\n"
                                                       "合计1234.50 首行A01\r\n")) +
                                    QByteArray("\x1C\x2E", 2);
        // Traced for the first data line: 相册 takes four columns and is padded to ten, then "2" is
        // right-aligned in four, which makes nine blanks between them. For 放大照片 with 1.5 it is two
        // plus one.
        QCOMPARE(*bytes, expected);
    }

    // A section with no Count and one whose Count is not a number both end up empty, although T0
    // and D0 are there. A file that does not exist reads as an empty template too.
    void missingCountIsZero()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xpjlt.piv"));
        writeFile(path, QByteArrayLiteral(
                            "[Title]\nT0=a\n[Data]\nCount=x\nD0=b\n[Footer]\nCount=1\nF0=c\n"));
        const TicketTemplate ticket = TicketTemplate::read(path);
        QVERIFY(ticket.title.isEmpty());
        QVERIFY(ticket.data.isEmpty());
        QCOMPARE(ticket.footer, QStringList{QStringLiteral("c")});
        QVERIFY(TicketTemplate::read(dir.filePath(QStringLiteral("none.piv"))).footer.isEmpty());
    }

    // A file the studio got wrong, or something that is not a file at all,
    // is refused at once, by its line where it has one, and prints nothing.
    void badFilesAreRefused_data()
    {
        // The kind says how the path is made, and content matters for "file" alone. Line is the
        // line the message must name, counted from 1 over the whole file; 0 stands for problems
        // that belong to no line.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("a million lines")
            << "file" << QByteArray("[Title]\nCount=1\nT0=a\n[Data]\nCount=1000000\nD0=b\n") << 5
            << QStringLiteral("Count 为 1000000，每段最多 100 行");
        // Larger than a 32-bit int can hold, yet the message must still show the digits as
        // written, so the value must not wrap or quietly become zero.
        QTest::newRow("more lines than a number holds")
            << "file" << QByteArray("[Footer]\r\nCount=99999999999\r\n") << 2
            << QStringLiteral("Count 为 99999999999");
        // The comment line counts too: T1 is the fifth line of the file, not the fourth.
        QTest::newRow("a width of a billion columns")
            << "file" << QByteArray("; ticket\n[Title]\nCount=2\nT0=[id]\nT1=[khmc,1000000000]\n")
            << 5 << QStringLiteral("“1000000000”不是 0 到 255 的整数");
        QTest::newRow("a width that is no number")
            << "file" << QByteArray("[Data]\nCount=1\nD0=\"[spmc,abc] \"\n") << 3
            << QStringLiteral("“abc”");
        QTest::newRow("a negative width")
            << "file" << QByteArray("[Data]\nCount=1\nD0=[je,-2]\n") << 3 << QStringLiteral("“-2”");
        QTest::newRow("20,000 lines")
            << "long" << QByteArray() << 0 << QStringLiteral("超过 64 KB");
        // Opening a FIFO for reading normally blocks until a writer appears, so its type has to be
        // recognised before a blocking open.
        QTest::newRow("a FIFO") << "fifo" << QByteArray() << 0 << QStringLiteral("不是普通文件");
        QTest::newRow("a folder") << "folder" << QByteArray() << 0
                                  << QStringLiteral("不是普通文件");
    }
    void badFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xpjlt.piv"));
        if (kind == u"file") {
            writeFile(path, content);
        } else if (kind == u"long") {
            // The Count of 100 is within the limit, so the size alone is to blame: the shortest
            // line has 18 bytes, and 20,000 of them far exceed 64 KB.
            QByteArray lines = "[Title]\nCount=100\n";
            for (int i = 0; i < 20000; ++i)
                lines += "T" + QByteArray::number(i) + "=[id] [khmc,10]\n";
            writeFile(path, lines);
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("xpjlt.piv")));
        }
        // Read aside, so that a read that blocks fails the test instead of hanging it.
        QElapsedTimer clock;
        clock.start();
        // The future of std::async waits for its thread when destroyed. A blocked read would thus
        // still hang the test on leaving, so the branch below frees the reader first.
        std::future<TicketTemplate> reading =
            std::async(std::launch::async, [&path] { return TicketTemplate::read(path); });
        if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Opening the other end lets the blocked open return, and closing it gives the reader
            // an end of file.
            QFile writer(path); // lets a reader stuck on the FIFO go
            writer.open(QIODevice::WriteOnly);
            writer.close();
            // The thread uses path by reference, so it must be finished before this function
            // returns.
            reading.wait();
            QFAIL("reading the ticket template did not return");
        }
        const TicketTemplate ticket = reading.get();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ticket.problem);
        // Line, reason and file name are checked apart, so the wording around them may change.
        QCOMPARE(ticket.problem->line, line);
        QVERIFY2(ticket.problem->message.contains(text), qPrintable(ticket.problem->message));
        QVERIFY(ticket.problem->message.contains(QStringLiteral("“xpjlt.piv”")));
        if (line > 0)
            QVERIFY(ticket.problem->message.contains(QStringLiteral("第 %1 行").arg(line)));
        // Sections read before the bad line are dropped as well, so no half template is left to
        // print.
        QVERIFY(ticket.title.isEmpty() && ticket.data.isEmpty() && ticket.footer.isEmpty());
        // Nothing is printed from it.
        TicketError error;
        // bytes() passes on the reader's own message, so the user sees the cause in the file.
        QVERIFY(!receipt_ticket::bytes(ticket, sampleOrder(), &error));
        QCOMPARE(error.message, ticket.problem->message);
    }

    // The bounds themselves are allowed.
    void theBoundsHold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xpjlt.piv"));
        // Exactly 100 lines of width 255, the largest values the refusal messages still allow.
        QByteArray lines = "[Data]\nCount=100\n";
        for (int i = 0; i < 100; ++i)
            lines += "D" + QByteArray::number(i) + "=[spmc,255]\n";
        writeFile(path, lines);
        const TicketTemplate ticket = TicketTemplate::read(path);
        QVERIFY(!ticket.problem);
        QCOMPARE(ticket.data.size(), 100);
        TicketError error;
        const auto bytes = receipt_ticket::bytes(ticket, sampleOrder(), &error);
        QVERIFY2(bytes, qPrintable(error.message));
        // 4 bytes of mode switches, then two order lines of 100 template lines with 255 columns
        // plus CR LF: 4 + 2 x 100 x 257 = 51404.
        QCOMPARE(bytes->size(), 4 + 2 * 100 * (255 + 2));
        // A width past the bound is refused when a line is expanded too.
        TicketOrder order = sampleOrder();
        // The limit is enforced in expand() as well as on reading, so a template built in code
        // cannot get past it. [id] needs no order line, so null will do.
        QVERIFY(!receipt_ticket::expand(QStringLiteral("[id,256]"), order, nullptr, &error));
        QVERIFY(error.message.contains(QStringLiteral("256")));
    }

    void orderWithoutLines()
    {
        TicketOrder order = sampleOrder();
        // currentLine is still 1, so bytes() has to cope with an index beyond the empty list.
        order.lines.clear();
        TicketTemplate ticket;
        ticket.title = {QStringLiteral("[spmc,4]|[je]")};
        ticket.data = {QStringLiteral("never")};
        ticket.footer = {QStringLiteral("[sl,2]|")};
        TicketError error;
        // Title and footer are printed once with substitutes: blanks to the width for name and
        // quantity, 0.00 for money. The data section is repeated per order line, so here it does
        // not appear at all.
        QCOMPARE(*receipt_ticket::bytes(ticket, order, &error),
                 QByteArray("\x1C\x26", 2) + "    |0.00\r\n  |\r\n" + QByteArray("\x1C\x2E", 2));
    }

    void sentToTheFilePort()
    {
        QTemporaryDir dir;
        // Two separate files: the first chooses the port by name, the second maps that name to a
        // device path. With nothing set the port is LPT1.
        Settings settings(dir.filePath(QStringLiteral("Default.ini")));
        Settings installation(dir.filePath(QStringLiteral("Installation.ini")));
        QCOMPARE(receipt_ticket::port(settings), QStringLiteral("LPT1"));
        const QString device = dir.filePath(QStringLiteral("lp0"));
        // The device exists beforehand with other content; after sending, it must hold the ticket
        // and nothing else.
        writeFile(device, QByteArrayLiteral("old"));
        QVERIFY(installation.setValue(install::PortLpt1, device));
        ScriptedUserDialogs dialogs;
        // The literal is split because a hex escape runs on over hex digits, and "abc" would
        // become part of \x26. The length is 2 + 3 + 2 + 2 = 9.
        const QByteArray bytes("\x1C\x26"
                               "abc\r\n\x1C\x2E",
                               9);
        QVERIFY(receipt_ticket::send(bytes, settings, installation, dialogs));
        QCOMPARE(readFile(device), bytes);
        QVERIFY(dialogs.entries.isEmpty());

        // Another port by its setting; a device that is not there is reported.
        QVERIFY(settings.setValue(keys::XsdReceiptPort, QStringLiteral("LPT2")));
        // Points LPT2 at a path that does not exist. Sending must fail with one error naming the
        // port and must not create the file, which would pass for a successful print.
        QVERIFY(installation.setValue(install::PortLpt2, dir.filePath(QStringLiteral("none"))));
        QVERIFY(!receipt_ticket::send(bytes, settings, installation, dialogs));
        QCOMPARE(dialogs.entries.size(), 1);
        QCOMPARE(dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QVERIFY(dialogs.last().text.contains(QStringLiteral("LPT2")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none"))));

        // A serial port with a baud rate that is no number sends nothing.
        QVERIFY(settings.setValue(keys::XsdReceiptPort, QStringLiteral("COM1")));
        QVERIFY(settings.setValue(keys::XsdReceiptBaud, QStringLiteral("96x")));
        QVERIFY(!receipt_ticket::send(bytes, settings, installation, dialogs));
        QVERIFY(dialogs.last().text.contains(QStringLiteral("96x")));
    }
};
// Registers the class with the test runner; the moc output follows because the Q_OBJECT class
// lives in this .cpp file.
QINGHE_TEST(ReceiptTicketTest)

#include "tst_receipt_ticket.moc"
