// The store failing under a running program: the disk full, the data file
// turned read-only (SQLite's writes fail, through a VFS shim registered in
// the test, so it works without root and a small file system), and the
// PostgreSQL server stopped in the middle of an approval. Each save and
// approval says it failed, and nothing saved before is lost or half changed.
#include "documents/document_form.h"
#include "foundation/row_locks.h"
#include "memberaccounts/member_topup.h"
#include "purchasing/purchase_documents.h"
#include "support/decimal_text.h"
#include "support/own_postgres_server.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"
#include "workstations/workstation_run.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <sqlite3.h>
#include <thread>

using namespace workstations;
using testsupport::dec;

namespace {

// Passes everything to the default VFS; while armed, every write of any of
// its files fails as the disk or the file system would make it fail.
namespace shim {

// Holds an SQLite result code: SQLITE_OK lets writes through, and with any other value write() and
// truncate() fail without reaching the real file.
std::atomic<int> failure{SQLITE_OK};
// Null until install() has run, which also uses it as its own guard against a second run.
sqlite3_vfs* real = nullptr;
// SQLite keeps the pointer it is given at registration, so this object has to live as long as the
// process does.
sqlite3_vfs vfs;
sqlite3_io_methods methods;

// SQLite allocates szOsFile bytes for this and handles it as a plain sqlite3_file, so base must
// stay the first member for the casts in realOf() and open() to hold.
struct File
{
    sqlite3_file base;
    sqlite3_file* real;
};
sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

// Frees the handle that open() allocated, after the real close has used it. The File itself
// belongs to SQLite and is not freed here.
int close(sqlite3_file* f)
{
    const int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
    sqlite3_free(realOf(f));
    return rc;
}
int read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
// The failure comes before the real call, so a refused write leaves no bytes behind. With
// SQLITE_FULL armed, SQLite sees the same code a full disk gives.
int write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (const int rc = failure.load(); rc != SQLITE_OK)
        return rc;
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
// A full disk is reported for a truncate as an I/O error, so SQLITE_FULL turns into
// SQLITE_IOERR_TRUNCATE here, while SQLITE_IOERR_WRITE is returned as it is.
int truncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (const int rc = failure.load(); rc != SQLITE_OK)
        return rc == SQLITE_FULL ? SQLITE_IOERR_TRUNCATE : rc;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
// Not tied to the failure flag: syncing what was already written still works while writes are
// refused.
int sync(sqlite3_file* f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int lock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int unlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int checkReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int sectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int deviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
// The shared memory of the write-ahead log's index passes through here and not through write(), so
// locking and reading go on while the shim is armed.
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int shmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

// SQLite calls xClose after a failed open only if pMethods is set. It is therefore cleared first
// and set last, so that a failed open, which frees the real handle itself, is not followed by
// close() freeing it again.
int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    // The size of the real handle is known only at run time, from the default VFS, so it gets its
    // own allocation and cannot be a member of File.
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
    if (!file->real)
        return SQLITE_NOMEM;
    std::memset(file->real, 0, real->szOsFile);
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        return rc;
    }
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

// Must take effect only once: after the registration the default VFS is this shim, and a second
// lookup would make open() forward to itself without end.
void install()
{
    if (real)
        return;
    real = sqlite3_vfs_find(nullptr);
    methods = {};
    // Version 3 tells SQLite that the table has the shared-memory methods and xFetch and xUnfetch
    // too; with a lower number it would not use them.
    methods.iVersion = 3;
    methods.xClose = close;
    methods.xRead = read;
    methods.xTruncate = truncate;
    methods.xSync = sync;
    methods.xFileSize = fileSize;
    methods.xLock = lock;
    methods.xUnlock = unlock;
    methods.xCheckReservedLock = checkReservedLock;
    methods.xFileControl = fileControl;
    methods.xSectorSize = sectorSize;
    methods.xDeviceCharacteristics = deviceCharacteristics;
    methods.xShmMap = shmMap;
    methods.xShmLock = shmLock;
    methods.xShmBarrier = shmBarrier;
    methods.xShmUnmap = shmUnmap;
    methods.xFetch = fetch;
    methods.xUnfetch = unfetch;
    methods.xWrite = write;
    // Copying the default VFS keeps its deletes, access checks, clock and the rest. Just the name,
    // the handle size and the open differ.
    vfs = *real;
    vfs.zName = "qinghe-faults";
    vfs.szOsFile = sizeof(File);
    vfs.xOpen = open;
    // The 1 makes the shim the default, so connections opened from now on that name no VFS go
    // through it. Files opened earlier stay with the real one.
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace shim

} // namespace

// Each test builds its own fixture, takes a snapshot with everything(), provokes the fault, and
// then expects the same snapshot and sound ledgers before it repeats the work successfully.
class StoreFaultsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StudioFixture> f;

    // Every call gives a separate form over the same data module and the same dialogs, so the
    // messages of several windows collect in one list, in the order they were shown.
    std::unique_ptr<DocumentForm> receiptForm()
    {
        return std::make_unique<DocumentForm>(
            f->dm(), f->dialogs, PurchaseRules::receiptType(),
            std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
    }
    // A receipt of `quantity` × 5.00 of product 0101, saved (and approved when asked).
    QString receipt(const char* quantity, bool approve)
    {
        auto form = receiptForm();
        form->newDocument();
        // QVERIFY returns without a value, which a function returning QString cannot do, hence the
        // lambda. A failed check leaves the lambda alone: the number is still returned, but the
        // test is already marked as failed.
        [&] {
            QVERIFY(form->addProductLine(QStringLiteral("0101")));
            QVERIFY(form->editLine(
                0, QStringLiteral("SL"),
                QVariant::fromValue(*Decimal::parse(QString::fromLatin1(quantity)))));
            QVERIFY(form->editLine(0, QStringLiteral("DJ"), testsupport::decValue("5")));
            QVERIFY(approve ? form->Shtg(true) : form->save());
        }();
        return form->number();
    }
    // A flag that is still NULL reads as 'F'. The table name goes into the SQL text because a name
    // cannot be bound as a parameter; the number is bound.
    QString state(const char* table, const QString& number)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COALESCE(SH, 'F') FROM %1 WHERE ID = ?")
                        .arg(QLatin1String(table)),
                    {number})
            .toString();
    }
    // What is stored: every document's state and lines, and the balances.
    QString everything()
    {
        // The loop below reads exactly three columns and takes the third as a decimal, so a query
        // added to the list has to keep that shape. The ORDER BY keeps two snapshots of the same
        // data equal as text.
        QStringList parts;
        for (const char* sql : {"SELECT ID, SH, ZJE FROM RKD_ZB ORDER BY ID",
                                "SELECT ID, SL, JE FROM RKD_MX ORDER BY ID",
                                "SELECT ID, SH, ZJE FROM CZD_ZB ORDER BY ID",
                                "SELECT BM, KCSL, KCJE FROM BM_SP ORDER BY BM",
                                "SELECT BM, LJJE, ZHQK FROM BM_GHS ORDER BY BM",
                                "SELECT BM, ZHYE FROM BM_KH ORDER BY BM"}) {
            QSqlQuery q = f->store().exec(QString::fromLatin1(sql));
            while (q.next())
                parts << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' +
                             Decimal::fromVariant(q.value(2)).toString();
        }
        return parts.join(u'\n');
    }

private slots:
    // Runs once before the tests, and so before the first fixture opens a data file that the shim
    // has to see.
    void initTestCase() { shim::install(); }
    void cleanup()
    {
        // Disarmed before the fixture goes, since closing an SQLite store may still write. Qt Test
        // calls this after a failed row too, so an armed failure does not reach the next one.
        shim::failure = SQLITE_OK;
        f.reset();
    }

    // The shim's rows run everywhere; the small file system only where the
    // test may mount one (as root), with the data file moved onto it.
    void aFailingDiskLosesNothing_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("smallFileSystem");
        QTest::newRow("full disk") << SQLITE_FULL << false;
        QTest::newRow("read-only file") << SQLITE_IOERR_WRITE << false;
        // The shim stays disarmed in this row; here the file system itself refuses the writes.
        QTest::newRow("full file system") << SQLITE_OK << true;
    }
    // Prepares an approved receipt, a saved one and a saved top-up, takes the snapshot, and tries
    // four operations under the fault. Then it lifts the fault, compares, and finishes two of the
    // same operations.
    void aFailingDiskLosesNothing()
    {
        QFETCH(int, failure);
        QFETCH(bool, smallFileSystem);
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        QTemporaryDir mountPoint;
        // Declared after mountPoint, so it is destroyed first and the directory is unmounted
        // before its removal. This also covers the early returns of failed checks. The deleter
        // does not delete the directory object, which lives on the stack.
        std::unique_ptr<QTemporaryDir, std::function<void(QTemporaryDir*)>> unmount;
        if (smallFileSystem) {
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                   QStringLiteral("-o"), QStringLiteral("size=16m"),
                                   QStringLiteral("tmpfs"), mountPoint.path()}) != 0)
                QSKIP("no small file system can be mounted here (needs root); the shim's "
                      "full disk covers it");
            unmount = {
                &mountPoint, [this](QTemporaryDir* d) {
                    // The store has its data file on the mount, so it is closed before the
                    // unmounting.
                    f.reset();
                    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), d->path()});
                }};
            const QString file = mountPoint.filePath(QStringLiteral("data.db"));
            // Closed before the copy, so that the one file copied holds all the data and no
            // connection goes on writing to the old one.
            f->store().close();
            QVERIFY(QFile::copy(f->folder().defaultDataFile(), file));
            f->context().settings.setValue(keys::DbUsePath, QStringLiteral("T"));
            f->context().settings.setValue(keys::DbPath, file);
            f->dm().openConnection();
        }
        addMasterData(f->store());
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"),
                   QStringLiteral("QX-10,11,12,13,14,15,16,17,18,"));
        // Stock of 0101 is now 10. The next receipt, of 4, is saved without approval and does not
        // count yet.
        const QString approved = receipt("10", true);
        const QString saved = receipt("4", false);
        MemberTopUp topUp(f->dm(), f->dialogs);
        topUp.newDocument();
        topUp.memberEntered(QStringLiteral("0001"));
        QVERIFY(topUp.setAmount(QStringLiteral("100")));
        QVERIFY(topUp.save());
        const QString before = everything();

        shim::failure = failure;
        QFile filler(mountPoint.filePath(QStringLiteral("filler")));
        if (smallFileSystem) {
            // Nothing left in the log's space to reuse, and not one free block.
            f->store().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            // Unbuffered, so each write reaches the file system and its result shows at once
            // whether there was room.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            // Blocks of 64 KiB fill the space quickly; the single bytes after them take up what is
            // smaller than a block.
            const QByteArray block(64 * 1024, 'x');
            while (filler.write(block) == block.size()) {
            }
            const QByteArray byte(1, 'x');
            while (filler.write(byte) == 1) {
            }
        }
        // Emptied so that the list compared below holds the messages of the failing attempts
        // alone.
        f->dialogs.clear();
        // A new document, the saved one's approval, the approved one's cancel, the top-up's
        // approval.
        auto fresh = receiptForm();
        fresh->newDocument();
        if (fresh->hasDocument() && fresh->addProductLine(QStringLiteral("0101")))
            QVERIFY(!fresh->save());
        auto second = receiptForm();
        second->setNumber(saved);
        QVERIFY(!second->Shtg(true));
        auto first = receiptForm();
        first->setNumber(approved);
        QVERIFY(!first->Shtg(false));
        QVERIFY(!topUp.setApproved(true));
        // The approval saves first: its save is what fails.
        QCOMPARE(f->dialogs.texts(),
                 (QStringList{QStringLiteral("保存失败！"), QStringLiteral("保存失败！"),
                              QStringLiteral("取消审核失败！"), QStringLiteral("审核失败！")}));

        // The fault is lifted before the checks; for the small file system, removing the filler
        // gives the space back.
        shim::failure = SQLITE_OK;
        if (smallFileSystem)
            QVERIFY(filler.remove());
        QCOMPARE(f->store().scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        // The snapshot shows any changed value, while the two checks after it look for headers
        // that disagree with their lines and balances that disagree with the approved documents.
        QCOMPARE(everything(), before);
        QCOMPARE(partialDocuments(f->store()), QString());
        QCOMPARE(ledgerDifferences(f->store()), QString());
        // Space again: the same windows go on.
        QVERIFY(second->Shtg(true));
        QVERIFY(topUp.setApproved(true));
        QCOMPARE(ledgerDifferences(f->store()), QString());
        // 10 from the first receipt and 4 from the one approved just now. A failed attempt that
        // had been counted, or the refused cancel, would give another number.
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = '0101'"))),
                 dec("14"));
    }

    // The server stops while an approval waits for a row another
    // connection holds: the approval says so, nothing of it is stored, and
    // once the server is back the next approval works on exact balances.
    void theServerStoppedDuringAnApproval()
    {
        auto server = std::make_unique<OwnPostgresServer>();
        QINGHE_REQUIRE_OWN_SERVER(server);
        f = std::make_unique<StudioFixture>(testsupport::Engine::Postgresql, true,
                                            server->superuserUrl());
        QINGHE_REQUIRE_FIXTURE(f);
        addMasterData(f->store());
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"),
                   QStringLiteral("QX-10,11,12,13,14,15,16,17,18,"));
        receipt("10", true);
        const QString saved = receipt("4", false);
        const QString before = everything();

        // The document is loaded while the server runs and before the row is held, so it is the
        // approval that meets the lock.
        auto form = receiptForm();
        form->setNumber(saved);
        f->dialogs.clear();
        QString why;
        const auto spec =
            ConnectionSpec::fromPostgresUrl(f->context().settings.value(keys::DbPath), &why);
        QVERIFY2(spec, qPrintable(why));
        std::atomic<bool> stopped{false};
        // Starts as true so that the check below passes only if the approval really returned
        // false.
        bool approvedMeanwhile = true;
        {
            Store other;
            other.open(*spec);
            Transaction tx(other);
            // Changes no value, but PostgreSQL locks the updated row until the transaction ends.
            // The approval has to change the stock in that same row, so it waits.
            other.execute(QStringLiteral("UPDATE BM_SP SET BZ = BZ WHERE BM = '0101'"));
            // The approval blocks this thread, so the server is stopped from another. The 700 ms
            // give the approval time to reach the locked row.
            std::thread stopper([&] {
                QThread::msleep(700);
                stopped = server->stop();
            });
            approvedMeanwhile = form->Shtg(true);
            // Joined before any check: a QVERIFY that returned with the thread still joinable
            // would end the whole program. The thread also uses the local server and flag by
            // reference.
            stopper.join();
        }
        QVERIFY(stopped);
        QVERIFY(!approvedMeanwhile);
        // Looks for the failure message among the texts and does not compare the whole list, so
        // further messages about the lost connection are allowed.
        const QStringList texts = f->dialogs.texts();
        QVERIFY2(texts.contains(QStringLiteral("审核通过失败！")), qPrintable(texts.join(u'|')));
        QVERIFY(!texts.contains(QStringLiteral("审核通过成功！")));

        QVERIFY(server->start());
        // The program connects again by itself: nothing of the approval is there.
        QCOMPARE(everything(), before);
        QCOMPARE(partialDocuments(f->store()), QString());
        QCOMPARE(ledgerDifferences(f->store()), QString());
        // A new form reads the document again from the restarted server and does not rely on what
        // the interrupted one had in memory.
        auto again = receiptForm();
        again->setNumber(saved);
        QVERIFY(again->Shtg(true));
        QCOMPARE(state("RKD_ZB", saved), QStringLiteral("T"));
        QCOMPARE(ledgerDifferences(f->store()), QString());
    }
};

QINGHE_TEST(StoreFaultsTest)

#include "tst_store_faults.moc"
