// The payment voucher over a supplier's approved purchase receipts and
// returns, on both engines, through the logic its window drives.
#include "cash/settlement_documents.h"
#include "purchasing/purchase_documents.h"
#include "support/decimal_text.h"
#include "support/second_workstation.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <atomic>
#include <thread>

namespace {

using testsupport::dec;
// Typed cell values go to editLine through this helper, while dec gives the plain Decimal that the
// comparisons use.
constexpr auto value = testsupport::decValue;

const QString kReceipt = QStringLiteral("2024111000100001");
const QString kReturn = QStringLiteral("2024111200100001");

// Another program on the same store.
using Workstation = testsupport::SecondWorkstation;

} // namespace

// Each test drives a DocumentForm with SettlementRules and then reads the result back with plain
// SQL, so an expectation about stored amounts does not depend on what the form shows. The helpers
// write purchase documents as bare rows, which lets a test choose amounts and approval marks
// without running the purchasing rules.
class PaymentVoucherTest : public QObject
{
    Q_OBJECT
public:
    explicit PaymentVoucherTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Set by init and released by cleanup, so the helpers that dereference it work only inside a
    // running test.
    std::unique_ptr<StudioFixture> f;

    // The form has no number and no lines yet: the caller follows with newDocument or setNumber.
    // Without an argument it reports to the fixture's dialogs, which are the ones lastText reads.
    std::unique_ptr<DocumentForm> voucher(UserDialogs* dialogs = nullptr)
    {
        return std::make_unique<DocumentForm>(f->dm(), dialogs ? *dialogs : f->dialogs,
                                              SettlementRules::paymentType(),
                                              std::make_unique<SettlementRules>());
    }
    // Only the document row is written. The supplier's ZHQK and LJJE do not move, so a test that
    // checks them sets them itself. Nothing checks the amounts against each other either: the
    // caller passes figures that agree, such as a total of 300 with 100 paid and 200 owed.
    void addDocument(const char* table, const QString& id, const char* supplier, const char* total,
                     const char* paid, const char* owed, const char* approved)
    {
        // QByteArray compares the characters; comparing the two const char pointers would compare
        // addresses. The answer picks the column for the amount already paid, SF in a receipt and
        // SS in a return.
        const bool receipt = QByteArray(table) == "RKD_ZB";
        // Table and column names cannot be bound as parameters, so they are put into the text, and
        // the values are bound. HK starts at 0, meaning no voucher has settled anything yet.
        f->store().execute(
            QStringLiteral("INSERT INTO %1 (ID, RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, %2, QK, HK, "
                           "BZ, SH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)")
                .arg(QString::fromLatin1(table),
                     receipt ? QStringLiteral("SF") : QStringLiteral("SS")),
            {id, QDate(2024, 11, 10), QString::fromLatin1(supplier), QStringLiteral("供货商"),
             QStringLiteral("张经理"), QStringLiteral("张经理"), dbValue(dec("3")),
             dbValue(dec(total)), dbValue(dec(paid)), dbValue(dec(owed)),
             QStringLiteral("单据备注"), QString::fromLatin1(approved)});
    }
    // QK and HK of a settled document.
    std::pair<Decimal, Decimal> owedOf(const char* table, const QString& id)
    {
        // The row must exist, because it is dereferenced at once.
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT QK, HK FROM %1 WHERE ID = ?").arg(QString::fromLatin1(table)),
            {id});
        // Converting through Decimal lets the same comparison serve both engines, whatever type
        // each returns for the column.
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1))};
    }
    // First is the payable ZHQK, second the purchase total LJJE, for supplier 001 only.
    std::pair<Decimal, Decimal> supplier()
    {
        const auto row =
            f->store().firstRow(QStringLiteral("SELECT ZHQK, LJJE FROM BM_GHS WHERE BM = '001'"));
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1))};
    }
    // The supplier owes: a receipt of 300 paid 100, a return with 40 to refund.
    void openDocuments()
    {
        // The row of supplier 001 must already be in the store, as this only updates it. The
        // payable of 500 is deliberately not the sum of the two documents, 200 - 40 = 160, so a
        // full settlement leaves 340 and not zero.
        f->store().execute(
            QStringLiteral("UPDATE BM_GHS SET ZHQK = 500, LJJE = 900 WHERE BM = '001'"));
        addDocument("RKD_ZB", kReceipt, "001", "300", "100", "200", "T");
        addDocument("THD_ZB", kReturn, "001", "40", "0", "40", "T");
    }
    // The lines are read from the store when the supplier is entered, so documents must be added
    // before this call. Each open document comes in with its whole debt proposed in BCSK. The
    // voucher is not saved yet.
    std::unique_ptr<DocumentForm> filledVoucher()
    {
        auto form = voucher();
        form->newDocument();
        form->counterpartEntered(QStringLiteral("001"));
        return form;
    }
    // With no dialog shown this gives an empty string, so a missing message fails the comparison
    // and last() is not called on an empty list.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }

private slots:
    void init()
    {
        // Every test gets a fresh fixture, so rows and dialogs of one test cannot reach the next.
        f = std::make_unique<StudioFixture>(m_engine);
        // The check has to come before the first use of the store below.
        QINGHE_REQUIRE_FIXTURE(f);
        // The employee is stored before the login, which uses the same code, name and rights.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-12,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
    }
    // The forms are locals of the tests and are gone by now, which matters because they were built
    // on the fixture's dm and dialogs.
    void cleanup() { f.reset(); }

    void choosingTheSupplierListsItsOpenDocuments()
    {
        openDocuments();
        // Not listed: not approved, nothing owed, another supplier's.
        addDocument("RKD_ZB", QStringLiteral("2024111000100002"), "001", "50", "0", "50", "F");
        // Approved but fully paid: QK is 0, so there is nothing left to settle.
        addDocument("RKD_ZB", QStringLiteral("2024111000100003"), "001", "80", "80", "0", "T");
        // An empty approval mark counts as not approved, just as "F" does.
        addDocument("THD_ZB", QStringLiteral("2024111200100002"), "001", "9", "0", "9", "");
        // Supplier 002 needs its own row, or entering its code further down would be refused like
        // the unknown 009.
        f->store().execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC) VALUES ('002', '另一家')"));
        addDocument("RKD_ZB", QStringLiteral("2024111000100004"), "002", "70", "0", "70", "T");

        auto form = filledVoucher();
        QVERIFY(form->header(QStringLiteral("GHSBM")).toString() == QStringLiteral("001"));
        // The reference stays good through the refills below, because the form refills the same
        // model.
        RowTableModel& lines = form->lines();
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(lines.value(0, QStringLiteral("DJLX")).toString(), QStringLiteral("采购入库单"));
        QCOMPARE(lines.value(0, QStringLiteral("DJ_ID")).toString(), kReceipt);
        // ID ties the line to the voucher, while DJ_ID names the document it settles.
        QCOMPARE(lines.value(0, QStringLiteral("ID")).toString(), form->number());
        QCOMPARE(lines.value(0, QStringLiteral("SS")).value<Decimal>(), dec("100"));
        QCOMPARE(lines.value(0, QStringLiteral("QK")).value<Decimal>(), dec("200"));
        QCOMPARE(lines.value(0, QStringLiteral("BCSK")).value<Decimal>(), dec("200"));
        QCOMPARE(lines.value(0, QStringLiteral("BZ")).toString(), QStringLiteral("单据备注"));
        QCOMPARE(lines.value(1, QStringLiteral("DJLX")).toString(), QStringLiteral("采购退货单"));
        // A return stores its debt as a positive 40 but appears negated, since it lowers what is
        // paid. The header total is therefore 200 - 40 = 160.
        QCOMPARE(lines.value(1, QStringLiteral("QK")).value<Decimal>(), dec("-40"));
        QCOMPARE(lines.value(1, QStringLiteral("BCSK")).value<Decimal>(), dec("-40"));
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")), dec("160"));

        // Another supplier: the lines follow it.
        form->counterpartEntered(QStringLiteral("002"));
        QCOMPARE(lines.rowCount(), 1);
        // The total is 70 and not 230, so the lines of supplier 001 were replaced and not added
        // to.
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")), dec("70"));
        // An unknown code leaves no supplier and none of its documents.
        QVERIFY(!form->counterpartEntered(QStringLiteral("009")));
        QCOMPARE(lastText(), QStringLiteral("您所输入的编码不存在！"));
        QCOMPARE(lines.rowCount(), 0);
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")), dec("0"));
    }

    void approvalSettlesAndUnapprovalRestores()
    {
        openDocuments();
        auto form = filledVoucher();
        // The voucher was never saved by the test; approving stores it as well.
        QVERIFY(form->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("审核通过成功！"));
        // The pair is QK and HK. Approval moves the settled 200 from what is owed to what vouchers
        // have repaid.
        QCOMPARE(owedOf("RKD_ZB", kReceipt), std::make_pair(dec("0"), dec("200")));
        // The line held -40, yet the return's own columns stay positive: QK falls from 40 to 0 and
        // HK rises to 40.
        QCOMPARE(owedOf("THD_ZB", kReturn), std::make_pair(dec("0"), dec("40")));
        // The payable falls by what is paid; the purchase total stays.
        QCOMPARE(supplier(), std::make_pair(dec("340"), dec("900")));
        // An approved voucher has already moved the amounts of its documents, so it must be
        // unapproved before it can be deleted.
        QVERIFY(!form->deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("当前单据已“收款确认”不能删除！"));

        QVERIFY(form->Shtg(false));
        QCOMPARE(lastText(), QStringLiteral("取消审核成功！"));
        QCOMPARE(owedOf("RKD_ZB", kReceipt), std::make_pair(dec("200"), dec("0")));
        QCOMPARE(owedOf("THD_ZB", kReturn), std::make_pair(dec("40"), dec("0")));
        // The net 160 goes back: 340 + 160 = 500.
        QCOMPARE(supplier(), std::make_pair(dec("500"), dec("900")));
        // And again: each approval applies its effects once more.
        QVERIFY(form->Shtg(true));
        QCOMPARE(supplier(), std::make_pair(dec("340"), dec("900")));
    }

    void settlingInTwoVouchers()
    {
        openDocuments();
        auto first = filledVoucher();
        first->deleteLine(1); // the return is not settled now
        // Paying 50 of the 200 leaves QK at 150 and puts 50 in HK; the payable goes from 500 to
        // 450.
        QVERIFY(first->editLine(0, QStringLiteral("BCSK"), value("50")));
        QCOMPARE(first->headerDecimal(QStringLiteral("SS")), dec("50"));
        QVERIFY(first->Shtg(true));
        QCOMPARE(owedOf("RKD_ZB", kReceipt), std::make_pair(dec("150"), dec("50")));

        auto second = filledVoucher();
        // The second voucher proposes only what the first left open.
        QCOMPARE(second->lines().value(0, QStringLiteral("BCSK")).value<Decimal>(), dec("150"));
        // The first voucher did not settle the return, so it is listed again and has to be removed
        // again.
        second->deleteLine(1);
        QVERIFY(second->Shtg(true));
        // HK adds up over the vouchers, 50 + 150 = 200, and the payable falls from 450 to 300.
        QCOMPARE(owedOf("RKD_ZB", kReceipt), std::make_pair(dec("0"), dec("200")));
        QCOMPARE(supplier().first, dec("300"));

        QVERIFY(second->Shtg(false));
        // Unapproving gives back only this voucher's 150; the 50 settled by the first one stays in
        // HK.
        QCOMPARE(owedOf("RKD_ZB", kReceipt), std::make_pair(dec("150"), dec("50")));
        QCOMPARE(supplier().first, dec("450"));
    }

    // A return's repayment keeps its cents on both engines.
    void aReturnSettledInCentsKeepsThem()
    {
        openDocuments();
        auto form = filledVoucher();
        form->deleteLine(0);
        QVERIFY(form->editLine(0, QStringLiteral("BCSK"), value("-12.35")));
        QVERIFY(form->Shtg(true));
        // 40 - 12.35 = 27.65. An engine that rounded the amount to whole units would fail here.
        QCOMPARE(owedOf("THD_ZB", kReturn), std::make_pair(dec("27.65"), dec("12.35")));
        QVERIFY(form->Shtg(false));
        QCOMPARE(owedOf("THD_ZB", kReturn), std::make_pair(dec("40"), dec("0")));
    }

    // A receipt takes amounts from 0 up to its debt, a return from its negative debt up to 0, with
    // both ends allowed. The total is the sum of both lines: 20 on the receipt gives 20 - 40 =
    // -20, and -15 on the return gives 200 - 15 = 185. A refused amount leaves the filled total of
    // 160.
    void aSettlementBeyondWhatIsOwed_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("total");
        QTest::newRow("receipt in full") << 0 << "200" << true << "160.00";
        QTest::newRow("receipt in part") << 0 << "20" << true << "-20.00";
        QTest::newRow("receipt nothing") << 0 << "0" << true << "-40.00";
        QTest::newRow("receipt beyond") << 0 << "200.01" << false << "160.00";
        QTest::newRow("receipt the other way") << 0 << "-10" << false << "160.00";
        QTest::newRow("return in part") << 1 << "-15" << true << "185.00";
        QTest::newRow("return beyond") << 1 << "-50" << false << "160.00";
        QTest::newRow("return the other way") << 1 << "10" << false << "160.00";
    }
    void aSettlementBeyondWhatIsOwed()
    {
        QFETCH(int, line);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, total);
        openDocuments();
        auto form = filledVoucher();
        // Remembered so that a refused edit can be shown to leave the line as it was.
        const Decimal before = form->lines().value(line, QStringLiteral("BCSK")).value<Decimal>();
        // The typed texts must be valid decimals, since the parsed result is dereferenced
        // directly.
        QCOMPARE(form->editLine(line, QStringLiteral("BCSK"),
                                QVariant::fromValue(*Decimal::parse(typed))),
                 taken);
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")).format(QStringLiteral("#0.00")), total);
        if (!taken) {
            QVERIFY2(lastText().contains(QStringLiteral("本次结算只能在")), qPrintable(lastText()));
            QCOMPARE(form->lines().value(line, QStringLiteral("BCSK")).value<Decimal>(), before);
        }
    }

    void aDocumentSettledMeanwhileIsNotSettledTwice()
    {
        openDocuments();
        auto late = filledVoucher();
        // Saving alone does not reduce the receipt's QK, so the next voucher still lists the same
        // documents in full.
        QVERIFY(late->save());
        auto early = filledVoucher();
        QVERIFY(early->Shtg(true));
        QCOMPARE(owedOf("RKD_ZB", kReceipt), std::make_pair(dec("0"), dec("200")));
        // The first voucher would pay the receipt's 200 once more.
        QVERIFY(!late->Shtg(true));
        QVERIFY2(lastText().contains(kReceipt), qPrintable(lastText()));
        QCOMPARE(owedOf("RKD_ZB", kReceipt), std::make_pair(dec("0"), dec("200")));
        // The return would have reached an HK of 80 if any part of the refused approval had been
        // kept.
        QCOMPARE(owedOf("THD_ZB", kReturn), std::make_pair(dec("0"), dec("40")));
        QCOMPARE(supplier().first, dec("340"));
        // The refused voucher stays in the store, unapproved.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT SH FROM FKD_ZB WHERE ID = ?"), {late->number()})
                     .toString(),
                 QStringLiteral("F"));
    }

    void aStoredVoucherIsRefilledOnlyWhenTheSupplierIsChosenAgain()
    {
        openDocuments();
        QString number;
        {
            // This form is destroyed at the end of the block, so the next one can know the voucher
            // only from the store.
            auto form = filledVoucher();
            form->deleteLine(1);
            QVERIFY(form->save());
            number = form->number();
        }
        auto form = voucher();
        form->setNumber(number);
        QVERIFY(!form->isNewDocument());
        QCOMPARE(form->lines().rowCount(), 1);
        form->lines().setValue(0, QStringLiteral("BZ"), QStringLiteral("改过"));
        // Changing a header field other than the supplier must not refill the lines.
        form->setHeader(QStringLiteral("BZ"), QStringLiteral("看过"));
        QCOMPARE(form->lines().rowCount(), 1);
        // Chosen again: the stored line (not the unsaved edit), then the open documents.
        form->setCounterpart(QStringLiteral("001"), QStringLiteral("通用供货商"));
        // One stored line plus two open documents. The receipt is in there twice, because a saved
        // but unapproved voucher leaves its debt open.
        QCOMPARE(form->lines().rowCount(), 3);
        QCOMPARE(form->lines().value(0, QStringLiteral("BZ")).toString(),
                 QStringLiteral("单据备注"));
        QCOMPARE(form->lines().value(2, QStringLiteral("DJLX")).toString(),
                 QStringLiteral("采购退货单"));
        // 200 stored + 200 listed - 40 for the return = 360.
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")), dec("360"));
    }

    void saveAndApproveNeedASupplierAndLines()
    {
        auto form = voucher();
        form->newDocument();
        QVERIFY(form->headerText(QStringLiteral("GHSBM")).isEmpty());
        // The supplier is asked for before the lines, so with both missing this message comes
        // first.
        QVERIFY(!form->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("请输入客户编码和姓名!"));
        form->counterpartEntered(QStringLiteral("001"));
        // No document was added here, so choosing a valid supplier still gives an empty voucher.
        QCOMPARE(form->lines().rowCount(), 0);
        QVERIFY(!form->save());
        QCOMPARE(lastText(), QStringLiteral("请先选择单据！"));
        QVERIFY(!form->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("请先选择单据！"));
    }

    void closingAsksWhileLinesAreEdited()
    {
        openDocuments();
        auto form = filledVoucher();
        // Answers are queued before the call that asks. No keeps the window open, so canClose
        // returns false.
        f->dialogs.answers << UserDialogs::Answer::No;
        QVERIFY(!form->canClose());
        QCOMPARE(lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Question);
        QVERIFY(form->save());
        // After the save nothing is pending, and no further answer is queued.
        QVERIFY(form->canClose());
    }

    // Another workstation cancels a receipt after this voucher was filled
    // with it: the approval is refused and moves nothing, rather than
    // lowering the supplier's payable by a line it does not settle.
    void aVoucherForAReceiptCancelledMeanwhileIsRefused()
    {
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_SP (BM, MC, JJ, KCSL, KCJE) VALUES ('0101', '相框', 10, 0, 0)"));
        // The receipt goes through the real purchasing rules here, so its approval and
        // cancellation move the supplier's payable too.
        DocumentForm receipt(f->dm(), f->dialogs, PurchaseRules::receiptType(),
                             std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
        // No supplier is entered, yet the voucher for 001 lists this receipt below: the test
        // relies on a new receipt starting with supplier 001.
        receipt.newDocument();
        QVERIFY(receipt.addProductLine(QStringLiteral("0101")));
        QVERIFY(receipt.Shtg(true));
        auto form = filledVoucher();
        QCOMPARE(form->lines().rowCount(), 1);
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")), dec("10"));
        QVERIFY(receipt.Shtg(false));
        QCOMPARE(supplier().first, dec("0"));

        QVERIFY(!form->Shtg(true));
        // Searched among all recorded texts, so it need not be the last one. Both limits are zero
        // because an unapproved receipt counts as owing nothing, although its QK column still
        // holds 10, as the check below shows.
        QVERIFY(f->dialogs.texts().contains(
            QStringLiteral("单据“%1”尚欠 0.00，本次结算只能在 0 与 0.00 之间！")
                .arg(receipt.number())));
        QCOMPARE(supplier().first, dec("0"));
        QCOMPARE(owedOf("RKD_ZB", receipt.number()), std::make_pair(dec("10"), dec("0")));
        // The row exists although approval was refused. COALESCE lets a mark that was never set
        // count as unapproved.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COALESCE(SH, 'F') FROM FKD_ZB WHERE ID = ?"),
                             {form->number()})
                     .toString(),
                 QStringLiteral("F"));
    }

    // A voucher approved and unapproved on one workstation while the receipt
    // it settles is unapproved and approved on another: both lock the
    // receipt before the supplier, so neither waits for the other in a circle
    // (nor runs out of its lock wait). What the two do to the amounts is
    // another matter: a voucher may find the receipt settled or unapproved.
    void aVoucherAndItsReceiptNeverDeadlock()
    {
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_SP (BM, MC, JJ, KCSL, KCJE) VALUES ('0101', '相框', 10, 0, 0)"));
        // Only the numbers leave the block. The forms used for the preparation are destroyed
        // before the threads start.
        QString receiptNumber, voucherNumber;
        {
            DocumentForm receipt(f->dm(), f->dialogs, PurchaseRules::receiptType(),
                                 std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
            receipt.newDocument();
            QVERIFY(receipt.addProductLine(QStringLiteral("0101")));
            QVERIFY(receipt.Shtg(true));
            receiptNumber = receipt.number();
            auto form = filledVoucher();
            QCOMPARE(form->lines().rowCount(), 1);
            QVERIFY(form->editLine(0, QStringLiteral("BCSK"), value("1")));
            QVERIFY(form->save());
            voucherNumber = form->number();
        }
        // Both threads count here, so it is atomic. The texts need no lock, as each thread writes
        // only its own element and they are read after the joins.
        std::atomic<int> failures{0};
        QStringList texts[2];
        auto worker = [&](int index) {
            // Each thread has its own workstation and form and shares only the store. The form is
            // declared after the workstation, so it is destroyed first.
            Workstation w(f->context());
            std::unique_ptr<DocumentForm> form;
            if (index == 0)
                form =
                    std::make_unique<DocumentForm>(w.dm, w.dialogs, SettlementRules::paymentType(),
                                                   std::make_unique<SettlementRules>());
            else
                form = std::make_unique<DocumentForm>(
                    w.dm, w.dialogs, PurchaseRules::receiptType(),
                    std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
            form->setNumber(index == 0 ? voucherNumber : receiptNumber);
            // The voucher starts unapproved and the receipt approved, so the two loops begin with
            // opposite steps. The results of Shtg are ignored, because either side may properly be
            // refused by the state the other has just left.
            for (int round = 0; round < 15; ++round) {
                // Without clearing, a text from one round would be counted again in every later
                // round.
                w.dialogs.clear();
                if (index == 0) {
                    form->Shtg(true);
                    form->Shtg(false);
                } else {
                    form->Shtg(false);
                    form->Shtg(true);
                }
                // Only failed operations and lock waits count; a refusal over amounts passes.
                for (const QString& text : w.dialogs.texts())
                    if (text.contains(QStringLiteral("失败")) ||
                        text == QStringLiteral("数据正被其他工作站使用，请稍后再试")) {
                        ++failures;
                        texts[index] << text;
                    }
            }
        };
        std::thread first(worker, 0);
        std::thread second(worker, 1);
        // Both threads are joined before the check, because a failing QVERIFY returns from the
        // test, and destroying a thread that is still joinable ends the program.
        first.join();
        second.join();
        QVERIFY2(failures == 0, qPrintable((texts[0] + texts[1]).join(QStringLiteral(" | "))));
    }
};

// The moc output is included after this line because a class with Q_OBJECT is defined in this
// source file and not in a header.
QINGHE_STORE_TEST(PaymentVoucherTest)
#include "tst_payment_voucher.moc"
