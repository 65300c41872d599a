// The logic of the product window on both engines: the tree, new products,
// typed codes, deletions refused by document lines, the clear guarded by
// "13", copy and paste, save, close, pinyin initials, print and export.
#include "foundation/progress.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/schema.h"
#include "masterdata/product_list.h"
#include "reports/engine/prepared_report.h"
#include "reports/engine/report_data.h"
#include "reports/report_presenter.h"
#include "support/decimal_text.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

namespace {

using testsupport::dec;

// Keeps the range and the sequence of positions it is given, so that a test can check the steps of
// a long operation after it has ended.
struct RecordingProgress : Progress
{
    void setMinimum(int m) override { minimum = m; }
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override { positions << p; }
    // Both start at -1, which differs from the 1 and 3 expected later, so a range that was never
    // set makes the comparison fail.
    int minimum = -1, maximum = -1;
    QList<int> positions;
};

// Takes the place of the preview window. It stores the reports handed to preview() and shows
// nothing, so print() can run without a user.
struct PreviewRecorder : ReportPresenter
{
    bool preview(const PreparedReport& report) override
    {
        // Stores a copy, because the test reads the texts of the report after print() has
        // returned.
        previewed << report;
        return false;
    }
    // Not recorded: a report sent this way would leave previewed empty, and the count in the print
    // test would fail.
    bool printDirectly(const PreparedReport&) override { return false; }
    QList<PreparedReport> previewed;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function and each of its data rows, so every
// case starts from the same catalogue and may change it freely. The tests act through ProductList
// and then compare up to three places: the rows in the model, the rows in the store, read with
// productValue(), and the messages kept by the fixture's dialogs. A value seen in the model says
// nothing about the store until the row has been posted or saved.
class ProductListTest : public QObject
{
    Q_OBJECT
public:
    explicit ProductListTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Declared after f, so it is destroyed before the fixture whose data module and dialogs it was
    // built with.
    std::unique_ptr<ProductList> list;

    RowTableModel& rows() { return list->rows(); }

    // Returns the codes in the order of the filtered view. Each view row is translated to its row
    // in the underlying model, because value() counts rows there and the two numberings differ as
    // soon as a filter hides something.
    QStringList shownCodes()
    {
        rows().fetchAll();
        QStringList codes;
        for (int i = 0; i < list->shown().rowCount(); ++i)
            codes << rows().value(list->shown().sourceRowOf(i), QStringLiteral("BM")).toString();
        return codes;
    }
    // Searches the underlying model, not the filtered view, so it also finds a product that the
    // filter text hides. The result suits setCurrentRow(), value() and index() of rows(), and is
    // -1 when the code is absent. Row numbers may shift after an insertion, a deletion or another
    // category, so look the row up again then.
    int rowOf(const QString& code)
    {
        rows().fetchAll();
        for (int r = 0; r < rows().rowCount(); ++r)
            if (rows().value(r, QStringLiteral("BM")).toString() == code)
                return r;
        return -1;
    }
    // Counts in the store, so a new row that has not been posted is missing here, while the
    // product without a category is included.
    int storedProducts()
    {
        return f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_SP")).toInt();
    }
    // The rights are a text such as "QX-13,", with a comma after each number. The name is built
    // from the code, 005 giving 员工005, which is the name the tests then pass to loginAs().
    void addEmployee(const QString& code, const QString& rights)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES (?, ?, ?)"),
                           {code, QString(QStringLiteral("员工") + code), rights});
    }

private slots:
    // Builds the catalogue that the counts in the tests rely on: five categories and six products,
    // five of which have a category. Adding a product here changes the expected 5, 6 and 7 in many
    // places.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        Store& s = f->store();
        addProductCategory(s, QStringLiteral("01"), QStringLiteral("摄影"), QStringLiteral("10"));
        // Its code begins with 01, which makes it a sub-category of 01. It has a points rule of
        // its own, 5 instead of 10.
        addProductCategory(s, QStringLiteral("011"), QStringLiteral("精修"), QStringLiteral("5"));
        addProductCategory(s, QStringLiteral("02"), QStringLiteral("相框"), QStringLiteral("20"));
        addProductCategory(s, QStringLiteral("03"), QStringLiteral("相册"), QStringLiteral("8"));
        addProductCategory(s, QStringLiteral("A"), QStringLiteral("其他"));
        addProduct(s, QStringLiteral("010001"), QStringLiteral("婚纱照"), QStringLiteral("01"),
                   {{"JP", "HSZ"}, {"LSJ", dbValue(dec("1280"))}});
        // The code does not begin with 011 although the product belongs there. The node 011 can
        // therefore find it only by its LB column, not by the product code.
        addProduct(s, QStringLiteral("010005"), QStringLiteral("精修照片"), QStringLiteral("011"),
                   {{"JP", "JXZP"}});
        addProduct(s, QStringLiteral("010009"), QStringLiteral("儿童照"), QStringLiteral("01"),
                   {{"JP", "ETZ"}});
        addProduct(s, QStringLiteral("020001"), QStringLiteral("实木相框"), QStringLiteral("02"),
                   {{"JP", "SMXK"}});
        addProduct(s, QStringLiteral("A-1"), QStringLiteral("杂项"), QStringLiteral("A"));
        // Has no category, so it is stored but not listed. That is why the store holds six
        // products and the window shows five.
        addProduct(s, QStringLiteral("NOLB"), QStringLiteral("无类别"), QString());
        list =
            std::make_unique<ProductList>(f->dm(), f->dialogs, ProductList::Layout::ProductWindow);
        // Comes after the insertions, so that the list finds the catalogue in the store when it
        // reads it.
        list->open();
    }
    void cleanup()
    {
        // The list goes first, since it was built on the data module and the dialogs of the
        // fixture.
        list.reset();
        f.reset();
    }

    // With no node selected the list stands at the root. NOLB is missing there, and the categories
    // are sorted as text, which puts 011 between 01 and 02.
    void openingListsEveryProductWithACategoryInCodeOrder()
    {
        QCOMPARE(shownCodes(), (QStringList{"010001", "010005", "010009", "020001", "A-1"}));
        QCOMPARE(list->shownCount(), 5);
        QVERIFY(!list->selectedCategory());
        QStringList captions;
        for (const ProductCategory& c : list->categories())
            captions << c.caption();
        QCOMPARE(captions, (QStringList{"01.摄影", "011.精修", "02.相框", "03.相册", "A.其他"}));
    }

    void aNodeListsTheCodesBeginningWithIt_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("rule");
        QTest::newRow("01 with its sub-category")
            << "01" << QStringList{"010001", "010005", "010009"} << "10";
        // The sub-category shows its own product and its own rule, while the node 01 above shows
        // this product together with its own two.
        QTest::newRow("011 alone") << "011" << QStringList{"010005"} << "5";
        QTest::newRow("empty category") << "03" << QStringList{} << "8";
    }
    // Checks the rows, the count and the points rule of one node, then goes back to the root.
    // Passing std::nullopt selects the root, and all five listed products must return.
    void aNodeListsTheCodesBeginningWithIt()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, codes);
        QFETCH(QString, rule);
        QVERIFY(list->selectCategory(category));
        QCOMPARE(shownCodes(), codes);
        QCOMPARE(list->shownCount(), codes.size());
        QCOMPARE(list->selectedPointsRule(), rule);
        QVERIFY(list->selectCategory(std::nullopt));
        QCOMPARE(list->shownCount(), 5);
    }

    void theFilterLooksInCodeNameAndInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("code") << "0100" << QStringList{"010001", "010005", "010009"};
        QTest::newRow("name") << "相框" << QStringList{"020001"};
        // The stored initials are SMXK, so the text is looked for inside them and without regard
        // to letter case.
        QTest::newRow("initials in lower case") << "xk" << QStringList{"020001"};
        QTest::newRow("nothing") << "没有" << QStringList{};
    }
    // Runs at the root, so the text is the sole restriction. The count must follow the filter and
    // not the number of rows loaded.
    void theFilterLooksInCodeNameAndInitials()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        list->setFilterText(text);
        QCOMPARE(shownCodes(), codes);
        QCOMPARE(list->shownCount(), codes.size());
    }

    void aNewProductGetsTheProposedCodeAndTheDefaults_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rule");
        // The highest code under 01 is 010009. Behind the prefix stands 0009, which becomes 0010
        // and gives 010010.
        QTest::newRow("after 010009") << "01"
                                      << "010010"
                                      << "10";
        QTest::newRow("empty category 03") << "03"
                                           << "030001"
                                           << "8";
        // A-1 has no number to count up, so the code stays empty for the user to type. The
        // category A was added without a points rule, so that field is empty too.
        QTest::newRow("after A-1") << "A"
                                   << ""
                                   << "";
    }
    // Checks a new row twice: first as insertProduct() fills it in the model, then as it arrives
    // in the store once the row is posted.
    void aNewProductGetsTheProposedCodeAndTheDefaults()
    {
        QFETCH(QString, category);
        QFETCH(QString, code);
        QFETCH(QString, rule);
        QVERIFY(list->selectCategory(category));
        const int row = list->insertProduct();
        QVERIFY(row >= 0);
        // The new row has to become the current one, because postCurrentRow() and deleteCurrent()
        // work on the current row.
        QCOMPARE(rows().currentRow(), row);
        QCOMPARE(rows().value(row, QStringLiteral("BM")).toString(), code);
        QCOMPARE(rows().value(row, QStringLiteral("LB")).toString(), category);
        QCOMPARE(rows().value(row, QStringLiteral("SLHS")), QVariant(false));
        QCOMPARE(rows().value(row, QStringLiteral("TDZ")), QVariant(true));
        QCOMPARE(rows().value(row, QStringLiteral("TJF")), QVariant(true));
        for (const char* zero : {"MJ", "KCSL", "CBJJ"})
            QCOMPARE(rows().value(row, QLatin1String(zero)).value<Decimal>(), Decimal());
        QCOMPARE(rows().value(row, QStringLiteral("JFGZ")).toString(), rule);
        // Without a code there is no key to read the product back by, so this case ends with the
        // values in the model.
        if (code.isEmpty())
            return;
        // Leaving the row writes it.
        QVERIFY(rows().postCurrentRow());
        QCOMPARE(productValue(f->store(), code, QStringLiteral("LB")).toString(), category);
        QVERIFY(productValue(f->store(), code, QStringLiteral("TDZ")).toBool());
        QVERIFY(!productValue(f->store(), code, QStringLiteral("SLHS")).toBool());
        QCOMPARE(productValue(f->store(), code, QStringLiteral("JFGZ")).toString(), rule);
    }

    // The first new product gets 020002 after the stored 020001, and the second gets 020003. The
    // proposal must therefore take account of the row added just before, not only of what was
    // there when the node was opened.
    void aSecondNewProductFollowsTheFirst()
    {
        QVERIFY(list->selectCategory(QStringLiteral("02")));
        QVERIFY(list->insertProduct() >= 0);
        const int second = list->insertProduct();
        QCOMPARE(rows().value(second, QStringLiteral("BM")).toString(), QStringLiteral("020003"));
        // Adding the second wrote the first.
        QCOMPARE(
            productValue(f->store(), QStringLiteral("020002"), QStringLiteral("BM")).toString(),
            QStringLiteral("020002"));
        // Six from init() plus the first new product. The second is still only in the model.
        QCOMPARE(storedProducts(), 7);
    }

    // A new product takes its category from the selected node, and the root has none. The call
    // must return -1 with a message and leave no half-made row behind, neither counted nor
    // pending.
    void theRootTakesNoNewProduct()
    {
        const int before = rows().rowCount();
        QCOMPARE(list->insertProduct(), -1);
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("请选择类别！")});
        QCOMPARE(rows().rowCount(), before);
        QVERIFY(!rows().hasPendingChanges());
    }

    void aTypedCodeIsRefusedWhenTakenOrEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message");
        QTest::newRow("existing code") << "010001" << false << "您输入的编码已存在，请更改编码!";
        // Differs from the stored A-1 only in letter case and is still taken as the same code.
        QTest::newRow("existing code in other letter case")
            << "a-1" << false << "您输入的编码已存在，请更改编码!";
        // Two blanks count as empty.
        QTest::newRow("empty") << "  " << false << "商品编码不能为空！";
        QTest::newRow("new code") << "020099" << true << "";
    }
    // Types into the code cell of 020001. A refused code makes setData() return false and leaves
    // the old code in place; an accepted one stands in the model at once.
    void aTypedCodeIsRefusedWhenTakenOrEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        // The codes 010001 and A-1 belong to other categories than the selected one, so the search
        // for duplicates has to reach beyond the rows of this node.
        QVERIFY(list->selectCategory(QStringLiteral("02")));
        const int r = rowOf(QStringLiteral("020001"));
        const QModelIndex cell = rows().index(r, rows().fieldIndex(QStringLiteral("BM")));
        QCOMPARE(rows().setData(cell, typed), taken);
        QCOMPARE(rows().value(r, QStringLiteral("BM")).toString(),
                 taken ? typed : QStringLiteral("020001"));
        if (message.isEmpty()) {
            // The message is delayed, so checking at once would prove nothing. Running the event
            // loop for 10 ms gives a wrongly queued message the chance to appear.
            QTest::qWait(10);
            QVERIFY(f->dialogs.entries.isEmpty());
            return;
        }
        // Said once the cell editor is gone.
        QTRY_COMPARE(f->dialogs.texts(), QStringList{message});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
    }

    void deletingIsRefusedWhileADocumentLineUsesTheProduct_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("purchase receipt") << "RKD_MX"
                                          << "当前商品在入库单使用过，无法删除！";
        QTest::newRow("photo order") << "XSD_MX"
                                     << "当前商品在销售单使用过，无法删除！";
        QTest::newRow("stock-take") << "PDD_MX"
                                    << "当前商品在盘点单使用过，无法删除！";
        // Lines of this kind and of the sales return below do not hold a product back: with such a
        // line alone it is deleted without a message.
        QTest::newRow("purchase return only") << "THD_MX"
                                              << "";
        QTest::newRow("sales return only") << "XTD_MX"
                                           << "";
    }
    // Puts one line with the code 010009 into the given table and then tries to delete that
    // product. An empty message in the data row means that the deletion must succeed.
    void deletingIsRefusedWhileADocumentLineUsesTheProduct()
    {
        QFETCH(QString, lines);
        QFETCH(QString, message);
        // The table name is pasted into the statement, since a placeholder can stand for a value
        // but not for a table. A misspelt name fails here and not in the SQL.
        QVERIFY(schema::isTable(lines));
        f->store().execute(QStringLiteral("INSERT INTO %1 (ID, SPBM) VALUES (?, ?)").arg(lines),
                           {QStringLiteral("2024111800000001"), QStringLiteral("010009")});
        QVERIFY(rows().setCurrentRow(rowOf(QStringLiteral("010009"))));
        QCOMPARE(list->deleteCurrent(), message.isEmpty());
        // A null BM means that the store has no such product. The model is checked separately
        // afterwards, because a row could vanish from the one and stay in the other.
        const bool stored =
            !productValue(f->store(), QStringLiteral("010009"), QStringLiteral("BM")).isNull();
        QCOMPARE(stored, !message.isEmpty());
        QCOMPARE(rowOf(QStringLiteral("010009")) >= 0, !message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(f->dialogs.entries.isEmpty());
            return;
        }
        QCOMPARE(f->dialogs.texts(), QStringList{message});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
    }

    // The code of the current row is changed to 019999 but not yet written, while the sales line
    // still names 010009. Searching for the code in the cell would find no line and let the
    // product go, so the check has to use the code as stored.
    void theCheckUsesTheStoredCodeOfAnEditedRow()
    {
        f->store().execute(QStringLiteral("INSERT INTO XSD_MX (ID, SPBM) VALUES (?, ?)"),
                           {QStringLiteral("2024111800000001"), QStringLiteral("010009")});
        QVERIFY(rows().setCurrentRow(rowOf(QStringLiteral("010009"))));
        const int r = rows().currentRow();
        QVERIFY(rows().setData(rows().index(r, rows().fieldIndex(QStringLiteral("BM"))),
                               QStringLiteral("019999")));
        QVERIFY(!list->deleteCurrent());
        QCOMPARE(f->dialogs.texts().last(), QStringLiteral("当前商品在销售单使用过，无法删除！"));
    }

    // The row was never posted, so there is nothing in the store to check or delete. Category 03
    // has no products, which brings the shown count back to 0, and the store keeps its six.
    void aNewRowIsDroppedWithoutAsking()
    {
        QVERIFY(list->selectCategory(QStringLiteral("03")));
        QVERIFY(list->insertProduct() >= 0);
        QVERIFY(list->deleteCurrent());
        QCOMPARE(list->shownCount(), 0);
        QCOMPARE(storedProducts(), 6);
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    void clearingNeedsRight13_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("with 13") << "QX-13," << true;
        // Other rights on either side of 13 must not be taken for it.
        QTest::newRow("without 13") << "QX-12,14,18," << false;
    }
    void clearingNeedsRight13()
    {
        QFETCH(QString, rights);
        QFETCH(bool, cleared);
        addEmployee(QStringLiteral("005"), rights);
        // The list was opened by 000 in init(). The login changes under the open window, so the
        // right has to be the one of the user at the moment of clearing.
        f->loginAs(QStringLiteral("005"), QStringLiteral("员工005"));
        QCOMPARE(list->clearAll(), cleared);
        // Clearing empties the whole table: the product without a category goes too, although the
        // list never showed it. A refusal leaves six stored and five shown.
        QCOMPARE(storedProducts(), cleared ? 0 : 6);
        QCOMPARE(list->shownCount(), cleared ? 0 : 5);
        QCOMPARE(f->dialogs.texts(),
                 QStringList{cleared ? QStringLiteral("清空成功！")
                                     : QStringLiteral("您没有清空商品资料的权限，请联系管理员！")});
    }

    // Goes from copying a product to pasting it into a new row and then into a stored one. The
    // paste carries over names, prices, flags, category and points rule, but not the code, the
    // stock quantity or the barcode.
    void pasteCopiesTheStoredRowButKeepsTheCode()
    {
        Store& s = f->store();
        // Written past the list, which was opened when the price was still 1280. The paste must
        // later give 88.8, so the values have to come from the stored row and not from what the
        // list read on opening.
        s.execute(
            QStringLiteral("UPDATE BM_SP SET MJ = ?, SLHS = ?, TDZ = ?, TJF = ?, XH = ?, DW = ?, "
                           "JJ = ?, LSJ = ?, SJ1 = ?, SJ5 = ?, JFGZ = ?, KCSL = ?, KCJE = ?, "
                           "CBJJ = ?, TXM = ?, TP = ? WHERE BM = ?"),
            {dbValue(dec("1.5")), true, false, false, QStringLiteral("12寸"), QStringLiteral("张"),
             dbValue(dec("30")), dbValue(dec("88.8")), dbValue(dec("80")), dbValue(dec("60")),
             QStringLiteral("7"), dbValue(dec("5")), dbValue(dec("150")), dbValue(dec("30")),
             QStringLiteral("6900001"), QStringLiteral("/pic/a.jpg"), QStringLiteral("010001")});
        // Pasting is possible only after a row has been copied.
        QVERIFY(!list->canPaste());
        QVERIFY(rows().setCurrentRow(rowOf(QStringLiteral("010001"))));
        list->copyCurrentRow();
        QVERIFY(list->canPaste());

        QVERIFY(list->selectCategory(QStringLiteral("02")));
        const int row = list->insertProduct();
        QVERIFY(list->pasteIntoCurrentRow());
        QCOMPARE(rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("020002"));
        QCOMPARE(rows().value(row, QStringLiteral("MC")).toString(), QStringLiteral("婚纱照"));
        // The category comes with the copy: the row was created under 02 with a code of 02 and now
        // belongs to 01. The points rule likewise changes from the preset 20 to 7.
        QCOMPARE(rows().value(row, QStringLiteral("LB")).toString(), QStringLiteral("01"));
        QCOMPARE(rows().value(row, QStringLiteral("JFGZ")).toString(), QStringLiteral("7"));
        QCOMPARE(rows().value(row, QStringLiteral("LSJ")).value<Decimal>(), dec("88.8"));
        QCOMPARE(rows().value(row, QStringLiteral("SJ1")).value<Decimal>(), dec("80"));
        // A new row starts with TDZ true and SLHS false. Both are the opposite in the copied
        // product, so these two lines show that the paste overrides the presets.
        QCOMPARE(rows().value(row, QStringLiteral("TDZ")), QVariant(false));
        QCOMPARE(rows().value(row, QStringLiteral("SLHS")), QVariant(true));
        // The stock figures and the barcode belong to the copied product alone.
        QCOMPARE(rows().value(row, QStringLiteral("KCSL")).value<Decimal>(), Decimal());
        QVERIFY(rows().value(row, QStringLiteral("TXM")).isNull());

        // Until here the paste is only in the model. Posting writes it, picture path included, and
        // must leave the stock of the copied product at 5.
        QVERIFY(rows().postCurrentRow());
        QCOMPARE(
            Decimal::fromVariant(productValue(s, QStringLiteral("020002"), QStringLiteral("LSJ"))),
            dec("88.8"));
        QCOMPARE(productValue(s, QStringLiteral("020002"), QStringLiteral("TP")).toString(),
                 QStringLiteral("/pic/a.jpg"));
        QCOMPARE(
            Decimal::fromVariant(productValue(s, QStringLiteral("010001"), QStringLiteral("KCSL"))),
            dec("5"));

        // Into a stored product: it keeps its own code.
        QVERIFY(rows().setCurrentRow(rowOf(QStringLiteral("020001"))));
        QVERIFY(list->pasteIntoCurrentRow());
        // Moving to another row posts the edited one. Without this step the store would still hold
        // the old name of 020001.
        QVERIFY(rows().setCurrentRow(rowOf(QStringLiteral("020002"))));
        QCOMPARE(productValue(s, QStringLiteral("020001"), QStringLiteral("MC")).toString(),
                 QStringLiteral("婚纱照"));
        // Pasting into 020001 changed a product and added none, so the count is the first six plus
        // 020002.
        QCOMPARE(storedProducts(), 7);
    }

    // A duplicate code must stop the whole save, keep the user's change for correction and leave
    // the store as it was. Giving the row a free code then lets the same change through.
    void savingAReusedCodeFailsWhole()
    {
        const int r = rowOf(QStringLiteral("010009"));
        QVERIFY(rows().setCurrentRow(r));
        // setValue() accepts the duplicate that setData() refuses for a typed code. This is how a
        // repeated code can get as far as save().
        QVERIFY(rows().setValue(r, QStringLiteral("BM"), QStringLiteral("010001")));
        QVERIFY(!list->save());
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("编码存在重复无法保存，请删除重复后重试")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        // The refused change stays pending, so the user can correct the row instead of typing it
        // again.
        QVERIFY(rows().hasPendingChanges());
        QCOMPARE(
            productValue(f->store(), QStringLiteral("010009"), QStringLiteral("MC")).toString(),
            QStringLiteral("儿童照"));

        QVERIFY(rows().setValue(r, QStringLiteral("BM"), QStringLiteral("010008")));
        QVERIFY(list->save());
        QCOMPARE(f->dialogs.texts().last(), QStringLiteral("保存成功！"));
        QCOMPARE(
            productValue(f->store(), QStringLiteral("010008"), QStringLiteral("MC")).toString(),
            QStringLiteral("儿童照"));
        QVERIFY(!rows().hasPendingChanges());
    }

    void closingAsksOnlyWithPendingChanges_data()
    {
        // The answer travels as a plain int, which QTest columns take without a registered type,
        // and is turned back into the enumerator before use.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes saves") << int(UserDialogs::Answer::Yes) << true << "改名";
        QTest::newRow("no forgets") << int(UserDialogs::Answer::No) << true << "婚纱照";
        QTest::newRow("cancel stays") << int(UserDialogs::Answer::Cancel) << false << "婚纱照";
    }
    // Without changes the window closes and asks nothing. After an edit, Yes saves and closes, No
    // closes and leaves the old name stored, and Cancel keeps the window open with nothing
    // written.
    void closingAsksOnlyWithPendingChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        QVERIFY(list->confirmClose());
        QVERIFY(f->dialogs.entries.isEmpty());
        const int r = rowOf(QStringLiteral("010001"));
        QVERIFY(rows().setCurrentRow(r));
        QVERIFY(rows().setData(rows().index(r, rows().fieldIndex(QStringLiteral("MC"))),
                               QStringLiteral("改名")));
        // The reply has to be laid ready before the call, since confirmClose() asks and goes on
        // within the same call.
        f->dialogs.answers = {UserDialogs::Answer(answer)};
        QCOMPARE(list->confirmClose(), closes);
        QCOMPARE(f->dialogs.entries.first().text, QStringLiteral("当前还没有保存，是否现在保存？"));
        // texts() holds messages but not questions: for No and Cancel it is empty although the
        // question was asked. To show that nothing at all appeared, check entries, as done above.
        QCOMPARE(f->dialogs.texts(), answer == int(UserDialogs::Answer::Yes)
                                         ? QStringList{QStringLiteral("保存成功！")}
                                         : QStringList{});
        QCOMPARE(
            productValue(f->store(), QStringLiteral("010001"), QStringLiteral("MC")).toString(),
            stored);
    }

    // The edited product 020001 is not part of node 01. Its remark must be written before the list
    // turns to the other rows, or the edit would be lost.
    void changingTheNodeWritesTheEditedRowFirst()
    {
        const int r = rowOf(QStringLiteral("020001"));
        QVERIFY(rows().setCurrentRow(r));
        QVERIFY(rows().setData(rows().index(r, rows().fieldIndex(QStringLiteral("BZ"))),
                               QStringLiteral("新款")));
        QVERIFY(list->selectCategory(QStringLiteral("01")));
        QCOMPARE(
            productValue(f->store(), QStringLiteral("020001"), QStringLiteral("BZ")).toString(),
            QStringLiteral("新款"));
    }

    // Regenerates the initials of the rows the filter shows and of no others. The work asks first,
    // reports one step per row and changes the model; the store follows with save().
    void initialsAreMadeForTheRowsShown()
    {
        Store& s = f->store();
        // OLD is a value that no product name here would give, so each row shows plainly whether
        // its initials were made anew.
        s.execute(QStringLiteral("UPDATE BM_SP SET JP = 'OLD'"));
        // The update went past the list, so the list is brought up to date before OLD is expected
        // of a row in the model.
        QVERIFY(list->selectCategory(std::nullopt));
        // The character occurs in 婚纱照, 精修照片 and 儿童照. The frame 020001 stays hidden and must keep
        // OLD.
        list->setFilterText(QStringLiteral("照"));
        QCOMPARE(list->shownCount(), 3);
        RecordingProgress progress;
        f->dialogs.answers = {UserDialogs::Answer::No};
        QVERIFY(!list->regenerateInitials(progress));
        QCOMPARE(f->dialogs.last().text, QStringLiteral("您确定要重新生成简拼吗？"));
        // The question offers No as its preset answer, so confirming without reading does not
        // overwrite the initials.
        QCOMPARE(f->dialogs.preferredAnswers.last(), std::optional(UserDialogs::Answer::No));
        QVERIFY(!rows().hasPendingChanges());

        f->dialogs.answers = {UserDialogs::Answer::Yes};
        QVERIFY(list->regenerateInitials(progress));
        QCOMPARE(progress.minimum, 1);
        QCOMPARE(progress.maximum, 3);
        // One position per shown row, counted from 1, so the last position equals the maximum.
        QCOMPARE(progress.positions, (QList<int>{1, 2, 3}));
        QCOMPARE(rows().value(rowOf(QStringLiteral("010001")), QStringLiteral("JP")).toString(),
                 QStringLiteral("HSZ"));
        QCOMPARE(rows().value(rowOf(QStringLiteral("010009")), QStringLiteral("JP")).toString(),
                 QStringLiteral("ETZ"));
        QCOMPARE(rows().value(rowOf(QStringLiteral("020001")), QStringLiteral("JP")).toString(),
                 QStringLiteral("OLD")); // not shown
        QVERIFY(rows().hasPendingChanges());
        QVERIFY(list->save());
        QCOMPARE(productValue(s, QStringLiteral("010005"), QStringLiteral("JP")).toString(),
                 QStringLiteral("JXZP"));

        list->setFilterText(QStringLiteral("没有"));
        // Earlier questions and messages are still recorded. They are removed so that an empty
        // list proves that this call asked nothing.
        f->dialogs.clear();
        QVERIFY(!list->regenerateInitials(progress)); // nothing shown: nothing asked
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    // Checks the same filtered rows twice: as the dataset made from them, and as the texts of the
    // report that reaches the presenter.
    void printShowsTheRowsShownAsATable()
    {
        PreviewRecorder presenter;
        f->dm().setReportPresenter(&presenter);
        list->setFilterText(QStringLiteral("照"));
        const ReportDataset data = list->shownDataset();
        QCOMPARE(data.rowCount(), 3);
        QStringList labels;
        for (const ReportDataset::Column& c : data.columns())
            labels << c.label;
        QCOMPARE(labels.first(), QStringLiteral("商品编码"));
        QVERIFY(labels.contains(QStringLiteral("零售价")));
        QVERIFY(!labels.contains(QStringLiteral("库存数量"))); // hidden columns stay out
        list->print(QStringLiteral("商品资料"));
        // The presenter is a local object, so the data module must let go of it before it goes out
        // of scope.
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        const QStringList texts = presenter.previewed.first().texts();
        QVERIFY(texts.contains(QStringLiteral("商品资料")));
        QVERIFY(texts.contains(QStringLiteral("婚纱照")));
        // The price was stored as 1280 and is printed with two decimals.
        QVERIFY(texts.contains(QStringLiteral("1280.00")));
        QVERIFY(!texts.contains(QStringLiteral("实木相框")));
    }

    // The employee holds 13 but not 18, so the export is refused with a message. After a change of
    // user the same open list can export.
    void exportNeedsRight18()
    {
        addEmployee(QStringLiteral("006"), QStringLiteral("QX-13,"));
        f->loginAs(QStringLiteral("006"), QStringLiteral("员工006"));
        QVERIFY(!list->exportRows(QStringLiteral("商品资料")));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("您没有导出权！")});

        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        const QString file = f->folder().filePath(QStringLiteral("商品资料.xlsx"));
        // The export asks for a file name, and this is the reply it finds. The path lies in the
        // fixture's own folder.
        f->dialogs.textAnswers = {file};
        QVERIFY(list->exportRows(QStringLiteral("商品资料")));
        QVERIFY(QFile::exists(file));
    }

    // The remark is changed past the list, so the model can show it only after reading again.
    // Afterwards the current row must be the same product, found by its code.
    void theListIsReadAgainAtTheSamePosition()
    {
        QVERIFY(rows().setCurrentRow(rowOf(QStringLiteral("010009"))));
        f->store().execute(QStringLiteral("UPDATE BM_SP SET BZ = '有图' WHERE BM = '010009'"));
        QVERIFY(list->refreshKeepingPosition());
        QCOMPARE(list->currentCode(), QStringLiteral("010009"));
        QCOMPARE(rows().value(rows().currentRow(), QStringLiteral("BZ")).toString(),
                 QStringLiteral("有图"));
    }
};

// This macro suits a class whose constructor takes an engine, which a plain QINGHE_TEST class does
// not.
QINGHE_STORE_TEST(ProductListTest)
#include "tst_product_list.moc"
