// The receipt voucher over a member's photo orders and sales returns, on
// both engines, through the logic its window drives. No window writes photo
// orders yet: the orders and returns are rows the test stores.
#include "cash/settlement_documents.h"
#include "support/decimal_text.h"
#include "support/second_workstation.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <atomic>
#include <thread>

namespace {

using testsupport::dec;

const QString kOrderA = QStringLiteral("2024110100100001");
const QString kOrderB = QStringLiteral("2024110200100001");
const QString kReturn = QStringLiteral("2024110300100001");

// A free function, so that worker threads can build a voucher on their own dm and dialogs. The
// optional rules pointer is only borrowed: the form owns the object, and the pointer is good for
// as long as that form lives.
std::unique_ptr<DocumentForm> receiptVoucher(TDM_CS& dm, UserDialogs& dialogs,
                                             SettlementRules** rules = nullptr)
{
    auto r = std::make_unique<SettlementRules>(SettlementRules::Kind::Receipt);
    // Taken before the move below, after which r is empty.
    if (rules)
        *rules = r.get();
    return std::make_unique<DocumentForm>(dm, dialogs, SettlementRules::receiptType(),
                                          std::move(r));
}

// Another program on the same store.
using Workstation = testsupport::SecondWorkstation;

} // namespace

// The orders, returns and the member are written as rows, the voucher is driven through
// DocumentForm, and the outcome is read back with SQL. Beyond the documents' QK and HK, the tests
// follow two balances of the member: the arrears ZHQK and the stored value ZHYE.
class ReceiptVoucherTest : public QObject
{
    Q_OBJECT
public:
    explicit ReceiptVoucherTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Points at the rules of the form that voucher() built last. Every call replaces it, so a test
    // with two forms reaches only the newer one's rules, and it must not be used once that form is
    // gone.
    SettlementRules* m_rules = nullptr;

    std::unique_ptr<DocumentForm> voucher()
    {
        return receiptVoucher(f->dm(), f->dialogs, &m_rules);
    }
    // Total 300 and paid 200 are the same for every order; only the debt varies, and nothing
    // checks it against them. The appointment goes into YYSH and the order's own approval into SH.
    // The member's arrears are not touched.
    void addOrder(const QString& id, const char* member, const char* owed, const char* appointment,
                  const char* approved)
    {
        f->store().execute(
            QStringLiteral(
                "INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SS, QK, HK, "
                "BZ, YYSH, SH) VALUES (?, ?, ?, '王芳', '李', '李', 1, 300, 200, ?, 0, "
                "'订单', ?, ?)"),
            {id, QDate(2024, 11, 1), QString::fromLatin1(member), dbValue(dec(owed)),
             QString::fromLatin1(appointment), QString::fromLatin1(approved)});
    }
    // Returns belong to member M001 and start with nothing repaid. The debt is given as a positive
    // amount; the voucher turns it negative in its line.
    void addReturn(const QString& id, const char* owed, const char* approved)
    {
        f->store().execute(
            QStringLiteral(
                "INSERT INTO XTD_ZB (ID, RQ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SF, QK, HK, "
                "BZ, SH) VALUES (?, ?, 'M001', '王芳', '李', '李', 1, 30, 0, ?, 0, "
                "'退货', ?)"),
            {id, QDate(2024, 11, 3), dbValue(dec(owed)), QString::fromLatin1(approved)});
    }
    // Two orders owing 100 (approved) and 50 (appointment only), a return owing 30.
    void openDocuments()
    {
        // The arrears hold the approved order's debt and the return's refund,
        // not the appointment-only order's.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, ZHQK, ZHYE) VALUES "
                                          "('M001', '王芳', 70, 500)"));
        // The arrears of 70 are 100 for order A less 30 for the return. Order B's 50 is left out
        // because its SH is not "T".
        addOrder(kOrderA, "M001", "100", "T", "T");
        addOrder(kOrderB, "M001", "50", "T", "F");
        addReturn(kReturn, "30", "T");
    }
    // First is what the document still owes, second what vouchers have settled. The row must
    // exist, as it is dereferenced directly.
    std::pair<Decimal, Decimal> owedOf(const char* table, const QString& id)
    {
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT QK, HK FROM %1 WHERE ID = ?").arg(QString::fromLatin1(table)),
            {id});
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1))};
    }
    // First the arrears, second the stored value, read for M001 only.
    std::pair<Decimal, Decimal> member()
    {
        const auto row =
            f->store().firstRow(QStringLiteral("SELECT ZHQK, ZHYE FROM BM_KH WHERE BM = 'M001'"));
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1))};
    }
    // Entering the member reads the open documents at that moment, so they must be stored first.
    // The voucher itself is not saved.
    std::unique_ptr<DocumentForm> filledVoucher()
    {
        auto form = voucher();
        form->newDocument();
        form->counterpartEntered(QStringLiteral("M001"));
        return form;
    }
    // Empty when no dialog was shown, so a test expecting a message fails on the comparison.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }

private slots:
    void init()
    {
        // A new fixture for each test keeps balances changed by one test out of the next.
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-12,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
    }
    void cleanup() { f.reset(); }

    void choosingTheMemberListsItsOpenDocuments()
    {
        openDocuments();
        // Not listed: neither appointment nor order approved, nothing owed,
        // an unapproved return, another member's order.
        addOrder(QStringLiteral("2024110400100001"), "M001", "70", "F", "F");
        addOrder(QStringLiteral("2024110400100002"), "M001", "0", "T", "T");
        addReturn(QStringLiteral("2024110400100003"), "9", "F");
        // Member M002 needs no row of its own, since the test never enters that code.
        addOrder(QStringLiteral("2024110400100004"), "M002", "40", "T", "T");
        auto form = filledVoucher();
        QCOMPARE(form->headerText(QStringLiteral("KHMC")), QStringLiteral("王芳"));
        // Choosing the member also makes the stored-value balance available through the rules.
        QCOMPARE(*m_rules->storedValue(*form), dec("500"));
        RowTableModel& lines = form->lines();
        QCOMPARE(lines.rowCount(), 3);
        const QStringList types{QStringLiteral("销售出库单"), QStringLiteral("销售出库单"),
                                QStringLiteral("销售退货单")};
        const QStringList ids{kOrderA, kOrderB, kReturn};
        // These serve for both QK and BCSK, as each line proposes its whole debt. The return is
        // negative.
        const QList<Decimal> settled{dec("100"), dec("50"), dec("-30")};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(lines.value(row, QStringLiteral("DJLX")).toString(), types.at(row));
            QCOMPARE(lines.value(row, QStringLiteral("DJ_ID")).toString(), ids.at(row));
            QCOMPARE(lines.value(row, QStringLiteral("QK")).value<Decimal>(), settled.at(row));
            QCOMPARE(lines.value(row, QStringLiteral("BCSK")).value<Decimal>(), settled.at(row));
        }
        QCOMPARE(lines.value(0, QStringLiteral("SS")).value<Decimal>(), dec("200"));
        QCOMPARE(lines.value(2, QStringLiteral("SS")).value<Decimal>(), dec("0"));
        // 100 + 50 - 30 = 120, all in SS. CS stays 0 until the stored value is chosen.
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")), dec("120"));
        QCOMPARE(form->headerDecimal(QStringLiteral("CS")), dec("0"));
    }

    void approveAndUnapprove_data()
    {
        // When set, the whole total is taken from the member's stored value and not paid in cash.
        QTest::addColumn<bool>("storedValue");
        QTest::addColumn<QString>("secondLine"); // empty: as filled
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("fromStoredValue");
        QTest::addColumn<QString>("orderB"); // QK/HK after approval
        QTest::addColumn<QString>("arrears");
        QTest::addColumn<QString>("balance");
        // The appointment-only order B is settled without touching the
        // arrears, which never held its debt.
        QTest::newRow("in cash") << false << ""
                                 << "120.00"
                                 << "0.00"
                                 << "0.00/50.00"
                                 << "0.00"
                                 << "500.00";
        // Settling 20 of order B gives 100 + 20 - 30 = 90 in cash and leaves B with 30 owed and 20
        // settled. The arrears still end at 0, because B's share never counts in them.
        QTest::newRow("part of an order") << false << "20"
                                          << "90.00"
                                          << "0.00"
                                          << "30.00/20.00"
                                          << "0.00"
                                          << "500.00";
        // The total of 120 moves from cash to the stored value, so the balance falls from 500 to
        // 380.
        QTest::newRow("from stored value") << true << ""
                                           << "0.00"
                                           << "120.00"
                                           << "0.00/50.00"
                                           << "0.00"
                                           << "380.00";
    }
    void approveAndUnapprove()
    {
        QFETCH(bool, storedValue);
        QFETCH(QString, secondLine);
        QFETCH(QString, cash);
        QFETCH(QString, fromStoredValue);
        QFETCH(QString, orderB);
        QFETCH(QString, arrears);
        QFETCH(QString, balance);
        openDocuments();
        auto form = filledVoucher();
        // Chosen before the edit, so the edit's new total has to land in the right column.
        m_rules->setUseStoredValue(*form, storedValue);
        if (!secondLine.isEmpty())
            QVERIFY(form->editLine(1, QStringLiteral("BCSK"),
                                   QVariant::fromValue(*Decimal::parse(secondLine))));
        // Amounts are compared as text with two decimals, so they match the strings in the data
        // table.
        const auto money = [](const Decimal& d) { return d.format(QStringLiteral("#0.00")); };
        QCOMPARE(money(form->headerDecimal(QStringLiteral("SS"))), cash);
        QCOMPARE(money(form->headerDecimal(QStringLiteral("CS"))), fromStoredValue);

        QVERIFY(form->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("审核通过成功！"));
        QCOMPARE(owedOf("XSD_ZB", kOrderA), std::make_pair(dec("0"), dec("100")));
        const auto b = owedOf("XSD_ZB", kOrderB);
        QCOMPARE(money(b.first) + u'/' + money(b.second), orderB);
        QCOMPARE(owedOf("XTD_ZB", kReturn), std::make_pair(dec("0"), dec("30")));
        // 70 - 100 + 30 = 0: the settled order lowers the arrears and the settled return raises
        // them.
        QCOMPARE(money(member().first), arrears);
        QCOMPARE(money(member().second), balance);
        QVERIFY(!form->deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("当前单据已“收款确认”不能删除！"));

        // A stored voucher shows what it was paid with.
        auto again = voucher();
        again->setNumber(form->number());
        QCOMPARE(m_rules->usesStoredValue(), storedValue);
        // Unapproved through a form that only loaded the voucher, so everything given back comes
        // from stored data.
        QVERIFY(again->Shtg(false));
        QCOMPARE(owedOf("XSD_ZB", kOrderA), std::make_pair(dec("100"), dec("0")));
        QCOMPARE(owedOf("XSD_ZB", kOrderB), std::make_pair(dec("50"), dec("0")));
        QCOMPARE(owedOf("XTD_ZB", kReturn), std::make_pair(dec("30"), dec("0")));
        // Both balances are as before, including any stored value that was spent.
        QCOMPARE(member(), std::make_pair(dec("70"), dec("500")));
    }

    // The arrears hold what the member's shot orders still owe less what
    // approved returns still owe the member, whatever vouchers settle and
    // give back in between, and whichever stage the settled order is in
    // when the voucher is approved and when it is cancelled.
    void theArrearsMoveOnlyByDebtsTheyHold_data()
    {
        QTest::addColumn<QString>("settledWhen"); // the order's state at the approval
        QTest::addColumn<QString>("meanwhile");   // what happened before the cancel
        QTest::addColumn<QString>("arrearsApproved");
        QTest::addColumn<QString>("arrearsCancelled");
        QTest::newRow("appointment only, cancelled as it was") << "appointment"
                                                               << ""
                                                               << "0"
                                                               << "0";
        // Approval leaves the arrears at 0, as the order was not in them. The shooting adds its
        // QK, by then 0. The cancel then reopens 1000 on an order that now counts, so the arrears
        // become 1000. What decides is the order's state at the cancel, not at the approval.
        QTest::newRow("appointment only, shot before the cancel") << "appointment"
                                                                  << "shot"
                                                                  << "0"
                                                                  << "1000";
        QTest::newRow("shot, cancelled as it was") << "shot"
                                                   << ""
                                                   << "0"
                                                   << "1000";
        // As an older store may hold it: the shooting cancelled under the voucher.
        QTest::newRow("shot, its shooting cancelled before the cancel") << "shot"
                                                                        << "unshot"
                                                                        << "0"
                                                                        << "0";
    }
    void theArrearsMoveOnlyByDebtsTheyHold()
    {
        QFETCH(QString, settledWhen);
        QFETCH(QString, meanwhile);
        QFETCH(QString, arrearsApproved);
        QFETCH(QString, arrearsCancelled);
        const bool shot = settledWhen == QLatin1String("shot");
        // The arrears start at 1000 only if the order already counts in them, so the invariant
        // holds from the beginning.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, ZHQK, ZHYE) VALUES "
                                          "('M001', '王芳', ?, 0)"),
                           {shot ? 1000 : 0});
        // The whole total of 1000 is open: nothing was paid before and HK is 0. The appointment is
        // approved in every case, so the voucher lists the order either way.
        f->store().execute(
            QStringLiteral("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZSL, ZJE, YYSK, SS, QXSK, "
                           "QK, HK, YYSH, SH, QX) VALUES (?, ?, 'M001', '王芳', 1, 1000, 0, 0, "
                           "0, 1000, 0, 'T', ?, 'F')"),
            {kOrderA, QDate(2024, 11, 1), shot ? QStringLiteral("T") : QStringLiteral("F")});
        // The invariant: ZHQK is the sum of QK over the shot orders.
        const auto invariantHolds = [this] {
            // Returns are left out of the sum because this test stores none. COALESCE gives 0 when
            // no order is approved.
            const Decimal owed = Decimal::fromVariant(f->store().scalar(QStringLiteral(
                "SELECT COALESCE(SUM(QK), 0) FROM XSD_ZB WHERE KHBM = 'M001' AND SH = 'T'")));
            return owed == member().first;
        };
        auto form = filledVoucher();
        QCOMPARE(form->lines().rowCount(), 1);
        QVERIFY(form->Shtg(true));
        QCOMPARE(owedOf("XSD_ZB", kOrderA), std::make_pair(dec("0"), dec("1000")));
        // The temporary byte array lives until the full expression ends, so the pointer is still
        // good while dec reads it.
        QCOMPARE(member().first, dec(arrearsApproved.toUtf8().constData()));
        QVERIFY(invariantHolds());
        if (meanwhile == QLatin1String("shot")) {
            // The shooting approval adds what the order still owes: nothing.
            f->store().execute(QStringLiteral("UPDATE XSD_ZB SET SH = 'T', QK = ZJE - YYSK - SS - "
                                              "HK WHERE ID = ?"),
                               {kOrderA});
        } else if (meanwhile == QLatin1String("unshot")) {
            // The arrears are lowered by the order's QK while the order still counts, and only
            // then is its mark cleared. QK is 0 here because the voucher settled it all, so the
            // amount does not change.
            f->store().execute(QStringLiteral("UPDATE BM_KH SET ZHQK = ZHQK - (SELECT QK FROM "
                                              "XSD_ZB WHERE ID = ?) WHERE BM = 'M001'"),
                               {kOrderA});
            // With the appointment cleared too, a new voucher would no longer list this order, yet
            // the approved one must still be able to give its settlement back.
            f->store().execute(
                QStringLiteral("UPDATE XSD_ZB SET SH = 'F', YYSH = 'F' WHERE ID = ?"), {kOrderA});
        }
        // Checked again before the cancel, so a mistake in these hand-made changes is not blamed
        // on the voucher.
        QVERIFY(invariantHolds());
        QVERIFY(form->Shtg(false));
        QCOMPARE(lastText(), QStringLiteral("取消审核成功！"));
        // The order owes again what the voucher had settled.
        QCOMPARE(owedOf("XSD_ZB", kOrderA), std::make_pair(dec("1000"), dec("0")));
        QCOMPARE(member().first, dec(arrearsCancelled.toUtf8().constData()));
        QVERIFY(invariantHolds());
    }

    void tickingTheBoxMovesTheTotal()
    {
        openDocuments();
        auto form = filledVoucher();
        // The total goes entirely to one side: CS takes the 120 and SS drops to 0.
        m_rules->setUseStoredValue(*form, true);
        QCOMPARE(form->headerDecimal(QStringLiteral("CS")), dec("120"));
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")), dec("0"));
        form->deleteLine(0);
        // Without order A, 50 - 30 = 20 remains. The new total goes to CS, so the choice also
        // holds for later recalculations.
        QCOMPARE(form->headerDecimal(QStringLiteral("CS")), dec("20"));
        m_rules->setUseStoredValue(*form, false);
        QCOMPARE(form->headerDecimal(QStringLiteral("CS")), dec("0"));
        QCOMPARE(form->headerDecimal(QStringLiteral("SS")), dec("20"));
    }

    void oneOrderSettledInTwoSteps()
    {
        openDocuments();
        auto first = filledVoucher();
        // Deleted from the end, so the remaining line numbers do not shift.
        first->deleteLine(2);
        first->deleteLine(1);
        QVERIFY(first->editLine(0, QStringLiteral("BCSK"), QVariant::fromValue(dec("60"))));
        QVERIFY(first->Shtg(true));
        // 60 of the 100 is settled, which leaves 40 open; the arrears go from 70 to 10.
        QCOMPARE(owedOf("XSD_ZB", kOrderA), std::make_pair(dec("40"), dec("60")));
        auto second = filledVoucher();
        QCOMPARE(second->lines().value(0, QStringLiteral("BCSK")).value<Decimal>(), dec("40"));
        // More than is still owed is refused.
        QVERIFY(!second->editLine(0, QStringLiteral("BCSK"), QVariant::fromValue(dec("60"))));
        QVERIFY(lastText().contains(kOrderA));
        second->deleteLine(2);
        second->deleteLine(1);
        QVERIFY(second->Shtg(true));
        QCOMPARE(owedOf("XSD_ZB", kOrderA), std::make_pair(dec("0"), dec("100")));
        // 10 - 40 = -30. The arrears may go below zero: both parts of order A are paid, while the
        // return's refund of 30 is still due to the member.
        QCOMPARE(member().first, dec("-30"));
        QVERIFY(second->Shtg(false));
        QCOMPARE(owedOf("XSD_ZB", kOrderA), std::make_pair(dec("40"), dec("60")));
        // Only the second voucher's 40 comes back, so the 60 of the first remains settled.
        QCOMPARE(member().first, dec("10"));
    }

    void aStoredVoucherIsRefilledOnlyWhenTheMemberIsChosenAgain()
    {
        openDocuments();
        QString number;
        {
            auto form = filledVoucher();
            form->deleteLine(2);
            form->deleteLine(1);
            // Saved without approval, so order A keeps its whole debt and can be listed again.
            QVERIFY(form->save());
            number = form->number();
        }
        auto form = voucher();
        form->setNumber(number);
        QCOMPARE(form->lines().rowCount(), 1);
        form->setCounterpart(QStringLiteral("M001"), QStringLiteral("王芳"));
        QCOMPARE(form->lines().rowCount(), 4);
        QCOMPARE(form->lines().value(1, QStringLiteral("DJ_ID")).toString(), kOrderA);
    }

    void printAsksForTheMembersName()
    {
        auto form = voucher();
        form->newDocument();
        // A new voucher has neither a member nor lines; the name is checked first.
        QVERIFY(!form->print());
        QCOMPARE(lastText(), QStringLiteral("请输入客户姓名!"));
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES ('M009', '赵')"));
        // M009 has no documents, so the name is filled in but the lines stay empty, and printing
        // stops at the next check.
        form->counterpartEntered(QStringLiteral("M009"));
        QVERIFY(!form->print());
        QCOMPARE(lastText(), QStringLiteral("请先选择单据！"));
    }

    // Two workstations approving and unapproving vouchers of one member at
    // the same time: the member's arrears end exact.
    void twoWorkstationsKeepTheArrearsExact()
    {
        openDocuments();
        QStringList numbers;
        // Both vouchers are only saved, so the second one still finds all three documents open.
        for (int v = 0; v < 2; ++v) {
            auto form = filledVoucher();
            form->deleteLine(2);
            form->deleteLine(v == 0 ? 1 : 0); // the first settles A, the second B
            QVERIFY(form->save());
            numbers << form->number();
        }
        std::atomic<int> failures{0};
        QStringList texts[2];
        auto worker = [&](int index) {
            Workstation w(f->context());
            // No rules pointer is requested here: going through voucher() would make both threads
            // write m_rules.
            auto form = receiptVoucher(w.dm, w.dialogs);
            form->setNumber(numbers.at(index));
            for (int round = 0; round < 15; ++round) {
                w.dialogs.clear();
                // The vouchers settle different orders, so neither may be refused and any false
                // counts as a failure. If the approval fails, the unapproval is not tried.
                if (!form->Shtg(true) || !form->Shtg(false)) {
                    ++failures;
                    texts[index] << w.dialogs.texts();
                }
            }
            // The rounds cancel out, so this last approval is what the final amounts show.
            if (!form->Shtg(true)) {
                ++failures;
                texts[index] << w.dialogs.texts();
            }
        };
        std::thread first(worker, 0);
        std::thread second(worker, 1);
        // Joined before any check, as a failing check leaves the test while the threads still use
        // its locals.
        first.join();
        second.join();
        QVERIFY2(failures == 0, qPrintable((texts[0] + texts[1]).join(QStringLiteral(" | "))));
        // 70 - 100 = -30: order A was in the arrears and order B was not. A lost update in any
        // round would leave another figure. The stored value stays at 500 because both vouchers
        // were paid in cash.
        QCOMPARE(member(), std::make_pair(dec("-30"), dec("500")));
        QCOMPARE(owedOf("XSD_ZB", kOrderA), std::make_pair(dec("0"), dec("100")));
        QCOMPARE(owedOf("XSD_ZB", kOrderB), std::make_pair(dec("0"), dec("50")));
    }
};

// The generated moc source is included below, since the Q_OBJECT class is defined here and not in
// a header.
QINGHE_STORE_TEST(ReceiptVoucherTest)
#include "tst_receipt_voucher.moc"
