#include "maintenance/backup.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/private_files.h"
#include "foundation/user_dialogs.h"
#include "maintenance/backup_postgres.h"
#include "maintenance/backup_snapshot.h"
#include "maintenance/other_workstations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
const QString kTitle = QStringLiteral("提示");
} // namespace

const QString Backup::saveFilter = QStringLiteral("保存为 (*.bak) (*)");
const QString Backup::openFilter = QStringLiteral("打开 (*.bak) (*)");

Backup::Backup(TDM_CS& dataModule) : m_dm(dataModule) {}

QString Backup::datedName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

QString Backup::weekdayName(const QDate& day)
{
    // Fixed names, whatever the machine's locale (dayOfWeek: 1 = Monday).
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四",
                                        "星期五", "星期六", "星期日"};
    return QString::fromUtf8(names[day.dayOfWeek() - 1]) + QStringLiteral(".bak");
}

namespace {

// The installation folder above (or at) a folder, when it is not ours.
QString otherInstallation(const QString& folder, const QString& ownFolder)
{
    const QString own = QFileInfo(ownFolder).canonicalFilePath();
    QDir dir(QFileInfo(folder).canonicalFilePath());
    do {
        if (dir.absolutePath() == own)
            return {};
        if (QFileInfo::exists(dir.filePath(QStringLiteral("Installation.ini"))))
            return dir.absolutePath();
    } while (dir.cdUp());
    return {};
}

// Whether a file can be made in the folder (its mode, the account, the file
// system and its mount all have a say).
bool takesFiles(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".qinghe-XXXXXX")));
    return probe.open();
}

} // namespace

QString Backup::backupFolder(QString* whyNot) const
{
    QString text;
    try {
        text = m_dm.store().scalar(QStringLiteral("SELECT BF FROM BM_GSXX")).toString().trimmed();
    } catch (const StoreError&) {
        return {}; // no company row to read: the copies go to the fallback folder
    }
    if (text.isEmpty())
        return {};
    const QString path =
        QDir(m_dm.context().folder.path()).absoluteFilePath(QDir::fromNativeSeparators(text));
    if (!QFileInfo(path).isDir())
        return {};
    // A data file copied from another installation names that one's folder,
    // where its copies would replace the other studio's.
    if (const QString other = otherInstallation(path, m_dm.context().folder.path());
        !other.isEmpty()) {
        if (whyNot)
            *whyNot = QStringLiteral("备份位置“%1”在另一个安装文件夹“%2”里")
                          .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(other));
        return {};
    }
    if (!takesFiles(path)) {
        if (whyNot)
            *whyNot = QStringLiteral("备份位置“%1”不能写入").arg(QDir::toNativeSeparators(path));
        return {};
    }
    return path;
}

QString Backup::fallbackFolder() const
{
    return m_dm.context().folder.backupFolder();
}

QString Backup::folderForCopies() const
{
    const QString folder = backupFolder();
    if (!folder.isEmpty())
        return folder;
    private_files::makeFolder(fallbackFolder());
    return fallbackFolder();
}

ConnectionSpec Backup::currentConnection() const
{
    ConnectionSpec spec = m_dm.store().openedSpec();
    if (spec.engine != StoreEngine::Postgresql)
        return spec;
    try {
        const ConnectionSpec now = m_dm.connectionFromSettings();
        if (now.engine == StoreEngine::Postgresql) {
            spec.password = now.password;
            spec.passwordUnreadable = now.passwordUnreadable;
        }
    } catch (const StoreError&) {
        // Settings that no longer parse: the password the store opened with.
    }
    return spec;
}

QString Backup::writeCopy(const QString& folder, const QString& name) const
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(folder));
    try {
        DataSnapshot::write(m_dm.store(), QDir(folder).filePath(name), currentConnection());
        return {};
    } catch (const StoreError& e) {
        const QString why = e.message();
        if (why.contains(QLatin1String("No space left"), Qt::CaseInsensitive) ||
            why.contains(QLatin1String("disk is full"), Qt::CaseInsensitive))
            return QStringLiteral("磁盘已满（%1）").arg(why);
        return why;
    }
}

namespace {
QString failed(const QString& text, const QString& why)
{
    return text + QStringLiteral("\n原因：") + why;
}
} // namespace

bool Backup::confirmClose(UserDialogs& dialogs)
{
    const UserDialogs::Answer answer =
        dialogs.ask(QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"), kTitle,
                    UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Information);
    const QDate today = m_dm.context().clock.today();

    if (answer == UserDialogs::Answer::Yes) {
        QString whyNot;
        if (backupFolder(&whyNot).isEmpty()) {
            QString text = QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\"");
            // A folder that is there but cannot be used: say which and where the copy goes.
            if (!whyNot.isEmpty())
                text += QStringLiteral("\n%1，备份保存到：%2")
                            .arg(whyNot, QDir::toNativeSeparators(
                                             QDir(fallbackFolder()).filePath(datedName(today))));
            dialogs.message(text, kTitle, UserDialogs::Icon::Information);
        }
        if (const QString why = writeCopy(folderForCopies(), datedName(today)); !why.isEmpty())
            dialogs.message(failed(QStringLiteral("备份失败！"), why), kTitle,
                            UserDialogs::Icon::Warning);
    }
    // The rolling weekday copy is made whatever the answer, Cancel included.
    if (const QString why = writeCopy(folderForCopies(), weekdayName(today)); !why.isEmpty())
        dialogs.message(failed(QStringLiteral("备份失败，请重试！"), why), kTitle,
                        UserDialogs::Icon::Warning);

    return answer != UserDialogs::Answer::Cancel;
}

void Backup::backupOnDemand(UserDialogs& dialogs)
{
    const QString folder = backupFolder().isEmpty() ? fallbackFolder() : backupFolder();
    const QString suggested =
        QDir(folder).filePath(m_dm.context().clock.today().toString(QStringLiteral("yyyyMMdd")));
    const QString chosen = dialogs.chooseSaveFile(QStringLiteral("另存为"), suggested, saveFilter);
    if (chosen.isEmpty())
        return;
    const QFileInfo target(chosen + QStringLiteral(".bak")); // added even to a name ending in .bak
    BusyCursor busy;
    const QString why = writeCopy(target.absolutePath(), target.fileName());
    busy.release();
    if (why.isEmpty())
        dialogs.message(QStringLiteral("备份成功！"), kTitle, UserDialogs::Icon::Information);
    else
        dialogs.message(failed(QStringLiteral("备份失败，请重试！"), why), kTitle,
                        UserDialogs::Icon::Warning);
}

void Backup::restore(UserDialogs& dialogs)
{
    const QString chosen =
        dialogs.chooseOpenFile(QStringLiteral("打开"), fallbackFolder(), openFilter);
    if (chosen.isEmpty())
        return;
    // It replaces what every workstation works on: ask, No by default.
    if (QFileInfo(chosen).isFile() &&
        dialogs.ask(restoreQuestion(chosen), kTitle, UserDialogs::Buttons::YesNo,
                    UserDialogs::Icon::Question,
                    UserDialogs::Answer::No) != UserDialogs::Answer::Yes)
        return;
    Store& store = m_dm.store();
    try {
        BusyCursor busy;
        DataSnapshot::restore(store, chosen, currentConnection());
        busy.release();
        dialogs.message(QStringLiteral("成功恢复数据！"), kTitle, UserDialogs::Icon::Information);
    } catch (const StoreError& e) {
        dialogs.message(QStringLiteral("恢复失败，请重试!"), kTitle, UserDialogs::Icon::Warning);
        // The data stayed as they were, but the connection would not open
        // again: say why, as for any failed connection.
        if (!store.isOpen())
            dialogs.error(e.message());
    }
}

QString Backup::restoreQuestion(const QString& copy) const
{
    const QFileInfo file(copy);
    // A dump says when it was made; otherwise the file's time tells.
    QDateTime taken = file.lastModified();
    if (m_dm.store().engine() == StoreEngine::Postgresql)
        taken = PostgresBackup::createdAt(copy).value_or(taken);
    QString text = QStringLiteral("恢复会用备份“%1”（备份时间 %2）替换现在的全部数据，"
                                  "这以后保存的数据都会丢失。")
                       .arg(QDir::toNativeSeparators(file.fileName()),
                            taken.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (m_dm.store().engine() == StoreEngine::Postgresql)
        text += u'\n' + other_workstations::sentence(other_workstations::count(m_dm.store()));
    return text + QStringLiteral("\n确定要恢复吗？");
}

void Backup::compact(UserDialogs& dialogs)
{
    // No is the default, so that Enter never starts a compaction.
    if (dialogs.ask(QStringLiteral("您确信要压缩、修复帐套吗？"), kTitle,
                    UserDialogs::Buttons::YesNo, UserDialogs::Icon::Question,
                    UserDialogs::Answer::No) != UserDialogs::Answer::Yes)
        return;
    Store& store = m_dm.store();
    BusyCursor busy;
    try {
        DataSnapshot::compact(store);
        busy.release();
        dialogs.message(QStringLiteral("帐套压缩修复成功！"), kTitle,
                        UserDialogs::Icon::Information);
    } catch (const StoreError& e) {
        busy.release();
        // When the connection would not open again, the reason says so.
        dialogs.message(QStringLiteral("帐套压缩修复失败，原因：") + e.message(),
                        QStringLiteral("提示："), UserDialogs::Icon::Warning);
    }
}
