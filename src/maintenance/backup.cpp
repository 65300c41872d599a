#include "maintenance/backup.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "maintenance/backup_snapshot.h"

#include <QDir>
#include <QFileInfo>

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

QString Backup::backupFolder() const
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
    return QFileInfo(path).isDir() ? path : QString();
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
    QDir().mkpath(fallbackFolder());
    return fallbackFolder();
}

bool Backup::writeCopy(const QString& folder, const QString& name) const
{
    try {
        DataSnapshot::write(m_dm.store(), QDir(folder).filePath(name));
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

bool Backup::confirmClose(UserDialogs& dialogs)
{
    const UserDialogs::Answer answer =
        dialogs.ask(QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"), kTitle,
                    UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Information);
    const QDate today = m_dm.context().clock.today();

    if (answer == UserDialogs::Answer::Yes) {
        if (backupFolder().isEmpty())
            dialogs.message(QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\""),
                            kTitle, UserDialogs::Icon::Information);
        if (!writeCopy(folderForCopies(), datedName(today)))
            dialogs.message(QStringLiteral("备份失败！"), kTitle, UserDialogs::Icon::Warning);
    }
    // The rolling weekday copy is made whatever the answer, Cancel included.
    if (!writeCopy(folderForCopies(), weekdayName(today)))
        dialogs.message(QStringLiteral("备份失败，请重试！"), kTitle, UserDialogs::Icon::Warning);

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
    if (writeCopy(target.absolutePath(), target.fileName()))
        dialogs.message(QStringLiteral("备份成功！"), kTitle, UserDialogs::Icon::Information);
    else
        dialogs.message(QStringLiteral("备份失败，请重试！"), kTitle, UserDialogs::Icon::Warning);
}

void Backup::restore(UserDialogs& dialogs)
{
    const QString chosen =
        dialogs.chooseOpenFile(QStringLiteral("打开"), fallbackFolder(), openFilter);
    if (chosen.isEmpty())
        return;
    Store& store = m_dm.store();
    try {
        BusyCursor busy;
        DataSnapshot::restore(store, chosen);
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
