// The store's connection going away under the program and coming back: a
// PostgreSQL server stopped and started (the test's own server), a SQLite
// data file on a share that disappears and returns. The next statement
// opens the connection again; what cannot have written anything runs once
// more, a transaction caught half-way is reported and never half-done.
#include "foundation/row_table_model.h"
#include "support/own_postgres_server.h"
#include "support/test_engine.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kUnreachable = QStringLiteral("无法连接数据库服务器，请检查服务器或网络后重试");
}

class ReconnectTest : public QObject
{
    Q_OBJECT
public:
    explicit ReconnectTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<OwnPostgresServer> server;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Store> store;

    bool postgres() const { return m_engine == testsupport::Engine::Postgresql; }
    QString share() const { return dir->filePath(QStringLiteral("share")); }
    QString away() const { return dir->filePath(QStringLiteral("share-gone")); }
    QString dataFile() const { return share() + QStringLiteral("/data.db"); }

    // The server goes down, or the share with the data file disappears.
    void loseTheStore()
    {
        if (postgres())
            QVERIFY(server->stop());
        else
            QVERIFY(QDir().rename(share(), away()));
    }
    void bringTheStoreBack()
    {
        if (postgres())
            QVERIFY(server->start());
        else
            QVERIFY(QDir().rename(away(), share()));
    }
    int rows(const QString& name)
    {
        return store->scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = ?"), {name})
            .toInt();
    }
    // Ends the program's session on the server, as a restart of the server
    // between two actions does.
    void endTheSessionOnTheServer()
    {
        const QString pid = store->scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
        QVERIFY(server->psql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
    }
    // Its statements fail when a new connection is needed.
    static StoreError::Kind failureOf(const std::function<void()>& action, QString* text)
    {
        try {
            action();
        } catch (const StoreError& e) {
            *text = e.message();
            return e.kind();
        }
        return StoreError::Kind::Other;
    }

private slots:
    void init()
    {
        if (postgres()) {
            server = std::make_unique<OwnPostgresServer>();
            QINGHE_REQUIRE_OWN_SERVER(server);
            store = std::make_unique<Store>();
            store->open(server->studioSpec(), Store::OpenMode::Create);
        } else {
            dir = std::make_unique<QTemporaryDir>();
            QVERIFY(QDir().mkpath(share()));
            store = std::make_unique<Store>();
            // A share: the rollback journal, as for every shared folder.
            store->open(ConnectionSpec::sqlite(dataFile(), true), Store::OpenMode::Create);
        }
        store->exec(QStringLiteral("CREATE TABLE T (NAME VARCHAR(20) PRIMARY KEY)"));
        store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"), {QStringLiteral("a")});
    }
    void cleanup()
    {
        store.reset();
        server.reset();
        dir.reset();
    }

    void theNextActionAfterTheStoreCameBackWorks()
    {
        loseTheStore();
        bringTheStoreBack();
        // Neither reading nor writing needs a restart, nor says anything.
        QCOMPARE(rows(QStringLiteral("a")), 1);
        store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"), {QStringLiteral("b")});
        QCOMPARE(rows(QStringLiteral("b")), 1);
        QVERIFY(store->isOpen());
    }

    void whileTheStoreIsGoneEveryActionSaysSo()
    {
        loseTheStore();
        for (const char* name : {"b", "c"}) {
            QString text;
            const auto kind = failureOf(
                [&] {
                    store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"),
                                   {QString::fromLatin1(name)});
                },
                &text);
            QVERIFY2(kind == StoreError::Kind::Unreachable, qPrintable(text));
            QVERIFY2(text.startsWith(kUnreachable), qPrintable(text));
        }
        bringTheStoreBack();
        store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"), {QStringLiteral("d")});
        QCOMPARE(rows(QStringLiteral("d")), 1);
        QCOMPARE(rows(QStringLiteral("b")) + rows(QStringLiteral("c")), 0);
    }

    // Opening a list is the first action after the store came back.
    void aListOpenedFirstAfterTheStoreCameBackReadsItsRows()
    {
        store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"), {QStringLiteral("b")});
        loseTheStore();
        bringTheStoreBack();
        RowTableModel rows(*store, {GridColumn::computed(QStringLiteral("NAME"),
                                                         QStringLiteral("名称"), CellType::Text)});
        rows.load(QStringLiteral("SELECT NAME FROM T ORDER BY NAME"));
        rows.fetchAll();
        QCOMPARE(rows.rowCount(), 2);
    }

    void aListBeingReadWhenTheConnectionIsOpenedAgainIsNeverCutShortUnseen()
    {
        for (const char* name : {"b", "c", "d", "e"})
            store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"),
                           {QString::fromLatin1(name)});
        RowTableModel rows(*store, {GridColumn::computed(QStringLiteral("NAME"),
                                                         QStringLiteral("名称"), CellType::Text)});
        rows.setFirstRows(1);
        QStringList failures;
        connect(&rows, &RowTableModel::loadFailed, this,
                [&](const QString& why) { failures << why; });
        rows.load(QStringLiteral("SELECT NAME FROM T ORDER BY NAME"));
        QCOMPARE(rows.rowCount(), 1);
        store->reopen(); // another action found the connection gone meanwhile
        rows.fetchAll();
        // Either every row arrives, or the list says it was cut short.
        QVERIFY2(rows.rowCount() == 5 ? failures.isEmpty() : !failures.isEmpty(),
                 qPrintable(QString::number(rows.rowCount())));
    }

    void aShareThatComesBackAsANewFileIsOpenedAgain()
    {
        if (postgres())
            QSKIP("a data file only");
        loseTheStore();
        QString text;
        QCOMPARE(failureOf([&] { store->execute(QStringLiteral("DELETE FROM T")); }, &text),
                 StoreError::Kind::Unreachable);
        // The file server hands out the file again, a new file to this machine.
        QVERIFY(QDir().mkpath(share()));
        QVERIFY(QFile::copy(away() + QStringLiteral("/data.db"), dataFile()));
        QVERIFY(QDir(away()).removeRecursively());
        store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"), {QStringLiteral("n")});
        Store other;
        other.open(ConnectionSpec::sqlite(dataFile(), true), Store::OpenMode::Create);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
    }

    void aTransactionCaughtHalfWayIsReportedAndNeverHalfDone()
    {
        if (!postgres())
            QSKIP("the server ends a session");
        endTheSessionOnTheServer();
        {
            Transaction tx(*store);
            store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"),
                           {QStringLiteral("t")});
            endTheSessionOnTheServer(); // the transaction is now gone with its session
            QString text;
            QCOMPARE(failureOf(
                         [&] {
                             store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"),
                                            {QStringLiteral("u")});
                         },
                         &text),
                     StoreError::Kind::ConnectionLost);
            QCOMPARE(text, QStringLiteral("与数据库的连接中断了，刚才的操作没有保存，请重试"));
            // Nothing more runs in it: its first half is gone on the server.
            QCOMPARE(failureOf([&] { store->execute(QStringLiteral("DELETE FROM T")); }, &text),
                     StoreError::Kind::ConnectionLost);
            QVERIFY_THROWS_EXCEPTION(StoreError, tx.commit());
        }
        // The next action starts on a new connection, and nothing half-done is there.
        QCOMPARE(rows(QStringLiteral("t")) + rows(QStringLiteral("u")), 0);
        QCOMPARE(rows(QStringLiteral("a")), 1);
        {
            Transaction tx(*store);
            store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"),
                           {QStringLiteral("v")});
            tx.commit();
        }
        QCOMPARE(rows(QStringLiteral("v")), 1);
    }

    void aStatementMeetingAnEndedSessionRunsAgainOnce()
    {
        if (!postgres())
            QSKIP("the server ends a session");
        endTheSessionOnTheServer();
        store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"), {QStringLiteral("w")});
        QCOMPARE(rows(QStringLiteral("w")), 1);
        endTheSessionOnTheServer();
        {
            // The transaction's first statement meets the ended session.
            Transaction tx(*store);
            store->execute(QStringLiteral("UPDATE T SET NAME = ? WHERE NAME = ?"),
                           {QStringLiteral("x"), QStringLiteral("w")});
            tx.commit();
        }
        QCOMPARE(rows(QStringLiteral("x")), 1);
        QCOMPARE(rows(QStringLiteral("w")), 0);
    }

    void aServerStoppedUnderAnOpenTransactionLosesItWhole()
    {
        if (!postgres())
            QSKIP("a server that stops");
        {
            Transaction tx(*store);
            store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"),
                           {QStringLiteral("p")});
            QVERIFY(server->stop());
            QVERIFY(server->start());
            QString text;
            QCOMPARE(failureOf(
                         [&] {
                             store->execute(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"),
                                            {QStringLiteral("q")});
                         },
                         &text),
                     StoreError::Kind::ConnectionLost);
        }
        QCOMPARE(rows(QStringLiteral("p")) + rows(QStringLiteral("q")), 0);
    }
};

QINGHE_STORE_TEST(ReconnectTest)
#include "tst_reconnect.moc"
