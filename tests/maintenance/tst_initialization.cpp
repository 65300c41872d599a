// Account-set initialization on both engines: what each list deletes and
// keeps, the confirmation and the backup offered before it.
#include "maintenance/backup.h"
#include "maintenance/initialization.h"
#include "setup/demo_studio.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using Answer = UserDialogs::Answer;
// Lets lists of answers be a column type in the test data below.
Q_DECLARE_METATYPE(UserDialogs::Answer)
using Scope = AccountSetInitialization::Scope;

namespace {

// fillStudio puts one row into each of these tables giving just an ID, so a table added here must
// accept such a row. Both scopes must leave them all empty.
const char* const kDocumentTables[] = {"RKD_ZB", "RKD_MX", "SKD_ZB", "SKD_MX", "FKD_ZB",
                                       "FKD_MX", "THD_ZB", "THD_MX", "XSD_ZB", "XSD_MX",
                                       "XTD_ZB", "XTD_MX", "ZCD_ZB", "SRD_ZB", "PDD_ZB",
                                       "PDD_MX", "CZD_ZB", "DJF_MX", "DJF_ZB"};

// Tables neither list may touch.
const char* const kKeptTables[] = {"BM_YG", "BM_KHJB", "BM_JFSP", "BM_TXLB", "BM_TX",
                                   "BM_XM", "GG_XZ",   "JF_XG",   "GG_DJ",   "BM_GSXX"};

} // namespace

// Runs the initialization on a filled studio with the answers to its questions queued beforehand
// in f->dialogs, then checks the tables, the returned statements and the recorded dialogs. A run
// asks for confirmation first and about a backup second. So Yes, No goes ahead without a copy,
// Yes, Yes makes the copy first, and No alone or Yes, Cancel stops before anything is deleted.
class InitializationTest : public QObject
{
    Q_OBJECT
public:
    explicit InitializationTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Table names cannot be bound as parameters, so the name and the condition are joined into the
    // SQL text; pass only fixed strings. An empty condition counts the whole table.
    int count(const QString& table, const QString& where = {})
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                    (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }
    // Sorted by code, so that two lists can be compared whatever order the engine returns rows in.
    QStringList codes(const QString& table)
    {
        QStringList list;
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT BM FROM %1 ORDER BY BM").arg(table));
        while (q.next())
            list << q.value(0).toString();
        return list;
    }
    // A snapshot to take before a run and compare afterwards. It holds row counts only, so a
    // changed value in a kept row would not show.
    QMap<QString, int> keptCounts()
    {
        QMap<QString, int> counts;
        for (const char* t : kKeptTables)
            counts.insert(QLatin1String(t), count(QLatin1String(t)));
        return counts;
    }

    // A studio with documents, stock and member balances.
    void fillStudio()
    {
        addDemoStudio(f->store(), QDate(2024, 11, 18));
        Store& s = f->store();
        // The ID ends in the first three letters of the table name, so RKD_ZB and RKD_MX both get
        // 20241118000RKD.
        for (const char* t : kDocumentTables)
            s.execute(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(QLatin1String(t)),
                      {QStringLiteral("20241118000%1").arg(QLatin1String(t).left(3))});
        // Without a WHERE this gives every product non-zero figures, so the later check for zeros
        // cannot pass on rows that were zero from the start. The members get the same treatment
        // next.
        s.execute(QStringLiteral("UPDATE BM_SP SET KCSL = 5, KCJE = 50, CBJJ = 10"));
        s.execute(QStringLiteral("UPDATE BM_KH SET ZHYE = 100, ZHQK = 20, ZJF = 30, SYJF = 25, "
                                 "DXJF = 5, LJXF = 300"));
        // This row and the JF_XG one below belong to kept tables; without them a wrong delete
        // there could go unnoticed.
        s.execute(QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, 3)"),
                  {QStringLiteral("000"), QStringLiteral("XSD"), QStringLiteral("20241118")});
        s.execute(QStringLiteral("INSERT INTO JF_XG (ID, KHBM) VALUES (?, ?)"),
                  {QStringLiteral("J1"), QStringLiteral("999")});
        QVERIFY(count(QStringLiteral("BM_SP")) > 0);
        // More than one member and supplier are needed, or cutting each table down to its single
        // default row would prove nothing.
        QVERIFY(count(QStringLiteral("BM_KH")) > 1);
        QVERIFY(count(QStringLiteral("BM_GHS")) > 1);
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        fillStudio();
    }
    void cleanup() { f.reset(); }

    void documentsKeepMembersAndProductsAtZero()
    {
        const int products = count(QStringLiteral("BM_SP"));
        const int members = count(QStringLiteral("BM_KH"));
        const int suppliers = count(QStringLiteral("BM_GHS"));
        const QMap<QString, int> kept = keptCounts();
        // Confirm, then decline the backup.
        f->dialogs.answers << Answer::Yes << Answer::No;

        const QList<ListedStatement> done =
            AccountSetInitialization(f->dm()).run(Scope::Documents, f->dialogs);

        // Adding or dropping a statement in the documents list means changing this number, and
        // also the one in the window test that counts the list items.
        QCOMPARE(done.size(), 21);
        // An unticked statement is one that failed; its SQL and error are printed to show which.
        for (const ListedStatement& s : done)
            QVERIFY2(s.ticked, qPrintable(s.sql + QStringLiteral(": ") + s.error));
        for (const char* t : kDocumentTables)
            QCOMPARE(count(QLatin1String(t)), 0);
        QCOMPARE(count(QStringLiteral("BM_SP")), products);
        QCOMPARE(count(QStringLiteral("BM_KH")), members);
        QCOMPARE(count(QStringLiteral("BM_GHS")), suppliers);
        // Counts the rows where all three figures are zero and expects that to be every product. A
        // NULL does not equal 0, so a column set to NULL would fail here as well.
        QCOMPARE(
            count(QStringLiteral("BM_SP"), QStringLiteral("KCSL = 0 AND KCJE = 0 AND CBJJ = 0")),
            products);
        QCOMPARE(count(QStringLiteral("BM_KH"),
                       QStringLiteral("ZHYE = 0 AND ZHQK = 0 AND ZJF = 0 AND SYJF = 0 AND "
                                      "DXJF = 0 AND LJXF = 0")),
                 members);
        QCOMPARE(keptCounts(), kept);
        QCOMPARE(f->dialogs.last().text, QStringLiteral("帐套初始化成功！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
    }

    void everythingLeavesTheDefaultRows()
    {
        // Employees are compared by code as well as by count, so replacing one with another would
        // be noticed.
        const QStringList employees = codes(QStringLiteral("BM_YG"));
        const QMap<QString, int> kept = keptCounts();
        f->dialogs.answers << Answer::Yes << Answer::No;

        const QList<ListedStatement> done =
            AccountSetInitialization(f->dm()).run(Scope::Everything, f->dialogs);

        // Four statements more than the documents scope runs.
        QCOMPARE(done.size(), 25);
        for (const ListedStatement& s : done)
            QVERIFY2(s.ticked, qPrintable(s.sql + QStringLiteral(": ") + s.error));
        // The studio started with several members, so this shows the others were removed and that
        // 999 is present at the end.
        QCOMPARE(codes(QStringLiteral("BM_KH")), QStringList{QStringLiteral("999")});
        QCOMPARE(codes(QStringLiteral("BM_GHS")), QStringList{QStringLiteral("001")});
        // No WHERE is needed, since the table was just shown to hold a single row.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT MC FROM BM_KH")).toString(),
                 QStringLiteral("普通客户"));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT MC FROM BM_GHS")).toString(),
                 QStringLiteral("通用供货商"));
        QCOMPARE(count(QStringLiteral("BM_SP")), 0);
        QCOMPARE(count(QStringLiteral("BM_SPLB")), 0);
        for (const char* t : kDocumentTables)
            QCOMPARE(count(QLatin1String(t)), 0);
        QCOMPARE(codes(QStringLiteral("BM_YG")), employees);
        QCOMPARE(keptCounts(), kept);
        // The closing text differs from the one for the documents scope, which also says that it
        // succeeded.
        QCOMPARE(f->dialogs.last().text, QStringLiteral("帐套初始化！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
    }

    // Each row stops the run at a different question: the first at the confirmation, the second
    // after a Yes, at the backup question.
    void refusalsDeleteNothing_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::newRow("confirmation refused") << QList<Answer>{Answer::No};
        QTest::newRow("backup question cancelled") << QList<Answer>{Answer::Yes, Answer::Cancel};
    }
    void refusalsDeleteNothing()
    {
        QFETCH(QList<Answer>, answers);
        const int orders = count(QStringLiteral("XSD_ZB"));
        for (Scope scope : {Scope::Documents, Scope::Everything}) {
            // Assigned, not appended, so each scope starts with exactly the answers of this row.
            f->dialogs.answers = answers;
            // An empty result means that no statement was run.
            QVERIFY(AccountSetInitialization(f->dm()).run(scope, f->dialogs).isEmpty());
            QCOMPARE(count(QStringLiteral("XSD_ZB")), orders);
        }
        // The confirmation names what goes and defaults to No.
        QVERIFY(f->dialogs.entries.first().text.contains(QStringLiteral("照相取件单")));
        // The recorded dialogs pile up over both scopes, so first() is the confirmation of the
        // documents run.
        QCOMPARE(f->dialogs.preferredAnswers.first(), std::optional<Answer>(Answer::No));
    }

    void backupIsOfferedFirst()
    {
        f->dialogs.answers << Answer::Yes << Answer::Yes;
        AccountSetInitialization(f->dm()).run(Scope::Documents, f->dialogs);

        // Index 1 is the second question, the backup, which prefers Yes where the confirmation
        // prefers No. If it had not been asked, value(1) would give an empty optional and the
        // comparison would fail.
        QCOMPARE(f->dialogs.preferredAnswers.value(1), std::optional<Answer>(Answer::Yes));
        const QString copy =
            QDir(Backup(f->dm()).fallbackFolder()).filePath(QStringLiteral("20241118.bak"));
        QVERIFY(QFileInfo(copy).isFile());
        QVERIFY(QFileInfo(copy).size() > 0);
        // The copy does not replace the run: the orders are still deleted after it.
        QCOMPARE(count(QStringLiteral("XSD_ZB")), 0);
    }

    void failedBackupStopsTheRun()
    {
        // A folder in the copy's place: the copy cannot be written.
        const QString blocked =
            QDir(Backup(f->dm()).fallbackFolder()).filePath(QStringLiteral("20241118.bak"));
        // mkpath creates the .bak path itself as a folder, with another inside it. Being
        // non-empty, it cannot be removed by a plain delete to make room for the copy.
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
        const int orders = count(QStringLiteral("XSD_ZB"));
        f->dialogs.answers << Answer::Yes << Answer::Yes;

        // The confirmation was given, yet a failed copy must end the run before its first
        // statement.
        QVERIFY(AccountSetInitialization(f->dm()).run(Scope::Documents, f->dialogs).isEmpty());

        QCOMPARE(count(QStringLiteral("XSD_ZB")), orders);
        // Only the start is compared, because the reason that follows depends on the failure.
        QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("备份失败，没有初始化！原因：")));
    }

    void aFailingStatementIsShownAndTheRunGoesOn()
    {
        // With its table gone, the statement for SRD_ZB must fail while the others can still work.
        f->store().exec(QStringLiteral("DROP TABLE SRD_ZB"));
        f->dialogs.answers << Answer::Yes << Answer::No;

        const QList<ListedStatement> done =
            AccountSetInitialization(f->dm()).run(Scope::Documents, f->dialogs);

        int failed = 0;
        for (const ListedStatement& s : done) {
            if (s.sql.contains(QStringLiteral("SRD_ZB"))) {
                QVERIFY(!s.ticked);
                QVERIFY(!s.error.isEmpty());
                ++failed;
            } else {
                QVERIFY2(s.ticked, qPrintable(s.sql));
            }
        }
        // Without this count the test could pass with no statement for SRD_ZB in the list at all.
        QCOMPARE(failed, 1);
        QCOMPARE(count(QStringLiteral("PDD_ZB")), 0); // after the failing one
        // The closing message is the same as after a run without failures; the failure is carried
        // by the returned list.
        QCOMPARE(f->dialogs.last().text, QStringLiteral("帐套初始化成功！"));
    }
};

// The class takes the engine in its constructor, so it is registered with the store macro, not the
// plain one.
QINGHE_STORE_TEST(InitializationTest)

#include "tst_initialization.moc"
