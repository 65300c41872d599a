// The points redemption on both engines, through the document frame its
// window drives: the lines' points, the check against the redeemable points,
// the approval and its cancel moving the member's points and the gifts'
// stock, each all or nothing.
#include "memberaccounts/points_redemption.h"
#include "support/decimal_text.h"
#include "support/second_workstation.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <atomic>
#include <thread>

using testsupport::dec;
using testsupport::decValue;

// Drives the redemption document through DocumentForm and PointsRedemptionRules, then judges the
// outcome by reading the member, gift and document tables back from the store. init() builds a new
// fixture with the same staff, members and gifts for each test, and the helpers below all read
// through that fixture. A typical test makes a form, starts a new document, enters the member,
// adds gift lines and calls Shtg(true) to approve or Shtg(false) to cancel. The messages are
// compared through the fixture's scripted dialogs. Forms are locals of their test, so they are
// gone before cleanup() drops the fixture they were built on.
class PointsRedemptionTest : public QObject
{
    Q_OBJECT
public:
    explicit PointsRedemptionTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    // Besides choosing the fixture's database, this decides which trigger dialect refuseWritesTo()
    // writes.
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Gives an empty string when no dialog was shown, so a missing message fails the comparison
    // instead of reading the last entry of an empty list.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }
    // The rules object belongs to the returned form. The pointer handed out through the parameter
    // is borrowed and is valid only while that form lives.
    std::unique_ptr<DocumentForm> redemption(PointsRedemptionRules** rules = nullptr)
    {
        auto r = std::make_unique<PointsRedemptionRules>();
        // Has to be read before the move below, which leaves r empty.
        if (rules)
            *rules = r.get();
        return std::make_unique<DocumentForm>(f->dm(), f->dialogs, PointsRedemptionRules::type(),
                                              std::move(r));
    }
    // Returns what setLineProduct says, which is false for an unknown code. The line itself is
    // inserted first in either case.
    bool addLine(DocumentForm& form, const char* code)
    {
        return form.setLineProduct(form.insertLine(), QString::fromLatin1(code));
    }
    /// ZJF DXJF SYJF of member 0001.
    QString points()
    {
        // Reads the stored row, not a form. Member 0001 must exist, since the row is dereferenced
        // directly; init() inserts it.
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT ZJF, DXJF, SYJF FROM BM_KH WHERE BM = '0001'"));
        QStringList parts;
        // The text "600 100 500" means total 600, redeemed 100, remaining 500. Going through
        // Decimal lets one expected string serve both engines.
        for (int i = 0; i < 3; ++i)
            parts << Decimal::fromVariant(row->value(i)).toString();
        return parts.join(u' ');
    }
    /// The stock of the gifts J01 J02 J03.
    QString stock()
    {
        // The codes are queried one at a time to fix the order of the figures: the seeded stock
        // reads "10 5 3", and after one J01 and one J03 it reads "9 5 2".
        QStringList parts;
        for (const char* code : {"J01", "J02", "J03"})
            parts << Decimal::fromVariant(
                         f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_JFSP WHERE BM = ?"),
                                           {QString::fromLatin1(code)}))
                         .toString();
        return parts.join(u' ');
    }
    // The stored approval mark of a document, "T" when approved and "F" when not. It is read from
    // the table so that a form's own idea of its state cannot hide a failed write.
    QString flag(const QString& number)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT SH FROM DJF_ZB WHERE ID = ?"), {number})
            .toString();
    }
    // Makes each UPDATE that touches a row of the table fail, while reads and inserts still work.
    // Call it after the test's own setup, because approving updates these tables too, and only
    // once per fixture, because the trigger's name is fixed. In SQLite, ABORT backs out just the
    // failing statement and leaves the transaction open, so earlier writes vanish only if the
    // caller rolls back.
    void refuseWritesTo(const QString& table)
    {
        if (m_engine == testsupport::Engine::Sqlite) {
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")
                                .arg(table));
        } else {
            // PostgreSQL triggers run a function, so it has to exist before the trigger that names
            // it.
            f->store().exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 "
                                           "FOR EACH ROW EXECUTE FUNCTION refuse()")
                                .arg(table));
        }
    }
    /// A new redemption for member 0001 (redeemable 500) of the two 200-point gifts.
    std::unique_ptr<DocumentForm> twoGifts(PointsRedemptionRules** rules = nullptr)
    {
        auto form = redemption(rules);
        form->newDocument();
        // Comes after newDocument(), which forgets the redeemable points; entering the member is
        // what sets them. The two lines that follow cost 200 + 200 = 400, within the 500.
        form->counterpartEntered(QStringLiteral("0001"));
        addLine(*form, "J01");
        addLine(*form, "J03");
        return form;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Only 001 holds a right. cancelNeedsTheUnapproveRight() logs in as 002 to be refused.
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES "
                                          "('001', '张经理', 'zhang', 'QX-12,'), "
                                          "('002', '王收银', 'wang', '')"));
        // The total equals redeemed plus remaining: 600 = 100 + 500. Tests that change these
        // figures should keep that sum.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF) VALUES "
                           "('0001', '张三', 600, 100, 500), ('0002', '李四', 0, 0, 0)"));
        // J03 has the smallest stock, so that two documents of 2 pieces cannot both be served from
        // its 3. J01 and J03 cost the same 200 points.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_JFSP (BM, MC, DW, JF, KCSL) VALUES ('J01', '相框', '个', 200, 10), "
            "('J02', '水杯', '只', 250, 5), ('J03', '台历', '本', 200, 3)"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
    }
    void cleanup() { f.reset(); }

    void redeemingWithinThePointsIsApprovedAndCancelledExactly()
    {
        PointsRedemptionRules* rules = nullptr;
        auto form = twoGifts(&rules);
        QCOMPARE(rules->redeemablePoints(), dec("500"));
        // BCJF sums the points of the lines, 200 + 200, and ZSL sums their quantities, 1 + 1.
        QCOMPARE(form->headerDecimal(QStringLiteral("BCJF")), dec("400"));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZSL")), dec("2"));
        QVERIFY(form->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("审核通过成功！"));
        QCOMPARE(flag(form->number()), QStringLiteral("T"));
        // The total points stay; the redeemed ones move from remaining to redeemed.
        QCOMPARE(points(), QStringLiteral("600 500 100"));
        // One J01 and one J03 have left the stock; J02, which is not on the document, stays at 5.
        QCOMPARE(stock(), QStringLiteral("9 5 2"));
        QCOMPARE(rules->redeemablePoints(), dec("500")); // the figure of the moment stays shown

        // The cancel runs the same 400 points backwards: redeemed 500 - 400 = 100, remaining 100 +
        // 400 = 500, and both gifts return to stock.
        QVERIFY(form->Shtg(false));
        QCOMPARE(lastText(), QStringLiteral("取消审核成功！"));
        QCOMPARE(flag(form->number()), QStringLiteral("F"));
        QCOMPARE(points(), QStringLiteral("600 100 500"));
        QCOMPARE(stock(), QStringLiteral("10 5 3"));
    }

    void morePointsThanRedeemableAreRefused()
    {
        auto form = redemption();
        form->newDocument();
        form->counterpartEntered(QStringLiteral("0001"));
        addLine(*form, "J01");
        // 3 x 200 = 600 points is exactly the member's total but more than the 500 remaining, so
        // this also shows that the limit is SYJF and not ZJF.
        QVERIFY(form->editLine(0, QStringLiteral("SL"), decValue("3")));
        QCOMPARE(form->headerDecimal(QStringLiteral("BCJF")), dec("600"));
        QVERIFY(!form->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("可兑换积分不足以兑换本单商品！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        // Refused before anything was saved.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM DJF_ZB")).toInt(), 0);
        QCOMPARE(points(), QStringLiteral("600 100 500"));
        QCOMPARE(stock(), QStringLiteral("10 5 3"));
    }

    // Two windows of one member, both opened before either approved: the
    // second is decided on the points and the gifts' stock as stored then,
    // not on the figure its window read, and changes nothing.
    void theSecondWindowIsDecidedOnTheStoredFigures_data()
    {
        QTest::addColumn<QString>("remaining"); // the member's SYJF at the start
        QTest::addColumn<QString>("message");
        // The first window spends 2 x 200 = 400 of 500, so 100 are left when the second asks for
        // 400.
        QTest::newRow("the points were spent")
            << "500"
            << "可兑换积分不足以兑换本单商品！（现有可兑换积分 100）";
        // With 2000 points the first window leaves 1600, plenty for the second, so the stock has
        // to decide: 3 - 2 = 1 piece against the 2 wanted.
        QTest::newRow("the gifts are gone") << "2000"
                                            << "积分商品“台历”库存 1，不足以兑换 2！";
    }
    void theSecondWindowIsDecidedOnTheStoredFigures()
    {
        QFETCH(QString, remaining);
        QFETCH(QString, message);
        // Adding 100 to the total keeps it equal to the seeded DXJF of 100 plus the new remaining
        // figure.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZJF = ? + 100, SYJF = ? "
                                          "WHERE BM = '0001'"),
                           {remaining.toInt(), remaining.toInt()});
        std::unique_ptr<DocumentForm> windows[2];
        // Both windows must be filled before either approves; otherwise the second would read the
        // reduced figure and the test would no longer show a stale one.
        for (auto& form : windows) {
            form = redemption();
            form->newDocument();
            QVERIFY(form->counterpartEntered(QStringLiteral("0001")));
            addLine(*form, "J03");
            QVERIFY(form->editLine(0, QStringLiteral("SL"), decValue("2")));
        }
        QVERIFY(windows[0]->Shtg(true));
        const QString pointsAfter = points();
        QVERIFY(!windows[1]->Shtg(true));
        QCOMPARE(lastText(), message);
        QCOMPARE(points(), pointsAfter);
        QCOMPARE(stock(), QStringLiteral("10 5 1"));
        // Unlike the refusal on the window's own figure, which saves nothing, this one leaves the
        // document stored but unapproved.
        QCOMPARE(flag(windows[1]->number()), QStringLiteral("F"));
        // No more gifts than the stock, in one window too.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZJF = 9999, SYJF = 9999 "
                                          "WHERE BM = '0001'"));
        // This window is opened after the points were raised to 9999, so its figure is current and
        // ample. Only the single J03 left in stock can stop it.
        auto greedy = redemption();
        greedy->newDocument();
        QVERIFY(greedy->counterpartEntered(QStringLiteral("0001")));
        addLine(*greedy, "J03");
        QVERIFY(greedy->editLine(0, QStringLiteral("SL"), decValue("2")));
        QVERIFY(!greedy->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("积分商品“台历”库存 1，不足以兑换 2！"));
    }

    // Two workstations redeeming the member's last points at once: one of
    // them gets them.
    void twoWorkstationsAtOnceSpendThePointsOnce()
    {
        // 300 points pay for one J01 at 200 but not for two, since 100 remain after the first
        // approval.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZJF = 300, DXJF = 0, SYJF = 300 "
                                          "WHERE BM = '0001'"));
        std::atomic<int> approved{0};
        // Each thread works through a SecondWorkstation of its own, with its own data module and
        // dialogs. The threads only count; the comparisons wait for the main thread.
        auto worker = [&] {
            testsupport::SecondWorkstation w(f->context());
            // Repeating gives the two threads more chances to overlap. Rounds after the one
            // success are refused, so they cannot raise the count.
            for (int round = 0; round < 10; ++round) {
                DocumentForm form(w.dm, w.dialogs, PointsRedemptionRules::type(),
                                  std::make_unique<PointsRedemptionRules>());
                form.newDocument();
                if (!form.counterpartEntered(QStringLiteral("0001")) ||
                    !form.setLineProduct(form.insertLine(), QStringLiteral("J01")))
                    return;
                if (form.Shtg(true))
                    ++approved;
            }
        };
        std::thread first(worker);
        std::thread second(worker);
        // Both threads must have ended before the count and the tables are read. A count of 0
        // fails as well as 2, so a worker that gave up early cannot make the test pass by itself.
        first.join();
        second.join();
        QCOMPARE(approved.load(), 1);
        QCOMPARE(points(), QStringLiteral("300 200 100"));
        QCOMPARE(stock(), QStringLiteral("9 5 3"));
    }

    void aLineFollowsItsQuantity()
    {
        auto form = redemption();
        form->newDocument();
        QVERIFY(addLine(*form, "J02"));
        RowTableModel& lines = form->lines();
        QCOMPARE(lines.value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("水杯"));
        QCOMPARE(lines.value(0, QStringLiteral("DW")).toString(), QStringLiteral("只"));
        QCOMPARE(lines.value(0, QStringLiteral("SL")).value<Decimal>(), dec("1"));
        QCOMPARE(lines.value(0, QStringLiteral("JF")).value<Decimal>(), dec("250"));
        // A line's JF is the gift's points times the quantity, worked out anew on each edit: 250 x
        // 3 = 750, then 250 x 2 = 500. Going up and down again would expose a result built on the
        // previous product.
        QVERIFY(form->editLine(0, QStringLiteral("SL"), decValue("3")));
        QCOMPARE(lines.value(0, QStringLiteral("JF")).value<Decimal>(), dec("750"));
        QVERIFY(form->editLine(0, QStringLiteral("SL"), decValue("2")));
        QCOMPARE(lines.value(0, QStringLiteral("JF")).value<Decimal>(), dec("500"));
        QCOMPARE(form->headerDecimal(QStringLiteral("BCJF")), dec("500"));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZSL")), dec("2"));

        // An unknown code takes its line away.
        const int row = form->insertLine();
        QVERIFY(!form->setLineProduct(row, QStringLiteral("X99")));
        QCOMPARE(lastText(), QStringLiteral("您输入的编码不存！"));
        QCOMPARE(lines.rowCount(), 1);
        QCOMPARE(form->headerDecimal(QStringLiteral("BCJF")), dec("500"));
    }

    // Loading by number restores the member's code but not the redeemable points, which only
    // entering the member provides.
    void aDocumentLoadedByNumberHasNoRedeemablePoints()
    {
        auto saved = twoGifts();
        QVERIFY(saved->save());
        QCOMPARE(lastText(), QStringLiteral("保存成功！"));

        PointsRedemptionRules* rules = nullptr;
        auto form = redemption(&rules);
        form->setNumber(saved->number());
        QVERIFY(!form->isNewDocument());
        QCOMPARE(form->headerText(QStringLiteral("KHBM")), QStringLiteral("0001"));
        // Unset is not the same as zero: it means no figure was read for this window. The
        // document's 400 points are therefore refused although the member has 500 stored.
        QCOMPARE(rules->redeemablePoints(), std::nullopt);
        QVERIFY(!form->Shtg(true));
        QCOMPARE(lastText(), QStringLiteral("可兑换积分不足以兑换本单商品！"));
        QCOMPARE(flag(saved->number()), QStringLiteral("F"));

        // Choosing the member again shows the figure; the approval goes through.
        form->counterpartEntered(QStringLiteral("0001"));
        QCOMPARE(rules->redeemablePoints(), dec("500"));
        QVERIFY(form->Shtg(true));
        QCOMPARE(points(), QStringLiteral("600 500 100"));

        // Another number forgets it.
        form->newDocument();
        QCOMPARE(rules->redeemablePoints(), std::nullopt);
    }

    // A gift without points (JF NULL) counts as 0, and a document of 0 points passes even with the
    // redeemable figure unset and a member who has none. The stock is still taken, 5 - 1 = 4.
    void aDocumentOfNoPointsNeedsNoRedeemablePoints()
    {
        f->store().execute(QStringLiteral("UPDATE BM_JFSP SET JF = NULL WHERE BM = 'J02'"));
        auto saved = redemption();
        saved->newDocument();
        saved->counterpartEntered(QStringLiteral("0002"));
        addLine(*saved, "J02");
        QCOMPARE(saved->lines().value(0, QStringLiteral("JF")).value<Decimal>(), dec("0"));
        QVERIFY(saved->save());
        auto form = redemption();
        form->setNumber(saved->number());
        QVERIFY(form->Shtg(true));
        QCOMPARE(stock(), QStringLiteral("10 4 3"));
    }

    void cancelNeedsTheUnapproveRight()
    {
        auto form = twoGifts();
        QVERIFY(form->Shtg(true));
        // The login changes while the form stays open, so the right has to be looked up at the
        // cancel and not kept from when the form was made.
        f->loginAs(QStringLiteral("002"), QStringLiteral("王收银"), QString());
        QVERIFY(!form->Shtg(false));
        QCOMPARE(lastText(), QStringLiteral("您没有权限取消审核，请联系管理员！"));
        QCOMPARE(flag(form->number()), QStringLiteral("T"));
        QCOMPARE(points(), QStringLiteral("600 500 100"));
        QCOMPARE(stock(), QStringLiteral("9 5 2"));
    }

    // Approval and cancel each write both tables, so each is tried with either one refusing.
    // Whichever table is written first, one of the rows makes the later write fail and shows
    // whether the earlier one is undone.
    void aRefusedWriteUndoesEverything_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("table");
        QTest::newRow("approve, member refused") << true << "BM_KH";
        QTest::newRow("approve, gifts refused") << true << "BM_JFSP";
        QTest::newRow("cancel, member refused") << false << "BM_KH";
        QTest::newRow("cancel, gifts refused") << false << "BM_JFSP";
    }
    void aRefusedWriteUndoesEverything()
    {
        QFETCH(bool, approve);
        QFETCH(QString, table);
        auto form = twoGifts();
        // An approval starts from a saved document, so that its mark can be read as "F"
        // afterwards; a cancel needs one that is already approved.
        if (approve)
            QVERIFY(form->save());
        else
            QVERIFY(form->Shtg(true));
        const QString pointsBefore = points();
        const QString stockBefore = stock();
        // Set only now, after the approval in the cancel rows has done its own updates.
        refuseWritesTo(table);
        QVERIFY(!form->Shtg(approve));
        QCOMPARE(lastText(),
                 approve ? QStringLiteral("审核通过失败！") : QStringLiteral("取消审核失败！"));
        QCOMPARE(points(), pointsBefore);
        QCOMPARE(stock(), stockBefore);
        QCOMPARE(flag(form->number()), approve ? QStringLiteral("F") : QStringLiteral("T"));
        // The form's own state must fall back together with the tables, or the window would show
        // an approval that was not stored.
        QCOMPARE(form->isApproved(), !approve);
    }

    void newTakesTheDefaultCustomerAndTheHandler()
    {
        // Must precede newDocument(), which copies the default customer into the header.
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET MR_KH = '0002', MR_KHMC = '李四'"));
        auto form = redemption();
        form->newDocument();
        QCOMPARE(form->number(), QStringLiteral("2024111800100001"));
        QCOMPARE(form->headerText(QStringLiteral("KHBM")), QStringLiteral("0002"));
        QCOMPARE(form->headerText(QStringLiteral("KH")), QStringLiteral("李四"));
        QCOMPARE(form->headerText(QStringLiteral("JBR")), QStringLiteral("张经理"));
        QVERIFY(form->handlers().contains(QStringLiteral("王收银")));
        // The customer is already filled in by default, so the missing lines are what stops this
        // save.
        QVERIFY(!form->save());
        QCOMPARE(lastText(), QStringLiteral("请先选择商品！"));
        // The unknown code does not leave the default customer usable: once a line exists, the
        // save below asks for the customer.
        QVERIFY(!form->counterpartEntered(QStringLiteral("09")));
        QCOMPARE(lastText(), QStringLiteral("您所输入的编码不存在！"));
        addLine(*form, "J01");
        QVERIFY(!form->save());
        QCOMPARE(lastText(), QStringLiteral("请输入客户编码和姓名!"));
    }

    void deleteIsRefusedWhileApproved()
    {
        auto form = twoGifts();
        QVERIFY(form->Shtg(true));
        QVERIFY(!form->deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("当前单据已“审核”不能删除！"));
        QVERIFY(form->Shtg(false));
        // Kept before the delete, so that the count below looks for the lines of the deleted
        // document whatever the form shows afterwards.
        const QString number = form->number();
        QVERIFY(form->deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("删除成功!"));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM DJF_MX WHERE ID = ?"), {number})
                     .toInt(),
                 0);
    }
};

QINGHE_STORE_TEST(PointsRedemptionTest)
#include "tst_points_redemption.moc"
