/*
 * Builds a studio's installation: folders, a prepared database, settings, print templates and
 * pictures. installStudio runs the whole order: it checks the request, makes the folders under a
 * guard that undoes them on failure, then joins or prepares a PostgreSQL database or builds a
 * SQLite file, and only afterwards writes the ini files, templates and pictures. fill does the
 * preparing and the demo data for both kinds of database. StoreError from the database steps and
 * TemplateError from the templates are turned into InstallError.
 */
#include "setup/installer.h"

#include "foundation/installation_settings.h"
#include "foundation/private_files.h"
#include "foundation/program_folder.h"
#include "foundation/secrets.h"
#include "foundation/settings.h"
#include "foundation/store.h"
#include "reports/default_templates.h"
#include "reports/engine/template_file.h"
#include "setup/demo_documents.h"
#include "setup/demo_member_accounts.h"
#include "setup/demo_studio.h"
#include "setup/installation_files.h"
#include "setup/pictures.h"
#include "setup/store_preparation.h"
#include "setup/ten_year_studio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace {

/// The folders a setup made, removed again (with what it wrote into them)
/// unless the setup got to its end: a failed setup leaves the place as it was.
class MadeFolders
{
public:
    MadeFolders() = default;
    // Not copyable: a copy would remove the folders in its own destructor, even after keep() was
    // called on the first object.
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders()
    {
        if (m_kept)
            return;
        // The deepest first; a folder that was there before is never touched.
        for (auto it = m_made.crbegin(); it != m_made.crend(); ++it)
            QDir(*it).removeRecursively();
    }

    void make(const QString& path)
    {
        const QString absolute = QDir(path).absolutePath();
        // The missing folders along the way are made, and so are ours (for
        // their owner only: they hold the data, the backups and the pictures).
        QStringList missing;
        // Has to run before makeFolder, after which nothing would be missing. It walks up to the
        // first existing folder and prepends, so the list runs from the outside in: with only /srv
        // there, /srv/a/b gives /srv/a, /srv/a/b. The destructor reads it backwards for that
        // reason.
        for (QString p = absolute; !p.isEmpty() && !QFileInfo::exists(p);
             p = QFileInfo(p).absolutePath()) {
            missing.prepend(p);
            // The root is its own parent, so without this stop the walk would never end if the
            // root itself were missing.
            if (QFileInfo(p).absolutePath() == p)
                break;
        }
        if (!private_files::makeFolder(absolute))
            throw InstallError(QStringLiteral("无法创建文件夹：%1").arg(path));
        m_made << missing;
    }
    void keep() { m_kept = true; }

private:
    QStringList m_made;
    bool m_kept = false;
};

// Gives the native form with one closing separator: /srv/a/backup becomes /srv/a/backup/, while /
// already ends in one and gets no second.
QString withTrailingSeparator(const QString& folder)
{
    const QString native = QDir::toNativeSeparators(QDir(folder).absolutePath());
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

// Expects an open store that is not prepared yet. prepareStore goes first because the demo data is
// laid on top of it. A StoreError passes through, and both callers in installStudio turn it into
// an InstallError with their own text.
void fill(Store& store, const InstallOptions& options, const QString& adminPassword,
          const ProgramFolder& folder)
{
    PreparationOptions prep;
    prep.adminPassword = adminPassword;
    prep.backupFolder = withTrailingSeparator(folder.backupFolder());
    if (options.demo)
        prep.companyName = demoStudioName();
    prepareStore(store, prep);
    // demoSize counts only together with demo. The two big sizes share one generator, which alone
    // gets the progress callback; Sample takes the smaller steps below.
    if (options.demo && options.demoSize != InstallOptions::DemoSize::Sample) {
        addTenYearStudio(store,
                         options.demoSize == InstallOptions::DemoSize::TwentyYears
                             ? TenYearStudioSize::twentyYears()
                             : TenYearStudioSize::large(),
                         options.today, adminPassword, TenYearStudioSeed, options.progress);
    } else if (options.demo) {
        addDemoStudio(store, options.today, folder.picturesFolder(), adminPassword);
        // Top-ups first: some of the orders are paid from stored value.
        addDemoMemberAccounts(store.openedSpec(), folder, options.today);
        addDemoDocuments(store.openedSpec(), folder, options.today);
    }
}

} // namespace

QString randomPassword()
{
    // Calling this again does no harm: it returns 1 when already initialised, and only a negative
    // value is a failure.
    if (sodium_init() < 0)
        throw InstallError(QStringLiteral("libsodium 无法初始化"));
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    // sizeof counts the closing zero byte, so one is taken off: 56 characters, indexes 0 to 55.
    // randombytes_uniform picks them evenly, which a plain remainder would not.
    for (int i = 0; i < 8; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return password;
}

QStringList installPrintTemplates(const QString& printFormatFolder)
{
    QList<QPair<QString, QString>> codeFiles;
    int count = 0;
    const TemplateRow* rows = templateRows(&count);
    for (int i = 0; i < count; ++i)
        codeFiles.append({QString::fromUtf8(rows[i].code), QString::fromUtf8(rows[i].file)});
    try {
        return defaulttemplates::install(printFormatFolder, codeFiles);
    } catch (const TemplateError& e) {
        throw InstallError(e.message());
    }
}

InstallResult installStudio(const InstallOptions& options, SecretStore& secrets)
{
    // An empty path would resolve to the current directory and install there.
    if (options.folder.isEmpty())
        throw InstallError(QStringLiteral("没有指定安装文件夹"));
    const ProgramFolder folder(QDir(options.folder).absolutePath());
    const bool postgres = !options.databaseUrl.isEmpty();

    // Holds a value whenever postgres is true, because a URL that does not parse throws below; the
    // later uses of *spec rest on that.
    std::optional<ConnectionSpec> spec;
    if (postgres) {
        QString why;
        spec = ConnectionSpec::fromPostgresUrl(options.databaseUrl, &why);
        if (!spec)
            throw InstallError(why);
        spec->password = options.databasePassword.value_or(QString());
    } else if (QFileInfo::exists(folder.defaultDataFile())) {
        throw InstallError(
            QStringLiteral("数据文件已存在，没有做任何改动：%1").arg(folder.defaultDataFile()));
    }

    // Declared ahead of the stores, so it is destroyed after them: on a throw the Store objects
    // are gone before their folder is removed.
    MadeFolders made;
    for (const QString& path : {folder.path(), folder.dataFolder(), folder.printFormatFolder(),
                                folder.backupFolder(), folder.picturesFolder()})
        made.make(path);

    InstallResult result;
    result.adminPassword =
        options.adminPassword.isEmpty() ? randomPassword() : options.adminPassword;

    if (options.joinExisting) {
        if (!postgres)
            throw InstallError(QStringLiteral("加入已有的数据库需要 --database 指定数据库地址"));
        try {
            Store store;
            store.open(*spec); // must be prepared already
        } catch (const StoreError& e) {
            throw InstallError(
                QStringLiteral("无法使用数据库 %1：%2").arg(spec->describe(), e.message()));
        }
        // The password chosen above was never put into the joined database, so it is cleared and
        // main prints no login for it.
        result.adminPassword.clear();
        result.dataLocation = spec->describe();
    } else if (postgres) {
        Store store;
        try {
            store.open(*spec, Store::OpenMode::Create);
        } catch (const StoreError& e) {
            throw InstallError(
                QStringLiteral("无法使用数据库 %1：%2").arg(spec->describe(), e.message()));
        }
        // The table bm_yg marks a prepared database. Asking the catalogue works whether or not the
        // table exists, and current_schema() keeps tables in other schemas from counting.
        if (store
                .scalar(QStringLiteral(
                    "SELECT COUNT(*) FROM information_schema.tables "
                    "WHERE table_schema = current_schema() AND table_name = 'bm_yg'"))
                .toInt() > 0)
            throw InstallError(QStringLiteral("数据库中已有本系统的数据，没有做任何改动：%1")
                                   .arg(spec->describe()));
        try {
            fill(store, options, result.adminPassword, folder);
        } catch (const StoreError& e) {
            throw InstallError(QStringLiteral("准备数据库失败：%1").arg(e.message()));
        }
        result.dataLocation = spec->describe();
    } else {
        // Build the file beside its final name, so that a failure never leaves
        // half a data file where the program would open it.
        const QString target = folder.defaultDataFile();
        const QString partial = target + QStringLiteral(".partial");
        // A leftover from an interrupted run would otherwise be opened and filled a second time.
        QFile::remove(partial);
        try {
            Store store;
            store.open(ConnectionSpec::sqlite(partial), Store::OpenMode::Create);
            fill(store, options, result.adminPassword, folder);
            store.close();
        } catch (const StoreError& e) {
            QFile::remove(partial);
            throw InstallError(QStringLiteral("创建数据文件失败：%1").arg(e.message()));
        }
        // QFile::rename does not overwrite, so a data file that appeared since the check at the
        // top makes this fail instead of being replaced.
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            throw InstallError(QStringLiteral("无法写入数据文件：%1").arg(target));
        }
        result.dataLocation = target;
    }

    const InstallationSettings installation(folder.installationIni());
    installation.fillDefaults();
    // Kept in protected form: the login window of this user fills it in,
    // everyone else has it from the installer's output.
    if (!options.joinExisting)
        installation.setValue(install::InitialPassword, secrets.protect(result.adminPassword));
    // Unlike the initial password, this one is written when joining too.
    if (postgres && options.databasePassword)
        installation.setValue(install::DatabasePassword,
                              secrets.protect(*options.databasePassword));
    if (options.smsPassword)
        installation.setValue(install::SmsDefaultPassword, secrets.protect(*options.smsPassword));

    if (postgres) {
        const Settings settings(folder.defaultIni());
        settings.setValue(keys::DbUsePath, QStringLiteral("T"));
        settings.setValue(keys::DbPath, options.databaseUrl.trimmed());
    }

    installInstallationFiles(folder.path());
    installPrintTemplates(folder.printFormatFolder());

    const QString studio = options.demo ? demoStudioName() : QStringLiteral("青禾影楼");
    if (!QFileInfo::exists(folder.loginPicture()))
        writeLoginPicture(folder.loginPicture(), studio);
    const QString background = folder.filePath(QStringLiteral("image.jpg"));
    if (!QFileInfo::exists(background))
        writeBackgroundPicture(background, studio);
    // Must stay last: a throw anywhere above still removes the folders this run made.
    made.keep();
    return result;
}

void setSmsPassword(const QString& folder, const QString& password, SecretStore& secrets)
{
    const ProgramFolder program(folder);
    // Tested first, so that a mistyped folder gives an error and not a stray ini file.
    if (!QFileInfo::exists(program.installationIni()))
        throw InstallError(QStringLiteral("文件夹中没有安装本系统：%1").arg(folder));
    const InstallationSettings installation(program.installationIni());
    installation.setValue(install::SmsDefaultPassword, secrets.protect(password));
}
