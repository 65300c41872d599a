#include "maintenance/backup_snapshot.h"

#include "foundation/private_files.h"
#include "foundation/schema.h"
#include "maintenance/backup_postgres.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <exception>
#include <filesystem>
#include <system_error>

namespace {

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/// A connection of its own to a SQLite file, for the copies that must not
/// go through the program's connection (it is closed meanwhile).
class PrivateSqlite
{
public:
    PrivateSqlite(const QString& file, bool readOnly)
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("qinghe-snapshot-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
        // QSQLITE would create a missing file; a missing file is an error here.
        if (!QFileInfo(file).isFile())
            throw StoreError(QStringLiteral("找不到文件：%1").arg(nativePath(file)));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(readOnly
                                 ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                 : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString why = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw StoreError(why);
        }
    }
    ~PrivateSqlite()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    PrivateSqlite(const PrivateSqlite&) = delete;
    PrivateSqlite& operator=(const PrivateSqlite&) = delete;

    QString scalarText(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(sql))
            throw StoreError(errorOf(query));
        for (const QVariant& value : params)
            query.addBindValue(value);
        if (!query.exec())
            throw StoreError(errorOf(query));
        return query.next() ? query.value(0).toString() : QString();
    }

private:
    static QString errorOf(const QSqlQuery& query)
    {
        const QSqlError error = query.lastError();
        return error.databaseText().isEmpty() ? error.text() : error.databaseText();
    }

    QString m_name;
};

// Checked before anything replaces the data file: a damaged file, or a
// database that is not ours, must never take its place.
void checkProgramData(PrivateSqlite& db)
{
    const QString check = db.scalarText(QStringLiteral("PRAGMA quick_check"));
    if (check != QLatin1String("ok"))
        throw StoreError(QStringLiteral("数据文件已损坏：%1").arg(check));
    try {
        db.scalarText(QStringLiteral("SELECT BM FROM BM_YG WHERE 1 = 0"));
    } catch (const StoreError& e) {
        throw StoreError(QStringLiteral("不是本系统的数据文件（%1）").arg(e.message()));
    }
}

void removeStale(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw StoreError(QStringLiteral("无法删除 %1").arg(nativePath(path)));
}

// VACUUM INTO fills an empty file and keeps its mode: the copy is never
// readable by more people than the data file it comes from or replaces.
void createPrivate(const QString& path, QFileDevice::Permissions mode)
{
    if (!private_files::createEmpty(path, mode))
        throw StoreError(QStringLiteral("无法创建 %1").arg(nativePath(path)));
}

void removeQuietly(const QString& path)
{
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

// The last connection to close removes the journal files; if one is still
// there, another workstation has the file open and would keep writing into
// the file we are about to replace.
void ensureNobodyElseHasItOpen(const QString& dataFile)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (QFileInfo::exists(dataFile + QLatin1String(suffix)))
            throw StoreError(
                QStringLiteral("数据文件正被其他程序使用，请先退出其他工作站上的本软件"));
    }
}

// The new file takes the old one's place in one step, so that the data
// file is never missing nor half-written.
void replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFileInfo(from).filesystemAbsoluteFilePath(),
                            QFileInfo(to).filesystemAbsoluteFilePath(), ec);
    if (ec)
        throw StoreError(QString::fromLocal8Bit(ec.message().c_str()));
}

QString sqliteFileOf(const Store& store)
{
    const ConnectionSpec& spec = store.openedSpec();
    if (spec.sqliteFile.isEmpty())
        throw StoreError(QStringLiteral("数据库没有连接"));
    return spec.sqliteFile;
}

/// Runs work with the store closed and opens it again afterwards, whether
/// the work succeeded or not; a failure of the work is thrown after that.
template <typename Work> void withStoreClosed(Store& store, Work work, const ConnectionSpec& spec)
{
    store.close();
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    store.open(spec);
    if (failure)
        std::rethrow_exception(failure);
}

template <typename Work> void withStoreClosed(Store& store, Work work)
{
    const ConnectionSpec spec = store.openedSpec();
    withStoreClosed(store, work, spec);
}

} // namespace

QString DataSnapshot::compactTempFile(const QString& dataFile)
{
    return QFileInfo(dataFile).dir().filePath(QStringLiteral("temp.db"));
}

void DataSnapshot::write(Store& store, const QString& target)
{
    write(store, target, store.openedSpec());
}

void DataSnapshot::write(Store& store, const QString& target, const ConnectionSpec& connection)
{
    if (!store.isOpen())
        throw StoreError(QStringLiteral("数据库没有连接"));
    if (store.engine() == StoreEngine::Postgresql) {
        PostgresBackup::dump(connection, target);
        return;
    }
    const QString partial = target + QStringLiteral(".part");
    removeStale(partial);
    createPrivate(partial, private_files::OwnerOnly);
    try {
        store.exec(QStringLiteral("VACUUM INTO ?"), {partial});
        replaceFile(partial, target);
    } catch (...) {
        removeQuietly(partial);
        throw;
    }
}

void DataSnapshot::restore(Store& store, const QString& source)
{
    restore(store, source, store.openedSpec());
}

void DataSnapshot::restore(Store& store, const QString& source, const ConnectionSpec& connection)
{
    if (store.openedSpec().engine == StoreEngine::Postgresql) {
        withStoreClosed(
            store, [&] { PostgresBackup::restore(connection, source); }, connection);
        return;
    }
    const QString dataFile = sqliteFileOf(store);
    const QString partial = dataFile + QStringLiteral(".restore");
    withStoreClosed(store, [&] {
        removeStale(partial);
        createPrivate(partial, private_files::modeOf(dataFile));
        try {
            {
                PrivateSqlite from(source, true);
                checkProgramData(from);
                // The copy lands beside the data file and is complete before
                // it replaces it.
                from.scalarText(QStringLiteral("PRAGMA synchronous = FULL"));
                from.scalarText(QStringLiteral("VACUUM INTO ?"), {partial});
            }
            ensureNobodyElseHasItOpen(dataFile);
            replaceFile(partial, dataFile);
        } catch (...) {
            removeQuietly(partial);
            throw;
        }
    });
}

void DataSnapshot::compact(Store& store)
{
    if (store.openedSpec().engine == StoreEngine::Postgresql) {
        // VACUUM FULL rewrites each table and its indexes into new files: the
        // server's own compaction. Only the program's tables that exist in
        // this store's schema take part, named from the program's constants.
        QSqlQuery rows = store.exec(
            QStringLiteral("SELECT table_name FROM information_schema.tables "
                           "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"));
        QStringList present;
        while (rows.next())
            present << rows.value(0).toString();
        QStringList names;
        for (const TableDef& table : schema::tables())
            if (present.contains(table.name, Qt::CaseInsensitive))
                names << table.name;
        if (names.isEmpty())
            throw StoreError(QStringLiteral("不是本系统的数据库"));
        store.exec(QStringLiteral("VACUUM (FULL, ANALYZE) ") + names.join(QStringLiteral(", ")));
        return;
    }
    const QString dataFile = sqliteFileOf(store);
    const QString temp = compactTempFile(dataFile);
    withStoreClosed(store, [&] {
        removeStale(temp);
        ensureNobodyElseHasItOpen(dataFile);
        createPrivate(temp, private_files::modeOf(dataFile));
        try {
            {
                PrivateSqlite db(dataFile, false);
                checkProgramData(db);
                db.scalarText(QStringLiteral("PRAGMA synchronous = FULL"));
                db.scalarText(QStringLiteral("VACUUM INTO ?"), {temp});
            }
            ensureNobodyElseHasItOpen(dataFile);
            replaceFile(temp, dataFile);
        } catch (...) {
            removeQuietly(temp); // a half-made copy is of no use to anyone
            throw;
        }
    });
}
