// A document being typed while the store is out of reach (the server
// stopped, the share gone): a product or supplier code looked up then is
// not taken for an unknown one, nothing typed is thrown away, and once the
// store is back the same entries and the save work.
#include "purchasing/purchase_documents.h"
#include "support/own_postgres_server.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
const QString kUnreachable = QStringLiteral("无法连接数据库服务器，请检查服务器或网络后重试");
}

class DocumentStoreGoneTest : public QObject
{
    Q_OBJECT
public:
    explicit DocumentStoreGoneTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<OwnPostgresServer> server;
    std::unique_ptr<StudioFixture> f;

    bool postgres() const { return m_engine == testsupport::Engine::Postgresql; }
    QString share() const { return f->folder().filePath(QStringLiteral("share")); }
    QString away() const { return f->folder().filePath(QStringLiteral("share-gone")); }

    void loseTheStore()
    {
        if (postgres()) {
            QVERIFY(server->stop());
            return;
        }
        // Reading an open file goes on when its folder goes away; the program
        // learns of it from a write and opens the store again, which fails.
        QVERIFY(QDir().rename(share(), away()));
        QVERIFY_THROWS_EXCEPTION(StoreError, f->store().reopen());
    }
    void bringTheStoreBack()
    {
        if (postgres())
            QVERIFY(server->start());
        else
            QVERIFY(QDir().rename(away(), share()));
    }
    std::unique_ptr<DocumentForm> receipt()
    {
        return std::make_unique<DocumentForm>(
            f->dm(), f->dialogs, PurchaseRules::receiptType(),
            std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
    }

private slots:
    void init()
    {
        if (postgres()) {
            server = std::make_unique<OwnPostgresServer>();
            QINGHE_REQUIRE_OWN_SERVER(server);
            f = std::make_unique<StudioFixture>(m_engine, true, server->superuserUrl());
        } else {
            f = std::make_unique<StudioFixture>(m_engine);
        }
        QINGHE_REQUIRE_FIXTURE(f);
        if (!postgres()) {
            QVERIFY(QDir().mkpath(share()));
            f->store().close();
            const QString file = share() + QStringLiteral("/data.db");
            QVERIFY(QFile::rename(f->folder().defaultDataFile(), file));
            f->store().open(ConnectionSpec::sqlite(file, true));
        }
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-12,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, KCSL, KCJE, CBJJ, JJ) "
                                          "VALUES ('P1', '相框', 'XK', 0, 0, 0, 10)"));
    }
    void cleanup()
    {
        f.reset();
        server.reset();
    }

    void entriesWaitForTheStore()
    {
        auto form = receipt();
        form->newDocument();
        QVERIFY(form->counterpartEntered(QStringLiteral("001")));
        const QVariant supplier = form->header(QStringLiteral("GHSMC"));
        QVERIFY(!supplier.toString().isEmpty());
        const int row = form->insertLine();
        f->dialogs.clear();

        loseTheStore();
        QVERIFY(!form->setLineProduct(row, QStringLiteral("P1")));
        QVERIFY(!form->counterpartEntered(QStringLiteral("001")));
        QCOMPARE(form->quickSelect(QStringLiteral("XK")).result,
                 DocumentForm::QuickSelect::Result::None);
        // Said as it is, three times, and not as codes that do not exist.
        QCOMPARE(f->dialogs.entries.size(), 3);
        for (const auto& entry : std::as_const(f->dialogs.entries)) {
            QCOMPARE(entry.kind, ScriptedUserDialogs::Kind::Error);
            QVERIFY2(entry.text.startsWith(kUnreachable), qPrintable(entry.text));
        }
        // The line and the supplier are still there.
        QCOMPARE(form->lines().rowCount(), 1);
        QCOMPARE(form->header(QStringLiteral("GHSMC")), supplier);

        bringTheStoreBack();
        f->dialogs.clear();
        QVERIFY(form->setLineProduct(row, QStringLiteral("P1")));
        QCOMPARE(form->lines().value(row, QStringLiteral("SPMC")).toString(),
                 QStringLiteral("相框"));
        QVERIFY(form->save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
    }
};

QINGHE_STORE_TEST(DocumentStoreGoneTest)
#include "tst_documents_store_gone.moc"
