// Import and export of the GG_XTB tables in both file types, on both engines.
#include "foundation/audit_trail.h"
#include "foundation/grid_column.h"
#include "foundation/progress.h"
#include "foundation/schema.h"
#include "foundation/spreadsheet_export.h"
#include "maintenance/initialization.h"
#include "maintenance/table_exchange.h"
#include "maintenance/workbook_reader.h"
#include "setup/demo_studio.h"
#include "support/hand_made_workbook.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using FileType = TableExchange::FileType;
using Mode = TableExchange::Mode;
// Lets FileType travel through the data columns as a QVariant. Most tests here run once for each
// file type that way.
Q_DECLARE_METATYPE(TableExchange::FileType)

namespace {

// Keeps what a run reports instead of showing it. The positions stay in call order, repeats
// included, so a test can check the steps and the final reset; a minimum or maximum still at -1
// was not set by the run.
class RecordedProgress : public Progress
{
public:
    void setMinimum(int m) override { minimum = m; }
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override { positions << p; }
    int minimum = -1;
    int maximum = -1;
    QList<int> positions;
};

// A row as comparable text; in a workbook an empty text and no text are one.
QStringList tableRows(Store& store, const TableDef& t, bool emptyIsNull)
{
    QStringList rows;
    // Columns are asked for by name in the order of the definition, so cell i belongs to
    // t.columns[i] whatever order the store's own table has.
    QSqlQuery q = store.exec(QStringLiteral("SELECT %1 FROM %2")
                                 .arg(t.columnNames().join(QStringLiteral(", ")), t.name));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < t.columns.size(); ++i) {
            const ColumnDef& c = t.columns[i];
            const QVariant v = q.value(i);
            QString text;
            // Comes before the conversions, which would turn a null into 0, false or an empty text
            // and hide the difference.
            if (v.isNull()) {
                text = QStringLiteral("<null>");
            } else if (c.type == ColumnType::Decimal || c.type == ColumnType::Numeric) {
                // Both sides of a comparison go through Decimal's own text, so the type in which a
                // driver hands over a number does not decide the result.
                text = Decimal::fromVariant(v).toString();
            } else if (c.type == ColumnType::YesNo) {
                text = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
            } else if (c.type == ColumnType::Date) {
                text = v.toDate().toString(Qt::ISODate);
            } else {
                text = v.toString();
            }
            // Used for workbooks only. A dump must keep the two apart, so its rows are compared
            // with emptyIsNull false.
            if (emptyIsNull && c.type == ColumnType::Text && text.isEmpty())
                text = QStringLiteral("<null>");
            cells << text;
        }
        rows << cells.join(u'|');
    }
    // The query has no order, so the rows are sorted here to be comparable. Double rows stay and
    // count, but a changed row order goes unnoticed; linesKeepTheirOrder() looks at that.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Works for tables with a BM column. Sorted by the store, so the tests can compare with a fixed
// list. The name goes into the statement as it is and must come from the test itself.
QStringList codes(Store& store, const QString& table)
{
    QStringList list;
    QSqlQuery q = store.exec(QStringLiteral("SELECT BM FROM %1 ORDER BY BM").arg(table));
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// A workbook as a person might make one: sheet "Sheet1", names in row 1.
void writeWorkbook(const QString& path, const QStringList& header, const QList<QStringList>& rows)
{
    QStandardItemModel model(int(rows.size()), int(header.size()));
    QList<GridColumn> columns;
    // Field and title are the same text, so whichever of them the export writes, the column name
    // ends up in the sheet.
    for (const QString& h : header) {
        GridColumn g;
        g.field = h;
        g.title = h;
        columns << g;
    }
    // A row shorter than the header gives empty cells, as value(c) returns an empty text past the
    // end of a list.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < header.size(); ++c)
            model.setData(model.index(r, c), rows[r].value(c), Qt::EditRole);
    TCovExcel book;
    book.setFileName(path);
    // Without a heading row the names stand in row 1, and the first data row is row 2, which is
    // how the error messages count.
    book.setHeadingRow(false);
    book.setRows(&model, columns);
    book.run();
}

} // namespace

// Runs on the engine it is given. A typical test names the tables in GG_XTB, exports them to a
// temporary folder, changes the store or the files, imports again and then looks at the last
// message and at the rows. So a file on disk carries the data from one run to the next, and what
// the store holds at the time of the import decides what the test can prove.
class TableExchangeTest : public QObject
{
    Q_OBJECT
public:
    // The engine is kept for the fixtures, so the second studio of a round trip runs on the same
    // one as the first.
    explicit TableExchangeTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // The studio and the folder live from init() to cleanup(); the helpers use both without a
    // check. The studio goes first, so the folder outlasts it.
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<QTemporaryDir> m_files;

    QString folder() const { return m_files->path(); }
    // Sets the list of tables a run works through. They are taken in the order given here, which
    // the tests on a run that stops halfway depend on. Names are bound as values, so even one with
    // a semicolon in it arrives unchanged.
    void onlyTables(Store& store, const QStringList& names)
    {
        store.execute(QStringLiteral("DELETE FROM GG_XTB"));
        for (const QString& n : names)
            store.execute(QStringLiteral("INSERT INTO GG_XTB (MC, SM, XZ) VALUES (?, ?, ?)"),
                          {n, n, QStringLiteral("T")});
    }
    // Takes the studio as an argument because a round trip imports into a second one. The result
    // message goes to the dialogs of that same studio, so look for it there.
    bool run(StudioFixture& fixture, Mode mode, FileType type, const QString& where)
    {
        NoProgress none;
        return TableExchange(fixture.dm()).run(mode, type, where, fixture.dialogs, none);
    }
    // One statement on an exported dump, as a person could run it with the sqlite3 tool.
    void editDump(const QString& table, const QString& sql, const QVariantList& params = {})
    {
        const QString name = QStringLiteral("edit-dump");
        {
            // The inner block ends the life of db and q before removeDatabase(), which must not be
            // called while a connection or a query on it still exists. The connection has a name
            // of its own, so it does not replace another one.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(TableExchange::filePath(folder(), table, FileType::Dat));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.prepare(sql));
            // A QVariant() is bound as NULL, which is how refusedRowsAreNamedInChinese() leaves a
            // code out.
            for (const QVariant& v : params)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    int rowCount(const QString& table)
    {
        return f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // A code already there makes the store throw a StoreError; appendStopsAtTheRefusedRow() uses
    // that to learn the store's own wording.
    void addSupplier(Store& store, const QString& code, const QString& name)
    {
        store.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, 0, 0)"),
                      {code, name});
    }
    // Documents with money, dates, flags and lines, so every type is exercised.
    void addDocuments(Store& s)
    {
        // Amounts with many digits, the smallest coin and a negative one, so that lost places or a
        // lost sign show up.
        s.execute(QStringLiteral("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZJE, SS, QK, SH, BZ) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("2024111800000001"), QDate(2024, 11, 18), QStringLiteral("999"),
                   QStringLiteral("普通客户"), dbValue(*Decimal::parse(u"1234567.89")),
                   dbValue(*Decimal::parse(u"0.01")), dbValue(*Decimal::parse(u"-12.50")),
                   QStringLiteral("T"), QString()});
        // Gives codes 001 to 003, flags off, on, off and amounts 99.99, 199.98 and 299.97. The
        // names hold quotation marks and a comma. LINE_NO is not given, so the order of these
        // inserts is the order linesKeepTheirOrder() expects.
        for (int i = 1; i <= 3; ++i)
            s.execute(QStringLiteral("INSERT INTO XSD_MX (ID, SPBM, SPMC, SLHS, SL, DJ, JE, MXJF) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("2024111800000001"), QStringLiteral("00%1").arg(i),
                       QStringLiteral("相册“%1”, 含逗号").arg(i), i % 2 == 0,
                       dbValue(Decimal::fromInt(i)), dbValue(*Decimal::parse(u"99.99")),
                       dbValue(*Decimal::parse(u"99.99") * Decimal::fromInt(i)),
                       dbValue(*Decimal::parse(u"1.2345"))});
        // Points have four places: 0.0001 is the least they can hold and would vanish if rounded
        // like money.
        s.execute(
            QStringLiteral("INSERT INTO JF_XG (ID, RQ, KHBM, ZJF, X_ZJF) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("J1"), QDate(2023, 2, 28), QStringLiteral("999"),
             dbValue(*Decimal::parse(u"10.5")), dbValue(*Decimal::parse(u"0.0001"))});
    }

private slots:
    // QTest calls this for each data row too, so the Excel and the Dat pass of a test share
    // neither rows nor files.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        m_files = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        f.reset();
        m_files.reset();
    }

    // Also the data of the other tests that run for both file types and fetch nothing but "type";
    // a row added here runs in them as well.
    void roundTripGivesIdenticalRows_data()
    {
        QTest::addColumn<FileType>("type");
        QTest::newRow("Excel") << FileType::Excel;
        QTest::newRow("Dat") << FileType::Dat;
    }
    // Exports a filled studio and imports it into a new one. Beyond the rows, this is the test
    // that watches the progress, so it calls TableExchange itself: run() would pass a NoProgress.
    void roundTripGivesIdenticalRows()
    {
        QFETCH(FileType, type);
        addDemoStudio(f->store(), QDate(2024, 11, 18));
        addDocuments(f->store());
        RecordedProgress progress;
        QVERIFY(TableExchange(f->dm()).run(Mode::Export, type, folder(), f->dialogs, progress));
        QCOMPARE(f->dialogs.last().text, QStringLiteral("导出成功！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        const int count = int(schema::exchangeTables().size());
        QCOMPARE(progress.maximum, count);
        // One step for each table and then back to 0: with three tables the positions would be 1,
        // 2, 3, 0.
        QCOMPARE(progress.positions.size(), count + 1);
        QCOMPARE(progress.positions.first(), 1);
        QCOMPARE(progress.positions.value(count - 1), count);
        QCOMPARE(progress.positions.last(), 0);

        StudioFixture fresh(m_engine);
        QVERIFY(fresh.unavailableReason().isEmpty());
        // Replace and not append: a new studio already has rows of its own, such as supplier 001
        // and customer 999, whose codes the file holds too.
        QVERIFY(run(fresh, Mode::ImportReplace, type, folder()));
        QCOMPARE(fresh.dialogs.last().text, QStringLiteral("导入成功！"));

        // The list gives only names; each must have a definition in the schema, as the pointer is
        // used without a check.
        for (const auto& [name, description] : schema::exchangeTables()) {
            const TableDef& t = *schema::table(name);
            const QStringList before = tableRows(f->store(), t, type == FileType::Excel);
            // Two empty tables are equal as well. The customers at least must have rows, or the
            // comparison would prove nothing.
            QVERIFY2(!before.isEmpty() || name != QLatin1String("BM_KH"), qPrintable(name));
            QCOMPARE(tableRows(fresh.store(), t, type == FileType::Excel), before);
        }
        // The comparison would also pass if both studios had rounded the points alike. This makes
        // sure that all four places are there.
        QVERIFY(tableRows(fresh.store(), *schema::table(QStringLiteral("XSD_MX")), false)
                    .join(u'\n')
                    .contains(QStringLiteral("1.2345")));
    }

    void exportInitializeImportGivesTheStudioBack_data() { roundTripGivesIdenticalRows_data(); }
    // The same store is filled, emptied and filled again, so the rows have to be noted down before
    // the initialization; afterwards there is nothing left to compare with.
    void exportInitializeImportGivesTheStudioBack()
    {
        QFETCH(FileType, type);
        addDemoStudio(f->store(), QDate(2024, 11, 18));
        addDocuments(f->store());
        QMap<QString, QStringList> before;
        for (const auto& [name, description] : schema::exchangeTables())
            before.insert(name,
                          tableRows(f->store(), *schema::table(name), type == FileType::Excel));
        QVERIFY(run(*f, Mode::Export, type, folder()));

        // Queued before the call, since the initialization asks its questions through these
        // dialogs while it runs.
        f->dialogs.answers << UserDialogs::Answer::Yes << UserDialogs::Answer::No;
        AccountSetInitialization(f->dm()).run(AccountSetInitialization::Scope::Everything,
                                              f->dialogs);
        // Without this, an initialization that did nothing and an import that changed nothing
        // would pass together.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_ZB")).toInt(), 0);

        QVERIFY(run(*f, Mode::ImportReplace, type, folder()));
        for (const auto& [name, description] : schema::exchangeTables())
            QCOMPARE(tableRows(f->store(), *schema::table(name), type == FileType::Excel),
                     before.value(name));
    }

    // Needed beside the round trip because tableRows() sorts. The lines are replaced by their own
    // dump, and LINE_NO must still lead from 001 to 003.
    void linesKeepTheirOrder()
    {
        addDocuments(f->store());
        onlyTables(f->store(), {QStringLiteral("XSD_MX")});
        QVERIFY(run(*f, Mode::Export, FileType::Dat, folder()));
        QVERIFY(run(*f, Mode::ImportReplace, FileType::Dat, folder()));
        QStringList order;
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT SPBM FROM XSD_MX ORDER BY LINE_NO"));
        while (q.next())
            order << q.value(0).toString();
        QCOMPARE(order, (QStringList{QStringLiteral("001"), QStringLiteral("002"),
                                     QStringLiteral("003")}));
    }

    void appendStopsAtTheRefusedRow_data() { roundTripGivesIdenticalRows_data(); }
    // An append keeps what went in before the refusal. The file holds 001, 002 and 003, and the
    // store only 003: two rows are added, the third fails, and the run returns false with those
    // two still there.
    void appendStopsAtTheRefusedRow()
    {
        QFETCH(FileType, type);
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        addSupplier(f->store(), QStringLiteral("002"), QStringLiteral("乙"));
        addSupplier(f->store(), QStringLiteral("003"), QStringLiteral("丙"));
        QVERIFY(run(*f, Mode::Export, type, folder()));

        // Only 003 is there: 001 and 002 go in, 003 is refused.
        f->store().execute(QStringLiteral("DELETE FROM BM_GHS WHERE BM <> ?"),
                           {QStringLiteral("003")});
        // The file has another name for 003, so an import that overwrote the row instead of
        // refusing it would show.
        f->store().execute(QStringLiteral("UPDATE BM_GHS SET MC = ?"), {QStringLiteral("原来的")});
        // The same duplicate is provoked by hand to get the message of the engine in use, whose
        // wording differs between engines. The import must not pass it on to the user.
        QString storeMessage;
        try {
            addSupplier(f->store(), QStringLiteral("003"), QStringLiteral("丙"));
        } catch (const StoreError& e) {
            storeMessage = e.message();
        }
        // Each text contains the empty one, so without a real message the check further down would
        // have no meaning.
        QVERIFY(!storeMessage.isEmpty());

        QVERIFY(!run(*f, Mode::ImportAppend, type, folder()));
        const QString text = f->dialogs.last().text;
        QVERIFY(text.startsWith(QStringLiteral("导入失败！原因：")));
        // Said in the studio's words: the file, its row (a workbook counts its
        // header) and the column, not the store's English.
        QVERIFY2(text.contains(QDir::toNativeSeparators(
                     TableExchange::filePath(folder(), QStringLiteral("BM_GHS"), type))),
                 qPrintable(text));
        // 003 is the third data row: row 3 in a dump, row 4 in a workbook, where the header is row
        // 1.
        QVERIFY2(
            text.contains(QStringLiteral("第 %1 行“BM”列").arg(type == FileType::Excel ? 4 : 3)),
            qPrintable(text));
        QVERIFY2(!text.contains(storeMessage), qPrintable(text));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        QCOMPARE(
            codes(f->store(), QStringLiteral("BM_GHS")),
            (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT MC FROM BM_GHS WHERE BM = ?"),
                             {QStringLiteral("003")})
                     .toString(),
                 QStringLiteral("原来的"));
        // The rows that went in are in the operations log with the import.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT NR FROM GG_RZ WHERE LX = ? AND DJ_ID = ?"),
                             {audit_trail::kind::import, QStringLiteral("BM_GHS")})
                     .toString()
                     .left(7),
                 QStringLiteral("追加 2 行，"));
    }

    void replaceFailingKeepsThatTable_data() { roundTripGivesIdenticalRows_data(); }
    // A replace succeeds or fails one table at a time, not for the run as a whole. Of three tables
    // the first is replaced and stays so, the second fails and keeps its old rows, and the third
    // is not reached.
    void replaceFailingKeepsThatTable()
    {
        QFETCH(FileType, type);
        onlyTables(f->store(),
                   {QStringLiteral("BM_GHS"), QStringLiteral("BM_KHJB"), QStringLiteral("BM_XM")});
        f->store().execute(QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK) VALUES (?, ?, 1)"),
                           {QStringLiteral("01"), QStringLiteral("普通会员")});
        f->store().execute(QStringLiteral("INSERT INTO BM_XM (BM, MC, SZ) VALUES (?, ?, ?)"),
                           {QStringLiteral("01"), QStringLiteral("房租"), true});
        // Suppliers: a good file; levels: two rows with one code; items: a good file.
        const QString ext = TableExchange::extension(type);
        const QStringList header{QStringLiteral("BM"), QStringLiteral("MC")};
        const QList<QStringList> suppliers{{QStringLiteral("101"), QStringLiteral("新供货商")}};
        // Code 07 twice: the first row could go in, the second cannot, so the failure comes when
        // the replacement is already under way.
        const QList<QStringList> levels{{QStringLiteral("07"), QStringLiteral("金卡")},
                                        {QStringLiteral("07"), QStringLiteral("银卡")}};
        const QList<QStringList> items{{QStringLiteral("09"), QStringLiteral("水电")}};
        if (type == FileType::Excel) {
            writeWorkbook(folder() + QStringLiteral("/BM_GHS") + ext, header, suppliers);
            writeWorkbook(folder() + QStringLiteral("/BM_KHJB") + ext, header, levels);
            writeWorkbook(folder() + QStringLiteral("/BM_XM") + ext, header, items);
        } else {
            // The export is only there to get dumps with the right structure; their rows are then
            // exchanged for those above.
            QVERIFY(run(*f, Mode::Export, type, folder()));
            // Edit the dumps as a person could with the sqlite3 tool.
            const auto edit = [&](const QString& table, const QList<QStringList>& rows) {
                const QString name = QStringLiteral("edit-") + table;
                {
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                    db.setDatabaseName(folder() + u'/' + table + ext);
                    QVERIFY(db.open());
                    QSqlQuery q(db);
                    QVERIFY(q.exec(QStringLiteral("DELETE FROM ") + table));
                    for (const QStringList& r : rows) {
                        // The dump itself has to take 07 twice. The refusal is meant to come from
                        // the studio's store, not from this file.
                        QVERIFY(q.prepare(
                            QStringLiteral("INSERT INTO %1 (BM, MC) VALUES (?, ?)").arg(table)));
                        q.addBindValue(r[0]);
                        q.addBindValue(r[1]);
                        QVERIFY(q.exec());
                    }
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            };
            edit(QStringLiteral("BM_GHS"), suppliers);
            edit(QStringLiteral("BM_KHJB"), levels);
            edit(QStringLiteral("BM_XM"), items);
        }

        QVERIFY(!run(*f, Mode::ImportReplace, type, folder()));
        QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("导入失败！原因：")));
        // The first table was finished before the failure, and the later error does not bring 001
        // back.
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")), QStringList{QStringLiteral("101")});
        // Neither empty nor holding 07: the old row is there as if the replacement had not begun.
        QCOMPARE(codes(f->store(), QStringLiteral("BM_KHJB")), QStringList{QStringLiteral("01")});
        // The run stopped there: the later table is untouched.
        QCOMPARE(codes(f->store(), QStringLiteral("BM_XM")), QStringList{QStringLiteral("01")});
    }

    // A listed table without a file is no error: the run passes over it in silence and reports
    // success. Its rows stay, 002 included, although a replace would otherwise have cleared them.
    void tablesWithoutFilesAreSkipped()
    {
        onlyTables(f->store(), {QStringLiteral("BM_GHS"), QStringLiteral("BM_KH")});
        QVERIFY(run(*f, Mode::Export, FileType::Dat, folder()));
        QVERIFY(QFile::remove(folder() + QStringLiteral("/BM_GHS.dat")));
        addSupplier(f->store(), QStringLiteral("002"), QStringLiteral("乙"));
        // Drops the message of the export, so that the list compared below holds only what the
        // import said.
        f->dialogs.clear();

        QVERIFY(run(*f, Mode::ImportReplace, FileType::Dat, folder()));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("导入成功！")});
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")),
                 (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
        QCOMPARE(codes(f->store(), QStringLiteral("BM_KH")), QStringList{QStringLiteral("999")});
    }

    // Exports with a separator at the end of the folder and imports without one.
    void trailingSeparatorMakesNoDifference()
    {
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        QVERIFY(run(*f, Mode::Export, FileType::Dat, folder() + u'/'));
        QVERIFY(QFile::exists(folder() + QStringLiteral("/BM_GHS.dat")));
        addSupplier(f->store(), QStringLiteral("002"), QStringLiteral("乙"));
        QVERIFY(run(*f, Mode::ImportReplace, FileType::Dat, folder()));
        // 002 must be gone. The message alone would not do, because a file that was not found is
        // skipped and still counts as success.
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")), QStringList{QStringLiteral("001")});
    }

    // The table name becomes part of a file path, and it could become part of a statement, hence
    // the last two rows.
    void unknownTableIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such table") << QStringLiteral("BM_NONE");
        QTest::newRow("statement in the name") << QStringLiteral("BM_SP; DROP TABLE BM_SP");
        QTest::newRow("path in the name") << QStringLiteral("../BM_SP");
    }
    // Any name outside the schema ends the run, in both directions. It stands between two good
    // tables, so the test sees that the one before is exported and the one after is not.
    void unknownTableIsRefused()
    {
        QFETCH(QString, name);
        onlyTables(f->store(), {QStringLiteral("BM_GHS"), name, QStringLiteral("BM_KH")});
        QVERIFY(!run(*f, Mode::Export, FileType::Dat, folder()));
        QCOMPARE(f->dialogs.last().text,
                 QStringLiteral("导出失败！原因：“%1”不是本系统的数据表").arg(name));
        QVERIFY(QFile::exists(folder() + QStringLiteral("/BM_GHS.dat"))); // before it
        QVERIFY(!QFile::exists(folder() + QStringLiteral("/BM_KH.dat"))); // the run stopped
        // The table must still answer: the DROP in one of the names was not carried out.
        QVERIFY(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_SP")).isValid());

        // BM_GHS has its file from the export and passes. The unknown name has none, but unlike a
        // known table it is refused, not skipped.
        QVERIFY(!run(*f, Mode::ImportReplace, FileType::Dat, folder()));
        QCOMPARE(f->dialogs.last().text,
                 QStringLiteral("导入失败！原因：“%1”不是本系统的数据表").arg(name));
    }

    // The header decides where a value goes: mc in the first column still fills MC, and
    // NOT_A_COLUMN is passed over.
    void workbookColumnsMatchByName()
    {
        // Columns in another order and letter case, an unknown one, a missing one.
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        writeWorkbook(folder() + QStringLiteral("/BM_GHS.xlsx"),
                      {QStringLiteral("mc"), QStringLiteral("NOT_A_COLUMN"), QStringLiteral("bm"),
                       QStringLiteral("LJJE")},
                      {{QStringLiteral("甲"), QStringLiteral("x"), QStringLiteral("0042"),
                        QStringLiteral("12.30")}});
        QVERIFY(run(*f, Mode::ImportReplace, FileType::Excel, folder()));
        const auto row = f->store().firstRow(QStringLiteral("SELECT BM, MC, LJJE, DH FROM BM_GHS"));
        QVERIFY(row);
        // Both zeros in front must be kept, so the code may not be read as a number on its way.
        QCOMPARE(row->value(0).toString(), QStringLiteral("0042"));
        QCOMPARE(row->value(1).toString(), QStringLiteral("甲"));
        QCOMPARE(Decimal::fromVariant(row->value(2)), *Decimal::parse(u"12.3"));
        // DH is not in the workbook: the column stays null and does not get an empty text.
        QVERIFY(row->value(3).isNull());
    }

    void fileOfAnotherTableLeavesTheTable_data() { roundTripGivesIdenticalRows_data(); }
    // A file with the right name but foreign contents has to be refused before the table is
    // emptied. A replace that merely found no usable rows would leave no suppliers at all.
    void fileOfAnotherTableLeavesTheTable()
    {
        QFETCH(FileType, type);
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        const QString path = TableExchange::filePath(folder(), QStringLiteral("BM_GHS"), type);
        if (type == FileType::Excel) {
            writeWorkbook(path, {QStringLiteral("名称"), QStringLiteral("数量")},
                          {{QStringLiteral("x"), QStringLiteral("1")}});
        } else {
            const QString name = QStringLiteral("foreign-dump");
            {
                // Opening a path that does not exist makes SQLite create the file. The result is a
                // valid database without a BM_GHS table, so the refusal must rest on what is
                // inside.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE NOTES (TXT TEXT)")));
                QVERIFY(q.exec(QStringLiteral("INSERT INTO NOTES VALUES ('x')")));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        QVERIFY(!run(*f, Mode::ImportReplace, type, folder()));
        QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("导入失败！原因：")));
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")), QStringList{QStringLiteral("001")});
    }

    // Imports a workbook that another program wrote, while writeWorkbook() uses the studio's own
    // export and so follows its habits.
    void libreOfficeWorkbookImports()
    {
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        QVERIFY(QFile::copy(QFINDTESTDATA("maintenance/data/libreoffice_bm_ghs.xlsx"),
                            folder() + QStringLiteral("/BM_GHS.xlsx")));
        QVERIFY(run(*f, Mode::ImportReplace, FileType::Excel, folder()));
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")),
                 (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
        const auto first =
            f->store().firstRow(QStringLiteral("SELECT MC, LJJE, DH FROM BM_GHS WHERE BM = '001'"));
        QCOMPARE(first->value(0).toString(), QStringLiteral("通用供货商"));
        QCOMPARE(Decimal::fromVariant(first->value(1)), *Decimal::parse(u"1234.56"));
        QCOMPARE(first->value(2).toString(), QStringLiteral("0571-8888"));
        // The empty cell of the file arrives as null and not as an empty text.
        QVERIFY(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_GHS WHERE BM = '002'")).isNull());
    }

    void aDamagedDumpReplacesNothing()
    {
        // Enough members for the dump to run over many pages.
        onlyTables(f->store(), {QStringLiteral("BM_KH")});
        {
            // One transaction around the 2000 inserts, so the store does not have to commit each
            // one. The codes 00000 to 01999 have five digits and do not meet the 999 that is
            // already there.
            Transaction tx(f->store());
            for (int i = 0; i < 2000; ++i)
                f->store().execute(
                    QStringLiteral("INSERT INTO BM_KH (BM, MC, DZ) VALUES (?, ?, ?)"),
                    {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("会员%1").arg(i), QString(90, u'址')});
            tx.commit();
        }
        QVERIFY(run(*f, Mode::Export, FileType::Dat, folder()));
        const int before = rowCount(QStringLiteral("BM_KH"));

        // 4 KB of zeros in the middle, as a bad sector or a cut copy leaves them.
        const QString path =
            TableExchange::filePath(folder(), QStringLiteral("BM_KH"), FileType::Dat);
        QFile dump(path);
        QVERIFY(dump.open(QIODevice::ReadWrite));
        // 2000 addresses of 90 characters take 3 bytes each in UTF-8, about 540,000 bytes, well
        // over the 163,840 asked for. In a small file the middle might not be a page with rows.
        QVERIFY(dump.size() > 40 * 4096);
        // The integer division rounds down to a multiple of 4096, so the zeros cover one whole
        // block. In a file of 147 blocks that is block 73, at byte 299,008.
        QVERIFY(dump.seek(dump.size() / 2 / 4096 * 4096));
        QCOMPARE(dump.write(QByteArray(4096, '\0')), 4096);
        // Closing writes out what is still buffered; the import opens the file by its path and
        // must find the zeros there.
        dump.close();

        f->dialogs.clear();
        QVERIFY(!run(*f, Mode::ImportReplace, FileType::Dat, folder()));
        const QString text = f->dialogs.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("导入失败！原因：")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
        // Many rows of the file can still be read, but none of them may replace the old ones when
        // the rest is damaged.
        QCOMPARE(rowCount(QStringLiteral("BM_KH")), before);
        // Nothing went in, so the operations log has no import either, unlike after an append that
        // stopped halfway.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM GG_RZ WHERE LX = ?"),
                             {audit_trail::kind::import})
                     .toInt(),
                 0);
    }

    // ZHYE and LJXF keep two places, JSRJF four. A value with more is refused, not rounded, so
    // 0.005 becomes neither 0 nor 0.01.
    void moneyKeepsItsColumnsPlaces_data()
    {
        QTest::addColumn<FileType>("type");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored"); ///< empty: refused
        QTest::newRow("xlsx ZHYE 0.005") << FileType::Excel << "ZHYE"
                                         << "0.005"
                                         << "";
        QTest::newRow("xlsx LJXF 1.005") << FileType::Excel << "LJXF"
                                         << "1.005"
                                         << "";
        // A workbook holds numbers as doubles, and 12.3 written with 17 digits reads
        // 12.300000000000001. That is the same double and must be taken as 12.3.
        QTest::newRow("xlsx ZHYE 12.3 as a double") << FileType::Excel << "ZHYE"
                                                    << "12.300000000000001"
                                                    << "12.3";
        QTest::newRow("xlsx LJXF 1234.56 as a double") << FileType::Excel << "LJXF"
                                                       << "1234.5599999999999"
                                                       << "1234.56";
        QTest::newRow("xlsx ZHYE 1.5E+3") << FileType::Excel << "ZHYE"
                                          << "1.5E+3"
                                          << "1500";
        QTest::newRow("xlsx JSRJF four places") << FileType::Excel << "JSRJF"
                                                << "1.2345"
                                                << "1.2345";
        QTest::newRow("xlsx JSRJF five places") << FileType::Excel << "JSRJF"
                                                << "1.23456"
                                                << "";
        QTest::newRow("dat LJXF 12.345") << FileType::Dat << "LJXF"
                                         << "12.345"
                                         << "";
        QTest::newRow("dat ZHYE 12.30") << FileType::Dat << "ZHYE"
                                        << "12.30"
                                        << "12.3";
        // The same text as in the workbook row above, but a dump keeps its amounts exactly, so
        // here the extra places are meant and the row is refused.
        QTest::newRow("dat ZHYE 12.300000000000001") << FileType::Dat << "ZHYE"
                                                     << "12.300000000000001"
                                                     << "";
        QTest::newRow("dat JSRJF 0.00005") << FileType::Dat << "JSRJF"
                                           << "0.00005"
                                           << "";
    }
    // Puts the text of one amount into a file unchanged, imports it, and expects either the stored
    // value or a refusal that names the file, row, column and text.
    void moneyKeepsItsColumnsPlaces()
    {
        QFETCH(FileType, type);
        QFETCH(QString, column);
        QFETCH(QString, written);
        QFETCH(QString, stored);
        onlyTables(f->store(), {QStringLiteral("BM_KH")});
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES (?, ?)"),
                           {QStringLiteral("0001"), QStringLiteral("甲")});
        const QString path = TableExchange::filePath(folder(), QStringLiteral("BM_KH"), type);
        int row = 0; // the row the value is in, as the file counts them
        if (type == FileType::Excel) {
            // Made by hand so that the digits stand in the file exactly as given; an export would
            // write the number in its own form.
            QVERIFY(writeHandMadeWorkbook(
                path, inlineTextRow(1, {QStringLiteral("BM"), QStringLiteral("MC"), column}) +
                          "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>0001</t></is></c>"
                          "<c r=\"B2\" t=\"inlineStr\"><is><t>甲</t></is></c>"
                          "<c r=\"C2\"><v>" +
                          written.toLatin1() + "</v></c></row>"));
            row = 2;
        } else {
            QVERIFY(run(*f, Mode::Export, type, folder()));
            // The second row of the dump ("999" comes after "0001").
            editDump(QStringLiteral("BM_KH"),
                     QStringLiteral("UPDATE BM_KH SET %1 = ? WHERE BM = '999'").arg(column),
                     {written});
            // Also 2, but counted otherwise: the dump has no header, and 999 is its second row
            // after 0001.
            row = 2;
        }
        // Comes after the export, so the file has the name 甲 and the store 原来的. After a refusal
        // the old name shows that the replacement was undone.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET MC = ?"), {QStringLiteral("原来的")});

        const bool imported = run(*f, Mode::ImportReplace, type, folder());
        const QString text = f->dialogs.last().text;
        if (stored.isEmpty()) {
            QVERIFY2(!imported, qPrintable(text));
            QVERIFY2(text.startsWith(QStringLiteral("导入失败！原因：")), qPrintable(text));
            QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("第 %1 行“%2”列").arg(row).arg(column)),
                     qPrintable(text));
            QVERIFY2(text.contains(written), qPrintable(text));
            QCOMPARE(f->store()
                         .scalar(QStringLiteral("SELECT MC FROM BM_KH WHERE BM = '0001'"))
                         .toString(),
                     QStringLiteral("原来的"));
            return;
        }
        QVERIFY2(imported, qPrintable(text));
        // Reads back from the row that carries the amount: the workbook has it with 0001, the dump
        // with 999.
        const QString code =
            type == FileType::Excel ? QStringLiteral("0001") : QStringLiteral("999");
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(
                         QStringLiteral("SELECT %1 FROM BM_KH WHERE BM = ?").arg(column), {code}))
                     .toString(),
                 stored);
    }

    // The row number is that of the row at fault: for a code given twice this is the second one,
    // so 3 in a workbook and 2 in a dump.
    void refusedRowsAreNamedInChinese_data()
    {
        QTest::addColumn<FileType>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        for (FileType type : {FileType::Excel, FileType::Dat}) {
            const char* t = type == FileType::Excel ? "xlsx" : "dat";
            // A workbook counts its header row; a dump counts rows from 1.
            const int first = type == FileType::Excel ? 2 : 1;
            QTest::addRow("%s: one code twice", t) << type << "twice" << first + 1 << "BM";
            QTest::addRow("%s: a remark too long", t) << type << "long" << first << "BZ";
            QTest::addRow("%s: no code", t) << type << "no code" << first << "BM";
        }
    }
    // Three faults the store would refuse in its own words must be reported by file, row and
    // column instead. The supplier that was there has to survive each of them.
    void refusedRowsAreNamedInChinese()
    {
        QFETCH(FileType, type);
        QFETCH(QString, kind);
        QFETCH(int, row);
        QFETCH(QString, column);
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        QList<QStringList> rows;
        // Each kind differs in one cell only: a second 101, a remark of 51 characters, or no code.
        if (kind == QLatin1String("twice"))
            rows = {{QStringLiteral("101"), QStringLiteral("甲"), QString()},
                    {QStringLiteral("101"), QStringLiteral("乙"), QString()}};
        else if (kind == QLatin1String("long"))
            rows = {{QStringLiteral("101"), QStringLiteral("甲"), QString(51, u'长')}};
        else
            rows = {{QString(), QStringLiteral("甲"), QString()}};
        const QString path = TableExchange::filePath(folder(), QStringLiteral("BM_GHS"), type);
        if (type == FileType::Excel) {
            writeWorkbook(path, {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("BZ")},
                          rows);
        } else {
            QVERIFY(run(*f, Mode::Export, type, folder()));
            // The export wrote the studio's own supplier; it is removed so that the rows counted
            // in the message are just those added below.
            editDump(QStringLiteral("BM_GHS"), QStringLiteral("DELETE FROM BM_GHS"));
            for (const QStringList& r : rows)
                editDump(QStringLiteral("BM_GHS"),
                         QStringLiteral("INSERT INTO BM_GHS (BM, MC, BZ) VALUES (?, ?, ?)"),
                         {r[0].isEmpty() ? QVariant() : QVariant(r[0]), r[1],
                          r[2].isEmpty() ? QVariant() : QVariant(r[2])});
        }

        QVERIFY(!run(*f, Mode::ImportReplace, type, folder()));
        const QString text = f->dialogs.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("导入失败！原因：")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("第 %1 行“%2”列").arg(row).arg(column)),
                 qPrintable(text));
        // Words from the engines' own messages, such as SQLite's "UNIQUE constraint failed".
        // Either one would mean that such a text got through.
        QVERIFY2(!text.contains(QLatin1String("constraint"), Qt::CaseInsensitive) &&
                     !text.contains(QLatin1String("duplicate"), Qt::CaseInsensitive),
                 qPrintable(text));
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")), QStringList{QStringLiteral("001")});
    }

    // A sheet ends at column XFD, number 16384, and at row 1048576. The rows go one step past each
    // end, and then so far that a number built up without a limit would overflow.
    void workbooksBeyondTheSheetAreRefused_data()
    {
        QTest::addColumn<QByteArray>("rows");
        // The end of a cell, from its type to the closing tag. Each row puts its own beginning in
        // front, with or without a cell reference.
        const QByteArray x = "t=\"inlineStr\"><is><t>x</t></is></c>";
        QTest::newRow("column letters without end")
            << "<row r=\"2\"><c r=\"ZZZZZZZZZZZZZZ2\" " + x + "</row>";
        QTest::newRow("XFD twice") << "<row r=\"2\"><c r=\"XFDXFD2\" " + x + "</row>";
        QTest::newRow("one column past XFD") << "<row r=\"2\"><c r=\"XFE2\" " + x + "</row>";
        // Cells without a reference are placed by counting, so the limit must hold there too:
        // 16385 of them are one too many.
        QTest::newRow("cells past XFD without references")
            << "<row r=\"2\">" + QByteArray("<c " + x).repeated(16385) + "</row>";
        QTest::newRow("row 2147483647")
            << "<row r=\"2147483647\"><c r=\"A2147483647\" " + x + "</row>";
        QTest::newRow("row 100000000")
            << "<row r=\"100000000\"><c r=\"A100000000\" " + x + "</row>";
        QTest::newRow("row 1048577") << "<row r=\"1048577\"><c r=\"A1048577\" " + x + "</row>";
        QTest::newRow("row number past int") << "<row r=\"99999999999\"><c " + x + "</row>";
    }
    // The refusal must come quickly as well: a reader that made an empty row for each number up to
    // 2147483647 would run out of time or memory long before it could complain.
    void workbooksBeyondTheSheetAreRefused()
    {
        QFETCH(QByteArray, rows);
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        const QString path =
            TableExchange::filePath(folder(), QStringLiteral("BM_GHS"), FileType::Excel);
        QVERIFY(writeHandMadeWorkbook(
            path, inlineTextRow(1, {QStringLiteral("BM"), QStringLiteral("MC")}) + rows));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!run(*f, Mode::ImportReplace, FileType::Excel, folder()));
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        const QString text = f->dialogs.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("导入失败！原因：")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("超出了工作表的范围")), qPrintable(text));
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")), QStringList{QStringLiteral("001")});
    }

    // The counterpart to the refusals above: the very last cell is still allowed, and the gaps
    // between the rows must cost next to no time.
    void cellsAtTheSheetsFarCornerAreRead()
    {
        // The last cell a sheet has, and rows far apart: read as what they hold.
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        const QString path =
            TableExchange::filePath(folder(), QStringLiteral("BM_GHS"), FileType::Excel);
        // The 1 in the last cell stands under no heading, so it belongs to no column and its row
        // adds no supplier.
        QVERIFY(writeHandMadeWorkbook(
            path, inlineTextRow(1, {QStringLiteral("BM"), QStringLiteral("MC")}) +
                      inlineTextRow(2, {QStringLiteral("101"), QStringLiteral("甲")}) +
                      inlineTextRow(500000, {QStringLiteral("102"), QStringLiteral("乙")}) +
                      "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(run(*f, Mode::ImportReplace, FileType::Excel, folder()),
                 qPrintable(f->dialogs.last().text));
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")),
                 (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    }

    // The export does not make the folder itself; it fails with a message.
    void missingFolderFailsTheExport()
    {
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        QVERIFY(!run(*f, Mode::Export, FileType::Excel, folder() + QStringLiteral("/nowhere")));
        QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("导出失败！原因：")));
    }
};

// Registers the class for a run on each engine, which its constructor takes; a test without a
// store uses QINGHE_TEST.
QINGHE_STORE_TEST(TableExchangeTest)

/// The exchange file names and the workbook reader, without a store.
class ExchangeFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void paths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::newRow("no separator") << "/data/x" << int(FileType::Dat) << "/data/x/BM_KH.dat";
        QTest::newRow("slash") << "/data/x/" << int(FileType::Dat) << "/data/x/BM_KH.dat";
        QTest::newRow("backslash") << "D:\\x\\" << int(FileType::Excel) << "D:\\x\\BM_KH.xlsx";
        QTest::newRow("backslash missing") << "D:\\x" << int(FileType::Excel) << "D:\\x/BM_KH.xlsx";
    }
    void paths()
    {
        QFETCH(QString, folder);
        QFETCH(int, type);
        QFETCH(QString, path);
        QCOMPARE(TableExchange::filePath(folder, QStringLiteral("BM_KH"), FileType(type)), path);
    }

    // Both rows go through the same checks: the stored file shows that the reader copes with it,
    // the other that a file converted on this machine looks no different.
    void libreOfficeWorkbookReadsBack_data()
    {
        QTest::addColumn<bool>("convertNow");
        QTest::newRow("checked-in file") << false;
        QTest::newRow("converted by soffice now") << true;
    }
    void libreOfficeWorkbookReadsBack()
    {
        // Saved by LibreOffice Calc from maintenance/data/libreoffice_bm_ghs.fods: shared
        // strings, a number, a text of digits, an empty cell in the middle.
        QFETCH(bool, convertNow);
        QString path = QFINDTESTDATA("maintenance/data/libreoffice_bm_ghs.xlsx");
        // Declared outside the condition because the folder and the converted file in it are
        // deleted with this object, and the file is read further down.
        QTemporaryDir dir;
        if (convertNow) {
            const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
            // Skips just this data row; the one with the checked-in file has no need of the
            // program.
            if (soffice.isEmpty())
                QSKIP("LibreOffice is not installed");
            QProcess convert;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), dir.path()); // a profile of its own
            convert.setProcessEnvironment(env);
            const QString source = QFINDTESTDATA("maintenance/data/libreoffice_bm_ghs.fods");
            QVERIFY(!source.isEmpty());
            convert.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                    QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                                    QStringLiteral("--outdir"), dir.path(), source});
            // Two minutes at most. After the kill the test waits once more, so that the process
            // has ended before its QProcess object is destroyed.
            if (!convert.waitForFinished(120000)) {
                convert.kill();
                convert.waitForFinished();
                QFAIL("soffice did not finish the conversion");
            }
            // soffice names the result after the source file, with the new extension. Whether the
            // file exists is what counts here, and the error output is shown if it does not.
            path = dir.filePath(QStringLiteral("libreoffice_bm_ghs.xlsx"));
            QVERIFY2(QFile::exists(path), convert.readAllStandardError().constData());
        }
        QVERIFY(!path.isEmpty());
        const QList<WorkbookRow> rows = readWorkbookSheet(path, QStringLiteral("Sheet1"));
        QCOMPARE(rows.size(), 3);
        // Rows carry the number they have in the sheet, counted from 1, while cells are asked for
        // by a column counted from 0.
        QCOMPARE(rows[0].number, 1);
        QCOMPARE(rows[2].number, 3);
        QCOMPARE(rows[0].cell(0).value, QStringLiteral("BM"));
        QCOMPARE(rows[0].cell(3).value, QStringLiteral("DH"));
        QCOMPARE(rows[1].cell(0).value, QStringLiteral("001"));
        // A text of digits stays text, which keeps the zeros of 001; the amount in the same row
        // comes as a number.
        QCOMPARE(rows[1].cell(0).kind, WorkbookCell::Kind::Text);
        QCOMPARE(rows[1].cell(1).value, QStringLiteral("通用供货商"));
        QCOMPARE(rows[1].cell(2).kind, WorkbookCell::Kind::Number);
        QCOMPARE(Decimal::fromVariant(rows[1].cell(2).value), *Decimal::parse(u"1234.56"));
        QCOMPARE(rows[2].cell(0).value, QStringLiteral("002"));
        // The gap must not pull the later cells forward: the phone number is still found in column
        // 3.
        QCOMPARE(rows[2].cell(1).kind, WorkbookCell::Kind::Empty);
        QCOMPARE(rows[2].cell(3).value, QStringLiteral("13900000000"));
    }

    // A file that is no zip archive must end in a WorkbookError, not in an empty list, which would
    // look like a sheet without rows.
    void notAWorkbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a zip");
        // Closed first, so that the text is on disk when the reader opens the path.
        file.close();
        QVERIFY_THROWS_EXCEPTION(WorkbookError, readWorkbookSheet(path, QStringLiteral("Sheet1")));
    }
};

QINGHE_TEST(ExchangeFilesTest)

#include "tst_table_exchange.moc"
