// What kind of refusal a store error is, on both engines: only a second
// row with the same key (letter case ignored, as codes are) is a duplicate;
// other refusals are the store's plain reason.
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

Q_DECLARE_METATYPE(StoreError::Kind)

class StoreErrorKindTest : public QObject
{
    Q_OBJECT
public:
    explicit StoreErrorKindTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void refusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<StoreError::Kind>("kind");
        // The general supplier "001" is there in every prepared store.
        const QString insert = QStringLiteral("INSERT INTO BM_GHS (BM, MC) VALUES (?, ?)");
        QTest::newRow("same code")
            << insert << QVariantList{"001", "again"} << StoreError::Kind::DuplicateKey;
        QTest::newRow("same code, other letter case")
            << insert << QVariantList{"K1", "a"} << StoreError::Kind::DuplicateKey;
        QTest::newRow("no code at all")
            << insert << QVariantList{QVariant(), "a"} << StoreError::Kind::Other;
        QTest::newRow("no such table") << QStringLiteral("SELECT BM FROM NO_SUCH_TABLE")
                                       << QVariantList{} << StoreError::Kind::Other;
    }
    void refusals()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(StoreError::Kind, kind);
        f->store().execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC) VALUES ('k1', 'first')"));
        try {
            f->store().execute(sql, params);
            QFAIL("the store took it");
        } catch (const StoreError& e) {
            QCOMPARE(e.kind(), kind);
            QVERIFY(!e.message().isEmpty());
        }
        // A refusal is no lost connection: the store goes on as it was.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GHS")).toInt(), 2);
    }
};

QINGHE_STORE_TEST(StoreErrorKindTest)
#include "tst_store_error_kinds.moc"
