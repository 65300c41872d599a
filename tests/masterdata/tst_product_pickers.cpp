// The two product pickers on both engines: what they list, who may edit,
// and that the choice reaches the document window named by the caller tag,
// into its current line (TXZSP) or as a new line (Txspx); and TXZSP's own
// workbook export.
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/schema.h"
#include "masterdata/product_choice.h"
#include "masterdata/product_picker.h"
#include "masterdata/quick_product_picker.h"
#include "support/decimal_text.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"
#include "support/workbook_cells.h"

#include <QFile>
#include <QTest>

namespace {

using testsupport::dec;

// A document window as the pickers see it: lines with a product code, one
// of them current, and the receiver it connects for its caller tag.
class TestDocument : public QObject
{
public:
    // Starts with two lines, the first of them current, and connects to the tag. A choice for the
    // current line overwrites the current code; a choice for a new line is appended and clears the
    // quick-select text. Both are then posted, so the tests can tell the two ways apart by codes()
    // alone.
    TestDocument(TDM_CS& dm, const QString& tag)
        : lines(dm.store(), gridColumns(QStringLiteral("XSD_MX"), {schema::lineKey, "ID", "SPBM"}))
    {
        lines.setTable(QStringLiteral("XSD_MX"), schema::lineKey, RowTableModel::EditMode::Cached);
        lines.appendRow({{"ID", "N1"}, {"SPBM", "OLD1"}});
        lines.appendRow({{"ID", "N1"}, {"SPBM", "OLD2"}});
        // Makes OLD1 the line that a choice for the current line replaces. OLD2 must stay
        // untouched.
        lines.setCurrentRow(0);
        dm.pickerCallers().connect(tag, this, [this](const QVariantMap& choice) {
            received << choice;
            const QString code = ProductChoice::code(choice);
            if (ProductChoice::isNewLine(choice)) {
                // The appended row becomes the current one, so the posting below writes this line
                // and not the one that was current before.
                lines.appendRow({{"ID", "N1"}, {"SPBM", code}});
                quickSelect.clear();
            } else {
                lines.setValue(lines.currentRow(), QStringLiteral("SPBM"), code);
            }
            lines.postCurrentRow();
        });
    }
    // Gives the codes in line order, so a comparison also shows where a choice was put.
    QStringList codes() const
    {
        QStringList c;
        for (int r = 0; r < lines.rowCount(); ++r)
            c << lines.value(r, QStringLiteral("SPBM")).toString();
        return c;
    }

    RowTableModel lines;
    // Keeps each choice as it arrived. An empty list proves that a document was not addressed, and
    // a count of two that it was addressed twice.
    QList<QVariantMap> received;
    // Starts with a text so that a test can see it being cleared.
    QString quickSelect = QStringLiteral("hs");
};

} // namespace

// Each test builds its own pickers and documents on a fresh fixture. The way under test runs from
// a picker's choose() through the data module's pickerCallers() to the document connected under
// the same tag, and the tests read the result in TestDocument. A document has to be connected
// before the choice is made, or it receives nothing.
class ProductPickerTest : public QObject
{
    Q_OBJECT
public:
    explicit ProductPickerTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Takes the model as an argument because each test has a picker, and so a list, of its own.
    // Returns -1 when the code is absent.
    int rowOf(RowTableModel& rows, const QString& code)
    {
        rows.fetchAll();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.value(r, QStringLiteral("BM")).toString() == code)
                return r;
        return -1;
    }
    // Holds 13 and 18, the rights the product window wants for clearing and exporting. The picker
    // refuses this employee the export all the same, so 18 is not enough there.
    void addEmployee(const QString& code)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES (?, ?, ?)"),
                           {code, QStringLiteral("前台"), QStringLiteral("QX-13,18,")});
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        Store& s = f->store();
        addProductCategory(s, QStringLiteral("01"), QStringLiteral("摄影"), QStringLiteral("10"));
        addProductCategory(s, QStringLiteral("02"), QStringLiteral("相框"), QStringLiteral("20"));
        // The stock figures of the four products are 3, 0, -2 and none, so that the search for
        // products in stock meets each of these cases.
        addProduct(s, QStringLiteral("010001"), QStringLiteral("婚纱照"), QStringLiteral("01"),
                   {{"JP", "HSZ"},
                    {"TXM", "6901234500011"},
                    {"KCSL", dbValue(dec("3"))},
                    {"LSJ", dbValue(dec("1280"))}});
        addProduct(s, QStringLiteral("010002"), QStringLiteral("婚纱精修"), QStringLiteral("01"),
                   {{"JP", "HSJX"}, {"TXM", "6901234500028"}, {"KCSL", dbValue(dec("0"))}});
        addProduct(s, QStringLiteral("020001"), QStringLiteral("实木相框"), QStringLiteral("02"),
                   {{"JP", "SMXK"}, {"TXM", "6909999900001"}, {"KCSL", dbValue(dec("-2"))}});
        // Its code equals the typed text hs, while its initials HZ do not contain it. A search for
        // hs can therefore find it only by its code.
        addProduct(s, QStringLiteral("HS"), QStringLiteral("化妆"), QStringLiteral("02"),
                   {{"JP", "HZ"}});
    }
    void cleanup() { f.reset(); }

    // For an employee without editing rights the cells, new rows, saving and export are closed,
    // yet choosing a product still works and reaches the document.
    void theProductPickerIsReadOnlyButChoosesForOthers()
    {
        addEmployee(QStringLiteral("003"));
        f->loginAs(QStringLiteral("003"), QStringLiteral("前台"));
        TestDocument document(f->dm(), QStringLiteral("trkd"));
        ProductPicker picker(f->dm(), f->dialogs);
        picker.setCallerTag(QStringLiteral("trkd"));
        picker.prepare();
        RowTableModel& rows = picker.list().rows();
        QCOMPARE(picker.list().shownCount(), 4);
        QVERIFY(!(rows.flags(rows.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!rows.setData(rows.index(0, 1), QStringLiteral("改名")));
        // At the root a new product would be refused for lack of a category. Selecting 01 first
        // shows that it is refused here because the picker is read-only.
        QVERIFY(picker.list().selectCategory(QStringLiteral("01")));
        QCOMPARE(picker.list().insertProduct(), -1);
        QVERIFY(!picker.save());
        QVERIFY(!picker.exportRows());
        // The export is the only refusal that says something; setData(), insertProduct() and
        // save() just fail.
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("您没有导出权！")});

        QVERIFY(picker.choose(rowOf(rows, QStringLiteral("010002"))));
        // Replaces the first line, because this picker addresses the current line and OLD1 was
        // current.
        QCOMPARE(document.codes(), (QStringList{"010002", "OLD2"}));
        QCOMPARE(document.received.size(), 1);
        // The choice carries the product's other fields along with the code, so a document need
        // not look them up.
        QCOMPARE(document.received.first().value(QStringLiteral("MC")).toString(),
                 QStringLiteral("婚纱精修"));
        QCOMPARE(document.received.first().value(QStringLiteral("LINE")).toString(),
                 QStringLiteral("current"));
    }

    // The administrator may edit, add and delete here, though stock figures stay closed even to
    // him. The second half checks that an unsaved edit reaches the store when the product is
    // chosen.
    void theAdministratorEditsInThePicker()
    {
        ProductPicker picker(f->dm(), f->dialogs);
        picker.setCallerTag(QStringLiteral("tpdd"));
        picker.prepare();
        RowTableModel& rows = picker.list().rows();
        QVERIFY(rows.flags(rows.index(0, rows.fieldIndex(QStringLiteral("MC")))) &
                Qt::ItemIsEditable);
        QVERIFY(!(rows.flags(rows.index(0, rows.fieldIndex(QStringLiteral("KCSL")))) &
                  Qt::ItemIsEditable));
        QCOMPARE(picker.list().insertProduct(), -1); // the root
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("请选择类别！")});
        QVERIFY(picker.list().selectCategory(QStringLiteral("02")));
        const int row = picker.list().insertProduct();
        QVERIFY(row >= 0);
        QCOMPARE(rows.value(row, QStringLiteral("LB")).toString(), QStringLiteral("02"));
        QVERIFY(rows.value(row, QStringLiteral("BM")).isNull()); // only the category is preset
        QVERIFY(rows.value(row, QStringLiteral("MJ")).isNull());
        // Takes the unfinished row away again, since it has no code and would get in the way of
        // the steps below.
        QVERIFY(picker.list().deleteCurrent());

        // An edited product is written before the caller reads it.
        TestDocument document(f->dm(), QStringLiteral("tpdd"));
        const int frame = rowOf(rows, QStringLiteral("020001"));
        QVERIFY(rows.setCurrentRow(frame));
        QVERIFY(rows.setData(rows.index(frame, rows.fieldIndex(QStringLiteral("MC"))),
                             QStringLiteral("胡桃木相框")));
        // The edit of the name is still pending at this point. choose() has to post it before it
        // delivers the code, so that a document reading the product finds the new name.
        QVERIFY(picker.choose(frame));
        QCOMPARE(
            productValue(f->store(), QStringLiteral("020001"), QStringLiteral("MC")).toString(),
            QStringLiteral("胡桃木相框"));
        QCOMPARE(document.codes().first(), QStringLiteral("020001"));
    }

    void theChoiceGoesToTheCallerOfTheTagOnly_data()
    {
        QTest::addColumn<QString>("tag");
        for (const QString& tag : ProductChoice::callerTags())
            QTest::newRow(qPrintable(tag)) << tag;
    }
    // Connects a document for each caller tag at once, then chooses with both pickers under one
    // tag. Only the document of that tag may change; a document under the same tag in capitals
    // must receive nothing, so letter case counts.
    void theChoiceGoesToTheCallerOfTheTagOnly()
    {
        QFETCH(QString, tag);
        // A QObject can be neither copied nor moved, so the vector holds pointers to the
        // documents.
        std::vector<std::unique_ptr<TestDocument>> documents;
        for (const QString& t : ProductChoice::callerTags())
            documents.push_back(std::make_unique<TestDocument>(f->dm(), t));
        // The member picker's tag of the same document is another caller.
        TestDocument memberCaller(f->dm(), tag.toUpper());

        ProductPicker picker(f->dm(), f->dialogs);
        picker.setCallerTag(tag);
        picker.prepare();
        QVERIFY(picker.choose(rowOf(picker.list().rows(), QStringLiteral("HS"))));
        QuickProductPicker quick(f->dm(), f->dialogs);
        quick.setCallerTag(tag);
        // Only 020001 has these initials, so row 0 of the matches is known to be that product.
        QVERIFY(quick.showMatches(QStringLiteral("smxk"), false));
        QVERIFY(quick.choose(0));

        for (size_t i = 0; i < documents.size(); ++i) {
            // The documents were created in the order of callerTags(), so the same index leads to
            // the tag of each.
            const bool mine = ProductChoice::callerTags().at(int(i)) == tag;
            QCOMPARE(documents[i]->received.size(), mine ? 2 : 0);
            // The product picker put HS in place of OLD1, and the quick picker then added 020001
            // as a third line.
            QCOMPARE(documents[i]->codes(),
                     mine ? (QStringList{"HS", "OLD2", "020001"}) : (QStringList{"OLD1", "OLD2"}));
        }
        QVERIFY(memberCaller.received.isEmpty());
    }

    void quickSelectFindsInitialsCodesAndBarcodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("onlyInStock");
        QTest::addColumn<QStringList>("codes");
        // HSZ contains SZ, while HSJX does not.
        QTest::newRow("initials contain") << "sz" << false << QStringList{"010001"};
        QTest::newRow("code equals in any letter case")
            << "hs" << false << QStringList{"010001", "010002", "HS"};
        // Both codes of category 01 begin with 0100, but a code must be equal as a whole, and no
        // barcode contains this text.
        QTest::newRow("code is not a part") << "0100" << false << QStringList{};
        QTest::newRow("barcode contains") << "69012345" << false << QStringList{"010001", "010002"};
        // Without the stock condition hs finds three products. 010002 has 0 in stock and HS has no
        // figure, so both drop out.
        QTest::newRow("stock on hand only") << "hs" << true << QStringList{"010001"};
        // The stock is -2. The condition asks for a figure other than zero, not for one above it.
        QTest::newRow("negative stock is stock") << "smxk" << true << QStringList{"020001"};
        // Taken as an SQL wildcard, the sign would match every product with initials. It has to be
        // looked for as itself, and no product contains it.
        QTest::newRow("a wildcard is a letter") << "%" << false << QStringList{};
    }
    // Compares the static search with the rows the picker lists for the same input; codes and
    // order must agree. The list itself can't be edited.
    void quickSelectFindsInitialsCodesAndBarcodes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, onlyInStock);
        QFETCH(QStringList, codes);
        QCOMPARE(QuickProductPicker::matchingCodes(f->store(), typed, onlyInStock), codes);
        QuickProductPicker quick(f->dm(), f->dialogs);
        QVERIFY(quick.showMatches(typed, onlyInStock));
        QStringList listed;
        for (int r = 0; r < quick.rows().rowCount(); ++r)
            listed << quick.rows().value(r, QStringLiteral("BM")).toString();
        QCOMPARE(listed, codes);
        QCOMPARE(quick.rows().editMode(), RowTableModel::EditMode::ReadOnly);
    }

    void theMatchListInsertsANewLine()
    {
        TestDocument document(f->dm(), QStringLiteral("txsd"));
        QuickProductPicker quick(f->dm(), f->dialogs);
        quick.setCallerTag(QStringLiteral("txsd"));
        QVERIFY(quick.showMatches(QStringLiteral("hs"), false));
        QCOMPARE(quick.rows().rowCount(), 3);
        // The matches are 010001, 010002 and HS, so row 1 is 010002.
        QVERIFY(quick.choose(1));
        QCOMPARE(document.codes(), (QStringList{"OLD1", "OLD2", "010002"}));
        QCOMPARE(document.lines.currentRow(), 2);
        QCOMPARE(document.received.first().value(QStringLiteral("LINE")).toString(),
                 QStringLiteral("new"));
        QVERIFY(document.quickSelect.isEmpty());
        QVERIFY(!quick.choose(5)); // no such row: nothing delivered
        QCOMPARE(document.received.size(), 1);
    }

    // The filter leaves two products. The column captions stand in row 1 with no title above them,
    // the products follow in rows 2 and 3, and row 4 must be empty.
    void thePickersOwnExportHasNoHeadingRow()
    {
        ProductPicker picker(f->dm(), f->dialogs);
        picker.prepare();
        picker.list().setFilterText(QStringLiteral("婚纱"));
        const QString file = f->folder().filePath(QStringLiteral("products.xlsx"));
        f->dialogs.textAnswers = {file};
        QVERIFY(picker.exportRows());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("导出成功!")});
        const WorkbookCells book = readWorkbookCells(file);
        QCOMPARE(book.error, QString());
        // A title spread over the columns would show up as a merged range.
        QVERIFY(book.merges.isEmpty());
        QCOMPARE(book.values.value("A1"), QStringLiteral("商品编码"));
        QCOMPARE(book.values.value("B1"), QStringLiteral("商品名称"));
        QCOMPARE(book.values.value("I1"), QStringLiteral("库存数量"));
        QCOMPARE(book.values.value("A2"), QStringLiteral("010001"));
        QCOMPARE(book.types.value("A2"), QStringLiteral("s")); // the code stays a text
        QCOMPARE(book.values.value("B3"), QStringLiteral("婚纱精修"));
        QVERIFY(!book.values.contains("A4"));
    }

    void aFailedPickerExportSaysSo()
    {
        ProductPicker picker(f->dm(), f->dialogs);
        picker.prepare();
        // An answer without a value stands for a cancelled file dialog.
        f->dialogs.textAnswers = {std::nullopt};
        QVERIFY(!picker.exportRows()); // cancelled: nothing said
        QVERIFY(f->dialogs.texts().isEmpty());
        // The folder does not exist, so the file can't be written. Unlike cancelling, this must be
        // reported to the user.
        f->dialogs.textAnswers = {
            f->folder().filePath(QStringLiteral("no/such/folder/products.xlsx"))};
        QVERIFY(!picker.exportRows());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("文件导出失败！")});
    }
};

QINGHE_STORE_TEST(ProductPickerTest)
#include "tst_product_pickers.moc"
