// The photo order's stages on both engines: appointment, shooting approval,
// pickup and completion with their payments and reversals, what each writes
// to the order, the stock and the member, the refusals and their messages,
// each stage all-or-nothing, two workstations paying for one member at once,
// and the button state of the stored flags.
#include "cash/settlement_documents.h"
#include "photoorders/photo_order.h"
#include "photoorders/photo_order_stages.h"
#include "support/decimal_text.h"
#include "support/second_workstation.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include "foundation/schema.h"
#include "foundation/store.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

using testsupport::dec;

namespace {

// The Chinese texts in the source are UTF-8 bytes, so they must go through fromUtf8 before they
// are compared with a dialog's text or a stored name. Plain ASCII codes such as "0101" use
// fromLatin1 instead.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The parse result is dereferenced without a check, so the string has to be a well-formed number.
// orderFor passes it the part after the colon, such as the "2" of "0101:2".
Decimal decOf(const QString& s)
{
    return *Decimal::parse(s);
}

// The payment methods as the order stores them, in YYSK_FS for example. The tests expect a stage
// paid by kStoredValue to lower the member's ZHYE, while kCash leaves it alone.
const QString kStoredValue = QStringLiteral("充值抵扣");
const QString kCash = QStringLiteral("现金");

// One photo order window's logic: the form, its rules and its stages, with
// an environment the test sets.
struct OrderWindow
{
    // The environment's lambdas capture this, so a window must stay at the address where it was
    // built. The window() helper therefore hands out a unique_ptr, and the worker threads keep
    // theirs as a local.
    OrderWindow(TDM_CS& dm, ScriptedUserDialogs& dialogs)
    {
        // createForm also fills the rules pointer. Both must be there before the stages are
        // constructed from *form and *rules.
        form = PhotoOrderRules::createForm(dm, dialogs, &rules);
        StageEnvironment env;
        env.hasPermission = [this](const QString& right) { return rights.contains(right); };
        // A key the test did not insert reads as "F", so settings are off by default. The lookup
        // reads the map at the time of the call, which lets a test switch a setting after the
        // window exists.
        env.xsdSetting = [this](const QString& key) { return xsd.value(key, QStringLiteral("F")); };
        env.openCashDrawer = [this] { ++drawer; };
        env.printOrder = [this] { ++printed; };
        env.newOrder = [this] { ++newOrders; };
        // A fixed day keeps whatever the stages derive from the environment's date the same on
        // each run.
        env.today = [] { return QDate(2024, 11, 20); };
        stages = std::make_unique<PhotoOrderStages>(*form, *rules, env);
        // A requested checkout is only recorded here. The test plays the cashier itself by calling
        // confirmCheckout, so the amount offered can be checked separately from the amount paid.
        QObject::connect(stages.get(), &PhotoOrderStages::checkoutRequested,
                         [this](OrderStage stage, const Decimal& due) {
                             checkouts.append({stage, due});
                         });
    }
    // Runs the first pass of a stage. A true result does not mean that the stage is done: for a
    // stage without a confirmed checkout it means that one was requested, and the flags change
    // after confirmCheckout.
    bool run(OrderStage stage)
    {
        switch (stage) {
        case OrderStage::Appointment:
            return stages->approveAppointment();
        case OrderStage::Shooting:
            return stages->approveShooting();
        case OrderStage::Pickup:
            return stages->confirmPickup();
        }
        return false;
    }
    /// The first pass, then the checkout confirmed with `amount` by `method`.
    void pay(OrderStage stage, const char* amount, const QString& method = kCash)
    {
        // Without clearing, requests left from an earlier stage would spoil the count below.
        // Afterwards checkouts.value(0).second is the amount this stage offered, which several
        // tests read right after pay().
        checkouts.clear();
        run(stage);
        if (checkouts.size() != 1)
            return; // the first pass was refused
        // The paid amount need not match the amount offered. Paying 100 on an order of 500 leaves
        // a QK of 400, and paying 500 on one of 300 leaves -200.
        stages->confirmCheckout(stage, {dec(amount), method, dec(amount), dec("0")});
    }

    // Declared ahead of stages on purpose: members are destroyed in reverse order, so the stages
    // built on *form and *rules go away first.
    std::unique_ptr<DocumentForm> form;
    // A plain pointer set by createForm; the window does not delete it.
    PhotoOrderRules* rules = nullptr;
    std::unique_ptr<PhotoOrderStages> stages;
    // Right "12" is granted from the start because the reversals ask for it. reversalsNeedTheRight
    // empties the set to get the refusal.
    QSet<QString> rights{QStringLiteral("12")};
    QMap<QString, QString> xsd;
    // Counters in place of a real drawer, printer and new-order action, so a test can tell one
    // call from two.
    int drawer = 0, printed = 0, newOrders = 0;
    // Stage and amount due of the requests recorded since the last clear.
    QList<std::pair<OrderStage, Decimal>> checkouts;
};

// Another workstation on the same store, logged in as the same employee.
using Workstation = testsupport::SecondWorkstation;

} // namespace

// The tests act through an OrderWindow and then read the rows back from the store with stockOf,
// memberOf and orderOf. What they compare is therefore what was written, not what the window
// happens to show. Expected rows are written as one slash-separated text, so a single comparison
// covers a whole group of columns.
class PhotoOrderStagesTest : public QObject
{
    Q_OBJECT
public:
    explicit PhotoOrderStagesTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Qt Test calls init() and cleanup() around each test function and around each data row, so
    // every case starts on a fixture of its own and leaves nothing to the next one.
    std::unique_ptr<StudioFixture> f;

    // code, stock-tracked, KCSL, KCJE, CBJJ, retail price
    void addProduct(const char* code, bool tracked, const char* quantity, const char* value,
                    const char* cost, const char* price)
    {
        // The statement takes the retail price before the cost, the reverse of the parameter
        // order. Quantity, value and cost are stored as given, so the caller keeps them
        // consistent: 5 pieces worth 150 at a cost of 30.
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LSJ, CBJJ, JJ, TDZ, TJF, "
                                          "SLHS, KCSL, KCJE) VALUES (?, ?, 'SP', ?, ?, 0, ?, ?, ?, "
                                          "?, ?)"),
                           {QString::fromLatin1(code), QString(text("相册") + code),
                            dbValue(dec(price)), dbValue(dec(cost)), true, true, tracked,
                            dbValue(dec(quantity)), dbValue(dec(value))});
    }
    void addMember(const char* code, const char* storedValue, const char* arrears = "0")
    {
        // Besides stored value and arrears the figures are fixed: LJXF 1000, ZJF 20, DXJF 5 and
        // SYJF 15. The expected member texts build on them. TSJ is false here;
        // theLevelFollowsThePoints turns it on for its own case.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, JP, JG, ZK, ZHYE, ZHQK, ZJF, DXJF, SYJF, "
                           "LJXF, TSJ) VALUES (?, ?, 'HY', ?, 1, ?, ?, 20, 5, 15, 1000, ?)"),
            {QString::fromLatin1(code), QString(text("会员") + code), text("原价"),
             dbValue(dec(storedValue)), dbValue(dec(arrears)), false});
    }
    // "KCSL/KCJE/CBJJ"
    QString stockOf(const char* code)
    {
        // The product must exist, since the row is dereferenced unchecked. Turning the values into
        // Decimal text lets one expected string such as "3/90/30" serve both engines.
        const auto row =
            f->store().firstRow(QStringLiteral("SELECT KCSL, KCJE, CBJJ FROM BM_SP WHERE BM = ?"),
                                {QString::fromLatin1(code)});
        QStringList v;
        for (int i = 0; i < 3; ++i)
            v << Decimal::fromVariant(row->value(i)).toString();
        return v.join(u'/');
    }
    // "LJXF/ZJF/SYJF/ZHQK/ZHYE"
    QString memberOf(const char* code)
    {
        // The order here differs from the one in addMember. "1500/70/65/100/1000" reads as 1500
        // spent, 70 points, 65 of them left, 100 owed and 1000 of stored value.
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT LJXF, ZJF, SYJF, ZHQK, ZHYE FROM BM_KH WHERE BM = ?"),
            {QString::fromLatin1(code)});
        QStringList v;
        for (int i = 0; i < 5; ++i)
            v << Decimal::fromVariant(row->value(i)).toString();
        return v.join(u'/');
    }
    // The stored columns of the order, as "a/b/c" (flags as stored, amounts as numbers).
    QString orderOf(const QString& number, const QString& columns)
    {
        // The column list is pasted into the statement, while the order number is bound. The list
        // must consist of plain XSD_ZB column names, because the names are looked up in the schema
        // below.
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT %1 FROM XSD_ZB WHERE ID = ?").arg(columns), {number});
        // A deleted order is a result the tests compare, so it comes back as a text of its own
        // instead of failing here.
        if (!row)
            return QStringLiteral("missing");
        QStringList v;
        // The type comes from the schema and not from the returned variant, because SQLite has no
        // decimal or date type of its own and the two engines may hand back different variants for
        // one column.
        const TableDef* table = schema::table(QStringLiteral("XSD_ZB"));
        for (int i = 0; i < row->count(); ++i) {
            const QVariant value = row->value(i);
            const ColumnType type = table->column(row->fieldName(i))->type;
            // Null is tested before the type, which keeps two states apart: an amount that was not
            // yet paid reads "null", and one paid and then reversed reads "0".
            v << (value.isNull() ? QStringLiteral("null")
                  : type == ColumnType::Decimal || type == ColumnType::Numeric
                      ? Decimal::fromVariant(value).toString()
                  : type == ColumnType::Date ? value.toDate().toString(Qt::ISODate)
                                             : value.toString());
        }
        return v.join(u'/');
    }
    // Empty when no dialog has been shown. The windows of one fixture share these dialogs, so the
    // last text may come from either of two windows.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }
    // A receipt voucher for the member, filled with its open documents.
    std::unique_ptr<DocumentForm> receiptVoucher(const char* member)
    {
        // The voucher comes back unapproved. The caller may lower a line's BCSK before Shtg(true);
        // left as filled, it settles the full debt, as the 80 in aPaymentIsDecidedOnTheStoredOrder
        // shows.
        auto voucher = std::make_unique<DocumentForm>(
            f->dm(), f->dialogs, SettlementRules::receiptType(),
            std::make_unique<SettlementRules>(SettlementRules::Kind::Receipt));
        voucher->newDocument();
        // Entering the member is what fills the lines: an order that still owes money appears as
        // one line, which the callers check with rowCount().
        voucher->counterpartEntered(QString::fromLatin1(member));
        return voucher;
    }
    std::unique_ptr<OrderWindow> window()
    {
        // Two windows of one test have separate forms, rules and stages over the same data module.
        // That is enough to model a window that shows an order as it was before another one
        // changed it.
        return std::make_unique<OrderWindow>(f->dm(), f->dialogs);
    }
    // A saved order for the member: "code:SL" lines.
    std::unique_ptr<OrderWindow> orderFor(const char* member, const QStringList& lines)
    {
        auto w = window();
        if (!w->rules->newOrder(*w->form))
            return w;
        // Code 999 is the installation's walk-in customer and is left as newOrder set it. Any
        // other member has to be picked, which replaces that default.
        if (QByteArray(member) != "999")
            w->rules->customerPicked(*w->form, QString::fromLatin1(member));
        for (const QString& line : lines) {
            const QStringList p = line.split(u':');
            // A product that is not accepted is skipped completely. Going on to the quantity would
            // change the line added before it.
            if (!w->form->addProductLine(p[0]))
                continue;
            // The new line is the last row, and its quantity is replaced by the number after the
            // colon.
            w->form->editLine(w->form->lines().rowCount() - 1, QStringLiteral("SL"),
                              QVariant::fromValue(decOf(p[1])));
        }
        // Saving puts the row in the store, which orderOf, a second window or a voucher needs to
        // find the order.
        w->form->save();
        return w;
    }
    // Installs a trigger that makes the chosen kind of write on one table fail, to break a stage
    // in the middle. The trigger's and function's names are fixed, so it can be called once per
    // test; the next fixture starts without it.
    void refuseUpdatesOf(const char* table, const char* event = "UPDATE")
    {
        const QString t = QString::fromLatin1(table);
        const QString e = QString::fromLatin1(event);
        if (m_engine == testsupport::Engine::Sqlite) {
            // RAISE(ABORT) undoes the failing statement but leaves earlier statements of the
            // transaction in place. The stage's own rollback has to remove those, which is what
            // the test wants to see.
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %2 ON %1 BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")
                                .arg(t, e));
        } else {
            // PostgreSQL needs a trigger function, where SQLite takes the body inline. The raised
            // text is the same "refused", so the expected messages need no case per engine.
            f->store().exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            // The trigger fires per row, so a statement that matches no row is not refused.
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %2 ON %1 "
                                           "FOR EACH ROW EXECUTE FUNCTION refuse()")
                                .arg(t, e));
        }
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-12,')"));
        // The name given here, not the code, is what the payments record as their taker. See
        // eachPaymentKnowsItsTaker.
        f->loginAs(QStringLiteral("001"), text("张经理"), QStringLiteral("QX-12,"));
        // 10 yuan earn a point.
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET TZK = 1, XJF = 10"));
        // With no arrears given, this member reads "1000/20/15/0/1000" in memberOf, the starting
        // point of most expected values below.
        addMember("0001", "1000");
    }
    // A test's windows and vouchers are locals of the test function, so they are already gone when
    // the store they work on is released here.
    void cleanup() { f.reset(); }

    void buttonStateFollowsTheStoredFlags_data()
    {
        // The expected names must stand in the order in which the test below collects them,
        // because the joined text is compared as a whole.
        QTest::addColumn<QString>("flags"); // SH YYSH QX WC, "-" for null
        QTest::addColumn<QString>("enabled");
        QTest::newRow("fresh") << "- - - -"
                               << "appoint shoot";
        // Stored "F" gives the same buttons as null, so an unsaved and a saved order behave alike.
        QTest::newRow("saved") << "F F F F"
                               << "appoint shoot";
        // The shooting stays available after the appointment, and the appointment's own button
        // turns into its cancellation.
        QTest::newRow("appointment") << "F T F F"
                                     << "cancelAppointment shoot";
        // Once the shooting is approved the appointment can no longer be cancelled directly,
        // although its flag is still set. The approval has to be cancelled first.
        QTest::newRow("approved") << "T T F F"
                                  << "cancelShooting pickup complete locked";
        // The appointment is optional. An approved order offers the same buttons with or without
        // it.
        QTest::newRow("approved without appointment") << "T F F F"
                                                      << "cancelShooting pickup complete locked";
        // After the pickup the approval cannot be cancelled until the pickup is reversed, so the
        // stages come off in the opposite order.
        QTest::newRow("picked up") << "T F T F"
                                   << "reversePickup complete locked";
        QTest::newRow("completed") << "T F T T"
                                   << "reversePickup uncomplete locked";
        // The lock follows the SH flag alone: a completed order whose approval is gone is open
        // again and still offers to undo the completion.
        QTest::newRow("completed, approval cancelled") << "F F F T"
                                                       << "appoint shoot uncomplete";
        QTest::newRow("other text counts as set") << "x F x F"
                                                  << "reversePickup complete locked";
    }
    void anEmptyWindowOffersNoStage()
    {
        auto w = window();
        // A window that has neither a new nor a loaded order must not offer a stage that would
        // have nothing to work on.
        const StageButtons b = w->stages->buttons();
        QVERIFY(!b.appoint && !b.shoot && !b.cancelAppointment && !b.cancelShooting &&
                !b.pickup && !b.reversePickup && !b.complete && !b.uncomplete);
        // A fresh order may be approved at once.
        QVERIFY(w->rules->newOrder(*w->form));
        QVERIFY(w->stages->buttons().appoint);
        QVERIFY(w->stages->buttons().shoot);
    }

    void buttonStateFollowsTheStoredFlags()
    {
        QFETCH(QString, flags);
        QFETCH(QString, enabled);
        // The dash keeps a null flag visible in the data row. clear() then makes it a null
        // QString, which is how an unset column reaches the function.
        QStringList f4 = flags.split(u' ');
        for (QString& flag : f4)
            if (flag == QLatin1String("-"))
                flag.clear();
        // The flags go in as SH, YYSH, QX and WC, so the approval comes before the appointment,
        // unlike the order in which the stages are run.
        const StageButtons b = stageButtons(f4[0], f4[1], f4[2], f4[3]);
        QStringList on;
        if (b.appoint)
            on << QStringLiteral("appoint");
        if (b.cancelAppointment)
            on << QStringLiteral("cancelAppointment");
        if (b.shoot)
            on << QStringLiteral("shoot");
        if (b.cancelShooting)
            on << QStringLiteral("cancelShooting");
        if (b.pickup)
            on << QStringLiteral("pickup");
        if (b.reversePickup)
            on << QStringLiteral("reversePickup");
        if (b.complete)
            on << QStringLiteral("complete");
        if (b.uncomplete)
            on << QStringLiteral("uncomplete");
        if (b.locked)
            on << QStringLiteral("locked");
        QCOMPARE(on.join(u' '), enabled);
    }

    void checkoutModes()
    {
        // The same codes name the stages in the data rows of deleteRefusals and
        // aSettledOrderIsNotPulledAway.
        QCOMPARE(checkoutMode(OrderStage::Appointment), QStringLiteral("YY"));
        QCOMPARE(checkoutMode(OrderStage::Shooting), QStringLiteral("ZX"));
        QCOMPARE(checkoutMode(OrderStage::Pickup), QStringLiteral("QX"));
    }

    void saveRefusalsOpenNoCheckout()
    {
        // Approving a stage starts by saving the order. When the save is refused the stage has to
        // stop there, before a checkout is requested.
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = window();
        QVERIFY(w->rules->newOrder(*w->form));
        // No lines yet.
        QVERIFY(!w->stages->approveShooting());
        QCOMPARE(lastText(), text("请先选择商品！"));
        QVERIFY(w->form->addProductLine(QStringLiteral("0101")));
        // The order has a line by now, so the refusal that follows can only be about the emptied
        // customer name.
        w->form->setHeader(QStringLiteral("KHMC"), QString());
        QVERIFY(!w->stages->approveAppointment());
        QCOMPARE(lastText(), text("请输入客户编码和姓名!"));
        // Covers both refused passes, since the list was not cleared between them.
        QVERIFY(w->checkouts.isEmpty());
    }

    // The stage amounts 500 = 100 + 300 + 100: QK and the member's arrears.
    void paymentsOfTheThreeStages()
    {
        // An untracked product with no stock keeps this case to the payments: selling one piece
        // does not meet the stock rules.
        addProduct("0101", false, "0", "0", "0", "500");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        QCOMPARE(w->stages->amountDue(), dec("500"));

        // The checkout offers the whole 500. The 100 paid goes to YYSK and the rest, 400, to QK.
        w->pay(OrderStage::Appointment, "100");
        QCOMPARE(w->checkouts.value(0).second, dec("500"));
        QCOMPARE(lastText(), text("预约成功！"));
        QCOMPARE(orderOf(number, QStringLiteral("YYSH, YYSK, QK, YYSK_FS")),
                 QStringLiteral("T/100/400/") + kCash);
        QCOMPARE(w->stages->amountDue(), dec("400"));
        QCOMPARE(w->stages->buttons().cancelAppointment, true);

        // The shooting is where the sale reaches the member. Spending and points are counted on
        // the full 500, while the arrears take what is still unpaid: 500 - 100 - 300 = 100.
        w->pay(OrderStage::Shooting, "300");
        QCOMPARE(w->checkouts.value(0).second, dec("400"));
        QCOMPARE(lastText(), text("审核通过成功！"));
        QCOMPARE(f->dialogs.last().title, text("提示："));
        QCOMPARE(orderOf(number, QStringLiteral("SH, SS, QK, SS_FS")),
                 QStringLiteral("T/300/100/") + kCash);
        // 1000 + 500 spent, 20 + 50 points, 15 + 50 left, 100 owed.
        QCOMPARE(memberOf("0001"), QStringLiteral("1500/70/65/100/1000"));
        QVERIFY(w->form->isApproved());
        QVERIFY(w->stages->buttons().locked);

        // The pickup brings QK from 100 to 0 and the member's arrears down with it. Spending and
        // points stay, since the approval already counted them.
        w->pay(OrderStage::Pickup, "100");
        QCOMPARE(w->checkouts.value(0).second, dec("100"));
        QCOMPARE(lastText(), text("取相确认成功！"));
        QCOMPARE(orderOf(number, QStringLiteral("QX, QXSK, QK")), QStringLiteral("T/100/0"));
        QCOMPARE(memberOf("0001"), QStringLiteral("1500/70/65/0/1000"));
        QCOMPARE(w->stages->amountDue(), dec("0"));
        QCOMPARE(w->stages->nextDueStage(), std::nullopt);

        // Completion is a flag without a payment. It can be set and taken back on its own, and the
        // same method does both.
        QVERIFY(w->stages->complete(true));
        QCOMPARE(lastText(), text("单据完成成功！"));
        QCOMPARE(orderOf(number, QStringLiteral("WC")), QStringLiteral("T"));
        QVERIFY(w->stages->buttons().uncomplete);
        QVERIFY(w->stages->complete(false));
        QCOMPARE(lastText(), text("取消完成成功！"));
        QCOMPARE(orderOf(number, QStringLiteral("WC")), QStringLiteral("F"));
    }

    // Every stage paid from the stored value, then each reversed in the
    // opposite order: stock and every member total exactly as before.
    void reversingEveryStageRestoresEverything()
    {
        // One tracked and one untracked product in the same order: the first must lose and regain
        // stock, the second must keep its quantity throughout.
        addProduct("0101", true, "5", "150", "30", "120");
        addProduct("0102", false, "2", "20", "10", "33.33");
        // Arrears from before the order make sure that the reversals subtract this order's share.
        // Setting the arrears to zero would pass for a member who owed nothing. The update has to
        // come before the totals are remembered.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZHQK = 7.5 WHERE BM = '0001'"));
        const QString before = memberOf("0001");
        auto w = orderFor("0001", {QStringLiteral("0101:2"), QStringLiteral("0102:3")});
        const QString number = w->form->number();
        // 2 x 120 + 3 x 33.33 = 240 + 99.99 = 339.99.
        QCOMPARE(w->form->headerDecimal(QStringLiteral("ZJE")), dec("339.99"));

        // The stored value is charged at once, 1000 - 100 = 900. Spending, points and arrears wait
        // for the shooting's approval.
        w->pay(OrderStage::Appointment, "100", kStoredValue);
        QCOMPARE(memberOf("0001"), QStringLiteral("1000/20/15/7.5/900"));
        // The order still owes 339.99 - 100 - 150.5 = 89.49, so the member's arrears become 7.5 +
        // 89.49 = 96.99 and the stored value 900 - 150.5 = 749.5.
        w->pay(OrderStage::Shooting, "150.5", kStoredValue);
        QCOMPARE(lastText(), text("审核通过成功！"));
        QCOMPARE(stockOf("0101"), QStringLiteral("3/90/30"));
        QCOMPARE(stockOf("0102"), QStringLiteral("2/20/10"));
        // 339.99 spent, 33 points (33.999 cut), 89.49 owed, 150.5 paid from the stored value.
        QCOMPARE(memberOf("0001"), QStringLiteral("1339.99/53/48/96.99/749.5"));
        // The stored value moved on the order's day.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT ZJRQ FROM BM_KH WHERE BM = '0001'"))
                     .toDate()
                     .toString(Qt::ISODate),
                 orderOf(number, QStringLiteral("RQ")));
        // A pickup that does not pay everything: the order keeps 89.49 - 50 = 39.49, and the
        // arrears fall by the same 50 to 46.99.
        w->pay(OrderStage::Pickup, "50", kStoredValue);
        QCOMPARE(memberOf("0001"), QStringLiteral("1339.99/53/48/46.99/699.5"));
        QCOMPARE(orderOf(number, QStringLiteral("QK")), QStringLiteral("39.49"));

        // The 50 returns to the stored value and to the debt, bringing QK back to 89.49. The
        // amount becomes 0, but the payment method stays on the order.
        QVERIFY(w->stages->reversePickup());
        QCOMPARE(lastText(), text("取相反确认成功！"));
        QCOMPARE(orderOf(number, QStringLiteral("QX, QXSK, QK, QXSK_FS")),
                 QStringLiteral("F/0/89.49/") + kStoredValue);
        QCOMPARE(memberOf("0001"), QStringLiteral("1339.99/53/48/96.99/749.5"));

        // Cancelling the approval gives back its 150.5, so QK rises to 239.99. It also returns the
        // two pieces at their cost of 30, which takes the stock from 3/90 back to 5/150, and
        // removes the sale from the member.
        QVERIFY(w->stages->cancelShooting());
        QCOMPARE(lastText(), text("取消审核成功！"));
        QCOMPARE(f->dialogs.last().title, text("提示："));
        QCOMPARE(orderOf(number, QStringLiteral("SH, SS, QK, SS_FS")),
                 QStringLiteral("F/0/239.99/") + kStoredValue);
        QCOMPARE(stockOf("0101"), QStringLiteral("5/150/30"));
        QCOMPARE(memberOf("0001"), QStringLiteral("1000/20/15/7.5/900"));
        QVERIFY(!w->form->isApproved());

        // The last 100 goes back, leaving the order at its full 339.99 unpaid and the member
        // exactly at the totals read before the order existed.
        QVERIFY(w->stages->cancelAppointment());
        QCOMPARE(lastText(), text("取消成功！"));
        QCOMPARE(orderOf(number, QStringLiteral("YYSH, YYSK, QK, YYSK_FS")),
                 QStringLiteral("F/0/339.99/") + kStoredValue);
        QCOMPARE(memberOf("0001"), before);
        QCOMPARE(stockOf("0101"), QStringLiteral("5/150/30"));
    }

    // A member who moves up automatically: the approval's points lift the
    // level and its discount, the cancellation puts them back.
    void theLevelFollowsThePoints()
    {
        // The member has 20 points and earns 500 / 10 = 50, which makes 70. That is past the first
        // level's 50 and inside the second, whose ZJF of 0 does not act as an upper limit.
        f->store().execute(QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES "
                                          "('01', ?, 1, 0, 50), ('02', ?, 0.9, 50, 0)"),
                           {text("普通会员"), text("金卡会员")});
        // addMember leaves the automatic change off and sets no level, so both are set here,
        // before the order is made.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET TSJ = ?, JB = ? WHERE BM = '0001'"),
                           {true, text("普通会员")});
        addProduct("0101", false, "0", "0", "0", "500");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        // Reads the stored row at each call, so the same lambda shows the level before and after
        // the cancellation.
        const auto level = [&]() -> QString {
            const auto row =
                f->store().firstRow(QStringLiteral("SELECT JB, ZK FROM BM_KH WHERE BM = '0001'"));
            return row->value(0).toString() + u'/' + Decimal::fromVariant(row->value(1)).toString();
        };
        w->pay(OrderStage::Shooting, "500");
        QCOMPARE(level(), text("金卡会员/0.9"));
        // The approval's 50 points are taken off again, back to 20, and the level and discount
        // must follow them down.
        QVERIFY(w->stages->cancelShooting());
        QCOMPARE(level(), text("普通会员/1"));
        QCOMPARE(memberOf("0001"), QStringLiteral("1000/20/15/0/1000"));
    }

    void negativeStock_data()
    {
        QTest::addColumn<bool>("tracked");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("stockAfter");
        // An order of two pieces against a stock of one would leave -1, and with the setting on
        // that is refused.
        QTest::newRow("1 to -1 refused") << true << "1" << true << false << "1/30/30";
        // The same sale with the setting off: 1 - 2 = -1 pieces, worth 30 - 60 = -30, at an
        // unchanged cost of 30.
        QTest::newRow("1 to -1 allowed") << true << "1" << false << true << "-1/-30/30";
        // The order does not move an untracked product's stock, yet a quantity that is already
        // negative still refuses the approval when the setting is on.
        QTest::newRow("untracked already negative refused")
            << false << "-1" << true << false << "-1/0/30";
        QTest::newRow("untracked already negative allowed")
            << false << "-1" << false << true << "-1/0/30";
    }
    void negativeStock()
    {
        QFETCH(bool, tracked);
        QFETCH(QString, quantity);
        QFETCH(bool, forbidden);
        QFETCH(bool, approved);
        QFETCH(QString, stockAfter);
        addProduct("0101", tracked, quantity.toLatin1().constData(), tracked ? "30" : "0", "30",
                   "100");
        auto w = orderFor("0001", {QStringLiteral("0101:2")});
        // Set after the order was saved, so it is the approval that meets the setting.
        w->xsd.insert(QStringLiteral("NOFKC"), forbidden ? "T" : "F");
        const QString member = memberOf("0001");
        // Paying from the stored value makes the rollback visible on the member too: a refused
        // approval must not keep the 100.
        w->pay(OrderStage::Shooting, "100", kStoredValue);
        QCOMPARE(w->form->isApproved(), approved);
        QCOMPARE(stockOf("0101"), stockAfter);
        if (!approved) {
            QCOMPARE(lastText(), text("审核通过失败！当前行数量不足，操作后库存将为负！"));
            QCOMPARE(f->dialogs.last().title, text("提示："));
            QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
            QCOMPARE(memberOf("0001"), member);
            // The payment columns are still null, not 0, so the refused approval wrote nothing to
            // them.
            QCOMPARE(orderOf(w->form->number(), QStringLiteral("SH, SS, SS_FS")),
                     QStringLiteral("F/null/null"));
            // The confirmed checkout is dropped with the failure. The next click starts a new one
            // instead of repeating the old payment.
            QVERIFY(!w->stages->isPending(OrderStage::Shooting));
            QVERIFY(w->stages->buttons().shoot);
        }
    }

    void storedValueTooLow_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("appointment") << int(OrderStage::Appointment);
        QTest::newRow("shooting") << int(OrderStage::Shooting);
        QTest::newRow("pickup") << int(OrderStage::Pickup);
    }
    void storedValueTooLow()
    {
        QFETCH(int, stage);
        const auto s = OrderStage(stage);
        addProduct("0101", true, "5", "150", "30", "500");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        // A pickup needs an approved order. Paying 0 gets there without touching the stored value,
        // so all three rows meet the same balance below.
        if (s == OrderStage::Pickup)
            w->pay(OrderStage::Shooting, "0");
        // The window read 1000; another workstation spent most of it since.
        QCOMPARE(w->rules->balance(), dec("1000"));
        // One cent less than the payment of 100, and written past the window, which goes on
        // believing in 1000. The refusal can therefore only come from the stored balance.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZHYE = 99.99 WHERE BM = '0001'"));
        const QString member = memberOf("0001");
        const QString order = orderOf(w->form->number(), QStringLiteral("YYSH, SH, QX, QK"));
        w->pay(s, "100", kStoredValue);
        QCOMPARE(lastText(), text("当前客户账务余额不足以支付！"));
        QVERIFY(!w->stages->isPending(s));
        QCOMPARE(memberOf("0001"), member);
        QCOMPARE(orderOf(w->form->number(), QStringLiteral("YYSH, SH, QX, QK")), order);
        // For the pickup row the approval had already taken one piece out, 5 - 1 = 4. The refused
        // stage itself leaves the stock as it was in each row.
        QCOMPARE(stockOf("0101"),
                 s == OrderStage::Pickup ? QStringLiteral("4/120/30") : QStringLiteral("5/150/30"));
        // The next click opens the checkout again; paying what is there goes through.
        w->checkouts.clear();
        QVERIFY(w->run(s));
        QCOMPARE(w->checkouts.size(), 1);
        // The other side of the limit: a payment equal to the balance is accepted and leaves
        // exactly 0.
        w->stages->confirmCheckout(s, {dec("99.99"), kStoredValue, dec("99.99"), dec("0")});
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = '0001'"))),
                 dec("0"));
    }

    void deleteRefusals_data()
    {
        QTest::addColumn<QString>("stage"); // "", "YY" or "ZX"
        QTest::addColumn<bool>("deleted");
        QTest::newRow("saved") << "" << true;
        QTest::newRow("appointment approved") << "YY" << false;
        QTest::newRow("shooting approved") << "ZX" << false;
    }
    void deleteRefusals()
    {
        QFETCH(QString, stage);
        QFETCH(bool, deleted);
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        // One approved stage is enough to keep the order, whichever it is. Both give the same
        // message.
        if (stage == QLatin1String("YY"))
            w->pay(OrderStage::Appointment, "10");
        else if (stage == QLatin1String("ZX"))
            w->pay(OrderStage::Shooting, "10");
        QCOMPARE(w->stages->deleteOrder(), deleted);
        QCOMPARE(lastText(), deleted ? text("删除成功!") : text("当前单据已“审核”不能删除！"));
        // A refused deletion has to leave the row in place, so the number is read back from the
        // store and not from the window.
        QCOMPARE(orderOf(number, QStringLiteral("ID")),
                 deleted ? QStringLiteral("missing") : number);
    }

    // A window that still shows the order unapproved cannot delete it after
    // another workstation approved its appointment.
    void deleteDecidedOnTheStoredAppointment()
    {
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        // The second window loads the saved order and runs the appointment. The first one is not
        // told and still shows the order as unapproved.
        auto other = window();
        other->form->setNumber(number);
        other->pay(OrderStage::Appointment, "10");
        QCOMPARE(orderOf(number, QStringLiteral("YYSH")), QStringLiteral("T"));
        QVERIFY(!w->stages->deleteOrder());
        QCOMPARE(orderOf(number, QStringLiteral("ID")), number);
        // The refusal also reloads the first window, which now shows the appointment that stopped
        // it.
        QCOMPARE(w->form->headerText(QStringLiteral("YYSH")), QStringLiteral("T"));
    }

    // A window that read the order before another workstation ran a stage
    // saves its edits without putting the stage back; its own stage is then
    // decided on the stored order.
    void aStaleWindowKeepsTheStoredStages()
    {
        // Price 100 with 60 paid leaves a QK of 40. These are the figures the stale window's save
        // must not overwrite.
        addProduct("0101", false, "0", "0", "0", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        auto other = window();
        // Loaded before the first window's appointment, so this form holds YYSH as "F" and no
        // payment.
        other->form->setNumber(number);
        w->pay(OrderStage::Appointment, "60", kStoredValue);
        QCOMPARE(memberOf("0001"), QStringLiteral("1000/20/15/0/940"));
        // An edit of an unrelated column. The save has to write BZ and leave the flag, the payment
        // and the debt as the other window stored them.
        other->form->setHeader(QStringLiteral("BZ"), QStringLiteral("note"));
        QVERIFY(other->form->save());
        QCOMPARE(orderOf(number, QStringLiteral("YYSH, YYSK, QK, BZ")),
                 QStringLiteral("T/60/40/note"));
        // Its appointment would charge the stored value a second time.
        QCOMPARE(other->form->headerText(QStringLiteral("YYSH")), QStringLiteral("F"));
        // A second charge would bring the stored value from 940 to 880. The refusal comes from the
        // stored flag, since this window still shows none.
        other->pay(OrderStage::Appointment, "60", kStoredValue);
        QCOMPARE(lastText(), text("预约失败！"));
        QCOMPARE(memberOf("0001"), QStringLiteral("1000/20/15/0/940"));
        // The failed stage brings the window up to date, so the button changes from making the
        // appointment to cancelling it.
        QCOMPARE(other->form->headerText(QStringLiteral("YYSH")), QStringLiteral("T"));
        QVERIFY(other->stages->buttons().cancelAppointment);
    }

    // A receipt voucher settles part of an approved order's arrears; the
    // pickup takes the rest and cancelling the approval takes off only what
    // the order still owes.
    void aReceiptVoucherBetweenTheStages()
    {
        addProduct("0101", false, "0", "0", "0", "500");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        // 500 - 300 leaves 200 owed, on the order as well as on the member.
        w->pay(OrderStage::Shooting, "300");
        QCOMPARE(memberOf("0001"), QStringLiteral("1500/70/65/200/1000"));

        auto voucher = receiptVoucher("0001");
        QCOMPARE(voucher->lines().rowCount(), 1);
        // Settles 150 of the 200, so that something is left for the pickup to collect. The order
        // then shows QK 50 and HK 150.
        QVERIFY(voucher->editLine(0, QStringLiteral("BCSK"), QVariant::fromValue(dec("150"))));
        QVERIFY(voucher->Shtg(true));
        QCOMPARE(orderOf(number, QStringLiteral("QK, HK")), QStringLiteral("50/150"));
        QCOMPARE(memberOf("0001"), QStringLiteral("1500/70/65/50/1000"));

        // The window still shows the order as it was before the voucher.
        QCOMPARE(w->form->headerDecimal(QStringLiteral("HK")), dec("0"));
        // Paid from a window that still believes 200 is owed. The result, QK 0, must be worked out
        // from the stored 50 and keep the voucher's HK.
        w->pay(OrderStage::Pickup, "50");
        QCOMPARE(orderOf(number, QStringLiteral("QX, QXSK, QK, HK")), QStringLiteral("T/50/0/150"));
        QCOMPARE(memberOf("0001"), QStringLiteral("1500/70/65/0/1000"));
        QCOMPARE(w->stages->amountDue(), dec("0"));

        // Reversing the pickup returns its own 50 to the debt. The voucher's 150 stays settled.
        QVERIFY(w->stages->reversePickup());
        QCOMPARE(orderOf(number, QStringLiteral("QX, QXSK, QK")), QStringLiteral("F/0/50"));
        // The voucher's settlement stays tied to the shot order.
        QVERIFY(!w->stages->cancelShooting());
        QCOMPARE(orderOf(number, QStringLiteral("SH, SS, QK, HK")), QStringLiteral("T/300/50/150"));
        // With the voucher cancelled its 150 is owed again, 50 + 150 = 200, and the order no
        // longer has a settlement that blocks the cancellation.
        QVERIFY(voucher->Shtg(false));
        QCOMPARE(memberOf("0001"), QStringLiteral("1500/70/65/200/1000"));
        // Gives back the 300 as well, 200 + 300 = 500, and takes the member to the totals from
        // before the approval.
        QVERIFY(w->stages->cancelShooting());
        QCOMPARE(orderOf(number, QStringLiteral("SH, SS, QK, HK")), QStringLiteral("F/0/500/0"));
        QCOMPARE(memberOf("0001"), QStringLiteral("1000/20/15/0/1000"));
    }

    // A receipt voucher's settlement cannot be pulled away from under it:
    // the appointment's and the shooting's cancel and the order's deletion
    // are refused naming the voucher, and nothing changes; the pickup's
    // reversal only gives the pickup's payment back and stays allowed.
    void aSettledOrderIsNotPulledAway_data()
    {
        QTest::addColumn<QString>("settledAt"); // the order's stage when the voucher settled it
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cancel the appointment") << "YY"
                                                << "cancelAppointment" << true;
        QTest::newRow("cancel the shooting") << "ZX"
                                             << "cancelShooting" << true;
        QTest::newRow("reverse the pickup") << "QX"
                                            << "reversePickup" << false;
        QTest::newRow("delete (an older store's cancelled order)") << "--"
                                                                   << "delete" << true;
    }
    void aSettledOrderIsNotPulledAway()
    {
        // Brings the order to the wanted stage, settles 50 of it by a voucher and then tries one
        // reversal. A refusal must leave order and member as they were, and the same reversal must
        // work once the voucher is cancelled.
        QFETCH(QString, settledAt);
        QFETCH(QString, action);
        QFETCH(bool, refused);
        addProduct("0101", false, "0", "0", "0", "500");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        // "--": settled on its appointment, which an older release then let
        // be cancelled under the voucher.
        w->pay(OrderStage::Appointment, "100");
        // The pickup row needs the approval as well, so it goes through both conditions and pays
        // 100 three times.
        if (settledAt == QLatin1String("ZX") || settledAt == QLatin1String("QX"))
            w->pay(OrderStage::Shooting, "100");
        if (settledAt == QLatin1String("QX"))
            w->pay(OrderStage::Pickup, "100");
        auto voucher = receiptVoucher("0001");
        QCOMPARE(voucher->lines().rowCount(), 1);
        // Less than what is owed at each of the stages, 400, 300 or 200, so the order stays partly
        // settled.
        QVERIFY(voucher->editLine(0, QStringLiteral("BCSK"), QVariant::fromValue(dec("50"))));
        QVERIFY(voucher->Shtg(true));
        // Written straight into the store, since the stages themselves refuse to reach this state.
        // With no stage payment left, QK is 500 - 50 = 450.
        if (settledAt == QLatin1String("--"))
            f->store().execute(
                QStringLiteral("UPDATE XSD_ZB SET YYSH = 'F', YYSK = 0, QK = 450 WHERE ID = ?"),
                {number});
        // The voucher and the direct update changed the row after the window read it, so the
        // window is reloaded to act on current figures.
        w->form->setNumber(number);
        const QString columns = QStringLiteral("YYSH, SH, QX, YYSK, SS, QXSK, QK, HK");
        const QString order = orderOf(number, columns);
        const QString member = memberOf("0001");
        // Drops the texts of the preparation, so that the last one belongs to the action under
        // test.
        f->dialogs.clear();
        bool done = false;
        if (action == QLatin1String("cancelAppointment"))
            done = w->stages->cancelAppointment();
        else if (action == QLatin1String("cancelShooting"))
            done = w->stages->cancelShooting();
        else if (action == QLatin1String("reversePickup"))
            done = w->stages->reversePickup();
        else
            done = w->stages->deleteOrder();
        QCOMPARE(done, !refused);
        if (!refused) {
            // Before the reversal the order owes 500 - 3 x 100 - 50 = 150. Returning the pickup's
            // 100 makes 250, and HK keeps the 50.
            QCOMPARE(orderOf(number, QStringLiteral("QX, QXSK, QK, HK")),
                     QStringLiteral("F/0/250/50"));
            return;
        }
        const QString why =
            text("本单据已被收款单“%1”结算，请先取消该单据的审核！").arg(voucher->number());
        // Only the end is compared, because the action may put its own failure text in front of
        // the reason.
        QVERIFY2(lastText().endsWith(why), qPrintable(lastText()));
        QCOMPARE(orderOf(number, columns), order);
        QCOMPARE(memberOf("0001"), member);
        // Once the voucher is cancelled the order may go.
        QVERIFY(voucher->Shtg(false));
        // Cancelling the voucher changed the stored order again, so the window is reloaded before
        // the second try.
        w->form->setNumber(number);
        if (action == QLatin1String("cancelAppointment"))
            QVERIFY(w->stages->cancelAppointment());
        else if (action == QLatin1String("cancelShooting"))
            QVERIFY(w->stages->cancelShooting());
        else
            QVERIFY(w->stages->deleteOrder());
    }

    // The appointment's approval leaves off the order's debt what vouchers
    // settled (an older store may hold such an order).
    void theAppointmentKeepsWhatVouchersSettled()
    {
        addProduct("0101", false, "0", "0", "0", "3539");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        // Sets up an order of 3539 on which a voucher has settled 1000 before any stage ran,
        // leaving 2539.
        f->store().execute(QStringLiteral("UPDATE XSD_ZB SET HK = 1000, QK = 2539 WHERE ID = ?"),
                           {number});
        w->form->setNumber(number);
        w->pay(OrderStage::Appointment, "500");
        // The checkout offers 2539, and after paying 500 the debt is 2039. Starting again from the
        // total would give 3039 and charge the voucher's 1000 twice.
        QCOMPARE(w->checkouts.value(0).second, dec("2539"));
        QCOMPARE(orderOf(number, QStringLiteral("YYSH, YYSK, QK, HK")),
                 QStringLiteral("T/500/2039/1000"));
    }

    // A window opened before a receipt voucher settled the order: the stage
    // offers what the stored order owes; a payment confirmed for the old
    // figure after the voucher is refused, and nothing changes. A checkout
    // with the figure shown keeps "不找零": paying more than is owed.
    void aPaymentIsDecidedOnTheStoredOrder_data()
    {
        QTest::addColumn<bool>("race");
        QTest::addColumn<QString>("method");
        QTest::newRow("opened before, no race") << false << kCash;
        QTest::newRow("settled while the checkout was open") << true << kCash;
        QTest::newRow("from the stored value, settled meanwhile") << true << kStoredValue;
    }
    void aPaymentIsDecidedOnTheStoredOrder()
    {
        QFETCH(bool, race);
        QFETCH(QString, method);
        addProduct("0101", false, "0", "0", "0", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        // Leaves 80 owed and gives 100 / 10 = 10 points.
        w->pay(OrderStage::Shooting, "20");
        QCOMPARE(memberOf("0001"), QStringLiteral("1100/30/25/80/1000"));
        auto stale = window();
        stale->form->setNumber(number);
        // The voucher is approved as filled, so it settles the full 80 and the order owes nothing
        // afterwards.
        const auto settle = [&] { QVERIFY(receiptVoucher("0001")->Shtg(true)); };
        // Without a race the settlement comes before the stale window's first pass. With one, it
        // falls between the checkout's opening and its confirmation.
        if (!race)
            settle();
        stale->checkouts.clear();
        QVERIFY(stale->stages->confirmPickup());
        // The window was loaded while 80 was owed. An offer of 0 in the row without a race shows
        // that the amount is read from the store when the stage starts.
        QCOMPARE(stale->checkouts.value(0).second, race ? dec("80") : dec("0"));
        if (race)
            settle();
        const QString member = memberOf("0001");
        QCOMPARE(member, QStringLiteral("1100/30/25/0/1000"));
        // In a race the cashier confirms the 80 that was shown, although the voucher has just paid
        // it. Accepting it would collect the same 80 twice.
        stale->stages->confirmCheckout(OrderStage::Pickup, {race ? dec("80") : dec("0"), method,
                                                            race ? dec("80") : dec("0"), dec("0")});
        if (race) {
            QCOMPARE(lastText(),
                     text("本单据已被其他操作员结算或收款，现在应收 0.00，请重新收款！"));
            // QXSK is still null, so no part of the refused payment was written. The member check
            // after it covers the stored value, which must not lose 80 either.
            QCOMPARE(orderOf(number, QStringLiteral("QX, QXSK, QK, HK")),
                     QStringLiteral("F/null/0/80"));
            QCOMPARE(memberOf("0001"), member);
            // The next click offers what is owed now.
            stale->checkouts.clear();
            // The refused checkout is not kept. A new one opens with the stored debt, and a pickup
            // for 0 goes through.
            QVERIFY(stale->stages->confirmPickup());
            QCOMPARE(stale->checkouts.value(0).second, dec("0"));
            stale->stages->confirmCheckout(OrderStage::Pickup,
                                           {dec("0"), kCash, dec("0"), dec("0")});
        }
        QCOMPARE(lastText(), text("取相确认成功！"));
        QCOMPARE(orderOf(number, QStringLiteral("QX, QXSK, QK, HK")), QStringLiteral("T/0/0/80"));
        QCOMPARE(memberOf("0001"), member);
    }

    // "不找零" on the figure shown: the order collects more than it owed.
    void aCheckoutWithoutChangeStillOverpays()
    {
        // The amount offered still matches the stored debt here, so 500 against 300 is a
        // deliberate overpayment and is kept: 300 - 500 = -200.
        addProduct("0101", false, "0", "0", "0", "300");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        w->pay(OrderStage::Shooting, "500");
        QCOMPARE(lastText(), text("审核通过成功！"));
        QCOMPARE(orderOf(w->form->number(), QStringLiteral("SS, QK")), QStringLiteral("500/-200"));
    }

    // Each reversal decides on the later stages' stored flags: a window
    // opened before the pickup still offers "取消审核", which is refused.
    void aReversalChecksTheLaterStages()
    {
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        w->pay(OrderStage::Shooting, "20", kStoredValue);
        // Loaded between approval and pickup, so its buttons still offer to cancel the shooting.
        auto stale = window();
        stale->form->setNumber(number);
        QVERIFY(stale->stages->buttons().cancelShooting);
        w->pay(OrderStage::Pickup, "80", kStoredValue);
        const QString member = memberOf("0001");
        const QString stock = stockOf("0101");
        // Letting this through would return the goods and the 20 while the pickup's 80 stays on
        // the order. The stored QX flag stops it, whatever the window shows.
        QVERIFY(!stale->stages->cancelShooting());
        QCOMPARE(lastText(), text("取消审核失败！本单据已取件，请先取件反确认！"));
        QCOMPARE(orderOf(number, QStringLiteral("SH, QX, SS, QXSK, QK")),
                 QStringLiteral("T/T/20/80/0"));
        QCOMPARE(memberOf("0001"), member);
        QCOMPARE(stockOf("0101"), stock);
    }

    // Each stage payment records who took it and when; a payment taken
    // again after a cash-up counted it waits for the next cash-up.
    void eachPaymentKnowsItsTaker()
    {
        // A second cashier, so that the payments of one order can have two different takers.
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES "
                                          "('002', '王收银', 'wang', 'QX-12,')"));
        // The payment times come from the context's clock. Fixing it makes the stored time
        // comparable to the second.
        f->context().clock.setFixed(QDateTime(QDate(2024, 11, 20), QTime(9, 30, 15)));
        addProduct("0101", false, "0", "0", "0", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString number = w->form->number();
        w->pay(OrderStage::Appointment, "10");
        w->pay(OrderStage::Shooting, "20");
        QCOMPARE(orderOf(number, QStringLiteral("YYSK_SKR, YYSK_SJ, YYSK_JB, SS_SKR")),
                 text("张经理/2024-11-20 09:30:15/null/张经理"));
        // The new login and the later time apply to payments from here on. The earlier ones must
        // keep their own taker.
        f->loginAs(QStringLiteral("002"), text("王收银"), QStringLiteral("QX-12,"));
        f->context().clock.setFixed(QDateTime(QDate(2024, 11, 20), QTime(17, 5, 0)));
        auto other = window();
        other->form->setNumber(number);
        other->pay(OrderStage::Pickup, "70");
        // ZDR still names the first employee: taking a payment does not change who the order
        // belongs to.
        QCOMPARE(orderOf(number, QStringLiteral("QXSK_SKR, QXSK_SJ, ZDR")),
                 text("王收银/2024-11-20 17:05:00/张经理"));
        // Counted by a cash-up, reversed and taken again: no cash-up has it.
        f->store().execute(QStringLiteral("UPDATE XSD_ZB SET QXSK_JB = 7 WHERE ID = ?"), {number});
        // QXSK_JB was set to 7 as if a cash-up had counted the payment. The payment taken after
        // the reversal is a new one, so its mark must be null again, or the next cash-up would
        // pass it over.
        QVERIFY(other->stages->reversePickup());
        other->pay(OrderStage::Pickup, "70");
        QCOMPARE(orderOf(number, QStringLiteral("QXSK_SKR, QXSK_JB")), text("王收银/null"));
    }

    // "完成" and "取消完成" are in the operations log.
    void completionIsLogged()
    {
        addProduct("0101", false, "0", "0", "0", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        w->pay(OrderStage::Shooting, "100");
        QVERIFY(w->stages->complete(true));
        QVERIFY(w->stages->complete(false));
        // Limited to the two completion types, because the other stages write log rows too.
        // Sorting by XH keeps the order in which they were written.
        QSqlQuery q = f->store().exec(
            QStringLiteral("SELECT LX, DJ_ID FROM GG_RZ WHERE LX IN (?, ?) ORDER BY XH"),
            {text("完成"), text("取消完成")});
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u' ' + q.value(1).toString();
        QCOMPARE(rows, (QStringList{text("完成 ") + w->form->number(),
                                    text("取消完成 ") + w->form->number()}));
    }

    void walkInCustomerIsApproved()
    {
        // The installation's walk-in customer, with totals of its own.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZHYE = 0, ZHQK = 0, ZJF = 20, "
                                          "DXJF = 5, SYJF = 15, LJXF = 1000 WHERE BM = '999'"));
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET MR_KH = '999', MR_KHMC = ?"),
                           {text("普通客户")});
        addProduct("0101", true, "5", "150", "30", "80");
        // For 999 the helper does not pick a customer, so the order has to get it from the default
        // set above.
        auto w = orderFor("999", {QStringLiteral("0101:1")});
        QCOMPARE(w->form->headerText(QStringLiteral("KHBM")), QStringLiteral("999"));
        // 80 - 50 leaves 30 owed and spending grows to 1080. A member would have earned 8 points
        // for the 80; here the points stay at 20 and 15.
        w->pay(OrderStage::Shooting, "50");
        QVERIFY(w->form->isApproved());
        // Spending and arrears; a walk-in earns no points.
        QCOMPARE(memberOf("999"), QStringLiteral("1080/20/15/30/0"));
    }

    void reversalsNeedTheRight_data()
    {
        QTest::addColumn<int>("reversal"); // 0 appointment, 1 shooting, 2 pickup
        QTest::newRow("cancel appointment") << 0;
        QTest::newRow("cancel shooting") << 1;
        QTest::newRow("reverse pickup") << 2;
    }
    void reversalsNeedTheRight()
    {
        QFETCH(int, reversal);
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        if (reversal == 0)
            w->pay(OrderStage::Appointment, "10");
        // The pickup can only be reached through the approval, so both higher values run the
        // shooting first.
        if (reversal >= 1)
            w->pay(OrderStage::Shooting, "10");
        if (reversal == 2)
            w->pay(OrderStage::Pickup, "10");
        const QString order =
            orderOf(w->form->number(), QStringLiteral("YYSH, SH, QX, YYSK, SS, QXSK, QK"));
        const QString member = memberOf("0001");
        // Taken away after the stages have run, so that what is refused is the reversal and not
        // the preparation.
        w->rights.clear();
        const bool done = reversal == 0   ? w->stages->cancelAppointment()
                          : reversal == 1 ? w->stages->cancelShooting()
                                          : w->stages->reversePickup();
        QVERIFY(!done);
        QCOMPARE(lastText(), text("您没有权限取消审核，请联系管理员！"));
        QCOMPARE(orderOf(w->form->number(), QStringLiteral("YYSH, SH, QX, YYSK, SS, QXSK, QK")),
                 order);
        QCOMPARE(memberOf("0001"), member);
        // The approval had taken one piece and the refused reversal must not return it, so the
        // last two rows stay at 4/120.
        QCOMPARE(stockOf("0101"),
                 reversal == 0 ? QStringLiteral("5/150/30") : QStringLiteral("4/120/30"));
    }

    // A write of the stage refused by the store: the stage changes nothing.
    void everyStageIsAllOrNothing_data()
    {
        // A capital letter runs a stage and its small letter reverses it: Y for the appointment, Z
        // for the shooting, Q for the pickup.
        QTest::addColumn<QString>("before"); // stages run first: Y, Z, Q
        QTest::addColumn<QString>("action"); // Y, Z, Q, y, z, q
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logRefused"); // the operations log's row, else the member's
        // Runs the six actions twice, failing once at the member's row and once at the log's row.
        // The second fails later, when the stage's own writes are already done and have to be
        // undone.
        for (const bool log : {false, true}) {
            const char* what = log ? " (log)" : "";
            QTest::addRow("appointment%s", what) << "" << "Y" << text("预约失败！") << log;
            QTest::addRow("cancel appointment%s", what) << "Y" << "y" << text("取消失败！") << log;
            // The frame writes the log's row after the stage's own steps: its
            // failure is the action's, without a step's text.
            QTest::addRow("shooting%s", what)
                << "Y" << "Z" << text(log ? "审核通过失败！" : "审核通过失败！refused") << log;
            QTest::addRow("cancel shooting%s", what)
                << "YZ" << "z" << text(log ? "取消审核失败！" : "取消审核失败！refused") << log;
            QTest::addRow("pickup%s", what) << "YZ" << "Q" << text("取相确认失败！") << log;
            QTest::addRow("reverse pickup%s", what)
                << "YZQ" << "q" << text("取相反确认失败！") << log;
        }
    }
    void everyStageIsAllOrNothing()
    {
        QFETCH(QString, before);
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(bool, logRefused);
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:2")});
        const QString number = w->form->number();
        const auto stageOf = [](QChar c) {
            return c == u'Y'   ? OrderStage::Appointment
                   : c == u'Z' ? OrderStage::Shooting
                               : OrderStage::Pickup;
        };
        // The preparation runs before the trigger exists. Otherwise it would be refused as well.
        for (const QChar c : before)
            w->pay(stageOf(c), "50", kStoredValue);
        // The payment dates are part of the comparison, so a date left behind by a failed stage
        // would show too.
        const QString columns =
            QStringLiteral("YYSH, SH, QX, YYSK, SS, QXSK, QK, YYSK_RQ, SS_RQ, QXSK_RQ");
        const QString order = orderOf(number, columns);
        const QString member = memberOf("0001");
        const QString stock = stockOf("0101");
        // Every stage moves the member's row (stored value, totals or arrears)
        // and writes its row of the operations log.
        if (logRefused)
            refuseUpdatesOf("GG_RZ", "INSERT");
        else
            refuseUpdatesOf("BM_KH");
        // Removes the success texts of the preparation, which would otherwise be searched along
        // with the action's own message.
        f->dialogs.clear();
        const QChar a = action.at(0);
        if (a.isUpper()) {
            w->pay(stageOf(a), "50", kStoredValue);
        } else {
            const bool done = a == u'y'   ? w->stages->cancelAppointment()
                              : a == u'z' ? w->stages->cancelShooting()
                                          : w->stages->reversePickup();
            QVERIFY(!done);
        }
        // Messages without the store's text must match exactly. For one ending in "refused" the
        // engine may add words of its own, so its last 7 letters are cut off, the rest must begin
        // the dialog's text, and "refused" may stand anywhere in it.
        QVERIFY2(f->dialogs.texts().contains(message) ||
                     (message.endsWith(QLatin1String("refused")) &&
                      std::any_of(f->dialogs.entries.begin(), f->dialogs.entries.end(),
                                  [&](const auto& e) {
                                      return e.text.startsWith(message.chopped(7)) &&
                                             e.text.contains(QLatin1String("refused"));
                                  })),
                 qPrintable(f->dialogs.texts().join(QStringLiteral(" | "))));
        QCOMPARE(orderOf(number, columns), order);
        QCOMPARE(memberOf("0001"), member);
        QCOMPARE(stockOf("0101"), stock);
        // The window must agree with the store: a failed approval is not shown as approved, and a
        // failed cancellation does not show the order as open.
        QCOMPARE(w->form->isApproved(), before.contains(u'Z'));
    }

    // After approval: the drawer with tcqx, the print by request or skdy,
    // a new order with zdkd.
    void afterTheApproval_data()
    {
        QTest::addColumn<QString>("settings"); // keys set to "T"
        QTest::addColumn<int>("request");      // PrintRequest
        QTest::addColumn<int>("drawer");
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("newOrders");
        using R = PhotoOrderStages::PrintRequest;
        // The baseline: with no setting and no explicit request, nothing happens after the
        // approval.
        QTest::newRow("nothing set") << "" << int(R::FollowSetting) << 0 << 0 << 0;
        QTest::newRow("drawer") << "tcqx" << int(R::FollowSetting) << 1 << 0 << 0;
        QTest::newRow("print by setting") << "skdy" << int(R::FollowSetting) << 0 << 1 << 0;
        // An explicit request wins over skdy in both directions. This row prints with the setting
        // off, and the next one does not print with it on.
        QTest::newRow("F5 prints") << "" << int(R::Print) << 0 << 1 << 0;
        QTest::newRow("F6 does not") << "skdy" << int(R::DoNotPrint) << 0 << 0 << 0;
        QTest::newRow("new order") << "zdkd" << int(R::FollowSetting) << 0 << 0 << 1;
    }
    void afterTheApproval()
    {
        QFETCH(QString, settings);
        QFETCH(int, request);
        QFETCH(int, drawer);
        QFETCH(int, printed);
        QFETCH(int, newOrders);
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        // An empty settings text yields no keys, so the rows without a setting insert nothing.
        for (const QString& key : settings.split(u' ', Qt::SkipEmptyParts))
            w->xsd.insert(key, QStringLiteral("T"));
        // The request is given with the first pass, but its effect comes after the checkout is
        // confirmed. It has to be remembered in between.
        QVERIFY(w->stages->approveShooting(PhotoOrderStages::PrintRequest(request)));
        QCOMPARE(w->checkouts.size(), 1);
        w->stages->confirmCheckout(OrderStage::Shooting, {dec("100"), kCash, dec("100"), dec("0")});
        QVERIFY(w->form->isApproved());
        QCOMPARE(w->drawer, drawer);
        QCOMPARE(w->printed, printed);
        // The new-order callback only counts here, so the window still shows the approved order
        // and can cancel it below.
        QCOMPARE(w->newOrders, newOrders);
        // The request was used up: the next approval follows the setting again.
        QVERIFY(w->stages->cancelShooting());
        // This second approval brings no request. The row with DoNotPrint and skdy therefore goes
        // from 0 to 1, and the row with Print and no setting stays at 1.
        w->pay(OrderStage::Shooting, "100");
        QCOMPARE(w->printed, printed + (settings.contains(QLatin1String("skdy")) ? 1 : 0));
    }

    void drawerOpensAfterTheOtherStages()
    {
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        // With tcqx on, the drawer opens exactly once for each of the three payments, as the
        // running count shows.
        w->xsd.insert(QStringLiteral("tcqx"), QStringLiteral("T"));
        w->pay(OrderStage::Appointment, "10");
        QCOMPARE(w->drawer, 1);
        w->pay(OrderStage::Shooting, "10");
        QCOMPARE(w->drawer, 2);
        w->pay(OrderStage::Pickup, "80");
        QCOMPARE(w->drawer, 3);
    }

    void shootingAmountRequired()
    {
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        w->xsd.insert(QStringLiteral("SKTS"), QStringLiteral("T"));
        // A second pass without a checkout's amount.
        w->stages->confirmCheckout(OrderStage::Shooting, {dec("0"), kCash, dec("0"), dec("0")});
        QVERIFY(w->form->isApproved()); // an amount of 0 was given
    }

    void pickupAsksAboutArrears_data()
    {
        // An answer of -1 means that no question is expected. In those rows either qk is off or
        // the payment leaves no debt: 100 - 10 - 90 = 0.
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("pickedUp");
        QTest::newRow("not asked without qk") << false << "10" << -1 << true;
        QTest::newRow("yes") << true << "10" << int(UserDialogs::Answer::Yes) << true;
        QTest::newRow("no") << true << "10" << int(UserDialogs::Answer::No) << false;
        QTest::newRow("paid in full, not asked") << true << "90" << -1 << true;
    }
    void pickupAsksAboutArrears()
    {
        QFETCH(bool, ask);
        QFETCH(QString, amount);
        QFETCH(int, answer);
        QFETCH(bool, pickedUp);
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        w->pay(OrderStage::Shooting, "10");
        if (ask)
            w->xsd.insert(QStringLiteral("qk"), QStringLiteral("T"));
        if (answer >= 0)
            f->dialogs.answers << UserDialogs::Answer(answer);
        f->dialogs.clear();
        w->pay(OrderStage::Pickup, amount.toLatin1().constData());
        // The question has to be the first dialog of the pickup, before any success text, and must
        // be absent in the rows that expect none.
        QCOMPARE(f->dialogs.entries.value(0).text == text("当前单据存在欠款，是否继续审核？"),
                 answer >= 0);
        QCOMPARE(orderOf(w->form->number(), QStringLiteral("QX")),
                 pickedUp ? QStringLiteral("T") : QStringLiteral("F"));
        // Declined: the checkout stays confirmed, the next click goes on.
        QCOMPARE(w->stages->isPending(OrderStage::Pickup), !pickedUp);
        if (!pickedUp) {
            // The cashier now agrees. The amount confirmed earlier is still held, so the pickup
            // runs without a new checkout.
            f->dialogs.answers << UserDialogs::Answer::Yes;
            w->checkouts.clear();
            QVERIFY(w->stages->confirmPickup());
            QVERIFY(w->checkouts.isEmpty());
            // The kept 10 is used once, which leaves 100 - 10 - 10 = 80 owed.
            QCOMPARE(orderOf(w->form->number(), QStringLiteral("QX, QXSK, QK")),
                     QStringLiteral("T/10/80"));
        }
    }

    // A pickup left confirmed but declined on one order is not performed on
    // the next order the window shows.
    void aPendingCheckoutStaysWithItsOrder()
    {
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        const QString first = w->form->number();
        w->pay(OrderStage::Shooting, "10");
        auto other = orderFor("0001", {QStringLiteral("0101:1")});
        const QString second = other->form->number();
        other->pay(OrderStage::Shooting, "10");
        // Makes the pickup ask about the remaining debt, and the answer No leaves its checkout
        // confirmed but not carried out.
        w->xsd.insert(QStringLiteral("qk"), QStringLiteral("T"));
        f->dialogs.answers << UserDialogs::Answer::No;
        w->pay(OrderStage::Pickup, "10");
        QVERIFY(w->stages->isPending(OrderStage::Pickup));
        // The same window now shows the second order. Performing the held checkout here would book
        // the first order's 10 on the wrong one.
        w->form->setNumber(second);
        w->checkouts.clear();
        QVERIFY(w->stages->confirmPickup());
        QCOMPARE(w->checkouts.size(), 1); // the checkout opens for this order
        QVERIFY(!w->stages->isPending(OrderStage::Pickup));
        // Neither order is picked up: the first was declined and the second has only reached its
        // checkout.
        QCOMPARE(orderOf(first, QStringLiteral("QX")), QStringLiteral("F"));
        QCOMPARE(orderOf(second, QStringLiteral("QX")), QStringLiteral("F"));
    }

    void nextDueStage()
    {
        addProduct("0101", true, "5", "150", "30", "100");
        auto w = orderFor("0001", {QStringLiteral("0101:1")});
        // A saved order starts at the appointment, and each paid stage moves the answer on by one.
        // After the pickup there is none left.
        QCOMPARE(w->stages->nextDueStage(), OrderStage::Appointment);
        w->pay(OrderStage::Appointment, "10");
        QCOMPARE(w->stages->nextDueStage(), OrderStage::Shooting);
        w->pay(OrderStage::Shooting, "10");
        QCOMPARE(w->stages->nextDueStage(), OrderStage::Pickup);
        w->pay(OrderStage::Pickup, "80");
        QCOMPARE(w->stages->nextDueStage(), std::nullopt);
        QCOMPARE(w->stages->paymentMethod(), kCash);
    }

    void drawerKeyOnlyForTheAdministrator()
    {
        auto w = window();
        // The key is checked by the employee code passed in: 001 is refused without touching the
        // drawer, and 000 opens it.
        QVERIFY(!w->stages->openDrawerKey(QStringLiteral("001")));
        QCOMPARE(lastText(), text("本功能仅管理员可用！"));
        QCOMPARE(w->drawer, 0);
        QVERIFY(w->stages->openDrawerKey(QStringLiteral("000")));
        QCOMPARE(w->drawer, 1);
    }

    // Two workstations approve and pick up two orders of one member at the
    // same time, each from the stored value: nothing is lost.
    void twoWorkstationsPayForOneMember()
    {
        // Enough stock for both orders, so that a failure can only come from the two workstations
        // meeting on the same rows.
        addProduct("0101", true, "100", "3000", "30", "100");
        QStringList numbers;
        // Both orders are made and saved before the threads start. The threads then compete over
        // the stages alone.
        for (int i = 0; i < 2; ++i)
            numbers << orderFor("0001", {QStringLiteral("0101:1")})->form->number();
        // The counter is shared by both threads and must be atomic. The texts have one slot per
        // thread and are read after the joins, so they need no lock.
        std::atomic<int> failures{0};
        QStringList failureTexts[2];
        // The workstation is created inside the thread that uses it, because a Qt SQL connection
        // may only be used from the thread that opened it.
        auto worker = [&](int index) {
            Workstation ws(f->context());
            OrderWindow w(ws.dm, ws.dialogs);
            w.form->setNumber(numbers.at(index));
            // A round takes 30 and 20 from the stored value and then gives both back, so it adds
            // up to nothing. A lost update in any round would remain in the totals at the end.
            for (int round = 0; round < 5; ++round) {
                w.pay(OrderStage::Shooting, "30", kStoredValue);
                if (!w.form->isApproved())
                    ++failures;
                w.pay(OrderStage::Pickup, "20", kStoredValue);
                // The cancellation is tried only if the pickup was reversed, since an order that
                // is still picked up would refuse it.
                if (!w.stages->reversePickup() || !w.stages->cancelShooting())
                    ++failures;
            }
            // The last run is not reversed, so each order ends approved and picked up with 50 paid
            // and 50 owed.
            w.pay(OrderStage::Shooting, "30", kStoredValue);
            w.pay(OrderStage::Pickup, "20", kStoredValue);
            if (!w.form->isApproved())
                ++failures;
            // Keeps the dialogs' texts for the failure message below, because the workstation and
            // its dialogs end with the thread.
            if (failures)
                failureTexts[index] = ws.dialogs.texts();
        };
        std::thread first(worker, 0);
        std::thread second(worker, 1);
        first.join();
        second.join();
        // Checked before the totals, so that a refused stage is reported with its texts and not
        // just as a wrong sum.
        QVERIFY2(failures == 0,
                 qPrintable((failureTexts[0] + failureTexts[1]).join(QStringLiteral(" | "))));
        // Two orders of 100: 200 spent, 20 points, 2 × 50 owed, 2 × 50 paid from the stored value.
        QCOMPARE(memberOf("0001"), QStringLiteral("1200/40/35/100/900"));
        // Two pieces sold at a cost of 30: 100 - 2 = 98 and 3000 - 60 = 2940.
        QCOMPARE(stockOf("0101"), QStringLiteral("98/2940/30"));
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so the .moc include has to follow it for the
// meta-object code to be compiled in.
QINGHE_STORE_TEST(PhotoOrderStagesTest)
#include "tst_photo_order_stages.moc"
