// The document frame with the purchase receipt, the purchase return and the
// stock-take, on both engines, through the logic the windows drive.
#include "cash/settlement_documents.h"
#include "purchasing/purchase_documents.h"
#include "purchasing/stock_take.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QColor>
#include <QTest>

namespace {

using testsupport::dec;
// Turns decimal text into what the grid's setValue takes. The parameter `value` of addProduct and
// the fetched column `value` in stockTake hide this name, so inside those two bodies a cell value
// has to be built with QVariant::fromValue.
constexpr auto value = testsupport::decValue;

} // namespace

// Drives DocumentForm without a window. A test puts products on file, opens a form through
// receipt(), purchaseReturn() or a StockTakeRules object of its own, edits lines, and then
// compares the dialogs, the header totals and the rows in the store. Amounts are compared as
// Decimal and not as floating point, so a difference of one cent fails a test.
class PurchaseDocumentsTest : public QObject
{
    Q_OBJECT
public:
    explicit PurchaseDocumentsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    // Picks the engine the fixture opens, and in aFailingStepChangesNothing the dialect of the
    // trigger as well.
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Borrowed pointer to the rules of the form made last by receipt() or purchaseReturn(). The
    // unique_ptr handed to that form owns the object, so use this pointer only while the form
    // lives. A test that opens two forms this way reaches the rules of the second one.
    PurchaseRules* m_rules = nullptr;

    // Makes a receipt form with no document in it yet; the test must call newDocument() or
    // setNumber() before there is one. It also points m_rules at this form's rules, for the tests
    // that type a paid amount.
    std::unique_ptr<DocumentForm> receipt()
    {
        auto rules = std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt);
        // Taken before the std::move below, which leaves the local pointer without the object.
        m_rules = rules.get();
        return std::make_unique<DocumentForm>(f->dm(), f->dialogs, PurchaseRules::receiptType(),
                                              std::move(rules));
    }
    // The counterpart of receipt() for returns. The rules kind and the document type must be
    // changed together, as both describe the same sort of document.
    std::unique_ptr<DocumentForm> purchaseReturn()
    {
        auto rules = std::make_unique<PurchaseRules>(PurchaseRules::Kind::Return);
        m_rules = rules.get();
        return std::make_unique<DocumentForm>(f->dm(), f->dialogs, PurchaseRules::returnType(),
                                              std::move(rules));
    }
    // Puts a product on file with its stock, stock value, average cost and purchase price, in that
    // order. Nothing here derives one from another, so the caller passes figures that agree, such
    // as 10, 60 and 6. Every product gets the same short code XK, and a barcode of 69 followed by
    // its code (0101 gives 690101); the quick select tests rely on both.
    void addProduct(const char* code, const char* stock, const char* value, const char* cost,
                    const char* price = "0")
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, TXM, KCSL, KCJE, CBJJ, JJ, SLHS) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(code), QString(QStringLiteral("相框") + QString::fromLatin1(code)),
             QStringLiteral("XK"), QString(QStringLiteral("69") + QString::fromLatin1(code)),
             dbValue(dec(stock)), dbValue(dec(value)), dbValue(dec(cost)), dbValue(dec(price)),
             true});
    }
    // Reads quantity, value and average cost straight from the store, so a test sees what was
    // written and not what the form holds. The product must be on file, because the row is used
    // without a check.
    std::tuple<Decimal, Decimal, Decimal> stockOf(const char* code)
    {
        const auto row =
            f->store().firstRow(QStringLiteral("SELECT KCSL, KCJE, CBJJ FROM BM_SP WHERE BM = ?"),
                                {QString::fromLatin1(code)});
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1)),
                Decimal::fromVariant(row->value(2))};
    }
    // Reads the two running balances of supplier 001, the one newDocument() fills in. The first
    // moves by the document's amount and the second by what is left unpaid: a receipt of 50 with
    // 20 paid gives 50 and 30.
    std::pair<Decimal, Decimal> supplier()
    {
        const auto row =
            f->store().firstRow(QStringLiteral("SELECT LJJE, ZHQK FROM BM_GHS WHERE BM = '001'"));
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1))};
    }
    // A line of `quantity` at `price`, as the user types them.
    void addLine(DocumentForm& form, const char* code, const char* quantity, const char* price)
    {
        QVERIFY(form.addProductLine(QString::fromLatin1(code)));
        // A product line is appended, so the new one is the last.
        const int row = form.lines().rowCount() - 1;
        form.lines().setValue(row, QStringLiteral("SL"), value(quantity));
        // lineEdited tells the form which field has just changed. It follows each setValue, so
        // that after the price, the second of the two, the amount and the total stand for both
        // typed numbers.
        form.lineEdited(row, QStringLiteral("SL"));
        form.lines().setValue(row, QStringLiteral("DJ"), value(price));
        form.lineEdited(row, QStringLiteral("DJ"));
    }
    // With no dialog shown this gives an empty text, so a missing message fails as a plain
    // mismatch and last() is not called on an empty list.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the products or documents of another.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // The rights text is written to the employee's row as well as passed to loginAs.
        // unapproveNeedsTheRight later changes the row alone.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-12,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
    }
    // The forms are locals of the tests and are gone by now, so none of them outlives the fixture
    // it was built on.
    void cleanup() { f.reset(); }

    // Before newDocument() or setNumber(), saving and printing are both refused with the message
    // about the missing counterpart, and closing is allowed although no answer has been queued.
    void aFreshWindowHasNoDocument()
    {
        auto form = receipt();
        QVERIFY(!form->hasDocument());
        QVERIFY(!form->save());
        QCOMPARE(lastText(), QStringLiteral("请输入客户编码和姓名!"));
        QVERIFY(!form->print());
        QCOMPARE(lastText(), QStringLiteral("请输入客户编码和姓名!"));
        QVERIFY(form->canClose());
        QCOMPARE(form->quickSelect(QStringLiteral("xk")).result,
                 DocumentForm::QuickSelect::Result::None);
    }

    // Follows a receipt from its first number through a refused save, a quick select and a good
    // save to loading it again in a second form.
    void newSaveAndTheNextNumber()
    {
        addProduct("0101", "0", "0", "0", "12.5");
        auto form = receipt();
        form->newDocument();
        // The number begins with the document date, 20241118, the same day the RQ check below
        // expects. Both depend on the fixture's date staying on that day.
        QCOMPARE(form->number(), QStringLiteral("2024111800100001"));
        QVERIFY(form->isNewDocument());
        QCOMPARE(form->headerText(QStringLiteral("GHSBM")), QStringLiteral("001"));
        QCOMPARE(form->headerText(QStringLiteral("GHSMC")), QStringLiteral("通用供货商"));
        QCOMPARE(form->headerText(QStringLiteral("ZDR")), QStringLiteral("张经理"));
        QCOMPARE(form->headerText(QStringLiteral("JBR")), QStringLiteral("张经理"));
        // This name is not among the rows init() adds, so the list must hold more than the user
        // logged in.
        QVERIFY(form->handlers().contains(QStringLiteral("系统管理员")));
        QCOMPARE(form->header(QStringLiteral("RQ")).toDate(), QDate(2024, 11, 18));
        // The supplier is already filled in, so the save gets past the counterpart check and stops
        // at the missing lines.
        QVERIFY(!form->save());
        QCOMPARE(lastText(), QStringLiteral("请先选择商品！"));

        // One match of the quick select adds a filled line.
        QCOMPARE(form->quickSelect(QStringLiteral("xk")).result,
                 DocumentForm::QuickSelect::Result::Added);
        QCOMPARE(form->lines().value(0, QStringLiteral("SPMC")).toString(),
                 QStringLiteral("相框0101"));
        // The price comes from the product's purchase price, 12.5, and the quantity starts at 1,
        // so the total is 1 × 12.5 = 12.5.
        QCOMPARE(form->lines().value(0, QStringLiteral("DJ")).value<Decimal>(), dec("12.5"));
        QCOMPARE(form->lines().value(0, QStringLiteral("SL")).value<Decimal>(), dec("1"));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), dec("12.5"));
        // An empty line is dropped by the save.
        form->insertLine();
        QVERIFY(form->save());
        QCOMPARE(lastText(), QStringLiteral("保存成功！"));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::None);
        // Two lines stood in the grid before the save. The form itself loses the empty one, and
        // the count in the store below shows that it was not written either.
        QCOMPARE(form->lines().rowCount(), 1);
        QVERIFY(!form->isUnsaved());
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?"),
                             {form->number()})
                     .toInt(),
                 1);
        // The saved document holds 00001 at the end of its number, so the next one offered ends in
        // 00002.
        QCOMPARE(f->dm().NextDocumentNumber(QStringLiteral("RKD")),
                 QStringLiteral("2024111800100002"));

        // Typed again, the number loads the stored document.
        auto again = receipt();
        // A second form, so that what it shows can come only from the store and not from what the
        // first one still holds.
        again->setNumber(QStringLiteral("2024111800100001"));
        QVERIFY(!again->isNewDocument());
        QCOMPARE(again->lines().rowCount(), 1);
        QCOMPARE(again->headerDecimal(QStringLiteral("ZJE")), dec("12.5"));
        // Looked at only, it still asks before closing.
        f->dialogs.answers << UserDialogs::Answer::No;
        // The queued No answers the question about closing, which is why canClose() gives false.
        // The fresh window further up closed without a question because it had no document.
        QVERIFY(!again->canClose());
        QCOMPARE(lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
    }

    // A number that is not in the store does not fail: it opens an empty document under exactly
    // that number, and the save stores it there, whatever number would have come next.
    void aTypedNumberWithoutDocumentOpensANewOne()
    {
        addProduct("0101", "0", "0", "0", "3");
        auto form = receipt();
        form->setNumber(QStringLiteral("2024010100199999"));
        QVERIFY(form->isNewDocument());
        QCOMPARE(form->lines().rowCount(), 0);
        // The name given here is the one the stored header must show at the end.
        form->setCounterpart(QStringLiteral("001"), QStringLiteral("通用供货商"));
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
        QVERIFY(form->save());
        QCOMPARE(
            f->store()
                .scalar(QStringLiteral("SELECT GHSMC FROM RKD_ZB WHERE ID = '2024010100199999'"))
                .toString(),
            QStringLiteral("通用供货商"));
    }

    // An empty `stepped` means the step is refused.
    void steppingNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("stepped");
        QTest::newRow("up") << "2024111800100007" << 1 << "2024111800100008";
        QTest::newRow("down") << "2024111800100007" << -1 << "2024111800100006";
        // 00099 becomes 00100: the carry runs to the left and the leading zeros stay, so the
        // number keeps its 16 characters.
        QTest::newRow("carry") << "2024111800100099" << 1 << "2024111800100100";
        QTest::newRow("not digits") << "20241118001ABCDE" << 1 << "";
        // 00000 less one is refused. It does not borrow from the digits in front, which would give
        // a number with another beginning.
        QTest::newRow("below zero") << "2024111800100000" << -1 << "";
    }
    void steppingNumbers()
    {
        QFETCH(QString, number);
        QFETCH(int, delta);
        QFETCH(QString, stepped);
        auto form = receipt();
        form->setNumber(number);
        QCOMPARE(form->stepNumber(delta), !stepped.isEmpty());
        // After a refused step the form must still show the number it had.
        QCOMPARE(form->number(), stepped.isEmpty() ? number : stepped);
    }

    void insertAppendsAndUnknownCodesAreRefused()
    {
        addProduct("0101", "0", "0", "0");
        addProduct("0102", "0", "0", "0");
        auto form = receipt();
        form->newDocument();
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
        QVERIFY(form->addProductLine(QStringLiteral("0102")));
        // Row 0 is made current to show that insertLine() takes no notice of it: the new line gets
        // index 2, behind both existing ones.
        form->lines().setCurrentRow(0);
        const int row = form->insertLine();
        QCOMPARE(row, 2);
        QVERIFY(!form->setLineProduct(row, QStringLiteral("nope")));
        QCOMPARE(lastText(), QStringLiteral("您输入的编码不存！"));
        // The refused code also takes its empty line away, so three lines are two again and `row`
        // no longer names a line.
        QCOMPARE(form->lines().rowCount(), 2);
        // Several matches are offered for choosing.
        const auto several = form->quickSelect(QStringLiteral("xk"));
        QCOMPARE(several.result, DocumentForm::QuickSelect::Result::Several);
        QCOMPARE(several.codes, (QStringList{QStringLiteral("0101"), QStringLiteral("0102")}));
        // 69 is the beginning of both barcodes, 690101 and 690102, so the search covers barcodes
        // as well as short codes.
        QCOMPARE(form->quickSelect(QStringLiteral("69")).result,
                 DocumentForm::QuickSelect::Result::Several);
        // The whole code fits one product alone, so it is added without a choice.
        QCOMPARE(form->quickSelect(QStringLiteral("0102")).result,
                 DocumentForm::QuickSelect::Result::Added);
        // In an SQL LIKE pattern a bare percent sign would match both products. Finding none shows
        // that it is searched for as a plain character.
        QCOMPARE(form->quickSelect(QStringLiteral("%")).result,
                 DocumentForm::QuickSelect::Result::None);
    }

    // Amounts are quantity times price, rounded to cents. The first row is 3 × 1.125 = 3.375,
    // exactly half a cent over, and goes up to 3.38.
    void lineAmounts_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::newRow("half a hundredth rounds up") << "3"
                                                    << "1.125"
                                                    << "3.38";
        QTest::newRow("negative exact") << "-1"
                                        << "2.50"
                                        << "-2.50";
        // -1 × 1.234 = -1.234, and the 0.004 beyond the cent is dropped.
        QTest::newRow("negative cut") << "-1"
                                      << "1.234"
                                      << "-1.23";
        QTest::newRow("plain") << "10"
                               << "5"
                               << "50";
        // 0.00495 exactly: one cent rounding, not a rounding to four places first.
        QTest::newRow("exact product rounds once") << "0.99"
                                                   << "0.005"
                                                   << "0";
        // 0.99 × 0.0051 = 0.005049, just over half a cent, so it becomes 0.01. Together with the
        // row before it, this pins the limit from both sides.
        QTest::newRow("exact product just over half a cent") << "0.99"
                                                             << "0.0051"
                                                             << "0.01";
    }
    void lineAmounts()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        addProduct("0101", "0", "0", "0");
        auto form = receipt();
        form->newDocument();
        addLine(*form, "0101", quantity.toLatin1(), price.toLatin1());
        QCOMPARE(form->lines().value(0, QStringLiteral("JE")).value<Decimal>(),
                 *Decimal::parse(amount));
        // With a single line the total must equal the line's amount, so no second rounding may
        // come in between.
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), *Decimal::parse(amount));
    }

    // Shows how the unpaid amount follows the paid one on a document of 100.
    void paidAmount()
    {
        addProduct("0101", "0", "0", "0");
        auto form = receipt();
        form->newDocument();
        addLine(*form, "0101", "10", "10");
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), dec("100"));
        // Entering the field proposes the whole total as paid, which leaves nothing unpaid. The
        // changes below then start from that.
        m_rules->paidAmountEntered(*form);
        QCOMPARE(form->headerDecimal(QStringLiteral("SF")), dec("100"));
        QCOMPARE(form->headerDecimal(QStringLiteral("QK")), dec("0"));
        m_rules->paidAmountChanged(*form, QStringLiteral("30"));
        QCOMPARE(form->headerDecimal(QStringLiteral("QK")), dec("70"));
        // 100 less 130 would be -30, but paying too much leaves 0 unpaid and not a negative
        // amount.
        m_rules->paidAmountChanged(*form, QStringLiteral("130"));
        QCOMPARE(form->headerDecimal(QStringLiteral("QK")), dec("0"));
        // An emptied field counts as nothing paid, so the full 100 is open again.
        m_rules->paidAmountChanged(*form, QString());
        QCOMPARE(form->headerDecimal(QStringLiteral("QK")), dec("100"));
    }

    // Ten pieces at 5 make 50, of which 20 is paid. Approval adds 10 and 50 to the stock, giving a
    // cost of 50 / 10 = 5, and adds 50 and 30 to the supplier's balances. Cancelling takes the
    // same figures off again.
    void receiptApprovalMovesStockAndTheSupplierAndBack()
    {
        addProduct("0101", "0", "0", "0");
        auto form = receipt();
        form->newDocument();
        addLine(*form, "0101", "10", "5");
        m_rules->paidAmountEntered(*form);
        m_rules->paidAmountChanged(*form, QStringLiteral("20"));
        // save() was not called before this. Approving stores the document itself, as the query
        // for its approval flag below finds the row.
        QVERIFY(form->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("审核通过成功！"));
        QVERIFY(form->isApproved());
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("10"), dec("50"), dec("5")));
        QCOMPARE(supplier(), std::make_pair(dec("50"), dec("30")));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT SH FROM RKD_ZB WHERE ID = ?"), {form->number()})
                     .toString(),
                 QStringLiteral("T"));
        // An approved document cannot be deleted.
        QVERIFY(!form->deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("当前单据已“审核”不能删除！"));

        QVERIFY(form->Shtg(false));
        QCOMPARE(lastText(), QStringLiteral("取消审核成功！"));
        // With the quantity back at zero the average cost is zero again too, as it was before the
        // receipt.
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("0"), dec("0"), dec("0")));
        QCOMPARE(supplier(), std::make_pair(dec("0"), dec("0")));
        // Approving again applies everything again.
        QVERIFY(form->Shtg(true));
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("10"), dec("50"), dec("5")));
    }

    // Cancelling an approval needs a right that approving does not: the same user approves first
    // and is then refused.
    void unapproveNeedsTheRight()
    {
        addProduct("0101", "0", "0", "0");
        auto form = receipt();
        form->newDocument();
        addLine(*form, "0101", "10", "5");
        QVERIFY(form->Shtg(true));
        // Only the employee's row changes; there is no new login. The refusal that follows shows
        // that the right is read from the store when the approval is cancelled, and not kept from
        // the login.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-' WHERE BM = '001'"));
        QVERIFY(!form->Shtg(false));
        QCOMPARE(lastText(), QStringLiteral("您没有权限取消审核，请联系管理员！"));
        QVERIFY(form->isApproved());
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("10"), dec("50"), dec("5")));
    }

    // Approval is all or nothing: when a late step fails, the stock changes made by the earlier
    // steps must be gone as well.
    void aFailingStepChangesNothing()
    {
        addProduct("0101", "0", "0", "0");
        // The supplier refuses every change: step 4 fails after steps 1 to 3 ran.
        if (m_engine == testsupport::Engine::Sqlite) {
            // SQLite takes the refusal inside the trigger body. PostgreSQL, in the other branch,
            // needs a function first and then a trigger that names it, so the order of those two
            // statements matters.
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON BM_GHS BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END"));
        } else {
            f->store().exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON BM_GHS "
                                           "FOR EACH ROW EXECUTE FUNCTION refuse()"));
        }
        auto form = receipt();
        form->newDocument();
        addLine(*form, "0101", "10", "5");
        QVERIFY(!form->Shtg(true));
        // The message ends with the number of the step that failed, so a change to the order or
        // the number of steps changes this text.
        QCOMPARE(lastText(), QStringLiteral("审核通过失败！4"));
        QVERIFY(!form->isApproved());
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("0"), dec("0"), dec("0")));
        // The row is there and marked F: the document stays stored when its approval is undone,
        // and can be approved later.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT SH FROM RKD_ZB WHERE ID = ?"), {form->number()})
                     .toString(),
                 QStringLiteral("F"));
    }

    // Returning 2 at 5 takes 10 off the stock value: 60 - 10 = 50, and 50 / 8 gives the new cost
    // of 6.25. The supplier's balances go by the typed amount of 9 instead, so both stand at -9.
    void returnMovesStockByPriceTimesQuantity()
    {
        addProduct("0101", "10", "60", "6");
        auto form = purchaseReturn();
        form->newDocument();
        addLine(*form, "0101", "2", "5");
        // An amount typed over does not change what moves the stock value.
        form->lines().setValue(0, QStringLiteral("JE"), value("9"));
        form->lineEdited(0, QStringLiteral("JE"));
        QVERIFY(form->Shtg(true));
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("8"), dec("50"), dec("6.25")));
        QCOMPARE(supplier(), std::make_pair(dec("-9"), dec("-9")));
        QVERIFY(form->Shtg(false));
        // The undo puts back the same 10 that approval took, 50 + 10 = 60, and the cost returns to
        // 60 / 10 = 6.
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("10"), dec("60"), dec("6")));
        QCOMPARE(supplier(), std::make_pair(dec("0"), dec("0")));
    }

    void returnOffersOnlyStockOnHand()
    {
        addProduct("0101", "0", "0", "0");
        addProduct("0102", "3", "30", "10");
        auto form = purchaseReturn();
        form->newDocument();
        // Both products carry the short code XK, which on a receipt would give Several. Here 0101
        // has no stock and drops out, so 0102 is the single match and is added at once.
        QCOMPARE(form->quickSelect(QStringLiteral("xk")).result,
                 DocumentForm::QuickSelect::Result::Added);
        QCOMPARE(form->lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("0102"));
        // Typed into the grid, a product without stock is still taken.
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
    }

    // The product starts with 10 pieces worth 50. The difference to the count moves the value at
    // the line's unit price, and the new average follows from that. Counting 8 gives -2 × 5 = -10,
    // so 40 remains and 40 / 8 = 5. An empty `cost` leaves the unit price as generated.
    void stockTake_data()
    {
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("average");
        QTest::newRow("counted 8") << "8"
                                   << ""
                                   << "8"
                                   << "40"
                                   << "5";
        // At a unit price of 4 the two missing pieces take off 8 and not 10: 50 - 8 = 42, and 42 /
        // 8 = 5.25.
        QTest::newRow("cost changed to 4") << "8"
                                           << "4"
                                           << "8"
                                           << "42"
                                           << "5.25";
        // No average can be worked out from a quantity of zero, so the old cost stays.
        QTest::newRow("counted to zero keeps the cost") << "0"
                                                        << ""
                                                        << "0"
                                                        << "0"
                                                        << "5";
        QTest::newRow("unchanged") << "10"
                                   << ""
                                   << "10"
                                   << "50"
                                   << "5";
    }
    void stockTake()
    {
        QFETCH(QString, counted);
        QFETCH(QString, cost);
        QFETCH(QString, stock);
        QFETCH(QString, value);
        QFETCH(QString, average);
        addProduct("0101", "10", "50", "5");
        addProduct("0102", "0", "0", "0");
        auto rules = std::make_unique<StockTakeRules>();
        // Kept before the rules move into the form, because generate() belongs to the rules and
        // not to the form.
        StockTakeRules* stockTake = rules.get();
        DocumentForm form(f->dm(), f->dialogs, StockTakeRules::type(), std::move(rules));
        form.newDocument();
        // With false the products without stock are left out, so of the two on file just 0101 is
        // listed.
        QCOMPARE(stockTake->generate(form, false), 1);
        form.lines().setValue(0, QStringLiteral("XSL"),
                              QVariant::fromValue(*Decimal::parse(counted)));
        form.lineEdited(0, QStringLiteral("XSL"));
        if (!cost.isEmpty()) {
            form.lines().setValue(0, QStringLiteral("XJE"),
                                  QVariant::fromValue(*Decimal::parse(cost)));
            form.lineEdited(0, QStringLiteral("XJE"));
        }
        QVERIFY(form.Shtg(true));
        QCOMPARE(stockOf("0101"), std::make_tuple(*Decimal::parse(stock), *Decimal::parse(value),
                                                  *Decimal::parse(average)));
        QVERIFY(form.Shtg(false));
        // Cancelling restores quantity and value, for example 42 + 8 = 50 in the row with the
        // changed cost. The average cost is not compared here.
        QCOMPARE(std::get<0>(stockOf("0101")), dec("10"));
        QCOMPARE(std::get<1>(stockOf("0101")), dec("50"));
    }

    // A default QColor() in a row stands for a cell that has no colour of its own.
    void stockTakeMarksTheCountedCells_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("fill");
        const QColor red(Qt::red), grey(0xc0, 0xc0, 0xc0);
        QTest::newRow("counted quantity") << "XSL" << red << grey;
        QTest::newRow("unit price") << "XJE" << red << grey;
        QTest::newRow("gain or loss amount") << "YKJE" << red << QColor();
        QTest::newRow("book quantity") << "SL" << QColor() << QColor();
        QTest::newRow("gain or loss quantity") << "YKSL" << QColor() << QColor();
    }
    void stockTakeMarksTheCountedCells()
    {
        QFETCH(QString, field);
        QFETCH(QColor, text);
        QFETCH(QColor, fill);
        addProduct("0101", "10", "50", "5");
        DocumentForm form(f->dm(), f->dialogs, StockTakeRules::type(),
                          std::make_unique<StockTakeRules>());
        form.newDocument();
        QVERIFY(form.addProductLine(QStringLiteral("0101")));
        const QModelIndex cell = form.lines().index(0, form.lines().fieldIndex(field));
        // When the model has no colour for a role, value<QColor>() gives an invalid QColor, which
        // equals the QColor() of the data row.
        QCOMPARE(form.lines().data(cell, Qt::ForegroundRole).value<QColor>(), text);
        QCOMPARE(form.lines().data(cell, Qt::BackgroundRole).value<QColor>(), fill);
    }

    void stockTakeGeneratesAndWarnsAboutNegativeStock()
    {
        addProduct("0101", "10", "50", "5");
        addProduct("0102", "0", "0", "0");
        auto rules = std::make_unique<StockTakeRules>();
        StockTakeRules* stockTake = rules.get();
        DocumentForm form(f->dm(), f->dialogs, StockTakeRules::type(), std::move(rules));
        form.newDocument();
        // A stock-take without lines has its own message, unlike the receipt, which asks for a
        // product to be chosen.
        QVERIFY(!form.save());
        QCOMPARE(lastText(), QStringLiteral("请先选择您要盘点的商品！"));
        // With true the products without stock are listed too, so 0102 comes in as the second.
        QCOMPARE(stockTake->generate(form, true), 2);
        QCOMPARE(stockTake->generate(form, true), 2); // twice lists them twice
        QCOMPARE(form.lines().rowCount(), 4);
        while (form.lines().rowCount() > 1)
            form.deleteLine(1);
        form.lines().setValue(0, QStringLiteral("XSL"), value("-2"));
        form.lineEdited(0, QStringLiteral("XSL"));
        // Counting -2 against a stock of 10 is a difference of -12, and -12 × 5 = -60.
        QCOMPARE(form.headerDecimal(QStringLiteral("ZSL")), dec("-12"));
        QCOMPARE(form.headerDecimal(QStringLiteral("ZJE")), dec("-60"));
        QVERIFY(form.Shtg(true));
        // Looked for among all the texts, since approval goes on after the warning and the dialogs
        // are not cleared before it.
        QVERIFY(f->dialogs.texts().contains(QStringLiteral("操作后当前行库存数量可能会为负数！")));
        // 50 - 60 = -10, and -10 / -2 = 5, so the average cost stays positive although quantity
        // and value are both negative.
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("-2"), dec("-10"), dec("5")));
    }

    // A product deleted between counting and approval must not stop the others from being
    // adjusted; its code is named in a message instead.
    void stockTakeSkipsProductsNoLongerOnFile()
    {
        addProduct("0101", "10", "50", "5");
        addProduct("0102", "4", "8", "2");
        auto rules = std::make_unique<StockTakeRules>();
        StockTakeRules* stockTake = rules.get();
        DocumentForm form(f->dm(), f->dialogs, StockTakeRules::type(), std::move(rules));
        form.newDocument();
        stockTake->generate(form, false);
        // Row 1 is 0102. Its count of 5 against 4 adds one piece at a cost of 2, so the value goes
        // from 8 to 10.
        form.lines().setValue(1, QStringLiteral("XSL"), value("5"));
        form.lineEdited(1, QStringLiteral("XSL"));
        QVERIFY(form.bc());
        // The delete has to come after the lines were generated, or 0101 would not be listed, and
        // before the approval, which is what must cope with it.
        f->store().execute(QStringLiteral("DELETE FROM BM_SP WHERE BM = '0101'"));
        QVERIFY(form.Shtg(true));
        QVERIFY(f->dialogs.texts().contains(
            QStringLiteral("以下商品已不在商品资料中，未调整库存：0101")));
        QCOMPARE(stockOf("0102"), std::make_tuple(dec("5"), dec("10"), dec("2")));
    }

    void deleteNeedsNoQuestion()
    {
        addProduct("0101", "0", "0", "0");
        auto form = receipt();
        form->newDocument();
        addLine(*form, "0101", "1", "1");
        QVERIFY(form->save());
        // Kept now, because after the delete the form has no document left to ask for its number.
        const QString number = form->number();
        QVERIFY(form->deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("删除成功!"));
        QVERIFY(!form->hasDocument());
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM RKD_ZB WHERE ID = ?"), {number})
                     .toInt(),
                 0);
        // The lines sit in a table of their own and must go with the header, or they would be left
        // behind under a number that no longer exists.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?"), {number})
                     .toInt(),
                 0);
    }

    void anEmptyApprovalFlagIsNotApproved()
    {
        // The insert goes past the form and leaves the approval flag out, as a document stored
        // without one would look.
        f->store().execute(QStringLiteral(
            "INSERT INTO RKD_ZB (ID, GHSBM, GHSMC) VALUES ('X1', '001', '通用供货商')"));
        f->store().execute(QStringLiteral(
            "INSERT INTO RKD_MX (ID, SPBM, SL, DJ, JE) VALUES ('X1', '0101', 1, 1, 1)"));
        auto form = receipt();
        // Loading goes by the stored text, so a number that is not made of digits works as well.
        form->setNumber(QStringLiteral("X1"));
        QVERIFY(!form->isNewDocument());
        QVERIFY(!form->isApproved());
    }

    // A cell is refused when the number itself or the amount that follows from it is too large.
    // The barcode rows close in on the limit: 6901234567890 × 133 = 917864197529370 is taken, ×
    // 134 = 924765432097260 is not. For the price rows the `price` column is not used.
    void numbersBeyondTheColumnsAreRefusedAtTheCell_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("throughTheGrid");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a huge quantity at 35") << "SL"
                                               << "900000000000000"
                                               << "35" << false << false;
        QTest::newRow("the same typed into the grid") << "SL"
                                                      << "900000000000000"
                                                      << "35" << true << false;
        QTest::newRow("a barcode scanned into the quantity at 134") << "SL"
                                                                    << "6901234567890"
                                                                    << "134" << true << false;
        QTest::newRow("the barcode at 133 still fits") << "SL"
                                                       << "6901234567890"
                                                       << "133" << false << true;
        QTest::newRow("a price beyond every column") << "DJ"
                                                     << "10000000000000000"
                                                     << "35" << false << false;
        // The line has a quantity of 3, so the amount would be 2700000000000000, although the
        // price alone is no larger than the quantity in the first row.
        QTest::newRow("a price whose amount does not fit") << "DJ"
                                                           << "900000000000000"
                                                           << "35" << false << false;
    }
    void numbersBeyondTheColumnsAreRefusedAtTheCell()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, price);
        QFETCH(bool, throughTheGrid);
        QFETCH(bool, taken);
        addProduct("0101", "0", "0", "0", "1");
        auto form = receipt();
        form->newDocument();
        // Builds a valid line first: 2 at the row's price when the quantity is tested, 3 at 1.5
        // when the price is.
        addLine(*form, "0101", field == QLatin1String("SL") ? "2" : "3",
                field == QLatin1String("SL") ? price.toLatin1() : "1.5");
        // What the line and the total hold before the edit, to be compared after a refusal.
        const QVariant quantity = form->lines().value(0, QStringLiteral("SL"));
        const QVariant unitPrice = form->lines().value(0, QStringLiteral("DJ"));
        const QVariant amount = form->lines().value(0, QStringLiteral("JE"));
        const Decimal total = form->headerDecimal(QStringLiteral("ZJE"));
        f->dialogs.clear();

        bool accepted = false;
        if (throughTheGrid) {
            // As the grid's editor commits it.
            const QModelIndex cell = form->lines().index(0, form->lines().fieldIndex(field));
            // The result of setData alone does not settle it: the cell must also hold the typed
            // number.
            accepted = form->lines().setData(cell, typed) &&
                       form->lines().value(0, field).value<Decimal>() == dec(typed.toLatin1());
        } else {
            accepted = form->editLine(0, field, typed);
        }
        QCOMPARE(accepted, taken);
        if (taken) {
            // A number that is taken raises no message. The checks after this block are for
            // refusals.
            QVERIFY(f->dialogs.entries.isEmpty());
            return;
        }
        QCOMPARE(lastText(), QStringLiteral("数值超出范围！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        // Nothing changed: the line, the totals and what is saved.
        QCOMPARE(form->lines().value(0, QStringLiteral("SL")).value<Decimal>(),
                 quantity.value<Decimal>());
        QCOMPARE(form->lines().value(0, QStringLiteral("DJ")).value<Decimal>(),
                 unitPrice.value<Decimal>());
        QCOMPARE(form->lines().value(0, QStringLiteral("JE")).value<Decimal>(),
                 amount.value<Decimal>());
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), total);
        // The document must still be usable after a refusal: it saves, and the stored amount is
        // the one from before the edit.
        QVERIFY(form->save());
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT JE FROM RKD_MX WHERE ID = ?"), {form->number()})),
                 amount.value<Decimal>());
    }

    // The limit holds for the document's total as well as for single lines. Two lines of
    // 500000000000000 would add up to 1000000000000000, so the edit of the second is refused and
    // the total stays at 500000000000001.
    void aTotalBeyondItsColumnIsRefused()
    {
        addProduct("0101", "0", "0", "0", "1");
        auto form = receipt();
        form->newDocument();
        addLine(*form, "0101", "500000000000000", "1");
        addLine(*form, "0101", "1", "1");
        f->dialogs.clear();
        // Each amount fits; their sum does not.
        QVERIFY(!form->editLine(1, QStringLiteral("SL"), QStringLiteral("500000000000000")));
        QCOMPARE(lastText(), QStringLiteral("数值超出范围！"));
        QCOMPARE(form->lines().value(1, QStringLiteral("SL")).value<Decimal>(), dec("1"));
        QCOMPARE(form->lines().value(1, QStringLiteral("JE")).value<Decimal>(), dec("1"));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), dec("500000000000001"));
    }

    void aProductWhosePriceTakesTheTotalBeyondItsColumnIsNotAdded()
    {
        addProduct("0101", "0", "0", "0", "600000000000000");
        auto form = receipt();
        form->newDocument();
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
        f->dialogs.clear();
        // The second line would bring the total to 1200000000000000. The refusal must also take
        // the new line out again, which the row count below checks.
        QVERIFY(!form->addProductLine(QStringLiteral("0101")));
        QCOMPARE(lastText(), QStringLiteral("数值超出范围！"));
        QCOMPARE(form->lines().rowCount(), 1);
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), dec("600000000000000"));
    }

    void aStockTakeCountBeyondItsColumnIsRefused()
    {
        addProduct("0101", "10", "350", "35");
        auto rules = std::make_unique<StockTakeRules>();
        StockTakeRules* stockTake = rules.get();
        DocumentForm form(f->dm(), f->dialogs, StockTakeRules::type(), std::move(rules));
        form.newDocument();
        QCOMPARE(stockTake->generate(form, false), 1);
        // The count would be a gain of 899999999999990 pieces, and at a cost of 35 that amount is
        // far out of range. The count goes back to the book quantity of 10 and both differences
        // stay at 0.
        QVERIFY(!form.editLine(0, QStringLiteral("XSL"), QStringLiteral("900000000000000")));
        QCOMPARE(lastText(), QStringLiteral("数值超出范围！"));
        QCOMPARE(form.lines().value(0, QStringLiteral("XSL")).value<Decimal>(), dec("10"));
        QCOMPARE(form.lines().value(0, QStringLiteral("YKSL")).value<Decimal>(), dec("0"));
        QCOMPARE(form.lines().value(0, QStringLiteral("YKJE")).value<Decimal>(), dec("0"));
        // A refused count does not block the line: 8 is taken next, and -2 × 35 = -70.
        QVERIFY(form.editLine(0, QStringLiteral("XSL"), QStringLiteral("8")));
        QCOMPARE(form.headerDecimal(QStringLiteral("ZJE")), dec("-70"));
    }

    // Each row types into a document of 100 of which 40 is already paid. A refusal shows its
    // message and leaves 40 standing. The text 30abc must not be read as 30.
    void paidAmountRefusesWhatIsNotANumber_data()
    {
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: taken
        QTest::addColumn<QString>("paid");    // what stands afterwards
        QTest::newRow("receipt: letters") << false << "30abc"
                                          << "“实付”只能输入数字！"
                                          << "40";
        QTest::newRow("return: letters") << true << "30abc"
                                         << "“实收”只能输入数字！"
                                         << "40";
        // A sign alone is accepted without a message, since more digits may follow, but it changes
        // nothing yet.
        QTest::newRow("a lone sign is a number begun") << false << "-"
                                                       << ""
                                                       << "40";
        QTest::newRow("a number") << false << "30"
                                  << ""
                                  << "30";
        QTest::newRow("beyond the range") << false << "1000000000000000"
                                          << "数值超出范围！"
                                          << "40";
        // The unpaid amount would be 100 + 922337203685477 = 922337203685577. It is this result
        // that is refused, and the paid amount stays as it was.
        QTest::newRow("an outstanding amount out of range") << false << "-922337203685477"
                                                            << "数值超出范围！"
                                                            << "40";
    }
    void paidAmountRefusesWhatIsNotANumber()
    {
        QFETCH(bool, isReturn);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, paid);
        addProduct("0101", "10", "1000", "100");
        auto form = isReturn ? purchaseReturn() : receipt();
        form->newDocument();
        addLine(*form, "0101", "1", "100");
        m_rules->paidAmountEntered(*form);
        QVERIFY(m_rules->paidAmountChanged(*form, QStringLiteral("40")));
        // 100 - 40 = 60, the state a refused entry must come back to.
        QCOMPARE(form->headerDecimal(QStringLiteral("QK")), dec("60"));
        f->dialogs.clear();
        QCOMPARE(m_rules->paidAmountChanged(*form, typed), message.isEmpty());
        QCOMPARE(f->dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Receipt and return keep the paid amount in different header columns; the unpaid amount
        // has the same column in both.
        const QString column = isReturn ? QStringLiteral("SS") : QStringLiteral("SF");
        QCOMPARE(form->headerDecimal(column), *Decimal::parse(paid));
        // Paid and unpaid must still add up to 100 whether the entry was taken or refused.
        QCOMPARE(form->headerDecimal(QStringLiteral("QK")), dec("100") - *Decimal::parse(paid));
    }

    void clearingTheSupplierCodeClearsTheSupplier()
    {
        addProduct("0101", "0", "0", "0", "3");
        auto form = receipt();
        form->newDocument();
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
        QCOMPARE(form->headerText(QStringLiteral("GHSBM")), QStringLiteral("001"));
        // An empty code is accepted and not treated as an unknown one. It clears the name along
        // with the code, so no name is left standing without its code.
        QVERIFY(form->counterpartEntered(QString()));
        QCOMPARE(form->headerText(QStringLiteral("GHSBM")), QString());
        QCOMPARE(form->headerText(QStringLiteral("GHSMC")), QString());
        QVERIFY(!form->save());
        QCOMPARE(lastText(), QStringLiteral("请输入客户编码和姓名!"));
        // The refused save must not leave a header behind under the number the form already shows.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM RKD_ZB WHERE ID = ?"),
                             {form->number()})
                     .toInt(),
                 0);
    }

    // What a payment voucher settled stays tied to the document: its cancel
    // is refused, naming the voucher, until the voucher is cancelled; then
    // the document round-trips the supplier's balances exactly.
    void aSettledDocumentIsNotCancelledUnderItsVoucher_data()
    {
        // The document is 2 × 5 = 10 with nothing paid. Settling 3 leaves 7 open. A return counts
        // the other way: -10 with -3 settled leaves -7.
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<QString>("settles"); // the voucher's line
        QTest::addColumn<QString>("payableSettled");
        QTest::newRow("purchase receipt") << false << "3"
                                          << "7";
        QTest::newRow("purchase return") << true << "-3"
                                         << "-7";
    }
    void aSettledDocumentIsNotCancelledUnderItsVoucher()
    {
        QFETCH(bool, isReturn);
        QFETCH(QString, settles);
        QFETCH(QString, payableSettled);
        // The stock costs 5 a piece, the same as the document's price, so the average stays at 5
        // both ways and the figures at the end can be compared exactly.
        addProduct("0101", "8", "40", "5");
        auto form = isReturn ? purchaseReturn() : receipt();
        form->newDocument();
        addLine(*form, "0101", "2", "5");
        m_rules->paidAmountEntered(*form);
        // Entering the field has just proposed the whole total as paid. Typing 0 leaves all 10
        // open; otherwise there would be nothing for the voucher to settle.
        QVERIFY(m_rules->paidAmountChanged(*form, QStringLiteral("0")));
        QVERIFY(form->Shtg(true));
        // Balances and stock as the approval left them, to be compared after the refused cancel
        // and after the voucher's own cancel.
        const auto approved = supplier();
        const auto stockApproved = stockOf("0101");

        // Built directly and not through receipt(), so m_rules still belongs to the purchase
        // document.
        auto voucher =
            std::make_unique<DocumentForm>(f->dm(), f->dialogs, SettlementRules::paymentType(),
                                           std::make_unique<SettlementRules>());
        voucher->newDocument();
        QVERIFY(voucher->counterpartEntered(QStringLiteral("001")));
        // Entering the supplier brings in its open documents; the one approved above is the single
        // line.
        QCOMPARE(voucher->lines().rowCount(), 1);
        QVERIFY(voucher->editLine(0, QStringLiteral("BCSK"),
                                  QVariant::fromValue(dec(settles.toUtf8().constData()))));
        QVERIFY(voucher->Shtg(true));
        QCOMPARE(supplier().second, dec(payableSettled.toUtf8().constData()));

        QVERIFY(!form->Shtg(false));
        // The number in the message is the voucher's, so the user knows which one to cancel first.
        QCOMPARE(lastText(), QStringLiteral("本单据已被付款单“%1”结算，请先取消该单据的审核！")
                                 .arg(voucher->number()));
        QVERIFY(form->isApproved());
        QCOMPARE(supplier().second, dec(payableSettled.toUtf8().constData()));
        // The refusal comes before anything is moved: the stock is still as approved, and so is
        // the balance after the voucher.
        QCOMPARE(stockOf("0101"), stockApproved);

        // The order matters: once the voucher is cancelled the balances are back where the
        // approval put them, and then the document's own cancel goes through.
        QVERIFY(voucher->Shtg(false));
        QCOMPARE(supplier(), approved);
        QVERIFY(form->Shtg(false));
        QCOMPARE(supplier(), std::make_pair(dec("0"), dec("0")));
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("8"), dec("40"), dec("5")));
    }

    // Two forms on the same store must not share lines or totals, even when they are open side by
    // side.
    void twoWindowsKeepTheirOwnDocuments()
    {
        addProduct("0101", "0", "0", "0");
        auto first = receipt();
        auto second = purchaseReturn();
        first->newDocument();
        second->newDocument();
        addLine(*first, "0101", "2", "3");
        QCOMPARE(second->lines().rowCount(), 0);
        QCOMPARE(first->headerDecimal(QStringLiteral("ZJE")), dec("6"));
        // With no line entered, the total of the second document is null and not 0, so a value
        // carried over from the first would show.
        QVERIFY(second->header(QStringLiteral("ZJE")).isNull());
    }
};

// The include below is needed because the Q_OBJECT class is defined in this source file: moc's
// output for it has to be compiled here, where the class is visible.
QINGHE_STORE_TEST(PurchaseDocumentsTest)
#include "tst_purchase_documents.moc"
