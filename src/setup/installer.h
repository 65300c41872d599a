#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class SecretStore;

struct InstallOptions
{
    QString folder;
    /// A postgresql:// URL; empty for the SQLite file data/data.db.
    QString databaseUrl;
    /// The PostgreSQL password, kept protected in Installation.ini.
    std::optional<QString> databasePassword;
    /// The SMS gateway's default account password, kept protected in Installation.ini.
    std::optional<QString> smsPassword;
    /// The administrator's initial password; a random one when empty.
    QString adminPassword;
    bool demo = false;
    /// With demo: the small sample studio, or ten years of a busy studio
    /// (50,000 members, 200,000 photo orders; see ten_year_studio.h).
    enum class DemoSize { Sample, Large, TwentyYears } demoSize = DemoSize::Sample;
    /// Told how far the large studio is (what is written, 0 to 100).
    std::function<void(const QString& stage, int percent)> progress;
    /// Another workstation of a studio whose PostgreSQL database is already
    /// prepared: lay out the folder and point it at the database only.
    bool joinExisting = false;
    /// The day the demo studio's dates are laid around.
    QDate today = QDate::currentDate();
};

struct InstallResult
{
    QString adminPassword;
    QString dataLocation; ///< the file path, or the URL without password
};

class InstallError : public std::runtime_error
{
public:
    explicit InstallError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// Lays out an installation folder (data/, PrintFormat/, backup/, 图片/, the
/// pictures and Installation.ini) and creates its prepared data file, or
/// prepares the PostgreSQL database named by the URL. Refuses to replace
/// an existing data file or a prepared database. Throws InstallError.
InstallResult installStudio(const InstallOptions& options, SecretStore& secrets);

/// Keeps the SMS gateway's default password, protected with the key of the
/// user running the tool, in the Installation.ini of an installed folder, so
/// that nobody types a secret into a file. Throws InstallError when the
/// folder holds no installation.
void setSmsPassword(const QString& folder, const QString& password, SecretStore& secrets);

/// Writes the default template of every GG_DJ row, and the cash daily
/// report's, into PrintFormat/, keeping files already there. Returns the
/// files written; throws InstallError.
QStringList installPrintTemplates(const QString& printFormatFolder);

/// A password of eight letters and digits without look-alikes (0/O, 1/l).
QString randomPassword();
