// The account-set upgrade on a data file of the oldest tables it implies,
// on both engines; and its window's hidden script.
#include "foundation/schema.h"
#include "maintenance/account_set_upgrade.h"
#include "maintenance/ui/tztsj.h"
#include "support/second_workstation.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// What the upgrade adds: the columns of older files, and three whole tables.
const QList<QPair<QString, QStringList>>& addedColumns()
{
    // Each pair names a table and the columns that makeOldestStore takes out of it. The list has
    // to match the upgrade script both ways: a column listed here that the script doesn't add is
    // missed by the column check of upgradesTheOldestStore, and one the script adds but the list
    // lacks is in the store already, so its ALTER stays unticked and fails the same test.
    static const QList<QPair<QString, QStringList>> added{
        {QStringLiteral("XSD_ZB"),
         {QStringLiteral("SK"), QStringLiteral("ZL"), QStringLiteral("WC"),
          QStringLiteral("YYSK_FS"), QStringLiteral("SS_FS"), QStringLiteral("QXSK_FS"),
          QStringLiteral("SJ")}},
        {QStringLiteral("BM_GSXX"), {QStringLiteral("TZK")}},
        {QStringLiteral("CZD_ZB"),
         {QStringLiteral("KHBM"), QStringLiteral("ZSJF"), QStringLiteral("ZDR")}},
        {QStringLiteral("SRD_ZB"), {QStringLiteral("ZDR")}},
        {QStringLiteral("ZCD_ZB"), {QStringLiteral("ZDR")}},
        {QStringLiteral("XTD_ZB"), {QStringLiteral("SJ")}},
        {QStringLiteral("BM_KH"),
         {QStringLiteral("HQ"), QStringLiteral("KH"), QStringLiteral("QTDH"),
          QStringLiteral("JSRBM"), QStringLiteral("JSRJF"), QStringLiteral("QF")}},
        {QStringLiteral("BM_YG"), {QStringLiteral("ZW")}},
        {QStringLiteral("BM_SP"), {QStringLiteral("TP"), QStringLiteral("JFGZ")}},
        {QStringLiteral("BM_SPLB"), {QStringLiteral("JFGZ")}},
        {QStringLiteral("XSD_MX"), {QStringLiteral("JFGZ"), QStringLiteral("MXJF")}},
        {QStringLiteral("XTD_MX"), {QStringLiteral("JFGZ"), QStringLiteral("MXJF")}},
    };
    return added;
}
// Tables that makeOldestStore drops and does not create again, so the upgrade has to create them
// from nothing, indexes included.
const QStringList addedTables{QStringLiteral("JF_XG"), QStringLiteral("GG_XZ"),
                              QStringLiteral("BM_TXM"), QStringLiteral("GG_RZ"),
                              QStringLiteral("GG_JB")};

// Gives the column names the database itself reports, not those of the definition, in upper case:
// PostgreSQL folds unquoted names to lower case, while the definition writes them in capitals.
QSet<QString> storedColumns(Store& store, const QString& table)
{
    // The condition is never true, so no row is read, but the result still carries its columns.
    // This works on an empty table and on both engines without asking their catalogs.
    const QSqlRecord r =
        store.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).record();
    QSet<QString> names;
    for (int i = 0; i < r.count(); ++i)
        names.insert(r.fieldName(i).toUpper());
    return names;
}

} // namespace

// Runs the upgrade against a store cut back to its oldest form before each test. The engine comes
// in from outside, and shared() picks the branch wherever the two engines are expected to behave
// differently.
class AccountSetUpgradeTest : public QObject
{
    Q_OBJECT
public:
    explicit AccountSetUpgradeTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Made new by init and released by cleanup, so no test sees the tables or dialogs of another.
    // The upgrades, windows and second workstations are locals of the tests and are gone before
    // it.
    std::unique_ptr<StudioFixture> f;

    // Replaces the fixture's tables by those of the oldest release.
    void makeOldestStore()
    {
        Store& s = f->store();
        // All tables go before the first is made again. Their indexes go with them, which leaves
        // the index names free for the statements below.
        for (const TableDef& t : schema::tables())
            s.exec(QStringLiteral("DROP TABLE ") + t.name);
        // Takes a copy, because the columns and indexes are edited below. The definition from
        // schema::tables() has to stay whole, as the tests compare the upgraded store with it.
        for (TableDef t : schema::tables()) {
            if (addedTables.contains(t.name))
                continue;
            for (const auto& [table, columns] : addedColumns())
                if (table == t.name) {
                    // BM_SP, for example, loses TP and JFGZ here and keeps its other columns.
                    t.columns.removeIf(
                        [&](const ColumnDef& c) { return columns.contains(c.name); });
                    // An index goes as soon as one of its columns is gone, since it could not be
                    // created without it. The one on KH of BM_KH goes this way, and so does the
                    // one of XSD_ZB that contains YYSK_FS.
                    t.indexes.removeIf([&](const QStringList& index) {
                        for (const QString& c : index)
                            if (columns.contains(c))
                                return true;
                        return false;
                    });
                }
            // Older files kept a purchase return's repayment in whole yuan.
            if (t.name == QLatin1String("THD_ZB"))
                for (ColumnDef& c : t.columns)
                    if (c.name == QLatin1String("HK"))
                        c.type = ColumnType::Long;
            // Older files order their photo orders by date alone.
            for (QStringList& index : t.indexes)
                if (t.name == QLatin1String("XSD_ZB") &&
                    index == QStringList{QStringLiteral("RQ"), QStringLiteral("ID")})
                    index = QStringList{QStringLiteral("RQ")};
            // Comes after all the edits of t, so that the table and its indexes are made from the
            // cut-down copy.
            for (const QString& sql : schema::createStatements(t, s.engine()))
                s.exec(sql);
        }
        // These rows give the data statements something to work on. The template carries an old
        // name that the upgrade has to replace, and the customer is there before the column JSRJF
        // is.
        s.execute(QStringLiteral("INSERT INTO GG_DJ (DM, MC, DZ) VALUES (?, ?, ?)"),
                  {QStringLiteral("XSD"), QStringLiteral("销售单"), QStringLiteral("xsd.json")});
        s.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES (?, ?)"),
                  {QStringLiteral("999"), QStringLiteral("普通客户")});
        // A1 and A2 differ in SH, T against F, because the upgrade is to fill SS_RQ for the first
        // and leave it null for the second.
        s.execute(QStringLiteral("INSERT INTO XSD_ZB (ID, RQ, SH) VALUES (?, ?, ?)"),
                  {QStringLiteral("A1"), QDate(2020, 5, 6), QStringLiteral("T")});
        s.execute(QStringLiteral("INSERT INTO XSD_ZB (ID, RQ, SH) VALUES (?, ?, ?)"),
                  {QStringLiteral("A2"), QDate(2020, 5, 7), QStringLiteral("F")});
        s.execute(QStringLiteral("INSERT INTO BM_GSXX (GSMC) VALUES (?)"),
                  {QStringLiteral("旧店")});
        // Proves that the cutting worked. Were QF still there, the upgrade would have nothing to
        // add and the tests would not start from an old store.
        QVERIFY(!storedColumns(s, QStringLiteral("BM_KH")).contains(QStringLiteral("QF")));
    }
    bool shared() const { return m_engine == testsupport::Engine::Postgresql; }
    // On a database the workstations share the upgrade asks first.
    void answerTheQuestionOfASharedDatabase()
    {
        // Queues one Yes for one run, so it has to be called again before each further run. With
        // SQLite no question is expected, and nothing is queued.
        if (shared())
            f->dialogs.answers << UserDialogs::Answer::Yes;
    }
    bool hasIndex(const QString& name)
    {
        // PostgreSQL holds the name in lower case, hence lower(?), and current_schema() keeps an
        // index of the same name in another schema from counting. SQLite keeps the name as it was
        // written.
        return f->store()
                   .scalar(
                       f->store().engine() == StoreEngine::Postgresql
                           ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = "
                                            "lower(?) AND schemaname = current_schema()")
                           : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"),
                       {name})
                   .toInt() == 1;
    }
    // Returns the count and not just whether a row exists, so that a template inserted twice shows
    // as 2.
    int templateRows(const QString& code)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM GG_DJ WHERE DM = ?"), {code})
            .toInt();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        // The fixture has to be checked first, as makeOldestStore works on its store straight
        // away.
        QINGHE_REQUIRE_FIXTURE(f);
        makeOldestStore();
    }
    void cleanup() { f.reset(); }

    // Runs the unedited script once, then checks the result in three layers: the list of
    // statements that run() returns, the tables and indexes in the store, and the rows that the
    // data statements changed or added.
    void upgradesTheOldestStore()
    {
        AccountSetUpgrade upgrade(f->dm());
        answerTheQuestionOfASharedDatabase();
        const QList<ListedStatement> done = upgrade.run(upgrade.script(), f->dialogs);

        for (const ListedStatement& s : done) {
            // A tick marks a statement that was carried out, so a remark or an empty line must not
            // have one. Of the real statements only a CREATE INDEX may go without, and then it
            // must be marked as already there.
            if (s.isRemark() || s.isEmpty())
                QVERIFY(!s.ticked);
            else // the indexes an older file had already are left alone
                QVERIFY2(s.ticked ||
                             (s.alreadyThere && s.sql.startsWith(QLatin1String("CREATE INDEX"))),
                         qPrintable(s.sql + QStringLiteral(" → ") + s.error));
        }
        QVERIFY2(f->dialogs.texts() == QStringList{QStringLiteral("帐套升级成功！")},
                 qPrintable(f->dialogs.texts().join(u'\n')));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));

        // Every table now has every column of the definition.
        for (const TableDef& t : schema::tables()) {
            // Asks the database again for each table of the definition, the wholly new ones
            // included, so a column the script forgot is reported as table and column.
            const QSet<QString> have = storedColumns(f->store(), t.name);
            for (const ColumnDef& c : t.columns)
                QVERIFY2(have.contains(c.name), qPrintable(t.name + u'.' + c.name));
        }
        // The card number is looked up by an index again; the photo order
        // query reads its orders in date and number order from one; the
        // money reports read each payment stage from one.
        for (const QString& index :
             {QStringLiteral("IX_BM_KH_KH"), QStringLiteral("IX_XSD_ZB_RQ_ID"),
              QStringLiteral("IX_XSD_ZB_YYSK_RQ_YYSH_YYSK_FS_YYSK"),
              QStringLiteral("IX_XSD_ZB_SS_RQ_SH_SS_FS_SS"),
              QStringLiteral("IX_XSD_ZB_QXSK_RQ_QX_QXSK_FS_QXSK")}) {
            // These names are written out, so the test also fails if one of the indexes is taken
            // out of the definition. The loop below reads its names from there and could not
            // notice that.
            QVERIFY2(hasIndex(index), qPrintable(index));
        }
        // Every index of the tables, also those of columns that came later.
        for (const TableDef& t : schema::tables())
            for (const QStringList& index : t.indexes) {
                // Builds the name from the table and its columns in their order: BM_KH with KH
                // gives IX_BM_KH_KH, and XSD_ZB with RQ and ID gives IX_XSD_ZB_RQ_ID. Another
                // column order is another name.
                const QString name = QStringLiteral("IX_%1_%2").arg(t.name, index.join(u'_'));
                QVERIFY2(hasIndex(name), qPrintable(name));
            }
        // The data statements.
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT SS_RQ FROM XSD_ZB WHERE ID = 'A1'")).toDate(),
            QDate(2020, 5, 6));
        // A1 with SH = T got its own order date, 6 May 2020. A2 has SH = F and must stay without
        // one.
        QVERIFY(
            f->store().scalar(QStringLiteral("SELECT SS_RQ FROM XSD_ZB WHERE ID = 'A2'")).isNull());
        QCOMPARE(Decimal::fromVariant(f->store().scalar(QStringLiteral("SELECT JSRJF FROM BM_KH"))),
                 Decimal());
        // The row was stored as 销售单, so the upgrade has to rename a template that is already there
        // and not only insert new ones.
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM GG_DJ WHERE DM = 'XSD'")).toString(),
            QStringLiteral("照相单打印格式"));
        // The old store had the XSD template alone, so the script must have brought these, each
        // exactly once.
        for (const QString& code :
             {QStringLiteral("CZD"), QStringLiteral("XSD_L"), QStringLiteral("XSD_Y"),
              QStringLiteral("XSD_Q"), QStringLiteral("TXM"), QStringLiteral("bb_czd"),
              QStringLiteral("bb_djf"), QStringLiteral("jbjz")})
            QCOMPARE(templateRows(code), 1);
        // The default designs came with them.
        QVERIFY(QFile::exists(
            QDir(f->folder().printFormatFolder()).filePath(QStringLiteral("TXM.json"))));
        QVERIFY(QFile::exists(
            QDir(f->folder().printFormatFolder()).filePath(QStringLiteral("jbjz.json"))));
        // A return's repayment keeps its cents.
        f->store().execute(QStringLiteral("INSERT INTO THD_ZB (ID, RQ, HK) VALUES (?, ?, ?)"),
                           {QStringLiteral("T1"), QDate(2020, 5, 6), dbValue(*Decimal::parse(QStringLiteral("12.35")))});
        // makeOldestStore made HK a whole-number column, so a value with cents tests the type
        // change. It is compared as a Decimal, without floating-point rounding.
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT HK FROM THD_ZB WHERE ID = 'T1'"))),
                 *Decimal::parse(QStringLiteral("12.35")));
        // The new tables work.
        f->store().execute(
            QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, 1)"),
            {QStringLiteral("000"), QStringLiteral("XSD"), QStringLiteral("20240101")});
    }

    // The upgrade may be started again on a store that already has everything. Statements that
    // change tables must then find their work done, while the data statements run again without
    // doing harm.
    void secondRunIsSafe()
    {
        AccountSetUpgrade upgrade(f->dm());
        answerTheQuestionOfASharedDatabase();
        upgrade.run(upgrade.script(), f->dialogs);
        // Forgets the dialogs of the first run, so that the comparison below covers the second run
        // alone.
        f->dialogs.clear();
        answerTheQuestionOfASharedDatabase();
        const QList<ListedStatement> again = upgrade.run(upgrade.script(), f->dialogs);

        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("帐套升级成功！")});
        int alters = 0;
        for (const ListedStatement& s : again) {
            // A type change is simply made again.
            const bool retypes = s.sql.contains(QLatin1String(" ALTER COLUMN "));
            // Adding a column, or creating a table or an index, cannot be done twice, so these
            // must be unticked and marked as already there. A statement with ALTER COLUMN also
            // starts with ALTER but falls into the other branch, where a tick is required.
            const bool changesTables = (s.sql.startsWith(QLatin1String("ALTER")) && !retypes) ||
                                       s.sql.startsWith(QLatin1String("CREATE"));
            if (changesTables) {
                ++alters;
                QVERIFY2(!s.ticked, qPrintable(s.sql));
                QVERIFY2(s.alreadyThere, qPrintable(s.sql + QStringLiteral(" → ") + s.error));
            } else if (!s.isRemark() && !s.isEmpty()) {
                QVERIFY2(s.ticked, qPrintable(s.sql + QStringLiteral(" → ") + s.error));
            }
        }
        // Keeps the loop from passing because it recognised nothing. addedColumns() lists 28
        // columns and addedTables 5 tables; at one statement each that is 33 before the indexes
        // are counted.
        QVERIFY(alters > 30);
        for (const QString& code : {QStringLiteral("CZD"), QStringLiteral("TXM")})
            QCOMPARE(templateRows(code), 1); // not inserted twice
    }

    // run() takes the script as text, so what the user changed in it must count. The test turns a
    // remark into a statement and adds a remark at the end.
    void editedLineRuns()
    {
        AccountSetUpgrade upgrade(f->dm());
        QString script = upgrade.script();
        // If the script no longer held this remark, nothing would be replaced, the shop would keep
        // the name 旧店 and the comparison below would fail.
        script.replace(QStringLiteral("//全场打折"),
                       QStringLiteral("UPDATE BM_GSXX SET GSMC = '新店名'"));
        script += QStringLiteral("\r\n\r\n// a remark of the studio's own\r\n");
        answerTheQuestionOfASharedDatabase();
        const QList<ListedStatement> done = upgrade.run(script, f->dialogs);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT GSMC FROM BM_GSXX")).toString(),
                 QStringLiteral("新店名"));
        // The end of the list comes from the text added above. It is not SQL, so it must be
        // neither run nor reported as an error.
        QVERIFY(!done.last().ticked);
        QVERIFY(done.last().error.isEmpty());
    }

    void aStatementThatFailsLeavesTheUpgradeIncomplete()
    {
        // Another workstation is in the middle of changing a photo order.
        f->store().setLockWait(300);
        // Has a connection of its own, so its locks stand against those of the upgrade. Both sides
        // get a short lock wait to keep the test from hanging on the block.
        testsupport::SecondWorkstation other(f->context());
        other.dm.store().setLockWait(300);
        // Held by a pointer so that the test can end the transaction in the middle, before the
        // second run.
        auto held = std::make_unique<Transaction>(other.dm.store());
        // On PostgreSQL a row locked for update also puts a lock on the table that ALTER TABLE has
        // to wait for. SQLite has no FOR UPDATE, so there an update that changes no value takes
        // the write lock of the file.
        if (shared())
            other.dm.store().exec(
                QStringLiteral("SELECT ID FROM XSD_ZB WHERE ID = 'A1' FOR UPDATE"));
        else
            other.dm.store().execute(QStringLiteral("UPDATE XSD_ZB SET BZ = BZ WHERE ID = 'A1'"));

        AccountSetUpgrade upgrade(f->dm());
        answerTheQuestionOfASharedDatabase();
        const QList<ListedStatement> done = upgrade.run(upgrade.script(), f->dialogs);
        QVERIFY(!f->dialogs.texts().contains(QStringLiteral("帐套升级成功！")));
        const auto& report = f->dialogs.entries.last();
        QVERIFY2(report.text.startsWith(QStringLiteral("帐套升级没有完成")),
                 qPrintable(report.text));
        QCOMPARE(report.icon, UserDialogs::Icon::Warning);
        // The report has to name the statement that failed, and below that the reason in words a
        // clerk understands.
        QVERIFY2(report.text.contains(QStringLiteral("ALTER TABLE XSD_ZB ADD COLUMN SK")),
                 qPrintable(report.text));
        QVERIFY2(report.text.contains(QStringLiteral("数据正被其他工作站使用")),
                 qPrintable(report.text));
        bool failedListed = false;
        // A failure differs from a skipped statement in two ways: it has an error text, and it is
        // not marked as already there.
        for (const ListedStatement& s : done)
            failedListed = failedListed || (!s.ticked && !s.alreadyThere && !s.error.isEmpty() &&
                                            s.sql.contains(QLatin1String("XSD_ZB ADD COLUMN SK")));
        QVERIFY(failedListed);
        QVERIFY(
            !storedColumns(f->store(), QStringLiteral("XSD_ZB")).contains(QStringLiteral("SK")));

        // Once the other workstation is done, a second run completes it.
        held.reset();
        // The other workstation has ended its transaction but is still connected, so an answer is
        // queued for this run as well.
        f->dialogs.clear();
        answerTheQuestionOfASharedDatabase();
        upgrade.run(upgrade.script(), f->dialogs);
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("帐套升级成功！")});
        QVERIFY(storedColumns(f->store(), QStringLiteral("XSD_ZB")).contains(QStringLiteral("SK")));
    }

    void aSharedDatabaseIsUpgradedOnlyAfterAQuestion()
    {
        // Connected before the upgrade starts, so that there is one other workstation for the
        // question to count.
        testsupport::SecondWorkstation other(f->context());
        AccountSetUpgrade upgrade(f->dm());
        if (!shared()) {
            // One file of one workstation: nobody else to wait for.
            upgrade.run(upgrade.script(), f->dialogs);
            // Looks at the kind of each dialog, since a run without a question still reports its
            // result.
            for (const auto& e : f->dialogs.entries)
                QVERIFY2(e.kind != ScriptedUserDialogs::Kind::Question, qPrintable(e.text));
            return;
        }
        f->dialogs.answers << UserDialogs::Answer::No;
        upgrade.run(upgrade.script(), f->dialogs);
        // After a No the question is the only dialog: neither a success nor an incomplete upgrade
        // is reported.
        QCOMPARE(f->dialogs.entries.size(), 1);
        const auto& question = f->dialogs.entries.first();
        QCOMPARE(question.kind, ScriptedUserDialogs::Kind::Question);
        QVERIFY2(question.text.contains(QStringLiteral("现在还有 1 台其他工作站连接着这个数据库")),
                 qPrintable(question.text));
        // The question must also suggest No itself, so that the upgrade of a shared database takes
        // a deliberate choice.
        QCOMPARE(f->dialogs.preferredAnswers.last(), std::optional(UserDialogs::Answer::No));
        // Nothing was changed.
        QVERIFY(
            !storedColumns(f->store(), QStringLiteral("XSD_ZB")).contains(QStringLiteral("SK")));
    }

    void windowHidesTheScriptUntilCtrlF12()
    {
        Tztsj window(f->dm());
        window.show();
        // A child widget counts as visible only while its window is shown. Without this wait the
        // check that the script is hidden would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* script = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        // The lookup goes by object name and gives null if the memo is renamed, so it is checked
        // before its first use.
        QVERIFY(script);
        QVERIFY(!script->isVisible());
        QCOMPARE(window.height(), Tztsj::closedHeight);
        QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
        QVERIFY(script->isVisible());
        QCOMPARE(window.height(), Tztsj::openHeight);
        QVERIFY(script->toPlainText().contains(QStringLiteral("ALTER TABLE XSD_ZB ADD COLUMN SK")));
        // Showing the window again must close the script, even if it was open when the window was
        // hidden.
        window.hide();
        window.show();
        QVERIFY(!script->isVisible());
    }
};

QINGHE_STORE_TEST(AccountSetUpgradeTest)

#include "tst_account_set_upgrade.moc"
