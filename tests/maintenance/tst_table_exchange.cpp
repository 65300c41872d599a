// Import and export of the GG_XTB tables in both file types, on both engines.
#include "foundation/grid_column.h"
#include "foundation/progress.h"
#include "foundation/schema.h"
#include "foundation/spreadsheet_export.h"
#include "maintenance/initialization.h"
#include "foundation/audit_trail.h"
#include "maintenance/table_exchange.h"
#include "maintenance/workbook_reader.h"
#include "setup/demo_studio.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using FileType = TableExchange::FileType;
using Mode = TableExchange::Mode;
Q_DECLARE_METATYPE(TableExchange::FileType)

namespace {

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
    QSqlQuery q = store.exec(QStringLiteral("SELECT %1 FROM %2")
                                 .arg(t.columnNames().join(QStringLiteral(", ")), t.name));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < t.columns.size(); ++i) {
            const ColumnDef& c = t.columns[i];
            const QVariant v = q.value(i);
            QString text;
            if (v.isNull()) {
                text = QStringLiteral("<null>");
            } else if (c.type == ColumnType::Decimal || c.type == ColumnType::Numeric) {
                text = Decimal::fromVariant(v).toString();
            } else if (c.type == ColumnType::YesNo) {
                text = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
            } else if (c.type == ColumnType::Date) {
                text = v.toDate().toString(Qt::ISODate);
            } else {
                text = v.toString();
            }
            if (emptyIsNull && c.type == ColumnType::Text && text.isEmpty())
                text = QStringLiteral("<null>");
            cells << text;
        }
        rows << cells.join(u'|');
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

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
    for (const QString& h : header) {
        GridColumn g;
        g.field = h;
        g.title = h;
        columns << g;
    }
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < header.size(); ++c)
            model.setData(model.index(r, c), rows[r].value(c), Qt::EditRole);
    TCovExcel book;
    book.setFileName(path);
    book.setHeadingRow(false);
    book.setRows(&model, columns);
    book.run();
}

} // namespace

class TableExchangeTest : public QObject
{
    Q_OBJECT
public:
    explicit TableExchangeTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<QTemporaryDir> m_files;

    QString folder() const { return m_files->path(); }
    void onlyTables(Store& store, const QStringList& names)
    {
        store.execute(QStringLiteral("DELETE FROM GG_XTB"));
        for (const QString& n : names)
            store.execute(QStringLiteral("INSERT INTO GG_XTB (MC, SM, XZ) VALUES (?, ?, ?)"),
                          {n, n, QStringLiteral("T")});
    }
    bool run(StudioFixture& fixture, Mode mode, FileType type, const QString& where)
    {
        NoProgress none;
        return TableExchange(fixture.dm()).run(mode, type, where, fixture.dialogs, none);
    }
    void addSupplier(Store& store, const QString& code, const QString& name)
    {
        store.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, 0, 0)"),
                      {code, name});
    }
    // Documents with money, dates, flags and lines, so every type is exercised.
    void addDocuments(Store& s)
    {
        s.execute(QStringLiteral("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZJE, SS, QK, SH, BZ) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("2024111800000001"), QDate(2024, 11, 18), QStringLiteral("999"),
                   QStringLiteral("普通客户"), dbValue(*Decimal::parse(u"1234567.89")),
                   dbValue(*Decimal::parse(u"0.01")), dbValue(*Decimal::parse(u"-12.50")),
                   QStringLiteral("T"), QString()});
        for (int i = 1; i <= 3; ++i)
            s.execute(QStringLiteral("INSERT INTO XSD_MX (ID, SPBM, SPMC, SLHS, SL, DJ, JE, MXJF) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("2024111800000001"), QStringLiteral("00%1").arg(i),
                       QStringLiteral("相册“%1”, 含逗号").arg(i), i % 2 == 0,
                       dbValue(Decimal::fromInt(i)), dbValue(*Decimal::parse(u"99.99")),
                       dbValue(*Decimal::parse(u"99.99") * Decimal::fromInt(i)),
                       dbValue(*Decimal::parse(u"1.2345"))});
        s.execute(
            QStringLiteral("INSERT INTO JF_XG (ID, RQ, KHBM, ZJF, X_ZJF) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("J1"), QDate(2023, 2, 28), QStringLiteral("999"),
             dbValue(*Decimal::parse(u"10.5")), dbValue(*Decimal::parse(u"0.0001"))});
    }

private slots:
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

    void roundTripGivesIdenticalRows_data()
    {
        QTest::addColumn<FileType>("type");
        QTest::newRow("Excel") << FileType::Excel;
        QTest::newRow("Dat") << FileType::Dat;
    }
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
        QCOMPARE(progress.positions.size(), count + 1);
        QCOMPARE(progress.positions.first(), 1);
        QCOMPARE(progress.positions.value(count - 1), count);
        QCOMPARE(progress.positions.last(), 0);

        StudioFixture fresh(m_engine);
        QVERIFY(fresh.unavailableReason().isEmpty());
        QVERIFY(run(fresh, Mode::ImportReplace, type, folder()));
        QCOMPARE(fresh.dialogs.last().text, QStringLiteral("导入成功！"));

        for (const auto& [name, description] : schema::exchangeTables()) {
            const TableDef& t = *schema::table(name);
            const QStringList before = tableRows(f->store(), t, type == FileType::Excel);
            QVERIFY2(!before.isEmpty() || name != QLatin1String("BM_KH"), qPrintable(name));
            QCOMPARE(tableRows(fresh.store(), t, type == FileType::Excel), before);
        }
        QVERIFY(tableRows(fresh.store(), *schema::table(QStringLiteral("XSD_MX")), false)
                    .join(u'\n')
                    .contains(QStringLiteral("1.2345")));
    }

    void exportInitializeImportGivesTheStudioBack_data() { roundTripGivesIdenticalRows_data(); }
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

        f->dialogs.answers << UserDialogs::Answer::Yes << UserDialogs::Answer::No;
        AccountSetInitialization(f->dm()).run(AccountSetInitialization::Scope::Everything,
                                              f->dialogs);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_ZB")).toInt(), 0);

        QVERIFY(run(*f, Mode::ImportReplace, type, folder()));
        for (const auto& [name, description] : schema::exchangeTables())
            QCOMPARE(tableRows(f->store(), *schema::table(name), type == FileType::Excel),
                     before.value(name));
    }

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
        f->store().execute(QStringLiteral("UPDATE BM_GHS SET MC = ?"), {QStringLiteral("原来的")});
        QString storeMessage;
        try {
            addSupplier(f->store(), QStringLiteral("003"), QStringLiteral("丙"));
        } catch (const StoreError& e) {
            storeMessage = e.message();
        }
        QVERIFY(!storeMessage.isEmpty());

        QVERIFY(!run(*f, Mode::ImportAppend, type, folder()));
        QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("导入失败！原因：")));
        QVERIFY2(f->dialogs.last().text.contains(storeMessage), qPrintable(f->dialogs.last().text));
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
        const QList<QStringList> levels{{QStringLiteral("07"), QStringLiteral("金卡")},
                                        {QStringLiteral("07"), QStringLiteral("银卡")}};
        const QList<QStringList> items{{QStringLiteral("09"), QStringLiteral("水电")}};
        if (type == FileType::Excel) {
            writeWorkbook(folder() + QStringLiteral("/BM_GHS") + ext, header, suppliers);
            writeWorkbook(folder() + QStringLiteral("/BM_KHJB") + ext, header, levels);
            writeWorkbook(folder() + QStringLiteral("/BM_XM") + ext, header, items);
        } else {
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
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")), QStringList{QStringLiteral("101")});
        QCOMPARE(codes(f->store(), QStringLiteral("BM_KHJB")), QStringList{QStringLiteral("01")});
        // The run stopped there: the later table is untouched.
        QCOMPARE(codes(f->store(), QStringLiteral("BM_XM")), QStringList{QStringLiteral("01")});
    }

    void tablesWithoutFilesAreSkipped()
    {
        onlyTables(f->store(), {QStringLiteral("BM_GHS"), QStringLiteral("BM_KH")});
        QVERIFY(run(*f, Mode::Export, FileType::Dat, folder()));
        QVERIFY(QFile::remove(folder() + QStringLiteral("/BM_GHS.dat")));
        addSupplier(f->store(), QStringLiteral("002"), QStringLiteral("乙"));
        f->dialogs.clear();

        QVERIFY(run(*f, Mode::ImportReplace, FileType::Dat, folder()));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("导入成功！")});
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")),
                 (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
        QCOMPARE(codes(f->store(), QStringLiteral("BM_KH")), QStringList{QStringLiteral("999")});
    }

    void trailingSeparatorMakesNoDifference()
    {
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        QVERIFY(run(*f, Mode::Export, FileType::Dat, folder() + u'/'));
        QVERIFY(QFile::exists(folder() + QStringLiteral("/BM_GHS.dat")));
        addSupplier(f->store(), QStringLiteral("002"), QStringLiteral("乙"));
        QVERIFY(run(*f, Mode::ImportReplace, FileType::Dat, folder()));
        QCOMPARE(codes(f->store(), QStringLiteral("BM_GHS")), QStringList{QStringLiteral("001")});
    }

    void unknownTableIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such table") << QStringLiteral("BM_NONE");
        QTest::newRow("statement in the name") << QStringLiteral("BM_SP; DROP TABLE BM_SP");
        QTest::newRow("path in the name") << QStringLiteral("../BM_SP");
    }
    void unknownTableIsRefused()
    {
        QFETCH(QString, name);
        onlyTables(f->store(), {QStringLiteral("BM_GHS"), name, QStringLiteral("BM_KH")});
        QVERIFY(!run(*f, Mode::Export, FileType::Dat, folder()));
        QCOMPARE(f->dialogs.last().text,
                 QStringLiteral("导出失败！原因：“%1”不是本系统的数据表").arg(name));
        QVERIFY(QFile::exists(folder() + QStringLiteral("/BM_GHS.dat"))); // before it
        QVERIFY(!QFile::exists(folder() + QStringLiteral("/BM_KH.dat"))); // the run stopped
        QVERIFY(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_SP")).isValid());

        QVERIFY(!run(*f, Mode::ImportReplace, FileType::Dat, folder()));
        QCOMPARE(f->dialogs.last().text,
                 QStringLiteral("导入失败！原因：“%1”不是本系统的数据表").arg(name));
    }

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
        QCOMPARE(row->value(0).toString(), QStringLiteral("0042"));
        QCOMPARE(row->value(1).toString(), QStringLiteral("甲"));
        QCOMPARE(Decimal::fromVariant(row->value(2)), *Decimal::parse(u"12.3"));
        QVERIFY(row->value(3).isNull());
    }

    void fileOfAnotherTableLeavesTheTable_data() { roundTripGivesIdenticalRows_data(); }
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
        QVERIFY(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_GHS WHERE BM = '002'")).isNull());
    }

    void missingFolderFailsTheExport()
    {
        onlyTables(f->store(), {QStringLiteral("BM_GHS")});
        QVERIFY(!run(*f, Mode::Export, FileType::Excel, folder() + QStringLiteral("/nowhere")));
        QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("导出失败！原因：")));
    }
};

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
        QTemporaryDir dir;
        if (convertNow) {
            const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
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
            if (!convert.waitForFinished(120000)) {
                convert.kill();
                convert.waitForFinished();
                QFAIL("soffice did not finish the conversion");
            }
            path = dir.filePath(QStringLiteral("libreoffice_bm_ghs.xlsx"));
            QVERIFY2(QFile::exists(path), convert.readAllStandardError().constData());
        }
        QVERIFY(!path.isEmpty());
        const QList<QList<WorkbookCell>> rows = readWorkbookSheet(path, QStringLiteral("Sheet1"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].value(0).value, QStringLiteral("BM"));
        QCOMPARE(rows[0].value(3).value, QStringLiteral("DH"));
        QCOMPARE(rows[1].value(0).value, QStringLiteral("001"));
        QCOMPARE(rows[1].value(0).kind, WorkbookCell::Kind::Text);
        QCOMPARE(rows[1].value(1).value, QStringLiteral("通用供货商"));
        QCOMPARE(rows[1].value(2).kind, WorkbookCell::Kind::Number);
        QCOMPARE(Decimal::fromVariant(rows[1].value(2).value), *Decimal::parse(u"1234.56"));
        QCOMPARE(rows[2].value(0).value, QStringLiteral("002"));
        QCOMPARE(rows[2].value(1).kind, WorkbookCell::Kind::Empty);
        QCOMPARE(rows[2].value(3).value, QStringLiteral("13900000000"));
    }

    void notAWorkbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a zip");
        file.close();
        QVERIFY_THROWS_EXCEPTION(WorkbookError, readWorkbookSheet(path, QStringLiteral("Sheet1")));
    }
};

QINGHE_TEST(ExchangeFilesTest)

#include "tst_table_exchange.moc"
