// Why a list's save failed, on both engines: a refused duplicate code asks
// the user to delete the duplicate, a store that went away says so in the
// standard error box. The member window's edits outlive the store going
// away and coming back (the server restarted, the share back), and the
// next "保存[&S]" writes them without a restart.
#include "masterdata/members.h"
#include "support/own_postgres_server.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
const QString kDuplicate = QStringLiteral("编码存在重复无法保存，请删除重复后重试");
const QString kUnreachable = QStringLiteral("无法连接数据库服务器，请检查服务器或网络后重试");
} // namespace

class ListSaveFailureTest : public QObject
{
    Q_OBJECT
public:
    explicit ListSaveFailureTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<OwnPostgresServer> server;
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Members> m;

    bool postgres() const { return m_engine == testsupport::Engine::Postgresql; }
    QString share() const { return f->folder().filePath(QStringLiteral("share")); }
    QString away() const { return f->folder().filePath(QStringLiteral("share-gone")); }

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
    bool type(int row, const char* field, const QString& text)
    {
        return m->rows().setData(m->rows().index(row, m->rows().fieldIndex(QLatin1String(field))),
                                 text);
    }
    int stored(const QString& code)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE BM = ?"), {code})
            .toInt();
    }

private slots:
    void init()
    {
        if (postgres()) {
            // A server of the test's own, to be stopped and started.
            server = std::make_unique<OwnPostgresServer>();
            QINGHE_REQUIRE_OWN_SERVER(server);
            f = std::make_unique<StudioFixture>(m_engine, true, server->superuserUrl());
        } else {
            f = std::make_unique<StudioFixture>(m_engine);
        }
        QINGHE_REQUIRE_FIXTURE(f);
        if (!postgres()) {
            // The data file on a shared folder, opened as a share is.
            QVERIFY(QDir().mkpath(share()));
            f->store().close();
            const QString file = share() + QStringLiteral("/data.db");
            QVERIFY(QFile::rename(f->folder().defaultDataFile(), file));
            f->store().open(ConnectionSpec::sqlite(file, true));
        }
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES (?, ?)"),
                           {QStringLiteral("0001"), QStringLiteral("张三")});
        m = std::make_unique<Members>(f->dm(), f->dialogs);
        m->open();
        m->rows().fetchAll();
        f->dialogs.clear();
    }
    void cleanup()
    {
        m.reset();
        f.reset();
        server.reset();
    }

    void onlyARefusedDuplicateAsksToDeleteIt()
    {
        // Two new rows with one code: only the store can tell.
        for (const char* name : {"新一", "新二"}) {
            const int row = m->appendMember();
            QVERIFY(type(row, "BM", QStringLiteral("0100")));
            QVERIFY(type(row, "MC", QString::fromUtf8(name)));
        }
        QVERIFY(!m->save());
        QCOMPARE(f->dialogs.texts(), QStringList{kDuplicate});
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        QVERIFY(m->hasPendingChanges());
    }

    void theStoreGoneAndBackBetweenTwoSaves()
    {
        const int row = m->appendMember();
        QVERIFY(type(row, "BM", QStringLiteral("0002")));
        QVERIFY(type(row, "MC", QStringLiteral("李四")));
        QVERIFY(type(0, "DH", QStringLiteral("13800000001")));

        loseTheStore();
        QVERIFY(!m->save());
        // Not the duplicate message: the store's reason, in the error box.
        QCOMPARE(f->dialogs.entries.size(), 1);
        QVERIFY2(f->dialogs.last().text.startsWith(kUnreachable),
                 qPrintable(f->dialogs.last().text));
        QVERIFY(!f->dialogs.last().text.contains(kDuplicate));
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        // Every edit is still there, still to be saved.
        QVERIFY(m->hasPendingChanges());
        QCOMPARE(m->rows().value(row, QStringLiteral("MC")).toString(), QStringLiteral("李四"));

        bringTheStoreBack();
        f->dialogs.clear();
        QVERIFY(m->save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(stored(QStringLiteral("0002")), 1);
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT DH FROM BM_KH WHERE BM = ?"),
                             {QStringLiteral("0001")})
                     .toString(),
                 QStringLiteral("13800000001"));
        QVERIFY(!m->hasPendingChanges());
        // And the list reads afresh on the connection opened again.
        m->open();
        m->rows().fetchAll();
        QVERIFY(m->rows().rowCount() >= 2);
    }
};

QINGHE_STORE_TEST(ListSaveFailureTest)
#include "tst_list_save_failures.moc"
