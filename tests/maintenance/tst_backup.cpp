// Backup, restore and compact of the account set on both engines.
#include "maintenance/backup.h"
#include "maintenance/backup_postgres.h"
#include "maintenance/backup_snapshot.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <unistd.h>

using Answer = UserDialogs::Answer;
using Icon = UserDialogs::Icon;

namespace {

/// Also records what the choosers were given.
class RecordingDialogs : public ScriptedUserDialogs
{
public:
    // Keeps the folder and filter it was given and then lets the scripted base pick the answer, so
    // a test can check what was offered as well as what came of it.
    QString chooseOpenFile(const QString& title, const QString& folder,
                           const QString& filter) override
    {
        start = folder;
        this->filter = filter;
        return ScriptedUserDialogs::chooseOpenFile(title, folder, filter);
    }
    QString chooseSaveFile(const QString& title, const QString& suggestedPath,
                           const QString& filter) override
    {
        // The base answers through chooseOpenFile(), which records too.
        const QString answer = ScriptedUserDialogs::chooseSaveFile(title, suggestedPath, filter);
        // Set after the base call on purpose: the nested chooseOpenFile() also writes start, so an
        // earlier assignment would be overwritten by whatever the base hands on as the folder.
        start = suggestedPath;
        this->filter = filter;
        return answer;
    }
    // A folder after an open chooser, but a full suggested path after a save chooser. The last
    // call wins.
    QString start;
    QString filter;
};

// Writes a file that SQLite opens but that holds none of our tables.
void writeForeignDatabase(const QString& path)
{
    const QString name = QStringLiteral("foreign-db");
    {
        // The inner block makes db go out of scope before removeDatabase(). Qt warns that the
        // connection is still in use when a QSqlDatabase object for it is alive at removal.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE NOTES (TXT VARCHAR(20))"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// WriteOnly truncates, so an existing file is replaced, and empty bytes still leave a file of size
// 0. The QFile closes on return, so the contents are on disk before the caller goes on.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Runs its tests against the engine handed to the constructor. A test queues its answers in the
// scripted dialogs first, calls Backup, and then reads back what was asked and shown. The expected
// file names rest on the fixture's clock standing at 2024-11-18 unless a test moves it.
class BackupTest : public QObject
{
    Q_OBJECT
public:
    explicit BackupTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Built anew by init() for each data row, so a row may wreck the data or the backup folder
    // without touching the next one.
    std::unique_ptr<StudioFixture> f;
    // A place outside the installation for company folders, chosen copies and bad files.
    // QTemporaryDir deletes the whole tree when it is reset.
    std::unique_ptr<QTemporaryDir> m_elsewhere;

    // Rows carry this as an int. The switch in closeQuestion() turns it into a stored setting and
    // the folder where the copies must appear.
    enum FolderSetting { CompanyFolder, EmptySetting, MissingFolder };

    // Reads through the live store, so after a restore it shows the restored rows. The ORDER BY
    // lets two results be compared as plain lists.
    QStringList suppliers()
    {
        QStringList codes;
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT BM FROM BM_GHS ORDER BY BM"));
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }
    // Also serves as a probe: after a restore or compact, one more row in suppliers() shows that
    // the store takes writes again.
    void addSupplier(const QString& code)
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, 0, 0)"),
            {code, QString(QStringLiteral("供货商") + code)});
    }
    // There is no WHERE clause, so each row of BM_GSXX gets the same folder text.
    void setBackupSetting(const QString& text)
    {
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET BF = ?"), {text});
    }
    // Returned without a trailing slash. Tests add one when they store the setting, which checks
    // that Backup copes with it, and the Chinese name takes the copies through a non-ASCII path.
    QString companyFolder() const { return m_elsewhere->filePath(QStringLiteral("公司备份")); }

    /// What a copy holds, seen by restoring it (the way a user reads one).
    QStringList rowsOfCopy(const QString& file)
    {
        // This replaces the live data with the copy's rows, so whatever was saved since the copy
        // is gone afterwards. A failed restore gives back a one-entry marker list, which the
        // caller's comparison then prints in place of the supplier codes.
        f->dialogs.textAnswers << file;
        f->dialogs.answers << Answer::Yes;
        Backup(f->dm()).restore(f->dialogs);
        if (f->dialogs.last().text != QStringLiteral("成功恢复数据！"))
            return {QStringLiteral("restore failed")};
        return suppliers();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        m_elsewhere = std::make_unique<QTemporaryDir>();
        // Made up front, so a test that sets this folder gets its copies there, and a fallback has
        // to come from some other setting.
        QVERIFY(QDir().mkpath(companyFolder()));
    }
    // Qt Test calls this after a failed row as well, so nothing is left over for the next.
    void cleanup()
    {
        f.reset();
        m_elsewhere.reset();
    }

    // "closes" is false for Cancel alone, and "dated" is true for Yes alone. The fallback message
    // needs both Yes and an unusable folder: with No or Cancel, the weekday copy goes to the
    // fallback folder without a word.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QStringList>("messages");

        const QStringList none;
        const QStringList fallback{
            QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\"")};
        QTest::newRow("yes, company folder")
            << int(Answer::Yes) << int(CompanyFolder) << true << true << none;
        QTest::newRow("yes, empty setting")
            << int(Answer::Yes) << int(EmptySetting) << true << true << fallback;
        QTest::newRow("yes, missing folder")
            << int(Answer::Yes) << int(MissingFolder) << true << true << fallback;
        QTest::newRow("no") << int(Answer::No) << int(CompanyFolder) << true << false << none;
        QTest::newRow("no, missing folder")
            << int(Answer::No) << int(MissingFolder) << true << false << none;
        QTest::newRow("cancel") << int(Answer::Cancel) << int(CompanyFolder) << false << false
                                << none;
        QTest::newRow("cancel, missing folder")
            << int(Answer::Cancel) << int(MissingFolder) << false << false << none;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, setting);
        QFETCH(bool, closes);
        QFETCH(bool, dated);
        QFETCH(QStringList, messages);

        // The installation's own folder is the expectation unless the company folder is set and
        // usable. The other two settings must both end up here.
        QString expectedFolder = f->folder().backupFolder();
        switch (setting) {
        case CompanyFolder:
            setBackupSetting(companyFolder() + u'/');
            expectedFolder = companyFolder();
            break;
        case EmptySetting:
            setBackupSetting(QString());
            break;
        case MissingFolder:
            // "gone" is not created anywhere, so the setting names a folder that does not exist.
            setBackupSetting(m_elsewhere->filePath(QStringLiteral("gone/")));
            // The fallback folder is made when it is missing too.
            QVERIFY(QDir(f->folder().backupFolder()).removeRecursively());
            break;
        }

        f->dialogs.answers << Answer(answer);
        // The result tells the caller whether the program may close. It is about the answer, not
        // about how the copies went.
        QCOMPARE(Backup(f->dm()).confirmClose(f->dialogs), closes);

        const auto& question = f->dialogs.entries.constFirst();
        QCOMPARE(question.text,
                 QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"));
        QCOMPARE(question.title, QStringLiteral("提示"));
        QCOMPARE(question.icon, Icon::Information);
        // texts() leaves the question out: a row without messages compares with an empty list
        // although entries already holds the question checked above.
        QCOMPARE(f->dialogs.texts(), messages);

        // 2024-11-18 is a Monday; the weekday copy is there whatever the answer.
        const QDir folder(expectedFolder);
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("星期一.bak"))).size() > 0);
        QCOMPARE(QFileInfo::exists(folder.filePath(QStringLiteral("20241118.bak"))), dated);
        // Nothing beside the copies: no half-written temporary files.
        const QStringList expectedFiles =
            dated ? QStringList{QStringLiteral("20241118.bak"), QStringLiteral("星期一.bak")}
                  : QStringList{QStringLiteral("星期一.bak")};
        // An exact listing, so a stray file fails the row as surely as a missing copy. Sorted by
        // name, the digits of the dated copy come before the Chinese weekday name.
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expectedFiles);
        // Copying must not close the store, since after Cancel the user goes on working with it.
        QVERIFY(f->store().isOpen());
    }

    // With No, just the weekday copy is tried, which ties "备份失败，请重试！" to that copy. The shorter
    // "备份失败！" in the Yes row therefore belongs to the dated one, and each failed copy gets its own
    // message.
    void aFailedCopyOnClosingSaysWhy_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        const QString fallback = QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\"");
        QTest::newRow("yes: both copies") << int(Answer::Yes)
                                          << QStringList{fallback, QStringLiteral("备份失败！"),
                                                         QStringLiteral("备份失败，请重试！")};
        QTest::newRow("no: the weekday copy")
            << int(Answer::No) << QStringList{QStringLiteral("备份失败，请重试！")};
    }
    void aFailedCopyOnClosingSaysWhy()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        // No company folder, and the fallback "backup" is a file: no folder to write into.
        setBackupSetting(QString());
        const QString fallback = f->folder().backupFolder();
        // The folder has to go first, because a file cannot take the name of an existing
        // directory. With a file in its place the fallback cannot be made on the fly, as it is
        // when it is merely missing.
        QVERIFY(QDir(fallback).removeRecursively());
        writeText(fallback, QByteArrayLiteral("not a folder"));

        f->dialogs.answers << Answer(answer);
        // A failed backup does not keep the user in the program: after Yes or No the answer is
        // still true.
        QVERIFY(Backup(f->dm()).confirmClose(f->dialogs));
        QStringList expected;
        // The reason holds a path known only at run time, so it is added here and not in the data
        // table. Texts starting with "备份失败" get it; the fallback notice starts with "备份路径" and
        // stays as it is.
        for (const QString& text : std::as_const(messages))
            expected << (text.startsWith(QStringLiteral("备份失败"))
                             ? text + QStringLiteral("\n原因：文件夹不存在：") +
                                   QDir::toNativeSeparators(fallback)
                             : text);
        QCOMPARE(f->dialogs.texts(), expected);
        QCOMPARE(f->dialogs.last().icon, Icon::Warning);
    }

    // Unlike the missing folder in closeQuestion(), both of these exist, so a check for existence
    // alone would accept them.
    void aFolderTheCopiesCannotUseFallsBackToTheInstallations_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another installation's backup folder") << "another installation";
        QTest::newRow("a folder this user may not write") << "not writable";
    }
    void aFolderTheCopiesCannotUseFallsBackToTheInstallations()
    {
        QFETCH(QString, kind);
        QString unusable;
        if (kind == QLatin1String("another installation")) {
            // A data file copied from another studio's installation names its folder.
            const QString other = m_elsewhere->filePath(QStringLiteral("别的影楼"));
            unusable = other + QStringLiteral("/backup");
            QVERIFY(QDir().mkpath(unusable));
            // The ini file lies beside "backup", not in it. It marks the parent folder as an
            // installation, which is what must rule its backup folder out.
            writeText(other + QStringLiteral("/Installation.ini"), "[edition]\n");
        } else if (geteuid() == 0) {
            // Root writes into any mode; /proc takes no files from anyone.
            unusable = QStringLiteral("/proc");
        } else {
            unusable = m_elsewhere->filePath(QStringLiteral("只读"));
            QVERIFY(QDir().mkpath(unusable));
            // Read and execute without write: the folder can be found and listed, but creating a
            // file in it fails.
            QVERIFY(QFile::setPermissions(unusable, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Stored with native separators and one at the end, so the setting has to be normalised
        // before it can match a Qt path.
        setBackupSetting(QDir::toNativeSeparators(unusable) + QDir::separator());

        f->dialogs.answers << Answer::Yes;
        QVERIFY(Backup(f->dm()).confirmClose(f->dialogs));
        const QDir own(f->folder().backupFolder());
        // Both copies move to the fallback together, not just the dated one that the message
        // names.
        QCOMPARE(own.entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("20241118.bak"), QStringLiteral("星期一.bak")}));
        if (kind == QLatin1String("another installation"))
            QCOMPARE(QDir(unusable).entryList(QDir::Files), QStringList());
        // One message, saying why and where the copy went.
        QCOMPARE(f->dialogs.texts().size(), 1);
        const QString text = f->dialogs.texts().constFirst();
        QVERIFY2(
            text.startsWith(QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\"")),
            qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(unusable)), qPrintable(text));
        QVERIFY2(
            text.contains(QDir::toNativeSeparators(own.filePath(QStringLiteral("20241118.bak")))),
            qPrintable(text));
        // The copies did succeed in the fallback folder, so the notice must not read like a failed
        // backup.
        QVERIFY(!text.contains(QStringLiteral("备份失败")));
        // Gives the write permission back before the temporary tree is deleted. When running as
        // root the folder was /proc, which is left alone.
        if (kind != QLatin1String("another installation") && geteuid() != 0)
            QFile::setPermissions(unusable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Traced through: the first Yes writes both copies with 001. On the 25th, No renews just the
    // weekday copy, now with 001 and 002. Back on the 18th, Yes writes both again with 001 to 003.
    // Supplier 004 comes after the last copy and must be in neither.
    void copiesOfTheSameNameAreOverwritten()
    {
        setBackupSetting(companyFolder() + u'/');
        f->dialogs.answers << Answer::Yes;
        Backup(f->dm()).confirmClose(f->dialogs);
        addSupplier(QStringLiteral("002"));
        // A week later the same weekday copy, the same day the same dated copy.
        f->context().clock.setFixed(QDate(2024, 11, 25));
        f->dialogs.answers << Answer::No;
        Backup(f->dm()).confirmClose(f->dialogs);
        f->context().clock.setFixed(QDate(2024, 11, 18));
        addSupplier(QStringLiteral("003"));
        f->dialogs.answers << Answer::Yes;
        Backup(f->dm()).confirmClose(f->dialogs);
        addSupplier(QStringLiteral("004"));

        const QDir folder(companyFolder());
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("20241118.bak"), QStringLiteral("星期一.bak")}));
        const QStringList latest{QStringLiteral("001"), QStringLiteral("002"),
                                 QStringLiteral("003")};
        // This restore already drops 004 from the live data. The second one still proves
        // something, because it reads its rows from the other file.
        QCOMPARE(rowsOfCopy(folder.filePath(QStringLiteral("20241118.bak"))), latest);
        QCOMPARE(rowsOfCopy(folder.filePath(QStringLiteral("星期一.bak"))), latest);
    }

    // The suffix is added to whatever name was chosen, even one that has it: "20241118.bak"
    // becomes "20241118.bak.bak". Code that skips a suffix already there would fail the second
    // row.
    void backupOnDemand_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain name") << QStringLiteral("月底") << QStringLiteral("月底.bak");
        QTest::newRow("name ending in .bak")
            << QStringLiteral("20241118.bak") << QStringLiteral("20241118.bak.bak");
        QTest::newRow("cancelled") << QString() << QString();
    }
    void backupOnDemand()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        setBackupSetting(companyFolder() + u'/');
        // Used in place of the fixture's dialogs because the suggested path and filter are checked
        // below.
        RecordingDialogs dialogs;
        dialogs.textAnswers << (chosen.isEmpty() ? QString() : m_elsewhere->filePath(chosen));
        Backup(f->dm()).backupOnDemand(dialogs);

        // The suggestion is the day's date inside the company folder, without ".bak", since the
        // suffix is added after the choice.
        QCOMPARE(dialogs.start, QDir(companyFolder()).filePath(QStringLiteral("20241118")));
        QCOMPARE(dialogs.filter, Backup::saveFilter);
        // Lists files only, so the company folder inside the same directory does not count. After
        // a cancel the list must be empty.
        QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files),
                 written.isEmpty() ? QStringList() : QStringList{written});
        if (written.isEmpty()) {
            QVERIFY(dialogs.texts().isEmpty());
            return;
        }
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("备份成功！")});
        QCOMPARE(dialogs.last().title, QStringLiteral("提示"));
    }

    // A folder the user typed is not created, unlike the installation's fallback folder. The
    // message names the folder and leaves out the file name "x", as the folder is what is missing.
    void backupOnDemandIntoAMissingFolderFails()
    {
        f->dialogs.textAnswers << m_elsewhere->filePath(QStringLiteral("no/such/folder/x"));
        Backup(f->dm()).backupOnDemand(f->dialogs);
        // With the reason.
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("备份失败，请重试！\n原因：文件夹不存在：") +
                             QDir::toNativeSeparators(
                                 m_elsewhere->filePath(QStringLiteral("no/such/folder")))});
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        QVERIFY(f->store().isOpen());
    }

    // Between copy and restore, one row is deleted and another is added. Getting 001, 002 and 003
    // back needs both undone, so a restore that merged the copy into the live rows would fail on
    // 009.
    void restoreBringsBackTheSnapshotRows()
    {
        addSupplier(QStringLiteral("002"));
        addSupplier(QStringLiteral("003"));
        const QStringList before = suppliers();
        // Taken while the store is open and in use.
        f->dialogs.textAnswers << m_elsewhere->filePath(QStringLiteral("snap"));
        Backup(f->dm()).backupOnDemand(f->dialogs);
        f->store().execute(QStringLiteral("DELETE FROM BM_GHS WHERE BM = ?"),
                           {QStringLiteral("002")});
        addSupplier(QStringLiteral("009"));
        f->dialogs.clear();

        RecordingDialogs dialogs;
        dialogs.textAnswers << m_elsewhere->filePath(QStringLiteral("snap.bak"));
        dialogs.answers << Answer::Yes;
        Backup(f->dm()).restore(dialogs);
        // The open chooser starts in the installation's own backup folder.
        QCOMPARE(dialogs.start, f->folder().backupFolder());
        QCOMPARE(dialogs.filter, Backup::openFilter);
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("成功恢复数据！")});
        QCOMPARE(dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(suppliers(), before);
        // The connection works again, for reading and writing.
        addSupplier(QStringLiteral("010"));
        QCOMPARE(suppliers().size(), before.size() + 1);
        // This is the working file beside the data file. SqliteReplaceTest blocks the same name to
        // make a restore fail, so a leftover here could get in the way of the next one.
        QVERIFY(!QFileInfo::exists(f->folder().defaultDataFile() + QStringLiteral(".restore")));
    }

    // Opening the file is not enough to refuse all of these. SQLite takes a file of size 0 as an
    // empty database, and the foreign one is a valid database without our tables, so the contents
    // have to be checked before the live data is replaced.
    void failedRestoreKeepsTheData_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << QStringLiteral("text");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("database of another program") << QStringLiteral("foreign");
        QTest::newRow("file gone") << QStringLiteral("missing");
    }
    void failedRestoreKeepsTheData()
    {
        QFETCH(QString, kind);
        addSupplier(QStringLiteral("002"));
        const QStringList before = suppliers();
        const QString file = m_elsewhere->filePath(QStringLiteral("bad.bak"));
        // The kind "missing" matches no branch, so the path is handed over without a file behind
        // it.
        if (kind == QLatin1String("text"))
            writeText(file, QByteArrayLiteral("这不是数据库\n"));
        else if (kind == QLatin1String("empty"))
            writeText(file, QByteArray());
        else if (kind == QLatin1String("foreign"))
            writeForeignDatabase(file);

        f->dialogs.textAnswers << file;
        f->dialogs.answers << Answer::Yes; // a file that is gone is not asked about
        Backup(f->dm()).restore(f->dialogs);
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("恢复失败，请重试!")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QVERIFY(f->store().isOpen());
        QCOMPARE(suppliers(), before);
        // An open store is not proof enough: this write shows that the connection still works
        // after the failed attempt.
        addSupplier(QStringLiteral("003"));
        QCOMPARE(suppliers().size(), before.size() + 1);
        QVERIFY(!QFileInfo::exists(f->folder().defaultDataFile() + QStringLiteral(".restore")));
    }

    void restoreRefusesTheCopyOfAnotherAccountSet()
    {
        if (m_engine != testsupport::Engine::Postgresql)
            QSKIP("a SQLite copy is a whole data file; this is about PostgreSQL schemas");
        // A second account set on the same engine, whose copy is sound in itself. It has to be
        // refused for where it comes from, not for being damaged.
        StudioFixture other(m_engine);
        QVERIFY2(other.unavailableReason().isEmpty(), qPrintable(other.unavailableReason()));
        other.store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('777', 'x', 0, 0)"));
        const QString file = m_elsewhere->filePath(QStringLiteral("other.bak"));
        DataSnapshot::write(other.store(), file);
        const QStringList before = suppliers();

        f->dialogs.textAnswers << file;
        f->dialogs.answers << Answer::Yes;
        Backup(f->dm()).restore(f->dialogs);
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("恢复失败，请重试!")});
        QCOMPARE(suppliers(), before);
        // Exactly 1 rules out two accidents: the refused copy neither wiped the other set's row
        // nor put it in a second time.
        QCOMPARE(other.store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GHS WHERE BM = '777'"))
                     .toInt(),
                 1);
    }

    void restoreAsksFirstNamingTheCopysDate_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes restores") << int(Answer::Yes);
        QTest::newRow("no keeps the data") << int(Answer::No);
    }
    void restoreAsksFirstNamingTheCopysDate()
    {
        QFETCH(int, answer);
        const QString file = m_elsewhere->filePath(QStringLiteral("月底.bak"));
        // Real time is taken on both sides of the write, because the time in a dump does not
        // follow the fixture's fixed clock.
        const QDateTime before = QDateTime::currentDateTime();
        DataSnapshot::write(f->store(), file);
        const QDateTime after = QDateTime::currentDateTime();
        // The file's own time, as a copy onto a stick leaves it.
        const QDateTime taken(QDate(2024, 10, 31), QTime(18, 5));
        {
            QFile copy(file);
            // ReadWrite keeps the contents, where WriteOnly alone would empty the copy before its
            // time is set.
            QVERIFY(copy.open(QIODevice::ReadWrite));
            QVERIFY(copy.setFileTime(taken, QFileDevice::FileModificationTime));
        }
        addSupplier(QStringLiteral("009")); // saved after the copy was taken
        // Another workstation of the studio is connected meanwhile (a
        // SQLite file is only replaced when nobody else has it open).
        Store other;
        if (m_engine == testsupport::Engine::Postgresql)
            other.open(f->store().openedSpec());

        f->dialogs.textAnswers << file;
        f->dialogs.answers << Answer(answer);
        Backup(f->dm()).restore(f->dialogs);
        // Entry 0 is the file chooser, so the question about the chosen copy is the second entry.
        const auto& question = f->dialogs.entries.at(1);
        QCOMPARE(question.kind, ScriptedUserDialogs::Kind::Question);
        QCOMPARE(question.title, QStringLiteral("提示"));
        // A dump says when it was made; a SQLite copy has only the file's time.
        QString when = QStringLiteral("2024-10-31 18:05");
        if (m_engine == testsupport::Engine::Postgresql) {
            // Skips 6 characters from the bracket: the bracket itself, the four of "备份时间" and a
            // space. The next 16 are the time, as long as "2024-10-31 18:05". The file name before
            // it has no such bracket, so the first match is the right one.
            const QString shown = question.text.mid(question.text.indexOf(u'（') + 6, 16);
            const QDateTime at = QDateTime::fromString(shown, QStringLiteral("yyyy-MM-dd HH:mm"));
            // The shown time has no seconds. A dump made at 10:00:45 reads 10:00 and would lie
            // before a start at 10:00:44, hence the minute of slack at the lower end.
            QVERIFY2(at >= before.addSecs(-60) && at <= after, qPrintable(question.text));
            when = shown;
        }
        QString expected = QStringLiteral("恢复会用备份“月底.bak”（备份时间 %1）"
                                          "替换现在的全部数据，这以后保存的数据都会丢失。")
                               .arg(when);
        // The count is 1 for the store opened above, so the restoring connection does not count
        // itself.
        if (m_engine == testsupport::Engine::Postgresql)
            expected += QStringLiteral("\n现在还有 1 台其他工作站连接着这个数据库，"
                                       "请先让它们退出本软件。");
        expected += QStringLiteral("\n确定要恢复吗？");
        QCOMPARE(question.text, expected);
        // Enter never restores.
        QCOMPARE(f->dialogs.preferredAnswers, QList<std::optional<Answer>>{Answer::No});
        other.close();
        if (Answer(answer) == Answer::Yes) {
            QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("成功恢复数据！")});
            QVERIFY(!suppliers().contains(QStringLiteral("009")));
        } else {
            QVERIFY(f->dialogs.texts().isEmpty());
            QVERIFY(suppliers().contains(QStringLiteral("009")));
        }
    }

    // A null answer stands for a closed chooser. No Yes or No is queued, because the question must
    // not come up without a file.
    void restoreCancelledDoesNothing()
    {
        f->dialogs.textAnswers << std::nullopt;
        Backup(f->dm()).restore(f->dialogs);
        QVERIFY(f->dialogs.texts().isEmpty());
        QVERIFY(f->store().isOpen());
    }

    // The copies hold members' data and password hashes: a backup is its
    // owner's only, and a restored or compacted data file keeps its mode.
    void fileModes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("dataMode");
        QTest::addColumn<int>("expected"); // of the backup, or of the data file
        // The same 0640 data file leads to two results: a backup of it is narrowed to 0600, while
        // restore and compact must give 0640 back.
        QTest::newRow("backup") << "backup" << 0600 << 0600;
        QTest::newRow("backup of a group's data file") << "backup" << 0640 << 0600;
        QTest::newRow("restore") << "restore" << 0600 << 0600;
        QTest::newRow("restore keeps the group's mode") << "restore" << 0640 << 0640;
        QTest::newRow("compact") << "compact" << 0600 << 0600;
        QTest::newRow("compact keeps the group's mode") << "compact" << 0640 << 0640;
    }
    void fileModes()
    {
        QFETCH(QString, operation);
        QFETCH(int, dataMode);
        QFETCH(int, expected);
        namespace fs = std::filesystem;
        // The mask keeps the permission bits alone. A mismatch is printed in decimal, where 384 is
        // 0600 and 416 is 0640.
        auto modeOf = [](const QString& path) {
            return int(fs::status(QFileInfo(path).filesystemAbsoluteFilePath()).permissions() &
                       fs::perms::mask);
        };
        // On PostgreSQL there is no data file to set a mode on, so just the backup rows run there,
        // and both expect 0600.
        const bool sqlite = m_engine == testsupport::Engine::Sqlite;
        const QString dataFile = f->folder().defaultDataFile();
        if (sqlite)
            fs::permissions(QFileInfo(dataFile).filesystemAbsoluteFilePath(), fs::perms(dataMode));
        else if (operation != QLatin1String("backup"))
            QSKIP("the server keeps its own files");

        const QString backup = m_elsewhere->filePath(QStringLiteral("copy.bak"));
        // The copy is 0600 even when the data file is 0640. After the restore, 0640 can therefore
        // only come from the file being replaced, not from the copy.
        DataSnapshot::write(f->store(), backup);
        if (operation == QLatin1String("backup")) {
            QCOMPARE(modeOf(backup), expected);
            return;
        }
        if (operation == QLatin1String("restore"))
            DataSnapshot::restore(f->store(), backup);
        else
            DataSnapshot::compact(f->store());
        addSupplier(QStringLiteral("M01")); // written through the journal
        QCOMPARE(modeOf(dataFile), expected);
        // Which of these exist depends on the journal mode, hence the check. SQLite gives them the
        // mode of the database file when it creates them, so a wrong mode during the replacement
        // would show up here too.
        for (const char* journal : {"-wal", "-shm", "-journal"})
            if (QFileInfo::exists(dataFile + QLatin1String(journal)))
                QCOMPARE(modeOf(dataFile + QLatin1String(journal)), expected);
    }

    void compact_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Answer::Yes);
        QTest::newRow("no") << int(Answer::No);
    }
    void compact()
    {
        QFETCH(int, answer);
        // Rows written and mostly deleted again leave free space behind.
        {
            // One transaction for all 400 rows, so they are not committed one by one. The block
            // ends it before the DELETE.
            Transaction tx(f->store());
            for (int i = 0; i < 400; ++i)
                addSupplier(QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')));
            tx.commit();
        }
        // The codes run from S0000 to S0399, padded to four digits so that comparing them as text
        // follows their numbers. S0000 to S0010 stay, which is 11 rows, and 389 go.
        f->store().execute(
            QStringLiteral("DELETE FROM BM_GHS WHERE BM LIKE 'S%' AND BM > 'S0010'"));
        const QStringList before = suppliers();
        const QString dataFile = f->folder().defaultDataFile();
        const QString stale = DataSnapshot::compactTempFile(dataFile);
        const bool sqlite = m_engine == testsupport::Engine::Sqlite;
        qint64 sizeBefore = 0;
        if (sqlite) {
            // Moves the write-ahead log into the main file. Otherwise part of the rows could still
            // be in the log, and the size taken next would be too small to compare with.
            f->store().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            sizeBefore = QFileInfo(dataFile).size();
            // Lies where compact writes its new file. A leftover from an earlier failure must be
            // cleared away, not stop the next attempt.
            writeText(stale, QByteArrayLiteral("left over from a compact that failed"));
        }

        f->dialogs.answers << Answer(answer);
        Backup(f->dm()).compact(f->dialogs);
        const auto& question = f->dialogs.entries.constFirst();
        QCOMPARE(question.text, QStringLiteral("您确信要压缩、修复帐套吗？"));
        QCOMPARE(question.icon, Icon::Question);
        // Enter must never start a compaction.
        QCOMPARE(f->dialogs.preferredAnswers.constFirst(), std::optional<Answer>(Answer::No));
        QVERIFY(f->store().isOpen());
        // Checked for both answers: compacting changes the size of the file, never the rows.
        QCOMPARE(suppliers(), before);
        if (Answer(answer) == Answer::No) {
            QVERIFY(f->dialogs.texts().isEmpty());
            return;
        }
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("帐套压缩修复成功！")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        addSupplier(QStringLiteral("T001"));
        QCOMPARE(suppliers().size(), before.size() + 1);
        if (sqlite) {
            QVERIFY(!QFileInfo::exists(stale));
            // A DELETE leaves its pages in the file as free space, so a smaller file shows that it
            // was really rewritten.
            QVERIFY2(QFileInfo(dataFile).size() < sizeBefore, "the file did not shrink");
        }
    }
};

// BackupTest takes the engine as a constructor argument, so it is registered with another macro
// than the two classes below, which are built without one.
QINGHE_STORE_TEST(BackupTest)

/// Replacing the SQLite data file must never happen under another
/// workstation's feet, nor leave anything half-done.
class SqliteReplaceTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

    QStringList suppliers()
    {
        QStringList codes;
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT BM FROM BM_GHS ORDER BY BM"));
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }

private slots:
    void init()
    {
        // Fixed to SQLite, because these tests are about swapping one file for another.
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    // Two flags give four rows. Where "otherConnection" is false, the obstacle is a blocked
    // working file instead, so each row has exactly one reason to fail.
    void obstacles_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("otherConnection");
        QTest::newRow("restore, another workstation connected") << false << true;
        QTest::newRow("restore, nowhere to write the copy") << false << false;
        QTest::newRow("compact, another workstation connected") << true << true;
        QTest::newRow("compact, nowhere to write the copy") << true << false;
    }
    void obstacles()
    {
        QFETCH(bool, compact);
        QFETCH(bool, otherConnection);
        const QString dataFile = f->folder().defaultDataFile();
        const QString snapshot = f->folder().backupFolder() + QStringLiteral("/snap.bak");
        // Taken before 002 is added, so a restore that went through after all would lose that row
        // and fail the comparison below. The compact rows make no use of it.
        DataSnapshot::write(f->store(), snapshot);
        f->store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('002', 'x', 0, 0)"));
        const QStringList before = suppliers();

        Store other;
        const QString blocker = compact ? DataSnapshot::compactTempFile(dataFile)
                                        : dataFile + QStringLiteral(".restore");
        // The second obstacle is a directory with something in it, under the working file's name.
        // It can be neither opened as a file nor deleted as one, so it withstands the clearing
        // that copes with a stale file in BackupTest::compact().
        if (otherConnection)
            other.open(ConnectionSpec::sqlite(dataFile));
        else
            QVERIFY(QDir().mkpath(blocker + QStringLiteral("/occupied")));

        if (compact) {
            f->dialogs.answers << UserDialogs::Answer::Yes;
            Backup(f->dm()).compact(f->dialogs);
            // Just the beginning is compared, since the reason after it depends on which obstacle
            // the row set up. The restore message below is a fixed text without a reason.
            QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("帐套压缩修复失败，原因：")));
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
            QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        } else {
            f->dialogs.textAnswers << snapshot;
            f->dialogs.answers << UserDialogs::Answer::Yes;
            Backup(f->dm()).restore(f->dialogs);
            QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("恢复失败，请重试!")});
        }
        QVERIFY(f->store().isOpen());
        QCOMPARE(suppliers(), before);
        if (otherConnection) // the other workstation still sees the same data too
            QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GHS")).toInt(),
                     before.size());
    }

    void snapshotIsAReadableFileWithTheRows()
    {
        // Open and in the middle of use: a write that is committed but still
        // in the write-ahead log belongs in the copy.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('002', 'x', 0, 0)"));
        const QString snapshot = f->folder().backupFolder() + QStringLiteral("/snap.bak");
        DataSnapshot::write(f->store(), snapshot);
        // Opened as a database of its own, with no restore in between, so the copy is judged
        // without the help of the code that reads it back.
        Store copy;
        copy.open(ConnectionSpec::sqlite(snapshot));
        // SQLite answers with the single row "ok" when it finds no damage, and otherwise with a
        // list of problems.
        QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        QCOMPARE(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GHS")).toInt(),
                 suppliers().size());
    }
};

QINGHE_TEST(SqliteReplaceTest)

class BackupNamesTest : public QObject
{
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("dated");
        QTest::addColumn<QString>("weekday");
        // Starts with Monday to match the loop: index 0 is 2024-11-18 and index 6 is Sunday,
        // 2024-11-24.
        const char* const names[] = {"星期一", "星期二", "星期三", "星期四",
                                     "星期五", "星期六", "星期日"};
        for (int i = 0; i < 7; ++i) {
            const QDate day = QDate(2024, 11, 18).addDays(i); // a Monday
            QTest::addRow("%s", qPrintable(day.toString(Qt::ISODate)))
                << day << day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak")
                << QString::fromUtf8(names[i]) + QStringLiteral(".bak");
        }
        // A Wednesday in another year. It also shows that month and day are padded: 20250101, not
        // 202511.
        QTest::newRow("new year") << QDate(2025, 1, 1) << QStringLiteral("20250101.bak")
                                  << QStringLiteral("星期三.bak");
    }
    void names()
    {
        QFETCH(QDate, day);
        QFETCH(QString, dated);
        QFETCH(QString, weekday);
        QCOMPARE(Backup::datedName(day), dated);
        QCOMPARE(Backup::weekdayName(day), weekday);
    }

    // A PostgreSQL password file separates host, port, database, user and password by colons, so a
    // colon or backslash inside a field needs a backslash before it. The password p\w:d becomes
    // p\\w\:d; the literals below double each backslash once more for C++. Escaping colons before
    // backslashes would double the added ones.
    void passfileEscapes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringLiteral("studio") << QStringLiteral("s3cret")
                               << QStringLiteral("db.local:5433:qinghe:studio:s3cret");
        QTest::newRow("colon and backslash")
            << QStringLiteral("a:b") << QStringLiteral("p\\w:d")
            << QStringLiteral("db.local:5433:qinghe:a\\:b:p\\\\w\\:d");
    }
    void passfileEscapes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, line);
        ConnectionSpec spec;
        // Host, port and database are the same for each row, so the expected lines differ only
        // after "db.local:5433:qinghe:".
        spec.engine = StoreEngine::Postgresql;
        spec.host = QStringLiteral("db.local");
        spec.port = 5433;
        spec.database = QStringLiteral("qinghe");
        spec.user = user;
        spec.password = password;
        QCOMPARE(PostgresBackup::passfileLine(spec), line);
    }
};

QINGHE_TEST(BackupNamesTest)

#include "tst_backup.moc"
