// The cash drawer pulse through each kind of port: a pseudo terminal for the
// serial ports, plain files for the parallel port devices, a CUPS print
// service of the test's own for the printer driver and real programs for
// the command port.
#include "foundation/cash_drawer.h"
#include "foundation/installation_settings.h"
#include "foundation/platform/port_devices.h"
#include "foundation/settings.h"
#include "support/own_cups_server.h"
#include "support/pseudo_terminal.h"
#include "support/scripted_user_dialogs.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Takes ints so that values above 127, such as 200 or 255, can be listed without a narrowing
// error. Each one is appended as a single char, so a 0 in the middle is kept as a byte: {27, 112,
// 0, 50, 200} gives five bytes, where text built from a C string would end after two.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

// One command text with the bytes a port must receive for it. The serial and the parallel tests
// both build their rows from these, so a case added to the list is run on both kinds of port.
struct CommandCase
{
    const char* name;
    // Held as UTF-8 and decoded with QString::fromUtf8 by the row builders, because the full-width
    // digits case is not Latin-1.
    const char* command;
    QByteArray expected;
};

// Every command choice of the settings window, and texts that fall back to command 4.
QList<CommandCase> commandCases()
{
    // Shared by choice 04 and by the texts that name no known choice. The cases show that two
    // ASCII digits from 01 to 07 at the start decide: "06" alone is enough for choice 06, while
    // "5" gives these bytes and not those of choice 05.
    const QByteArray four = bytes({27, 112, 0, 50, 200});
    return {
        {"choice 01", "01:chr(27)+'p'+chr(7)", bytes({27, 112, 7})},
        {"choice 02", "02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)", bytes({27, 112, 0, 17, 8})},
        {"choice 03", "03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)", bytes({27, 112, 0, 5, 255})},
        {"choice 04", "04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)", four},
        {"choice 05", "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)", bytes({27, 112, 0, 60, 255})},
        {"choice 06", "06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)", bytes({27, 112, 0, 60, 240})},
        {"choice 07", "07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)", bytes({27, 112, 0, 100, 150})},
        {"only the number", "06", bytes({27, 112, 0, 60, 240})},
        {"empty", "", four},
        {"number 00", "00:Chr(27)", four},
        {"number 08", "08:Chr(27)", four},
        {"one digit", "5", four},
        {"one digit and colon", "5:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)", four},
        {"letters", "ab", four},
        {"wide digits", "０５", four},
    };
}

// Returns false when the file cannot be opened, takes fewer bytes than given or refuses the new
// permission, so the caller can stop before it tries to run a half-made program.
bool writeExecutable(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    // Closed before the file is made executable: buffered text has to reach the disk first, and
    // the system can refuse to run a program that is still open for writing.
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A file that cannot be opened gives a marker text instead of an empty array. Without it, a device
// file that is missing would compare equal to one that was left empty, and the checks that nothing
// was written would pass for the wrong reason.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Qt Test runs init and cleanup around every data row, so each row has its own folder, settings
// and dialog list. The _data functions run before init, when these members are still null, which
// is why their rows hold relative names or placeholders instead of full paths.
class CashDrawerTest : public QObject
{
    Q_OBJECT
private:
    // Holds both settings files, the plain files that stand for devices and the programs the tests
    // write. It must outlive the objects that work on files in it.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<InstallationSettings> installation;
    // Collects what the drawer tells the user. An empty entries list is how the tests check that a
    // failure stayed silent.
    std::unique_ptr<ScriptedUserDialogs> dialogs;
    QByteArray savedPath;

    // Builds a new drawer on each call over the fixture's current objects, so a test can change a
    // setting between two calls and needs no drawer of its own.
    CashDrawer drawer() { return CashDrawer(*settings, *installation, *dialogs); }
    // Only composes a path inside the test folder and creates nothing, so it also serves for
    // devices that must be missing.
    QString file(const QString& name) const { return dir->filePath(name); }
    // Creates the file, or empties one that is there, and returns its full path; the local QFile
    // closes it on return. The result is an empty string when the file cannot be opened.
    QString emptyFile(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::WriteOnly) ? f.fileName() : QString();
    }
    // A program that records the arguments it was started with, one a line.
    QString recordingProgram(const QString& path)
    {
        const QString record = file(QStringLiteral("record"));
        // The arguments go to a ".part" file that is renamed at the end, so once the record exists
        // it is complete. The first command creates the part file even when there are no
        // arguments, otherwise the rename would have nothing to move. Quoting "$@" keeps an
        // argument with a space, such as "c d", on one line.
        const QByteArray script = "#!/bin/sh\n"
                                  ": > '" +
                                  record.toUtf8() +
                                  ".part'\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                  record.toUtf8() + ".part'; done\nmv '" + record.toUtf8() +
                                  ".part' '" + record.toUtf8() + "'\n";
        return writeExecutable(path, script) ? path : QString();
    }

private slots:
    void init()
    {
        // The folder comes first because file() reads it to build the paths of both settings
        // files.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Only a path is given here and no file is put there beforehand;
        // withoutSettingsNothingHappens relies on that when it checks that the file still does not
        // exist.
        settings = std::make_unique<Settings>(file(QStringLiteral("Default.ini")));
        installation =
            std::make_unique<InstallationSettings>(file(QStringLiteral("Installation.ini")));
        // Fills in the port to device mapping that portNamesMapToDevices checks. Tests that need a
        // device of their own overwrite single entries afterwards.
        installation->fillDefaults();
        dialogs = std::make_unique<ScriptedUserDialogs>();
        savedPath = qgetenv("PATH");
    }
    void cleanup()
    {
        // Puts back the value taken in init, so a change to PATH made during one row does not
        // carry over to the next.
        qputenv("PATH", savedPath);
        dialogs.reset();
        installation.reset();
        settings.reset();
        // Last, because destroying the QTemporaryDir deletes the folder, and the two settings
        // objects have their files in it.
        dir.reset();
    }

    void portNamesMapToDevices_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0";
        // Port names count from 1 and devices from 0, so COM6 is ttyS5. It is also the last serial
        // port with a default device: COM7 below gives an empty path, as LPT3 does after LPT2.
        QTest::newRow("COM6") << "COM6"
                              << "/dev/ttyS5";
        QTest::newRow("lower case") << "com3"
                                    << "/dev/ttyS2";
        QTest::newRow("LPT1") << "LPT1"
                              << "/dev/lp0";
        QTest::newRow("LPT2") << "LPT2"
                              << "/dev/lp1";
        QTest::newRow("COM7") << "COM7"
                              << "";
        QTest::newRow("LPT3") << "LPT3"
                              << "";
        QTest::newRow("driver") << "打印机驱动"
                                << "";
    }
    void portNamesMapToDevices()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        // Has to run before COM1 is remapped below, since the COM1 row expects the default device.
        QCOMPARE(platform::portDevicePath(*installation, port), device);
        // The installer's defaults never replace a mapping made for the machine.
        installation->setValue(install::PortCom1, QStringLiteral("/dev/ttyUSB0"));
        installation->fillDefaults();
        QCOMPARE(platform::portDevicePath(*installation, QStringLiteral("COM1")),
                 QStringLiteral("/dev/ttyUSB0"));
    }

    void serialPortGetsTheCommandAtItsBaudRate_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("expected");
        const QStringList bauds = CashDrawer::baudChoices();
        int i = 0;
        for (const CommandCase& c : commandCases()) {
            // Spreads the cases over six ports and all the baud choices instead of testing every
            // combination. Row 0 uses COM1, row 5 COM6 and row 6 COM1 again, while the baud index
            // wraps at the length of its own list, which must not be empty.
            QTest::newRow(c.name) << QStringLiteral("COM%1").arg(1 + i % 6)
                                  << bauds[i % bauds.size()] << QString::fromUtf8(c.command)
                                  << c.expected;
            ++i;
        }
        // A fixed combination that does not shift when a case or a baud choice is added to the
        // lists above.
        QTest::newRow("COM2 at 9600, choice 05")
            << "COM2"
            << "9600"
            << "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)" << bytes({27, 112, 0, 60, 255});
    }
    void serialPortGetsTheCommandAtItsBaudRate()
    {
        QFETCH(QString, port);
        QFETCH(QString, baud);
        QFETCH(QString, command);
        QFETCH(QByteArray, expected);
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        // The last digit of the name selects the setting: COM4 gives 4 - 1 = index 3. This works
        // for one-digit port numbers only, which is all the rows use.
        installation->setValue(install::PortDevices[port.right(1).toInt() - 1], pty.devicePath());
        // Watching starts before the pulse is sent, because the rate is set while the drawer has
        // the port open and is asked for only after the call has returned.
        pty.watchBaudRate();
        QVERIFY(drawer().OpenCashDrawer(port, baud, command, QStringLiteral("1")));
        QCOMPARE(pty.observedBaudRate(), baud.toInt());
        QCOMPARE(pty.read(), expected);
        QVERIFY(dialogs->entries.isEmpty());
    }

    void parallelPortGetsTheCommand_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("expected");
        int i = 0;
        // Alternates the ports: even rows go to LPT1 and odd rows to LPT2.
        for (const CommandCase& c : commandCases())
            QTest::newRow(c.name) << QString::fromLatin1(i++ % 2 ? "LPT2" : "LPT1")
                                  << QString::fromUtf8(c.command) << c.expected;
    }
    void parallelPortGetsTheCommand()
    {
        QFETCH(QString, port);
        QFETCH(QString, command);
        QFETCH(QByteArray, expected);
        const QString device = emptyFile(QStringLiteral("lp"));
        const QString other = emptyFile(QStringLiteral("other-lp"));
        // The port under test gets one file and the other port gets the second, so a pulse sent to
        // the wrong port shows up as bytes in a file that must stay empty.
        installation->setValue(install::PortLpt1, port == u"LPT1" ? device : other);
        installation->setValue(install::PortLpt2, port == u"LPT2" ? device : other);
        // The baud rate means nothing to a parallel port.
        QVERIFY(drawer().OpenCashDrawer(port, QStringLiteral("abc"), command, QStringLiteral("1")));
        QCOMPARE(readFile(device), expected);
        QCOMPARE(readFile(other), QByteArray());
        QVERIFY(dialogs->entries.isEmpty());
    }

    void parallelPortFailureIsReported_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device"); // relative to the test folder; empty: not mapped
        QTest::newRow("no such device") << "LPT1"
                                        << "missing/lp0";
        // The row where a careless open would succeed: the folder exists, so opening for writing
        // with permission to create would leave a plain file called lp1 and report a pulse that no
        // drawer received. In the row above, the missing folder already prevents that.
        QTest::newRow("device missing in an existing folder") << "LPT2"
                                                              << "lp1";
        QTest::newRow("a folder") << "LPT1"
                                  << ".";
        QTest::newRow("port without a device") << "LPT3"
                                               << "";
    }
    void parallelPortFailureIsReported()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        const QString path = device.isEmpty() ? QString() : file(device);
        // The row without a device changes no mapping. LPT3 has none by default, so the failure
        // comes from the port name itself.
        if (!path.isEmpty())
            installation->setValue(port == u"LPT2" ? install::PortLpt2 : install::PortLpt1, path);
        QVERIFY(!drawer().OpenCashDrawer(port, QString(), QString(), QStringLiteral("1")));
        QCOMPARE(dialogs->entries.size(), 1);
        QCOMPARE(dialogs->last().kind, ScriptedUserDialogs::Kind::Error);
        // The message must name the port as the caller wrote it, and the next check wants the
        // system's input/output error text beside it.
        QVERIFY2(dialogs->last().text.contains(port), qPrintable(dialogs->last().text));
        QVERIFY(dialogs->last().text.contains(QStringLiteral("输入/输出错误")));
        // The "." row maps the port to the test folder itself, which does exist, so the check for
        // a created file is left out there.
        if (device != u".")
            QVERIFY(path.isEmpty() || !QFile::exists(path)); // never made as a plain file
    }

    void serialPortThatWillNotOpenIsIgnored_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        QTest::newRow("no such device") << "COM1"
                                        << "9600";
        QTest::newRow("no device for COM9") << "COM9"
                                            << "9600";
        QTest::newRow("no port number") << "COM"
                                        << "9600";
        // Zero and negative rates are valid integers, so they end silently like a port that will
        // not open. Text that is no integer is reported instead, see
        // baudRateThatIsNoNumberIsReported.
        QTest::newRow("zero baud") << "COM2"
                                   << "0";
        QTest::newRow("negative baud") << "COM2"
                                       << "-9600";
    }
    void serialPortThatWillNotOpenIsIgnored()
    {
        QFETCH(QString, port);
        QFETCH(QString, baud);
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        installation->setValue(install::PortCom1, file(QStringLiteral("missing/ttyS0")));
        // COM2 leads to a terminal that can be opened, so in the two baud rows the rate is the
        // only possible cause of the failure, and the read below can show that no byte was sent.
        // COM1 gets a path in a folder that does not exist.
        installation->setValue(install::PortCom2, pty.devicePath());
        QVERIFY(!drawer().OpenCashDrawer(port, baud, QString(), QStringLiteral("1")));
        QVERIFY(dialogs->entries.isEmpty());
        QCOMPARE(pty.read(200), QByteArray());
        // The folder of the missing device must not have been created on the way to opening it.
        QVERIFY(!QFile::exists(file(QStringLiteral("missing"))));
    }

    void baudRateThatIsNoNumberIsReported_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("letter O for zero") << "96OO";
        // A number, but not a whole one: it must be rejected and not cut to 9600.
        QTest::newRow("fraction") << "9600.5";
    }
    void baudRateThatIsNoNumberIsReported()
    {
        QFETCH(QString, baud);
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        // A working terminal, so the error can only come from the baud text, and the empty read at
        // the end shows that the rate is checked before anything is written.
        installation->setValue(install::PortCom3, pty.devicePath());
        QVERIFY(!drawer().OpenCashDrawer(QStringLiteral("COM3"), baud, QStringLiteral("04"),
                                         QStringLiteral("1")));
        QCOMPARE(dialogs->entries.size(), 1);
        QCOMPARE(dialogs->last().kind, ScriptedUserDialogs::Kind::Error);
        // The rejected text is quoted back unchanged, so the empty row expects an empty pair of
        // quotation marks.
        QCOMPARE(dialogs->last().text,
                 QStringLiteral("“%1”不是有效的整数，请检查波特率！").arg(baud));
        QCOMPARE(pty.read(200), QByteArray());
    }

    // The printer-driver port: a raw job "钱箱" with the fixed pulse, to the
    // printer of [xsd] xpdyj or, without one, the default printer (an A4
    // printer then gets the pulse, as the setting warns).
    void printerDriverSendsTheFixedPulse_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("printer");
        // The command asks for 27, 112, 7, yet the test expects the same fixed bytes for every
        // row. This row and the next would fail if the command setting reached the printer.
        QTest::newRow("variant 1, the till printer") << "1"
                                                     << "01:chr(27)+'p'+chr(7)"
                                                     << "till";
        QTest::newRow("variant 0") << "0"
                                   << "07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"
                                   << "till";
        QTest::newRow("no printer named: the default") << ""
                                                       << ""
                                                       << "";
    }
    void printerDriverSendsTheFixedPulse()
    {
        QFETCH(QString, variant);
        QFETCH(QString, command);
        QFETCH(QString, printer);
        OwnCupsServer cups;
        QINGHE_REQUIRE_CUPS(cups);
        QVERIFY(cups.addQueue(QStringLiteral("a4")) && cups.addQueue(QStringLiteral("till")));
        // The default is deliberately not the till printer, so a job arriving at "till" proves
        // that the setting was followed and not the default.
        QVERIFY(cups.setDefault(QStringLiteral("a4")));
        settings->setValue(keys::XsdReceiptPrinter, printer);
        // The baud text "abc" is an error on a serial port; here it must be ignored without a
        // dialog.
        QVERIFY(drawer().OpenCashDrawer(QStringLiteral("打印机驱动"), QStringLiteral("abc"),
                                        command, variant));
        const QString queue = printer.isEmpty() ? QStringLiteral("a4") : printer;
        // Waits for the job to be printed before the bytes are compared, and before the other
        // queue is checked for being empty.
        const QList<OwnCupsServer::Job> jobs = cups.waitForPrinted(queue, 1);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().bytes, bytes({27, 112, 0, 128, 128}));
        QCOMPARE(jobs.first().title, QStringLiteral("钱箱"));
        // Without a named printer the job belongs in the a4 queue, so that queue must be empty
        // only when the setting names another.
        if (!printer.isEmpty())
            QVERIFY(cups.printed(QStringLiteral("a4")).isEmpty());
        QVERIFY(dialogs->entries.isEmpty());
    }

    // A pulse that would wait in a stopped queue opens the drawer later with
    // nobody at the till: nothing is sent to a queue that is not ready, and
    // the clerk is told why.
    void aPulseThatCannotLeaveIsSaid_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("text");
        QTest::newRow("stopped") << "till-stopped" << QStringLiteral("打印机“till-stopped”已暂停");
        QTest::newRow("refusing") << "till-refusing"
                                  << QStringLiteral("打印机“till-refusing”不接受打印任务");
        QTest::newRow("no such printer") << "gone" << QStringLiteral("系统中没有打印机“gone”");
        // Works because this test never calls setDefault: its print service has two queues but no
        // default among them.
        QTest::newRow("no default printer") << "" << QStringLiteral("系统没有设置默认打印机");
    }
    void aPulseThatCannotLeaveIsSaid()
    {
        QFETCH(QString, printer);
        QFETCH(QString, text);
        OwnCupsServer cups;
        QINGHE_REQUIRE_CUPS(cups);
        // Both queues exist in every row, whichever printer the row names, so the checks on the
        // stopped queue at the end hold for all of them.
        QVERIFY(cups.addQueue(QStringLiteral("till-stopped")) &&
                cups.addQueue(QStringLiteral("till-refusing")));
        QVERIFY(cups.stopQueue(QStringLiteral("till-stopped")));
        QVERIFY(cups.rejectJobs(QStringLiteral("till-refusing")));
        settings->setValue(keys::XsdReceiptPrinter, printer);
        QVERIFY(!drawer().OpenCashDrawer(QStringLiteral("打印机驱动"), QString(), QString(),
                                         QStringLiteral("1")));
        QCOMPARE(dialogs->entries.size(), 1);
        QCOMPARE(dialogs->last().title, QStringLiteral("提示"));
        // The first part is the same for every cause and the second is the row's own reason; the
        // full text is printed when either is missing.
        QVERIFY2(dialogs->last().text.startsWith(QStringLiteral("钱箱没有打开：")) &&
                     dialogs->last().text.contains(text),
                 qPrintable(dialogs->last().text));
        QCOMPARE(cups.waiting(QStringLiteral("till-stopped")), 0);
        // Started later, the stopped queue has nothing to open the drawer with.
        QVERIFY(cups.startQueue(QStringLiteral("till-stopped")));
        // Gives a job that was held back time to come out after the restart, since checking at
        // once would pass even if one were on its way.
        QTest::qWait(300);
        QVERIFY(cups.printed(QStringLiteral("till-stopped")).isEmpty());
    }

    void withoutAPrintServiceThePulseIsSaid()
    {
        // The CUPS library takes its server from this variable. The path names a socket that
        // nobody has created, so connecting fails even on a machine with a running print service.
        qputenv("CUPS_SERVER", file(QStringLiteral("no-cups.sock")).toLocal8Bit());
        const bool sent = drawer().OpenCashDrawer(QStringLiteral("打印机驱动"), QString(),
                                                  QString(), QStringLiteral("1"));
        // Removed before the first check, because a failing QVERIFY returns from the function at
        // once and would leave the variable set for the tests that follow.
        qunsetenv("CUPS_SERVER");
        QVERIFY(!sent);
        QCOMPARE(dialogs->entries.size(), 1);
        QVERIFY2(dialogs->last().text.contains(QStringLiteral("打印服务（CUPS）没有运行")),
                 qPrintable(dialogs->last().text));
    }

    void commandPortRunsTheProgram_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("program"); // relative to the test folder
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quoted arguments") << "指令"
                                          << "kick.sh"
                                          << "a b \"c d\"" << QStringList{"a", "b", "c d"};
        // The quotes are taken off and the rest is passed on as plain text: ">%marker" and "|"
        // arrive as two ordinary arguments. Had a shell read the line, the touch commands or the
        // redirection would have created the marker file.
        QTest::newRow("nothing for a shell")
            << "指令"
            << "kick.sh"
            << "\"x;touch %marker\" \"$(touch %marker)\" >%marker |"
            << QStringList{"x;touch %marker", "$(touch %marker)", ">%marker", "|"};
        // The path is not quoted in the command line, so the program must still be found although
        // its folder name contains a space.
        QTest::newRow("path with a space, no arguments") << "指令"
                                                         << "drawer tools/kick.sh"
                                                         << "" << QStringList{};
        // A port name that is neither serial, parallel nor the printer driver is treated like the
        // command port, and so is an empty name in the next row.
        QTest::newRow("any other port") << "USB"
                                        << "kick.sh"
                                        << "z" << QStringList{"z"};
        QTest::newRow("no port") << ""
                                 << "kick.sh"
                                 << "" << QStringList{};
    }
    void commandPortRunsTheProgram()
    {
        QFETCH(QString, port);
        QFETCH(QString, program);
        QFETCH(QString, arguments);
        QFETCH(QStringList, expected);
        const QString marker = file(QStringLiteral("marker"));
        // The marker's full path is known only once init has made the folder, so it is filled in
        // here, in the arguments and in the expected list alike.
        arguments.replace(QStringLiteral("%marker"), marker);
        expected.replaceInStrings(QStringLiteral("%marker"), marker);
        // Creates "drawer tools" for the row that needs it; for the other rows the folder is
        // already there and the call changes nothing.
        QDir().mkpath(QFileInfo(file(program)).path());
        const QString path = recordingProgram(file(program));
        QVERIFY(!path.isEmpty());
        // A program without arguments gets no trailing space. The explicit QString gives both
        // branches of the conditional the same type even where string concatenation yields a
        // builder object.
        const QString line = arguments.isEmpty() ? path : QString(path + u' ' + arguments);

        QVERIFY(drawer().OpenCashDrawer(port, QStringLiteral("9600"), line, QStringLiteral("1")));
        const QString record = file(QStringLiteral("record"));
        // The call can return before the program has finished, so the record is polled for up to
        // ten seconds. The rename in the script ensures that it is not read half written.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        const QString recorded = QString::fromUtf8(readFile(record));
        // Skipping empty parts drops the piece after the last newline and turns an empty record
        // into an empty list, which is what the rows without arguments expect. An empty argument
        // would therefore go unnoticed.
        QCOMPARE(recorded.split(u'\n', Qt::SkipEmptyParts), expected);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(dialogs->entries.isEmpty());
    }

    void commandThatCannotRunIsIgnored_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("missing program") << "/nonexistent/kick --now";
        // Becomes the path of a file made by emptyFile, which exists but is not given permission
        // to execute.
        QTest::newRow("not executable") << "%notes";
        QTest::newRow("empty") << "";
        // Not an empty text, but nothing is left to run once the quotes are removed.
        QTest::newRow("only quotes") << "\"\"";
    }
    void commandThatCannotRunIsIgnored()
    {
        QFETCH(QString, command);
        command.replace(QStringLiteral("%notes"), emptyFile(QStringLiteral("notes.txt")));
        QVERIFY(!drawer().OpenCashDrawer(QStringLiteral("指令"), QString(), command,
                                         QStringLiteral("1")));
        QVERIFY(dialogs->entries.isEmpty());
    }

    void withoutArgumentsTheWorkstationSettingsAreUsed()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        installation->setValue(install::PortCom2, pty.devicePath());
        settings->setValue(keys::XsdDrawerPort, QStringLiteral("COM2"));
        settings->setValue(keys::XsdDrawerBaud, QStringLiteral("4800"));
        settings->setValue(keys::XsdDrawerCommand,
                           QStringLiteral("05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)"));
        pty.watchBaudRate();
        // Called without arguments, so port, baud rate and command all come from the three
        // settings above. The result is judged by what the terminal saw.
        drawer().OpenCashDrawer();
        QCOMPARE(pty.observedBaudRate(), 4800);
        QCOMPARE(pty.read(), bytes({27, 112, 0, 60, 255}));

        // LPT1 with no command setting at all sends command 4.
        const QString device = emptyFile(QStringLiteral("lp"));
        installation->setValue(install::PortLpt1, device);
        settings->setValue(keys::XsdDrawerPort, QStringLiteral("LPT1"));
        // Removes the key instead of storing an empty text, so this covers a workstation where the
        // command was never set. The baud rate of 4800 stays in the settings and has no effect on
        // LPT1.
        settings->remove(keys::XsdDrawerCommand);
        drawer().OpenCashDrawer();
        QCOMPARE(readFile(device), bytes({27, 112, 0, 50, 200}));
        QVERIFY(dialogs->entries.isEmpty());
    }

    void withoutSettingsNothingHappens()
    {
        QVERIFY(!drawer().OpenCashDrawer());
        QVERIFY(dialogs->entries.isEmpty());
        // Looking up settings that are not there must not write the file, neither with defaults
        // nor empty.
        QVERIFY(!QFile::exists(settings->path()));
    }
};

// The moc include has to stay below the class: Q_OBJECT is used in a source file here, so the
// generated code must be compiled where the full class is visible.
QINGHE_TEST(CashDrawerTest)
#include "tst_cash_drawer.moc"
