// Where the data module looks for its data, and what it refuses.
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

class ConnectionTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

    QString openError()
    {
        try {
            f->dm().openConnection();
        } catch (const StoreError& e) {
            return e.message();
        }
        return QString();
    }
    void setTarget(const QString& target)
    {
        f->context().settings.setValue(keys::DbUsePath, QStringLiteral("T"));
        f->context().settings.setValue(keys::DbPath, target);
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite, false);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void theDefaultFileAndAPathInTheSettings()
    {
        QCOMPARE(openError(), QString());
        QCOMPARE(f->store().engine(), StoreEngine::Sqlite);
        f->store().close();
        const QString moved = f->folder().filePath(QStringLiteral("elsewhere.db"));
        QVERIFY(QFile::rename(f->folder().defaultDataFile(), moved));
        QVERIFY(!openError().isEmpty());
        setTarget(moved);
        QCOMPARE(openError(), QString());
        // "sfdz" other than "T" ignores the path.
        f->context().settings.setValue(keys::DbUsePath, QStringLiteral("F"));
        QVERIFY(!openError().isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("contains");
        QTest::newRow("missing file") << "/nonexistent/folder/data.db"
                                      << "/nonexistent/folder/data.db";
        QTest::newRow("empty path") << ""
                                    << "Tdbdz";
        QTest::newRow("password in the address") << "postgresql://u:secret@127.0.0.1:5432/db"
                                                 << "密码";
        QTest::newRow("bad schema name") << "postgresql://u@127.0.0.1:5432/db?schema=a;drop"
                                         << "schema";
        QTest::newRow("server not running") << "postgresql://u@127.0.0.1:1/db"
                                            << "127.0.0.1";
    }
    void refusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, contains);
        setTarget(target);
        const QString error = openError();
        QVERIFY2(error.contains(contains), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("secret")));
        QVERIFY(!f->dm().isConnected());
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent/folder/data.db")));
    }

    void aFileThatIsNotOursIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("text file") << QByteArray("not a database\n");
    }
    void aFileThatIsNotOursIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        const QString path = f->folder().filePath(QStringLiteral("other.db"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        setTarget(path);
        QVERIFY(!openError().isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    void aDatabasePasswordComesFromTheProtectedSetting()
    {
        f->context().installation.setValue(install::DatabasePassword,
                                           f->context().secrets.protect(QStringLiteral("s3cret")));
        setTarget(QStringLiteral("postgresql://studio@db.local:6543/qinghe?schema=branch1"));
        const ConnectionSpec spec = f->dm().connectionFromSettings();
        QCOMPARE(spec.engine, StoreEngine::Postgresql);
        QCOMPARE(spec.host, QStringLiteral("db.local"));
        QCOMPARE(spec.port, 6543);
        QCOMPARE(spec.user, QStringLiteral("studio"));
        QCOMPARE(spec.database, QStringLiteral("qinghe"));
        QCOMPARE(spec.schema, QStringLiteral("branch1"));
        QCOMPARE(spec.password, QStringLiteral("s3cret"));
        QVERIFY(!spec.describe().contains(QStringLiteral("s3cret")));
    }
};

QINGHE_TEST(ConnectionTest)
#include "tst_connection.moc"
