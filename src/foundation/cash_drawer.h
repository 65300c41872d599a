#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AppContext;
class Settings;
class UserDialogs;

/// The cash drawer under the till. It opens on a short ESC p pulse that
/// reaches it through the receipt printer's driver, a parallel or a serial
/// port; studios with other hardware name a program of their own instead.
class CashDrawer
{
public:
    /// \a installation maps the port names to device files.
    CashDrawer(const Settings& settings, const Settings& installation, UserDialogs& dialogs);
    CashDrawer(const AppContext& context, UserDialogs& dialogs);

    /// With the workstation's drawer settings: [xsd] tcqx1 (port), tcqx2
    /// (baud rate), tcqx3 (command) and tcqxFS (printer-driver variant).
    bool OpenCashDrawer();
    /// Sends the pulse through \a port: "打印机驱动" (a raw job "钱箱" to the
    /// printer of [xsd] xpdyj, empty: the default printer), a port name
    /// containing "LPT" or "COM", or anything else to run \a command as a
    /// program. True when the pulse left: the print service took the job, the
    /// port took the bytes, the program started. A queue that is stopped or
    /// refuses jobs gets nothing (a pulse waiting there would open the drawer
    /// by itself later) and is reported, as are a parallel port that fails and
    /// a baud rate that is no number; a serial port that will not open and a
    /// program that cannot be run leave the drawer shut without a word, since
    /// the payment is already stored.
    bool OpenCashDrawer(const QString& port, const QString& baudRate, const QString& command,
                        const QString& variant);

    /// The pulse of a command choice ("01" … "07" at the start); any other
    /// text gives command 4.
    static QByteArray DrawerCommand(const QString& command);
    /// The pulse sent through the printer driver; the variant only says where
    /// the same five bytes are taken from.
    static QByteArray driverPulse(const QString& variant);

    static QString driverPort() { return QStringLiteral("打印机驱动"); }
    static QString commandPort() { return QStringLiteral("指令"); }
    /// The choices the settings window offers.
    static QStringList portChoices();
    static QStringList baudChoices();
    static QStringList commandChoices();

private:
    bool printDriverPulse(const QString& variant);
    bool writeParallel(const QString& port, const QByteArray& bytes);
    bool writeSerial(const QString& port, const QString& baudRate, const QByteArray& bytes);

    const Settings& m_settings;
    const Settings& m_installation;
    UserDialogs& m_dialogs;
};
