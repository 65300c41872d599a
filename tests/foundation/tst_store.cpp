// The prepared store on both engines: every table and column, the keys,
// letter case, lengths, stored order and transactions; the statements kept
// prepared and the rows streamed from the engine.
#include "foundation/decimal.h"
#include "foundation/row_stream.h"
#include "foundation/schema.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QTest>
#include <optional>

// The engine is a constructor argument, so the same tests can run on each one. Where the engines
// differ, a test asks m_engine. Each test gets its own fixture, and the row counts below rely on
// starting from the prepared rows alone.
class StoreTest : public QObject
{
    Q_OBJECT
public:
    explicit StoreTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // A null or non-numeric result becomes 0, so use it for statements that return a number, such
    // as COUNT(*).
    int count(const QString& sql, const QVariantList& params = {})
    {
        return f->store().scalar(sql, params).toInt();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void everyTableHasItsColumns()
    {
        for (const TableDef& table : schema::tables()) {
            // The condition is never true, so no row comes back, but the engine still has to
            // resolve the table and every column named in the definition. One missing column makes
            // the statement fail.
            const QString sql =
                QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                    .arg(table.columnNames().join(QStringLiteral(", ")), table.name);
            try {
                f->store().exec(sql);
            } catch (const StoreError& e) {
                // Names the table in the failure, since the engine's message alone may not say
                // which definition was being checked.
                QFAIL(qPrintable(table.name + QStringLiteral(": ") + e.message()));
            }
        }
    }

    void preparedRows()
    {
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT DLMC FROM BM_YG WHERE BM = '000'")).toString(),
            QStringLiteral("sa"));
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_KH WHERE BM = '999'")).toString(),
            QStringLiteral("普通客户"));
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_GHS WHERE BM = '001'")).toString(),
            QStringLiteral("通用供货商"));
        const auto company = f->store().firstRow(QStringLiteral("SELECT * FROM BM_GSXX"));
        QVERIFY(company);
        // The company row has to carry usable numbers from the start. The amounts go through
        // Decimal because the engines may hand them over in different types.
        QCOMPARE(company->value(QStringLiteral("QXTS")).toInt(), 7);
        QCOMPARE(Decimal::fromVariant(company->value(QStringLiteral("XJF"))), Decimal::fromInt(1));
        QCOMPARE(Decimal::fromVariant(company->value(QStringLiteral("TZK"))), Decimal::fromInt(1));
        QCOMPARE(company->value(QStringLiteral("MR_KH")).toString(), QStringLiteral("999"));
        QCOMPARE(company->value(QStringLiteral("MR_GHSMC")).toString(),
                 QStringLiteral("通用供货商"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_GSXX")), 1);
        const QStringList codes{
            "xsd",      "XSD_L",    "XSD_Y",    "XSD_Q",     "xtd",      "rkd",    "thd",
            "pdd",      "skd",      "fkd",      "srd",       "zcd",      "czd",    "djf",
            "TXM",      "kc_kcdtb", "bb_xsd",   "bb_xsd_HZ", "bb_xsdmx", "bb_yyd", "bb_xtd",
            "bb_xtdmx", "bb_rkd",   "bb_rkdmx", "bb_thd",    "bb_thdmx", "bb_pdd", "bb_skd",
            "bb_skdmx", "bb_fkd",   "bb_fkdmx", "bb_srd",    "bb_zcd",   "bb_czd", "bb_djf"};
        // Exactly one entry per code, with MC and DZ both filled in. Comparing with 1 also catches
        // a code that was entered twice.
        for (const QString& code : codes)
            QVERIFY2(count(QStringLiteral(
                               "SELECT COUNT(*) FROM GG_DJ WHERE DM = ? AND MC <> '' AND DZ <> ''"),
                           {code}) == 1,
                     qPrintable(code));
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM GG_XTB WHERE MC = 'XSD_ZB'")) == 1);
    }

    void duplicateCodeFailsTheWholeSave_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("duplicate");
        QTest::newRow("same code") << "001"
                                   << "001";
        QTest::newRow("letter case") << "ab01"
                                     << "AB01";
    }
    // A first row takes the code, then a transaction adds a good row and one with the taken code.
    // The second insert throws, commit() is never reached, and the Transaction rolls back as it
    // goes out of scope, taking the good row 0500 with it.
    void duplicateCodeFailsTheWholeSave()
    {
        QFETCH(QString, existing);
        QFETCH(QString, duplicate);
        Store& store = f->store();
        store.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES (?, ?)"),
                      {existing, QStringLiteral("甲")});
        bool failed = false;
        try {
            Transaction tx(store);
            store.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES ('0500', '乙')"));
            store.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES (?, '丙')"),
                          {duplicate});
            tx.commit();
        } catch (const StoreError&) {
            failed = true;
        }
        QVERIFY(failed);
        // Nothing of the failed save was written.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE BM = '0500'")), 0);
        // The two rows left are the prepared customer 999 and the one inserted before the
        // transaction.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_KH")), 2);
    }

    // Codes are text, so 01 and 1 are two keys. A numeric comparison anywhere would refuse the
    // second insert or find the wrong name.
    void leadingZerosMakeDifferentCodes()
    {
        Store& store = f->store();
        store.execute(QStringLiteral("INSERT INTO BM_SPLB (BM, MC) VALUES ('01', '一')"));
        store.execute(QStringLiteral("INSERT INTO BM_SPLB (BM, MC) VALUES ('1', '二')"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_SPLB")), 2);
        QCOMPARE(store
                     .scalar(QStringLiteral("SELECT MC FROM BM_SPLB WHERE BM = ?"),
                             {QStringLiteral("1")})
                     .toString(),
                 QStringLiteral("二"));
    }

    void filtersIgnoreLetterCase()
    {
        Store& store = f->store();
        store.execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, JP) VALUES ('0001', '张三', 'ZS')"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE JP LIKE ?"),
                       {QStringLiteral("%zs%")}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE JP = ?"),
                       {QStringLiteral("zs")}),
                 1);
        // The prepared entry is looked up in capitals here, while the list in preparedRows() asks
        // for it as "xsd".
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GG_DJ WHERE DM = ?"),
                       {QStringLiteral("XSD")}),
                 1);
    }

    // The limit counts characters, not bytes: fifty of these take 150 bytes in UTF-8 and must fit,
    // while the fifty-first character is refused with an error and not cut off.
    void textsAreHeldToTheirLength()
    {
        Store& store = f->store();
        store.execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES (?, ?)"),
                      {QStringLiteral("01"), QString(50, u'字')});
        QVERIFY_THROWS_EXCEPTION(
            StoreError, store.execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES (?, ?)"),
                                      {QStringLiteral("02"), QString(51, u'字')}));
    }

    void linesComeBackInStoredOrder()
    {
        Store& store = f->store();
        // Neither rising nor falling, so neither sort direction on the code could give this order
        // by chance.
        const QStringList codes{"9", "3", "7", "1", "5"};
        for (const QString& code : codes)
            store.execute(QStringLiteral("INSERT INTO RKD_MX (ID, SPBM, SL) VALUES ('D1', ?, 1)"),
                          {code});
        // A line of another document, added last, which the query for D1 has to leave out.
        store.execute(QStringLiteral("INSERT INTO RKD_MX (ID, SPBM, SL) VALUES ('D0', 'x', 1)"));
        // Without ORDER BY an engine may return rows in any order. The line key is what preserves
        // the order of insertion.
        QSqlQuery q = store.exec(
            QStringLiteral("SELECT SPBM FROM RKD_MX WHERE ID = ? ORDER BY %1").arg(schema::lineKey),
            {QStringLiteral("D1")});
        QStringList read;
        while (q.next())
            read << q.value(0).toString();
        QCOMPARE(read, codes);
    }

    void decimalsRoundTripExactly_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("cents") << "12345678.91";
        QTest::newRow("negative") << "-0.01";
        QTest::newRow("large") << "99999999999.99";
        QTest::newRow("zero") << "0";
    }
    // Adds 0.1 and 0.2 in two separate updates, each rounded to two places by the engine. From 0
    // the steps are 0.1 and 0.3; a binary sum would be slightly off 0.3, and the rounding removes
    // that. From -0.01 the result is 0.29.
    void decimalsRoundTripExactly()
    {
        QFETCH(QString, value);
        const Decimal d = *Decimal::parse(value);
        Store& store = f->store();
        store.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, ZHYE) VALUES ('0001', 'x', ?)"),
                      {dbValue(d)});
        store.execute(
            QStringLiteral("UPDATE BM_KH SET ZHYE = ROUND(ZHYE + ?, 2) WHERE BM = '0001'"),
            {dbValue(*Decimal::parse(QStringLiteral("0.1")))});
        store.execute(
            QStringLiteral("UPDATE BM_KH SET ZHYE = ROUND(ZHYE + ?, 2) WHERE BM = '0001'"),
            {dbValue(*Decimal::parse(QStringLiteral("0.2")))});
        const Decimal back = Decimal::fromVariant(
            store.scalar(QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = '0001'")));
        // Compared as Decimal, so the expected sum is exact and needs no tolerance.
        QCOMPARE(back, d + *Decimal::parse(QStringLiteral("0.3")));
        // A decimal parameter compares with computed numbers as a number.
        QCOMPARE(
            count(QStringLiteral(
                      "SELECT COUNT(*) FROM BM_KH WHERE BM = '0001' AND COALESCE(ZHYE, 0) >= ?"),
                  {dbValue(d)}),
            1);
    }

    // An inner transaction that ends without commit marks the whole nest as failed. The outer
    // commit() must then throw and not keep half of the work, so row 01 is lost along with row 02.
    void nestedTransactionRollbackDoomsTheOuterOne()
    {
        Store& store = f->store();
        bool failed = false;
        try {
            Transaction outer(store);
            store.execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES ('01', 'a')"));
            {
                Transaction inner(store);
                store.execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES ('02', 'b')"));
            } // left without commit
            // Has to throw. If it returned normally, failed would stay false and the check below
            // would catch it.
            outer.commit();
        } catch (const StoreError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_XM")), 0);
        // The connection is usable afterwards.
        Transaction again(store);
        store.execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES ('03', 'c')"));
        again.commit();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_XM")), 1);
    }

    // A wait for what another connection holds ends at the store's limit, as
    // a failure that says so; the limit is kept when the store is opened again.
    void lockWaitsEndAtTheLimit()
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES ('01', 'a')"));
        Store other;
        // Opened from the specification of the fixture's store, so both connections work on the
        // same data and can block each other.
        other.open(f->store().openedSpec());
        other.setLockWait(250);
        other.close();
        other.open(f->store().openedSpec());
        QCOMPARE(other.lockWait(), 250);

        Transaction holding(f->store());
        // Takes the lock and keeps it, because the transaction stays open until holding.commit()
        // below.
        f->store().execute(QStringLiteral("UPDATE BM_XM SET MC = 'b' WHERE BM = '01'"));
        QElapsedTimer waited;
        waited.start();
        // Holds a copy of the exception, so it can still be examined after the catch block has
        // ended.
        std::optional<StoreError> failure;
        try {
            Transaction tx(other);
            other.execute(QStringLiteral("UPDATE BM_XM SET MC = 'c' WHERE BM = '01'"));
            tx.commit();
        } catch (const StoreError& e) {
            failure = e;
        }
        QVERIFY(failure);
        QVERIFY2(failure->isLockTimeout(), qPrintable(failure->message()));
        // The lower bound proves that the call did wait, with 50 ms of slack below the limit. The
        // upper bound leaves room for a slow machine but still fails if the limit is ignored for
        // long.
        QVERIFY(waited.elapsed() >= 200);
        QVERIFY(waited.elapsed() < 3000);
        // Frees the lock first, so that the next failure cannot come from waiting.
        holding.commit();
        // Another failure is not a lock wait.
        try {
            other.execute(QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1"));
            QFAIL("the statement ran");
        } catch (const StoreError& e) {
            QVERIFY(!e.isLockTimeout());
        }
    }

    void aStatementRunAgainIsPreparedOnce()
    {
        // A separate store, so statements the fixture has already prepared do not fill its cache
        // during the count.
        Store store;
        store.open(f->store().openedSpec());
        const QString insert = QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES (?, ?)");
        const int before = store.statements().size();
        // The code is padded to two digits, giving 00 to 19. The text of the statement stays the
        // same and only the parameters change, which is why one kept statement serves all twenty
        // runs.
        for (int i = 0; i < 20; ++i)
            store.execute(insert, {QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("项目%1").arg(i)});
        // Checked before the SELECT statements below, since those are kept as well and would raise
        // the number.
        QCOMPARE(store.statements().size(), before + 1);
        QCOMPARE(store
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_XM WHERE MC LIKE ?"),
                             {QStringLiteral("项目%")})
                     .toInt(),
                 20);
        // The kept statement takes new values each time.
        QCOMPARE(
            store.scalar(QStringLiteral("SELECT MC FROM BM_XM WHERE BM = ?"), {"07"}).toString(),
            QStringLiteral("项目7"));
        QCOMPARE(
            store.scalar(QStringLiteral("SELECT MC FROM BM_XM WHERE BM = ?"), {"13"}).toString(),
            QStringLiteral("项目13"));
    }

    // The number is written into the SQL itself, so each pass is a new statement. Ten more than
    // the capacity force older ones out, and each result must still be right. Opening the store
    // again starts with an empty cache, because prepared statements belong to the connection they
    // were made on.
    void keptStatementsAreBoundedAndGoWhenTheStoreOpensAgain()
    {
        Store store;
        store.open(f->store().openedSpec());
        const int capacity = store.statements().capacity();
        for (int i = 0; i < capacity + 10; ++i)
            QCOMPARE(store
                         .scalar(QStringLiteral("SELECT %1 FROM BM_YG WHERE BM = ?").arg(i),
                                 {QStringLiteral("000")})
                         .toInt(),
                     i);
        QCOMPARE(store.statements().size(), capacity);
        store.open(store.openedSpec());
        QCOMPARE(store.statements().size(), 0);
        QCOMPARE(
            store.scalar(QStringLiteral("SELECT DLMC FROM BM_YG WHERE BM = ?"), {"000"}).toString(),
            QStringLiteral("sa"));
    }

    // A kept SELECT * must not go on reading the table's old shape.
    void aKeptStatementSeesATableThatChangedShape()
    {
        Store& store = f->store();
        store.exec(QStringLiteral("CREATE TABLE T_SHAPE (A INTEGER)"));
        store.execute(QStringLiteral("INSERT INTO T_SHAPE (A) VALUES (?)"), {1});
        // The same SQL text is used before and after the change, so the second call would meet the
        // statement kept from the first.
        QCOMPARE(store.firstRow(QStringLiteral("SELECT * FROM T_SHAPE WHERE A = ?"), {1})->count(),
                 1);
        // Goes through the same store, which therefore has the chance to notice that the table has
        // changed.
        store.exec(QStringLiteral("ALTER TABLE T_SHAPE ADD COLUMN B INTEGER"));
        // Two columns are expected. A statement prepared for the old table could still answer with
        // one.
        const auto row = store.firstRow(QStringLiteral("SELECT * FROM T_SHAPE WHERE A = ?"), {1});
        QVERIFY(row);
        QCOMPARE(row->count(), 2);
    }

    // The failing call and the ones around it share one SQL text and so one kept statement. The
    // error must leave that statement fit to run again with new values.
    void aFailedStatementReportsAndTheNextRunsAgain()
    {
        Store& store = f->store();
        const QString insert = QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES (?, ?)");
        store.execute(insert, {"01", "a"});
        bool failed = false;
        try {
            // Breaks the key on BM while the statement itself is valid, so the failure comes when
            // it runs.
            store.execute(insert, {"01", "b"}); // the code is taken
        } catch (const StoreError& e) {
            failed = !e.message().isEmpty();
        }
        QVERIFY(failed);
        store.execute(insert, {"02", "b"});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_XM")), 2);
    }

    // Another statement in the middle of a streamed result loses none of its rows.
    void aStreamKeepsItsRowsWhileOtherStatementsRun()
    {
        Store& store = f->store();
        {
            // One transaction for all 3000 rows spares a commit for each insert. It ends with its
            // block, before the stream is opened.
            Transaction tx(store);
            for (int i = 0; i < 3000; ++i)
                store.execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES (?, ?)"),
                              {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                               QStringLiteral("项目%1").arg(i)});
            tx.commit();
        }
        auto stream = store.openStream(
            QStringLiteral("SELECT BM, MC FROM BM_XM WHERE BM >= ? ORDER BY BM"), {"0000"});
        // Column names are matched without regard to letter case: the query says MC.
        QCOMPARE(stream->columnIndex(QStringLiteral("mc")), 1);
        int read = 0;
        QString last;
        while (stream->next()) {
            // The stream stands on its eleventh row here. The count, the update and the commit all
            // run on the same connection while most rows are still to come.
            if (read == 10) {
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_XM")), 3000);
                Transaction tx(store);
                // Changes 0005, a row already read, so the expected texts of the remaining rows do
                // not depend on whether a running stream sees the change.
                store.execute(QStringLiteral("UPDATE BM_XM SET MC = ? WHERE BM = ?"),
                              {QStringLiteral("改"), QStringLiteral("0005")});
                tx.commit();
            }
            last = QString::fromUtf8(stream->bytes(1));
            ++read;
        }
        QCOMPARE(read, 3000);
        // The last row carries its original text, so the stream went through to the end in order.
        QCOMPARE(last, QStringLiteral("项目2999"));
        QCOMPARE(
            store.scalar(QStringLiteral("SELECT MC FROM BM_XM WHERE BM = ?"), {"0005"}).toString(),
            QStringLiteral("改"));
    }

    // Reads one row both ways, by stream and by the ordinary query. The second query runs while
    // the stream still stands on the row, so the stream's values must survive it.
    void aStreamGivesTheValuesAsTheDriverWould()
    {
        Store& store = f->store();
        store.execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, ZHYE, RQ, TSJ) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("0001"), QStringLiteral("张三"), dbValue(*Decimal::parse(u"12.5")),
             QDate(2024, 11, 18), true});
        const QString sql =
            QStringLiteral("SELECT BM, MC, QQ, ZHYE, RQ, TSJ FROM BM_KH WHERE BM = ?");
        auto stream = store.openStream(sql, {QStringLiteral("0001")});
        QVERIFY(stream->next());
        const auto driver = store.firstRow(sql, {QStringLiteral("0001")});
        QVERIFY(driver);
        QCOMPARE(stream->variant(0).toString(), QStringLiteral("0001"));
        QCOMPARE(stream->variant(1).toString(), QStringLiteral("张三"));
        // QQ is left out of the insert, so it has to arrive as null and not as an empty text.
        QCOMPARE(stream->kind(2), RowStream::Kind::Null);
        QCOMPARE(Decimal::fromVariant(stream->variant(3)), *Decimal::parse(u"12.5"));
        QCOMPARE(Decimal::fromVariant(stream->variant(3)), Decimal::fromVariant(driver->value(3)));
        // Only the ten characters of the day are compared, because the text may carry a time
        // behind it.
        QCOMPARE(stream->variant(4).toString().left(10), driver->value(4).toString().left(10));
        QCOMPARE(stream->variant(5).toBool(), driver->value(5).toBool());
        QVERIFY(!stream->next());
    }

    // Numbers are read as numbers and days as days, without their text; the
    // value is the one the text would give, on the engine's own results
    // (SQLite keeps money as a real, so sums and quotients carry binary noise).
    void aStreamReadsNumbersInTheirStoredTypesAsTheirTextWouldRead_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("a sum with binary noise") << QStringLiteral("0.1 + 0.2");
        QTest::newRow("a third") << QStringLiteral("1.0 / 3");
        // Lies halfway between 2.0000 and 2.0001. Both ways of reading have to round it alike, and
        // the next row asks the same below zero.
        QTest::newRow("half of a unit") << QStringLiteral("2.00005");
        QTest::newRow("negative half of a unit") << QStringLiteral("-0.00005");
        QTest::newRow("four places") << QStringLiteral("123456789.1234");
        QTest::newRow("beyond a billion") << QStringLiteral("12345678901.23");
        QTest::newRow("a large product") << QStringLiteral("98765432.1 * 1000.7");
        QTest::newRow("tiny") << QStringLiteral("0.000000001");
        QTest::newRow("cents") << QStringLiteral("-1999.99");
        QTest::newRow("whole") << QStringLiteral("7");
        QTest::newRow("a whole real") << QStringLiteral("7.0 * 3");
    }
    // The expression becomes part of the SQL, so the engine computes it and the stream reads a
    // true result type. decimal() must give a value, and it must equal the one obtained by way of
    // variant().
    void aStreamReadsNumbersInTheirStoredTypesAsTheirTextWouldRead()
    {
        QFETCH(QString, expression);
        auto stream = f->store().openStream(QStringLiteral("SELECT %1 AS V").arg(expression));
        QVERIFY(stream->next());
        const std::optional<Decimal> read = stream->decimal(0);
        QVERIFY(read);
        QCOMPARE(*read, Decimal::fromVariant(stream->variant(0)));
        QVERIFY(!stream->next());
    }

    // Checks that isoDate() either agrees with the text of the value or declines. A real day, a
    // missing one and, on SQLite, texts of several shapes are read in one pass.
    void aStreamReadsDaysWithoutParsingTheirText()
    {
        Store& store = f->store();
        store.execute(QStringLiteral("INSERT INTO BM_KH (BM, RQ) VALUES (?, ?)"),
                      {QStringLiteral("0001"), QDate(2024, 2, 29)});
        store.execute(QStringLiteral("INSERT INTO BM_KH (BM) VALUES (?)"),
                      {QStringLiteral("0002")});
        QStringList texts;
        if (m_engine == testsupport::Engine::Sqlite) // only SQLite keeps any text in a date
            texts = {QStringLiteral("2024-11-18 10:30:00"), QStringLiteral("2023-02-29"),
                     QStringLiteral("2024-1-05"), QStringLiteral("今天"), QStringLiteral("")};
        // These rows get the codes 10 to 14, which keeps them apart from 0001 and 0002.
        for (int i = 0; i < texts.size(); ++i)
            store.execute(QStringLiteral("INSERT INTO BM_KH (BM, RQ) VALUES (?, ?)"),
                          {QStringLiteral("1%1").arg(i), texts[i]});
        // Leaves out the prepared customer 999, so only the rows inserted here are counted.
        auto stream = store.openStream(QStringLiteral("SELECT BM, RQ FROM BM_KH WHERE BM <> ? "
                                                      "ORDER BY BM"),
                                       {QStringLiteral("999")});
        int rows = 0;
        while (stream->next()) {
            ++rows;
            const QString code = QString::fromUtf8(stream->bytes(0));
            const std::optional<QDate> day = stream->isoDate(1);
            if (code == QLatin1String("0002")) {
                QCOMPARE(stream->kind(1), RowStream::Kind::Null);
                continue;
            }
            if (code == QLatin1String("0001")) {
                QVERIFY(day);
                QCOMPARE(*day, QDate(2024, 2, 29));
                continue;
            }
            // A text that is no day in that form goes through variant().
            const QDate asText =
                QDate::fromString(stream->variant(1).toString().left(10), Qt::ISODate);
            // If isoDate() gave a day, it must match the text. If it gave none, the text must be
            // no valid day or be shorter than ten characters, as "2024-1-05" is with nine.
            if (day)
                QCOMPARE(*day, asText);
            else
                QVERIFY2(!asText.isValid() || stream->variant(1).toString().size() < 10,
                         qPrintable(code));
        }
        // Seven rows on SQLite, and two on the other engine, where the list of texts stays empty.
        QCOMPARE(rows, 2 + texts.size());
    }

    // Several lists may read at once, and other statements between their
    // rows; each list still gets every row in order.
    void listsReadAtOnceBesideOtherStatementsKeepEveryRow()
    {
        Store& store = f->store();
        {
            Transaction tx(store);
            for (int i = 0; i < 2500; ++i)
                store.execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES (?, ?)"),
                              {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                               QStringLiteral("项目%1").arg(i)});
            tx.commit();
        }
        const QString sql = QStringLiteral("SELECT BM, MC FROM BM_XM WHERE BM >= ? ORDER BY BM");
        auto first = store.openStream(sql, {QStringLiteral("0000")}, 10);
        auto second = store.openStream(sql, {QStringLiteral("1000")}, 10);
        int read = 0, readSecond = 0;
        QString last, lastSecond;
        // Advances both lists in step until both are finished. The second ends 1000 rows earlier,
        // so its next() is called again after the end and must go on returning false.
        for (;;) {
            const bool one = first->next();
            const bool two = second->next();
            if (!one && !two)
                break;
            if (one) {
                last = QString::fromUtf8(first->bytes(0));
                ++read;
            }
            if (two) {
                lastSecond = QString::fromUtf8(second->bytes(0));
                ++readSecond;
            }
            // True on one pass only, since the first list gives a row each time until its end. At
            // that point the second has given 1200 of its 1500 rows, so both are still being read.
            if (read == 1200)
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_XM")), 2500);
        }
        QCOMPARE(read, 2500);
        // The second list starts at 1000 and runs to 2499.
        QCOMPARE(readSecond, 1500);
        QCOMPARE(last, QStringLiteral("2499"));
        QCOMPARE(lastSecond, QStringLiteral("2499"));
        // The connection is free for transactions again.
        Transaction tx(store);
        // Removes 2000 to 2499, which is 500 rows, and leaves 2000.
        store.execute(QStringLiteral("DELETE FROM BM_XM WHERE BM >= ?"), {QStringLiteral("2000")});
        tx.commit();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_XM")), 2000);
    }

    // On PostgreSQL a list reads through a cursor: one closed after its first
    // rows leaves the server nothing of the rest to compute or send.
    void aListClosedEarlyLeavesTheRestOfItsStatementUndone()
    {
        if (m_engine != testsupport::Engine::Postgresql)
            QSKIP("SQLite computes a row only when it is stepped to");
        Store& store = f->store();
        // nextval() moves the sequence on for every row the server computes, so its last value
        // tells how much of the two million was really done.
        store.exec(QStringLiteral("CREATE SEQUENCE ROWS_MADE"));
        {
            // The stream is closed when this block ends, after ten rows.
            auto stream = store.openStream(
                QStringLiteral("SELECT nextval('rows_made') AS N FROM generate_series(1, 2000000)"),
                {}, 10);
            for (int i = 0; i < 10; ++i)
                QVERIFY(stream->next());
        }
        // Ten rows were read; the limit of 100 allows for some fetched ahead but not for the whole
        // result.
        QVERIFY(store.scalar(QStringLiteral("SELECT last_value FROM rows_made")).toLongLong() <
                100);
        // Inside a transaction too, which the closed list leaves usable.
        Transaction tx(store);
        {
            auto stream = store.openStream(
                QStringLiteral("SELECT nextval('rows_made') AS N FROM generate_series(1, 2000000)"),
                {}, 10);
            QVERIFY(stream->next());
        }
        // The sequence goes on from the first part, so the limit is higher here. The query runs in
        // the still open transaction, which PostgreSQL would refuse if closing the list had caused
        // an error in it.
        QVERIFY(store.scalar(QStringLiteral("SELECT last_value FROM rows_made")).toLongLong() <
                200);
        store.execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES (?, ?)"),
                      {QStringLiteral("9999"), QStringLiteral("后来")});
        tx.commit();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BM_XM WHERE BM = '9999'")), 1);
    }

    // Two failures. A statement that names an unknown column is refused as soon as the stream is
    // opened, and a stream whose store has been closed throws on its next step.
    void aStreamEndsWithTheStoreAndAFailingOneSaysWhy()
    {
        bool refused = false;
        try {
            f->store().openStream(QStringLiteral("SELECT NOPE FROM BM_KH"));
        } catch (const StoreError& e) {
            refused = !e.message().isEmpty();
        }
        QVERIFY(refused);

        // A store of its own, so closing it does not disturb the fixture.
        Store store;
        store.open(f->store().openedSpec());
        auto stream = store.openStream(QStringLiteral("SELECT BM FROM BM_YG"));
        // The stream is still open and has not been read yet. It must notice that its connection
        // is gone.
        store.close();
        bool ended = false;
        try {
            stream->next();
        } catch (const StoreError& e) {
            // The exact text matters: the stream has to report the closed connection and not some
            // other error of the engine.
            ended = e.message() == QStringLiteral("数据库没有连接");
        }
        QVERIFY(ended);
    }
};

QINGHE_STORE_TEST(StoreTest)
#include "tst_store.moc"
