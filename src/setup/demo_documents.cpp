/*
 * Fills a store with sample purchases, photo orders and vouchers by driving the program's document
 * forms and rules as a user would. All steps share one data module, a clock fixed to the day being
 * played and dialogs that answer by themselves. The order in run() matters: the purchase provides
 * stock and a supplier debt, the orders create arrears, and the vouchers then settle parts of
 * both. A refused step ends the run with a StoreError that carries the last dialog text.
 */
#include "setup/demo_documents.h"

#include "cash/settlement_documents.h"
#include "documents/document_form.h"
#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "foundation/program_folder.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "photoorders/photo_order.h"
#include "photoorders/demo_returns.h"
#include "photoorders/photo_order_stages.h"
#include "purchasing/purchase_documents.h"

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Meant for literals that are valid decimals: the parse result is dereferenced directly.
Decimal money(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// Nobody at the screen: questions are answered Yes; the last message is
// kept to say why a step failed.
class DemoDialogs : public UserDialogs
{
public:
    void message(const QString& text, const QString&, Icon) override { last = text; }
    void error(const QString& text) override { last = text; }
    Answer askQuestion(const Question&) override { return Answer::Yes; }
    // No text is supplied and no file is chosen, so a step that depends on such an answer cannot
    // be played here.
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }

    QString last;
};

class DemoDocuments
{
public:
    DemoDocuments(const ConnectionSpec& spec, const ProgramFolder& folder, QDate today)
        : m_context(folder, folder.filePath(QStringLiteral("demo-documents.key"))), m_dm(m_context),
          m_today(today)
    {
        // The store has to be open and the login set before the first form is created, because the
        // forms work through this data module.
        m_dm.store().open(spec);
        LoginState login;
        login.employeeCode = QStringLiteral("001");
        login.employeeName = u8("张经理");
        login.otherPermissions = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
        login.loggedIn = true;
        m_dm.setLogin(login);
    }

    void run()
    {
        stockUp();
        paymentVoucher();
        photoOrders();
        receiptVouchers();
        // The returns are dated today at 9:30, whatever day the step before left on the clock.
        at(m_today);
        demo_returns::add(m_dm);
    }

private:
    // Documents take their time from this clock. The minute counts from 9:30, so minute 35 gives
    // 10:05 and keeps documents of a series apart.
    void at(QDate day, int minute = 0)
    {
        m_context.clock.setFixed(QDateTime(day, QTime(9, 30).addSecs(minute * 60)));
    }
    // The reason is the latest text any step has shown, as it is not cleared between steps.
    [[noreturn]] void failed(const QString& what)
    {
        throw StoreError(u8("示例单据：%1失败：%2").arg(what, m_dialogs.last));
    }

    // A purchase receipt of the stock-tracked products, approved: the
    // stock the orders then sell from.
    void stockUp()
    {
        at(m_today.addDays(-75));
        // The form takes over the rules object, so a reference is kept before the move; it may be
        // used only while the form lives.
        auto owned = std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt);
        PurchaseRules& rules = *owned;
        DocumentForm form(m_dm, m_dialogs, PurchaseRules::receiptType(), std::move(owned));
        form.newDocument();
        form.setCounterpart(QStringLiteral("002"), u8("广州影像器材有限公司"));
        QSqlQuery q = m_dm.store().exec(
            QStringLiteral("SELECT BM, JJ FROM BM_SP WHERE SLHS = ? ORDER BY BM"), {true});
        // The products are read completely first, so this loop is not walking a query while the
        // form runs its own statements.
        QList<std::pair<QString, Decimal>> products;
        while (q.next())
            products.append({q.value(0).toString(), Decimal::fromVariant(q.value(1))});
        for (const auto& [code, cost] : products) {
            const int row = form.insertLine();
            // The product is set first, then 40 units at its own cost price; the chain stops at
            // the first refusal.
            if (!form.setLineProduct(row, code) ||
                !form.editLine(row, QStringLiteral("SL"), QVariant::fromValue(money("40"))) ||
                !form.editLine(row, QStringLiteral("DJ"), QVariant::fromValue(cost)))
                failed(u8("采购入库"));
        }
        // Part paid on delivery, the rest owed to the supplier.
        rules.paidAmountEntered(form);
        // The paid amount must be in place before Shtg(true). What it leaves unpaid is the debt
        // paymentVoucher() works on.
        if (!rules.paidAmountChanged(form, QStringLiteral("2000")) || !form.Shtg(true))
            failed(u8("采购入库"));
    }

    // A payment voucher settling half of what the purchase receipt still owes.
    void paymentVoucher()
    {
        at(m_today.addDays(-30));
        DocumentForm voucher(m_dm, m_dialogs, SettlementRules::paymentType(),
                             std::make_unique<SettlementRules>(SettlementRules::Kind::Payment));
        voucher.newDocument();
        // The code is the supplier of stockUp(). No lines after entering it means there is nothing
        // to settle, which counts as a failure here.
        if (!voucher.counterpartEntered(QStringLiteral("002")) || voucher.lines().rowCount() == 0)
            failed(u8("付款单"));
        // Half of the first line's debt is paid, cut to whole units: 1501 owed gives 750.5 and so
        // a payment of 750.
        const Decimal owed = voucher.lines().value(0, QStringLiteral("QK")).value<Decimal>();
        if (!voucher.editLine(
                0, QStringLiteral("BCSK"),
                QVariant::fromValue(Decimal::fromInt((owed / Decimal::fromInt(2)).wholePart()))) ||
            !voucher.Shtg(true))
            failed(u8("付款单"));
    }

    StageEnvironment environment()
    {
        // Starts from the order's own environment and replaces two parts; the setting lookup
        // answers "F" whatever name is asked.
        StageEnvironment env = PhotoOrderStages::environmentOf(*m_order);
        // The workstation's settings are not the demo's: nothing is printed,
        // no drawer opens and negative stock is allowed.
        env.xsdSetting = [](const QString&) { return QStringLiteral("F"); };
        env.openCashDrawer = nullptr;
        return env;
    }

    // The checkout of one stage confirmed with `amount` paid by `method`.
    void pay(PhotoOrderStages& stages, OrderStage stage, const Decimal& amount,
             const QString& method)
    {
        // The signal has to arrive during the approving call itself, because the flag is tested
        // right after it. A stage that asks for no checkout is treated as refused.
        bool requested = false;
        const auto connection = QObject::connect(&stages, &PhotoOrderStages::checkoutRequested,
                                                 [&requested] { requested = true; });
        switch (stage) {
        case OrderStage::Appointment:
            stages.approveAppointment();
            break;
        case OrderStage::Shooting:
            stages.approveShooting();
            break;
        case OrderStage::Pickup:
            stages.confirmPickup();
            break;
        }
        // The lambda refers to a local flag while the stages object outlives this call, so the
        // connection must not remain.
        QObject::disconnect(connection);
        if (!requested)
            failed(u8("照相取件单收款"));
        stages.confirmCheckout(stage, {amount, method, amount, Decimal()});
        // Success is read from the resulting button states: an appointment can now be cancelled, a
        // shooting has locked the order, and a pickup can be reversed.
        const StageButtons b = stages.buttons();
        const bool done = stage == OrderStage::Appointment ? b.cancelAppointment
                          : stage == OrderStage::Shooting  ? b.locked
                                                           : b.reversePickup;
        if (!done)
            failed(u8("照相取件单收款"));
    }

    void photoOrders()
    {
        QStringList members, withStoredValue;
        {
            // The query lives in its own block, so it is finished before the orders are written.
            QSqlQuery q = m_dm.store().exec(
                QStringLiteral("SELECT BM FROM BM_KH WHERE BM <> '999' ORDER BY BM"));
            while (q.next())
                members << q.value(0).toString();
            // The richest first.
            q = m_dm.store().exec(QStringLiteral("SELECT BM FROM BM_KH WHERE BM <> '999' AND "
                                                 "ZHYE >= 1000 ORDER BY ZHYE DESC, BM"));
            while (q.next())
                withStoredValue << q.value(0).toString();
        }
        const char* const extras[] = {"02002", "03001", "04001", "04005", "02101", "03002"};
        const QString cash = u8("现金");
        const QString methods[] = {cash, u8("刷卡"), u8("微信支付"), u8("支付宝支付")};
        const QString storedValue = u8("充值抵扣");
        // Orders are dealt out over six stages by i % 6, so 36 gives six orders for each stage.
        constexpr int Orders = 36;
        for (int i = 0; i < Orders; ++i) {
            // Days run from 72 days ago for the first order to 2 days ago for the last, all after
            // the purchase receipt of 75 days ago, so the stock is there before it is sold.
            const QDate day = m_today.addDays(-2 * (Orders - i));
            at(day, i);
            // Set by createForm() and tied to the form in m_order; the next round replaces both.
            PhotoOrderRules* rules = nullptr;
            m_order = PhotoOrderRules::createForm(m_dm, m_dialogs, &rules);
            if (!rules->newOrder(*m_order))
                failed(u8("照相取件单新增"));
            // 0 is saved only, 1 has the appointment paid, 2 also the shooting with a rest owed, 3
            // goes straight to the shooting, 4 is picked up and 5 is completed as well.
            const int stage = i % 6;
            // Every fifth order is a walk-in customer's; stage 3 pays from the stored value.
            QString member;
            // i / 6 counts the rounds, so orders 3, 9 and 15 take the first, second and third
            // member of the list, starting over at its end.
            if (stage == 3 && !withStoredValue.isEmpty())
                member = withStoredValue.at((i / 6) % withStoredValue.size());
            else if (stage == 2 && i < 6 && !withStoredValue.isEmpty())
                member = withStoredValue.first(); // settles its arrears from the stored value

            else if (i % 5 != 4)
                member = members.at((i * 37) % members.size());
            // Order 4 gets no member and keeps the customer newOrder() left in the form. Order 9
            // also has i % 5 == 4, but as stage 3 it has been given a member already if any has
            // enough stored value.
            if (!member.isEmpty())
                rules->customerPicked(*m_order, member);
            const std::optional<QStringList> packages = rules->packageNames(*m_order);
            // Even orders get a package in turn: with three packages, orders 0, 2 and 4 take one
            // each and order 6 begins again.
            if (i % 2 == 0 && packages && !packages->isEmpty())
                rules->addPackage(*m_order, packages->at((i / 2) % packages->size()));
            // Order 5 gets three lines, starting at extras[5] and wrapping round: "03002",
            // "02002", "03001".
            for (int k = 0; k < 1 + i % 3; ++k) {
                if (!m_order->addProductLine(u8(extras[(i + k) % std::size(extras)])))
                    failed(u8("照相取件单选择商品"));
                // The line just added is the last one. Only the first extra gets its own quantity,
                // for order 5 that is 1 + 5 % 4 = 2.
                if (k == 0)
                    m_order->editLine(m_order->lines().rowCount() - 1, QStringLiteral("SL"),
                                      QVariant::fromValue(Decimal::fromInt(1 + i % 4)));
            }
            if (!m_order->save())
                failed(u8("照相取件单保存"));
            if (stage == 0)
                continue; // saved only

            // Declared inside the loop so that it is gone before the next round replaces the order
            // and rules it refers to. The order has to be saved before its stages are played.
            PhotoOrderStages stages(*m_order, *rules, environment());
            const Decimal total = m_order->headerDecimal(QStringLiteral("ZJE"));
            const QString method = methods[i % std::size(methods)];
            // A deposit of about a third, in whole yuan.
            const Decimal deposit = Decimal::fromInt((total / Decimal::fromInt(3)).wholePart());
            // Stage 3 skips the deposit, so its whole total is still open at the shooting.
            if (stage != 3)
                pay(stages, OrderStage::Appointment, deposit, method);
            if (stage == 1)
                continue;
            if (stage == 3) {
                // Paid in full from the stored value when it is enough.
                const Decimal balance = rules->balance();
                // Pays the smaller of the two: a balance of 300 against a total of 500 pays 300
                // and leaves 200 owed. An empty balance turns this into a cash payment of zero.
                pay(stages, OrderStage::Shooting, balance < total ? balance : total,
                    balance.isZero() ? cash : storedValue);
                continue;
            }
            // Half of the rest at the shooting; stage 2 leaves the rest owed.
            const Decimal rest = stages.amountDue();
            // With 667 due, 333 is paid and 334 stays open, which is an arrear for stage 2 and the
            // final payment for stages 4 and 5.
            pay(stages, OrderStage::Shooting,
                Decimal::fromInt((rest / Decimal::fromInt(2)).wholePart()), method);
            if (stage == 2)
                continue;
            // A pickup follows a week after the order but not later than today: an order of 14
            // days ago is picked up 7 days ago, one of 4 days ago today.
            const QDate pickup = std::min(day.addDays(7), m_today);
            at(pickup, i);
            pay(stages, OrderStage::Pickup, stages.amountDue(), cash);
            if (stage == 5 && !stages.complete(true))
                failed(u8("照相取件单完成"));
        }
        // Drops the last order's form before the vouchers open forms of their own.
        m_order.reset();
    }

    // Receipt vouchers of members who still owe on their orders: the first
    // settles everything in cash, the next ones a part of their first order,
    // and one member whose stored value covers it settles everything from it.
    void receiptVouchers()
    {
        at(m_today);
        QStringList owing;
        {
            QSqlQuery q = m_dm.store().exec(
                QStringLiteral("SELECT DISTINCT KHBM FROM XSD_ZB WHERE SH = 'T' AND QK > 0 "
                               "AND KHBM <> '999' ORDER BY KHBM"));
            while (q.next())
                owing << q.value(0).toString();
        }
        QString fromStoredValue;
        // Compares each member's stored value with the sum of their approved debts and stops at
        // the first one that covers it; there may be none.
        for (const QString& member : owing) {
            const Decimal owed = Decimal::fromVariant(m_dm.store().scalar(
                QStringLiteral("SELECT SUM(QK) FROM XSD_ZB WHERE SH = 'T' AND KHBM = ?"),
                {member}));
            const Decimal balance = Decimal::fromVariant(m_dm.store().scalar(
                QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = ?"), {member}));
            if (balance >= owed) {
                fromStoredValue = member;
                break;
            }
        }
        if (!fromStoredValue.isEmpty()) {
            // Moved to the front, so that voucher 0 is the one paid from the stored value.
            owing.removeAll(fromStoredValue);
            owing.prepend(fromStoredValue);
        }
        // At most four vouchers; with nobody owing the loop below does not run.
        const int vouchers = int(std::min<qsizetype>(4, owing.size()));
        for (int v = 0; v < vouchers; ++v) {
            auto owned = std::make_unique<SettlementRules>(SettlementRules::Kind::Receipt);
            SettlementRules& rules = *owned;
            DocumentForm voucher(m_dm, m_dialogs, SettlementRules::receiptType(), std::move(owned));
            voucher.newDocument();
            if (!voucher.counterpartEntered(owing.at(v)))
                failed(u8("收款单"));
            // Only the approved orders: an appointment alone is owed to no account yet.
            for (int row = voucher.lines().rowCount() - 1; row >= 0; --row) {
                // Rows are visited from last to first, so deleting one does not shift those still
                // to be checked.
                const QString order =
                    voucher.lines().value(row, QStringLiteral("DJ_ID")).toString();
                if (m_dm.store()
                        .scalar(QStringLiteral("SELECT SH FROM XSD_ZB WHERE ID = ?"), {order})
                        .toString() != QLatin1String("T"))
                    voucher.deleteLine(row);
            }
            // The member was picked for having an approved order with a debt, so at least one line
            // has to remain.
            if (voucher.lines().rowCount() == 0)
                failed(u8("收款单"));
            const bool storedValue = !fromStoredValue.isEmpty() && v == 0;
            if (storedValue)
                rules.setUseStoredValue(voucher, true);
            // With a stored value member, vouchers 0 and 1 settle in full and 2 and 3 in part;
            // without one, only voucher 0 settles in full. Full ones keep the lines as the form
            // filled them.
            if (v > 1 || (v == 1 && fromStoredValue.isEmpty())) {
                const Decimal owed =
                    voucher.lines().value(0, QStringLiteral("QK")).value<Decimal>();
                const Decimal part = Decimal::fromInt((owed / Decimal::fromInt(2)).wholePart());
                if (!voucher.editLine(0, QStringLiteral("BCSK"), QVariant::fromValue(part)))
                    failed(u8("收款单"));
                // The other lines are removed, so a partial voucher pays on a single order.
                for (int row = voucher.lines().rowCount() - 1; row > 0; --row)
                    voucher.deleteLine(row);
            }
            if (!voucher.Shtg(true))
                failed(u8("收款单"));
        }
        appointmentVoucher();
    }

    // A member pays more of an order whose appointment only is approved: the
    // order owes less, the arrears do not move (the debt enters them at the
    // shooting approval).
    void appointmentVoucher()
    {
        // The orders left in stage 1 match this. COALESCE makes an unset SH count as not approved.
        // Without such an order the step is skipped quietly.
        const auto order = m_dm.store().firstRow(QStringLiteral(
            "SELECT ID, KHBM, QK FROM XSD_ZB WHERE YYSH = 'T' AND COALESCE(SH, 'F') <> 'T' AND "
            "QK > 0 AND KHBM <> '999' ORDER BY ID"));
        if (!order)
            return;
        DocumentForm voucher(m_dm, m_dialogs, SettlementRules::receiptType(),
                             std::make_unique<SettlementRules>(SettlementRules::Kind::Receipt));
        voucher.newDocument();
        if (!voucher.counterpartEntered(order->value(1).toString()))
            failed(u8("收款单"));
        for (int row = voucher.lines().rowCount() - 1; row >= 0; --row)
            if (voucher.lines().value(row, QStringLiteral("DJ_ID")).toString() !=
                order->value(0).toString())
                voucher.deleteLine(row);
        const Decimal part = Decimal::fromInt(
            (Decimal::fromVariant(order->value(2)) / Decimal::fromInt(2)).wholePart());
        // Exactly the chosen order's line must be left; otherwise the payment would land on
        // another order or on none.
        if (voucher.lines().rowCount() != 1 ||
            !voucher.editLine(0, QStringLiteral("BCSK"), QVariant::fromValue(part)) ||
            !voucher.Shtg(true))
            failed(u8("收款单"));
    }

    // The order of these fields matters: the data module is built from the context, and the form
    // in m_order, declared last, is destroyed before the dialogs and data module it uses.
    AppContext m_context;
    TDM_CS m_dm;
    QDate m_today;
    DemoDialogs m_dialogs;
    std::unique_ptr<DocumentForm> m_order;
};

} // namespace

// The temporary lives for this one statement, so its data module is gone on return, also when a
// step throws.
void addDemoDocuments(const ConnectionSpec& spec, const ProgramFolder& folder, QDate today)
{
    DemoDocuments(spec, folder, today).run();
}
