// The workbook a list exports, read back from the .xlsx file, and the
// export operation of the data module.
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/spreadsheet_export.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <unzip.h>

namespace {

// What a test needs of one cell of the first sheet.
struct Cell
{
    QString type; ///< the cell's t attribute: "s" shared text, "b" yes/no, "" number
    QString value;
    QString format; ///< the number format code
    QString font;
    double fontSize = 0;
    bool bordered = false; ///< thin lines on all four sides
    QString horizontal;
    QString vertical;
};

// What readWorkbook() found. Only cells the sheet declares are in the map, and looking up an
// absent one gives a default Cell with an empty value, so a test that needs to tell absent from
// blank must ask contains() or walk the map.
struct Workbook
{
    QMap<QString, Cell> cells; ///< by reference ("A1")
    QStringList merges;
    QMap<int, double> widths; ///< by column, from 1
    QString error;
};

// The workbook's parts are read with the same minizip that wrote them.
QByteArray part(unzFile zip, const QString& name)
{
    // The last argument asks for a case-sensitive name match. A part that is missing or cannot be
    // opened gives empty bytes, which the XML reader later sees as a document that ends too early.
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    QByteArray data;
    char buffer[16384];
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        data.append(buffer, read);
    unzCloseCurrentFile(zip);
    // The read returns 0 at the end and a negative number on failure. After a failure the bytes
    // gathered so far are dropped, so half a part is never parsed.
    return read < 0 ? QByteArray() : data;
}

// unzFile is a void pointer, so unique_ptr needs this deleter to close the archive on every return
// path. It is not called for a null pointer, which covers a failed open.
struct ZipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};

// A missing attribute gives an empty string, and toInt() on that gives 0. A cell without an s
// attribute therefore takes cell format 0, and one without t has the empty type that stands for a
// number.
QString attribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// Reads the shared texts and the styles before the sheet, because sheet cells hold only indexes
// into both. A cell with t="s" and the value 0 takes the first shared text, and its s attribute
// picks an entry of xfs, which in turn points to a number format, a font and a border.
Workbook readWorkbook(const QString& path)
{
    Workbook book;
    const std::unique_ptr<void, ZipCloser> file(unzOpen64(QFile::encodeName(path).constData()));
    unzFile zip = file.get();
    if (!zip) {
        book.error = QStringLiteral("not a zip file");
        return book;
    }

    QStringList shared;
    {
        QXmlStreamReader xml(part(zip, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        // A text element counts only inside an si item. An item may split its text over several t
        // runs, which are joined into one entry.
        bool inItem = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                // Appended even when the text is empty, since cells refer to an item by its
                // position and a skipped one would shift all that follow.
                shared << current;
                inItem = false;
            }
        }
    }

    // Styles: number formats, fonts, borders and the cell formats over them.
    QMap<int, QString> formats{{0, QStringLiteral("General")},
                               {1, QStringLiteral("0")},
                               {2, QStringLiteral("0.00")},
                               {49, QStringLiteral("@")}};
    QList<QPair<QString, double>> fonts;
    QList<bool> borders;
    // One entry of cellXfs: indexes into the tables above plus the alignment. The zero defaults
    // are also what an out-of-range style index falls back to.
    struct Xf
    {
        int numFmt = 0, font = 0, border = 0;
        QString horizontal, vertical;
    };
    QList<Xf> xfs;
    {
        QXmlStreamReader xml(part(zip, QStringLiteral("xl/styles.xml")));
        // The list element being read. Names such as font, border and xf can occur in several
        // places of the styles part, and only those within the right list may be appended, or the
        // indexes that cells use would no longer fit. It is cleared when that list ends.
        QString section;
        // Counts the thin sides of the border being read. It restarts at each border element and
        // is judged at its end: four thin sides give true, three give false.
        int thinSides = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            const auto name = xml.name();
            if (xml.isStartElement()) {
                if (name == QLatin1String("fonts") || name == QLatin1String("borders") ||
                    name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs"))
                    section = name.toString();
                else if (name == QLatin1String("numFmt"))
                    formats[attribute(xml, "numFmtId").toInt()] = attribute(xml, "formatCode");
                else if (name == QLatin1String("font") && section == QLatin1String("fonts"))
                    fonts.append({QString(), 0});
                else if (name == QLatin1String("sz") && section == QLatin1String("fonts"))
                    fonts.last().second = attribute(xml, "val").toDouble();
                else if (name == QLatin1String("name") && section == QLatin1String("fonts"))
                    fonts.last().first = attribute(xml, "val");
                else if (name == QLatin1String("border") && section == QLatin1String("borders"))
                    thinSides = 0;
                else if ((name == QLatin1String("left") || name == QLatin1String("right") ||
                          name == QLatin1String("top") || name == QLatin1String("bottom")) &&
                         section == QLatin1String("borders") &&
                         attribute(xml, "style") == QLatin1String("thin"))
                    ++thinSides;
                else if (name == QLatin1String("xf") && section == QLatin1String("cellXfs"))
                    xfs.append({attribute(xml, "numFmtId").toInt(),
                                attribute(xml, "fontId").toInt(),
                                attribute(xml, "borderId").toInt(),
                                {},
                                {}});
                else if (name == QLatin1String("alignment") &&
                         section == QLatin1String("cellXfs")) {
                    // The alignment element is a child of xf, so it belongs to the entry appended
                    // last.
                    xfs.last().horizontal = attribute(xml, "horizontal");
                    xfs.last().vertical = attribute(xml, "vertical");
                }
            } else if (xml.isEndElement()) {
                if (name == QLatin1String("border") && section == QLatin1String("borders"))
                    borders << (thinSides == 4);
                else if (name.toString() == section)
                    section.clear();
            }
        }
    }

    QXmlStreamReader xml(part(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    Cell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("c")) {
                ref = attribute(xml, "r");
                // Starting from an empty Cell keeps the previous cell's value out of one that has
                // a style but no v element.
                cell = Cell();
                cell.type = attribute(xml, "t");
                const Xf xf = xfs.value(attribute(xml, "s").toInt());
                // A number format that is neither listed above nor declared in the file shows up
                // as its number, for example "?14", so a failed comparison names the id.
                cell.format = formats.value(xf.numFmt, QStringLiteral("?%1").arg(xf.numFmt));
                cell.font = fonts.value(xf.font).first;
                cell.fontSize = fonts.value(xf.font).second;
                cell.bordered = borders.value(xf.border);
                cell.horizontal = xf.horizontal;
                cell.vertical = xf.vertical;
            } else if (name == QLatin1String("v")) {
                cell.value = xml.readElementText();
                // For shared text the number just read is only an index; the text itself replaces
                // it.
                if (cell.type == QLatin1String("s"))
                    cell.value = shared.value(cell.value.toInt());
            } else if (name == QLatin1String("mergeCell")) {
                book.merges << attribute(xml, "ref");
            } else if (name == QLatin1String("col")) {
                // One col element can cover a range: min 2 and max 3 give columns 2 and 3 the same
                // width.
                for (int c = attribute(xml, "min").toInt(); c <= attribute(xml, "max").toInt(); ++c)
                    book.widths[c] = attribute(xml, "width").toDouble();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            // Stored at the end of the element, once its value has been read. Cells without a
            // value are kept too, since the tests check their borders.
            book.cells.insert(ref, cell);
        }
    }
    // Also covers a missing sheet, because the empty bytes part() gives for it are an XML error in
    // themselves.
    if (xml.hasError())
        book.error = xml.errorString();
    return book;
}

// Columns count from 0 and rows from 1, so ref(1, 2) is "B2". One letter is produced, which limits
// the column to 0 to 25.
QString ref(int column, int row)
{
    return QString(QChar(u'A' + column)) + QString::number(row);
}

} // namespace

class SpreadsheetExportTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<QTemporaryDir> dir;

    // Rows in memory: nothing of the layout depends on the store.
    std::unique_ptr<RowTableModel> rowsOf(const QList<GridColumn>& columns,
                                          const QList<QVariantMap>& rows)
    {
        // The model takes the fixture's store, but its rows are appended here and not loaded from
        // a table.
        auto model = std::make_unique<RowTableModel>(f->store(), columns);
        for (const QVariantMap& row : rows)
            model->appendRow(row);
        return model;
    }
    static QList<GridColumn> threeColumns()
    {
        // No labels are given here; the layout test expects 编码, 名称 and 账户余额 for these three
        // fields.
        return {GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("BM")),
                GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("MC")),
                GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("ZHYE"))};
    }
    static QList<QVariantMap> twoMembers()
    {
        return {{{"BM", "001"}, {"MC", "张三"}, {"ZHYE", "12.5"}},
                {{"BM", "002"}, {"MC", "李四"}, {"ZHYE", "-3"}}};
    }
    // Writes the model through an unfiltered, unsorted RowFilterModel and reads the file back. The
    // writer receives only a pointer to that filter, so the filter has to stay alive until run()
    // returns. The file is always out.xlsx in the folder of the current test, which init() makes
    // new each time.
    Workbook exported(RowTableModel& model, const QString& heading = QStringLiteral("会员资料"))
    {
        RowFilterModel shown(&model);
        const QString file = dir->filePath(QStringLiteral("out.xlsx"));
        TCovExcel writer;
        writer.setFileName(file);
        writer.setHeading(heading);
        writer.setHeadingFont(QStringLiteral("黑体"), 18);
        writer.setRows(&shown);
        writer.run();
        return readWorkbook(file);
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        dir = std::make_unique<QTemporaryDir>();
    }
    // The folder and the fixture are released after every test and every data row, so no exported
    // file or dialog entry carries over.
    void cleanup()
    {
        dir.reset();
        f.reset();
    }

    // The merge column is empty where the heading needs no merging: with one visible column, or
    // with none.
    void theLayoutFollowsTheVisibleColumnsAndRows_data()
    {
        QTest::addColumn<QList<bool>>("hidden");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("merge");
        QTest::newRow("three columns, two rows")
            << QList<bool>{false, false, false} << 2 << QStringList{"编码", "名称", "账户余额"}
            << "A1:C1";
        QTest::newRow("a hidden column is left out")
            << QList<bool>{false, true, false} << 2 << QStringList{"编码", "账户余额"} << "A1:B1";
        QTest::newRow("no rows") << QList<bool>{false, false, false} << 0
                                 << QStringList{"编码", "名称", "账户余额"} << "A1:C1";
        QTest::newRow("one visible column")
            << QList<bool>{true, false, true} << 2 << QStringList{"名称"} << "";
        QTest::newRow("no visible column")
            << QList<bool>{true, true, true} << 2 << QStringList{} << "";
    }
    void theLayoutFollowsTheVisibleColumnsAndRows()
    {
        QFETCH(QList<bool>, hidden);
        QFETCH(int, rowCount);
        QFETCH(QStringList, labels);
        QFETCH(QString, merge);
        QList<GridColumn> columns = threeColumns();
        for (int c = 0; c < columns.size(); ++c)
            columns[c].hidden = hidden[c];
        // mid(0, 0) gives an empty list, which makes the row named "no rows".
        auto model = rowsOf(columns, twoMembers().mid(0, rowCount));
        const Workbook book = exported(*model);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));

        // Row 1: the heading, centred in its font, merged over the visible columns.
        QCOMPARE(book.merges, merge.isEmpty() ? QStringList() : QStringList{merge});
        const Cell heading = book.cells.value(QStringLiteral("A1"));
        QCOMPARE(heading.value, QStringLiteral("会员资料"));
        QCOMPARE(heading.font, QStringLiteral("黑体"));
        QCOMPARE(heading.fontSize, 18.0);
        QCOMPARE(heading.horizontal, QStringLiteral("center"));
        QCOMPARE(heading.vertical, QStringLiteral("center"));
        QVERIFY(!heading.bordered);

        // Row 2 the labels, then the rows; thin borders on all of them and nothing beyond.
        const int lastRow = labels.isEmpty() ? 1 : rowCount + 2;
        for (int k = 0; k < labels.size(); ++k)
            QCOMPARE(book.cells.value(ref(k, 2)).value, labels[k]);
        // Walks the cells that are really in the file, so a stray one outside the table is found
        // as well. The reference is split after its first letter, which is enough for the three
        // columns used here.
        for (const auto& [at, cell] : book.cells.asKeyValueRange()) {
            const int column = at.at(0).unicode() - u'A';
            const int row = at.mid(1).toInt();
            if (row == 1) { // the heading and the rest of its merge
                // Column 0 is allowed even when no column is visible, because the heading still
                // stands in A1.
                QVERIFY2(column == 0 || column < labels.size(), qPrintable(at));
                QVERIFY2(!cell.bordered, qPrintable(at));
                continue;
            }
            QVERIFY2(column < labels.size() && row <= lastRow, qPrintable(at));
            QVERIFY2(cell.bordered, qPrintable(at));
        }
        // The loop above shows that nothing lies outside the table; this count shows that nothing
        // inside is missing. Three labels and two rows need 3 * (2 + 1) = 9 cells.
        int bodyCells = 0;
        for (const QString& at : book.cells.keys())
            bodyCells += at.mid(1).toInt() >= 2 ? 1 : 0;
        QCOMPARE(bodyCells, labels.isEmpty() ? 0 : int(labels.size()) * (rowCount + 1));
    }

    void dataCellsTakeTheFormatOfTheirColumnType_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        // A code must stay text, or its leading zeros would be lost and 001 would become 1.
        QTest::newRow("text that looks like a number") << "A"
                                                       << "s"
                                                       << "001"
                                                       << "@";
        QTest::newRow("decimal") << "B"
                                 << ""
                                 << "12.5"
                                 << "0.00";
        QTest::newRow("integer") << "C"
                                 << ""
                                 << "7"
                                 << "0_ ";
        // A date is stored as a day number: 45614 is 18 November 2024, the date given in the row
        // below.
        QTest::newRow("date") << "D"
                              << ""
                              << "45614"
                              << "yyyy.mm.dd";
        // A time is stored as a fraction of a day, so 9:00 is 9 / 24 = 0.375.
        QTest::newRow("time") << "E"
                              << ""
                              << "0.375"
                              << "hh:mm:ss";
        QTest::newRow("yes/no") << "F"
                                << "b"
                                << "1"
                                << "General";
        // The column's display function turns the stored "T" into words, and the words are what is
        // exported, as text.
        QTest::newRow("words for a flag") << "G"
                                          << "s"
                                          << "已审核"
                                          << "@";
        // The row has no entry for ZHQK. The cell still has to exist with border and number
        // format, but without a value.
        QTest::newRow("no value") << "H"
                                  << ""
                                  << ""
                                  << "0.00";
    }
    void dataCellsTakeTheFormatOfTheirColumnType()
    {
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, format);
        // The order matters: these columns become A to H, the letters the data rows refer to.
        const QList<GridColumn> columns{
            GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("BM")),
            GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("ZHYE"))
                .withFormat(QStringLiteral("#0.00")),
            GridColumn::computed(QStringLiteral("N"), QStringLiteral("次数"), CellType::Integer),
            GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("RQ")),
            GridColumn::computed(QStringLiteral("T"), QStringLiteral("时间"), CellType::Time),
            GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("TSJ")),
            GridColumn::of(QStringLiteral("XSD_ZB"), QStringLiteral("SH"))
                .withDisplay([](const QVariant& v) {
                    return v.toString() == QLatin1String("T") ? QStringLiteral("已审核")
                                                              : QStringLiteral("未审核");
                }),
            GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("ZHQK"))};
        auto model = rowsOf(columns, {{{"BM", "001"},
                                       {"ZHYE", "12.5"},
                                       {"N", 7},
                                       {"RQ", QDate(2024, 11, 18)},
                                       {"T", QTime(9, 0)},
                                       {"TSJ", true},
                                       {"SH", "T"}}});
        const Workbook book = exported(*model);
        // Row 3 is the first row of data, below the heading and the labels.
        const Cell cell = book.cells.value(column + u'3');
        QCOMPARE(cell.type, type);
        QCOMPARE(cell.value, value);
        QCOMPARE(cell.format, format);
        QVERIFY(cell.bordered);
    }

    // The code has 10 narrow characters and the address 11 Chinese ones, which need at least 22
    // units. Counted singly, the two columns would differ by about one unit, so the last check
    // asks for a gap of more than 10.
    void widthsFitTheContentWithChineseCountingDouble()
    {
        const QList<GridColumn> columns{
            GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("BM")),
            GridColumn::of(QStringLiteral("BM_KH"), QStringLiteral("DZ"))};
        auto model = rowsOf(columns, {{{"BM", "0123456789"}, {"DZ", "北京市海淀区中关村大街"}}});
        const Workbook book = exported(*model);
        QVERIFY(book.widths.value(1) >= 10);
        QVERIFY(book.widths.value(2) >= 22);
        QVERIFY(book.widths.value(2) > book.widths.value(1) + 10);
    }

    void aFailedWriteLeavesNoFileBehind_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder missing") << "missing/out.xlsx";
        QTest::newRow("name taken by a folder") << "taken.xlsx";
    }
    void aFailedWriteLeavesNoFileBehind()
    {
        QFETCH(QString, target);
        // Made for both data rows, though only the second aims at it. A folder of that name keeps
        // a file from being written there.
        QDir(dir->path()).mkdir(QStringLiteral("taken.xlsx"));
        auto model = rowsOf(threeColumns(), twoMembers());
        RowFilterModel shown(model.get());
        TCovExcel writer;
        writer.setFileName(dir->filePath(target));
        writer.setHeading(QStringLiteral("会员资料"));
        writer.setRows(&shown);
        QVERIFY_THROWS_EXCEPTION(SpreadsheetError, writer.run());
        // Lists files only, so the folder made above does not count. Hidden entries are included
        // so that a temporary file with a leading dot would be noticed.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void exportWithoutTheRightShowsNoDialog()
    {
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"));
        // This rights text lacks the 18 that the later tests give to a user who may export.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', '张经理', 'QX-10,17,')"));
        auto model = rowsOf(threeColumns(), twoMembers());
        RowFilterModel shown(model.get());
        QVERIFY(!f->dm().ExportToSpreadsheet(shown, QStringLiteral("会员资料"),
                                             QStringLiteral("黑体"), 18, f->dialogs));
        // One single entry, and it is the message, so no file chooser was opened before the
        // refusal.
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().text, QStringLiteral("您没有导出权！"));
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Message);
    }

    // The extension .xlsx is recognised in either letter case and then left as typed. Any other
    // ending counts as part of the name, so 会员.xls becomes 会员.xls.xlsx.
    void exportWritesTheRowsAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension typed") << "会员"
                                            << "会员.xlsx";
        QTest::newRow("extension typed") << "会员.XLSX"
                                         << "会员.XLSX";
        QTest::newRow("another extension") << "会员.xls"
                                           << "会员.xls.xlsx";
    }
    void exportWritesTheRowsAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"));
        // The employee's row is added after loginAs(), so the export can only succeed if the right
        // is read from the store after the login.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', '张经理', 'QX-18,')"));
        auto model = rowsOf(threeColumns(), {{{"BM", "003"}, {"MC", "王五"}},
                                             {{"BM", "001"}, {"MC", "张三"}},
                                             {{"BM", "002"}, {"MC", "张三丰"}}});
        RowFilterModel shown(model.get());
        shown.setFilterFields({QStringLiteral("MC")});
        // Leaves 张三 and 张三丰 and drops 王五. Sorted downwards by code, the rows shown are 002 and
        // then 001, which are source rows 2 and 1.
        shown.setFilterText(QStringLiteral("张"));
        shown.sort(0, Qt::DescendingOrder);
        // Starts on source row 1, the second row shown, so that the move to the first one shown
        // can be noticed at the end.
        model->setCurrentRow(1);
        // The scripted answer to the file chooser; it has to be queued before the export asks for
        // it.
        f->dialogs.textAnswers << dir->filePath(typed);

        QVERIFY(f->dm().ExportToSpreadsheet(shown, QStringLiteral("会员资料"),
                                            QStringLiteral("黑体"), 18, f->dialogs));
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Chooser);
        QCOMPARE(f->dialogs.last().title, QStringLiteral("另存为"));
        QVERIFY(!QGuiApplication::overrideCursor());
        const Workbook book = readWorkbook(dir->filePath(written));
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(book.cells.value(QStringLiteral("A3")).value, QStringLiteral("002"));
        QCOMPARE(book.cells.value(QStringLiteral("A4")).value, QStringLiteral("001"));
        // A third data row would mean that the filtered-out 王五 had been exported.
        QVERIFY(!book.cells.contains(QStringLiteral("A5")));
        // Back on the first row shown.
        QCOMPARE(model->currentRow(), 2);
    }

    void exportCancelledOrFailedWritesNothing()
    {
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"));
        f->store().execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', '张经理', 'QX-18,')"));
        auto model = rowsOf(threeColumns(), twoMembers());
        RowFilterModel shown(model.get());

        // An empty answer stands for a cancelled chooser. The export then returns false and adds
        // no text for the user to read.
        f->dialogs.textAnswers << std::nullopt;
        QVERIFY(!f->dm().ExportToSpreadsheet(shown, QStringLiteral("会员资料"),
                                             QStringLiteral("黑体"), 18, f->dialogs));
        QCOMPARE(f->dialogs.texts(), QStringList());

        f->dialogs.textAnswers << dir->filePath(QStringLiteral("missing/会员"));
        QVERIFY(!f->dm().ExportToSpreadsheet(shown, QStringLiteral("会员资料"),
                                             QStringLiteral("黑体"), 18, f->dialogs));
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        // Only the start is compared, which leaves the rest of the message free to vary.
        QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("导出失败")));
        QVERIFY(!QGuiApplication::overrideCursor());
        // Folders are listed as well here, so this also shows that the export did not create the
        // folder "missing" to make room for its file.
        QCOMPARE(
            QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
};

QINGHE_TEST(SpreadsheetExportTest)
#include "tst_spreadsheet_export.moc"
