/*
 * Takes a photo order through its paid stages (appointment, shooting, pickup), their reversals,
 * completion and deletion. A paid stage runs in two passes: the first saves the order and requests
 * a checkout, and confirmCheckout then keeps the payment and calls the same stage again to book
 * it. Appointment and pickup are written in one transaction by writeStage, whereas shooting goes
 * through the form's Shtg. A PaidStage supplies what differs between stages, and Private holds the
 * confirmed payment between the passes. After a write attempt the buttons are worked out again
 * from the stored flags.
 */
#include "photoorders/photo_order_stages.h"

#include "documents/document_form.h"
#include "foundation/audit_trail.h"
#include "foundation/cash_drawer.h"
#include "foundation/data_module.h"
#include "foundation/row_locks.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "photoorders/photo_order.h"

#include <QSqlRecord>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace {

// A stored flag is set unless it is "F" or empty (null counts as "F").
bool isSet(const QString& flag)
{
    return !flag.isEmpty() && flag != QLatin1String("F");
}

} // namespace

// Derives the buttons from the stored flags alone. SH "T" with QX and WC "F" gives cancelShooting,
// pickup, complete and locked. YYSH must be exactly "T", while the other three count as set with
// any text but "F".
StageButtons stageButtons(const QString& SH, const QString& YYSH, const QString& QX,
                          const QString& WC)
{
    StageButtons b;
    const bool approved = isSet(SH);
    // A picked-up order offers no cancelShooting, so the pickup has to be reversed first.
    if (approved && isSet(QX)) {
        b.reversePickup = true;
    } else if (approved) {
        b.cancelShooting = true;
        b.pickup = true;
    } else if (YYSH == QLatin1String("T")) {
        b.shoot = true;
        b.cancelAppointment = true;
    } else {
        b.shoot = true;
        b.appoint = true;
    }
    // Decided apart from the stage branches: a set WC can be taken back even when SH is not set,
    // but setting it needs SH.
    if (isSet(WC))
        b.uncomplete = true;
    else if (approved)
        b.complete = true;
    b.locked = approved;
    return b;
}

// --- The stages -------------------------------------------------------------------

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Compared letter for letter with the checkout's method and with the method stored on the order.
// Changing the text would stop reversals from returning stored value on orders already paid with
// it.
const char* const kStoredValue = "充值抵扣";
const char* const kNoRight = "您没有权限取消审核，请联系管理员！";

// The result indexes pending[3], so the enum's values must stay within 0 to 2.
int indexOf(OrderStage stage)
{
    return static_cast<int>(stage);
}

// A stage's write refused by the stored order: it is no longer in the state
// the stage starts from (another workstation moved it meanwhile), or a
// condition of the stage says why.
class StageRefused : public std::runtime_error
{
public:
    // An empty reason makes stageFailed show the stage's general failure text instead.
    explicit StageRefused(const QString& why = QString())
        : std::runtime_error("the stored order refuses the stage"), reason(why)
    {
    }
    QString reason;
};

} // namespace

struct PhotoOrderStages::Private
{
    Private(DocumentForm& f, PhotoOrderRules& r, StageEnvironment e)
        : form(f), rules(r), env(std::move(e))
    {
    }

    DocumentForm& form;
    PhotoOrderRules& rules;
    StageEnvironment env;
    /// The hidden stage amount (Edit1); empty until a checkout wrote it.
    std::optional<Decimal> stageAmount;
    // Method, tendered and change are not cleared after a stage; they keep the last confirmed
    // checkout, and booking() reads them during the write, after stageAmount has been reset.
    QString method;
    std::optional<Decimal> tendered, change;
    // One flag per stage, by indexOf. The amount, method and order number are single, so they
    // describe the latest confirmed checkout only.
    bool pending[3] = {false, false, false};
    /// The order the pending checkout was confirmed for.
    QString pendingOrder;
    PrintRequest printRequest = PrintRequest::FollowSetting;
    StageButtons shown;

    Store& store() { return form.dataModule().store(); }
    UserDialogs& dialogs() { return form.dialogs(); }
    bool setting(const QString& key) const
    {
        // Without a settings function, or with any value other than "T", the setting is off.
        return env.xsdSetting && env.xsdSetting(key) == QLatin1String("T");
    }
    bool setting(const char* key) const { return setting(QString::fromLatin1(key)); }
    QDate today() const { return env.today ? env.today() : QDate::currentDate(); }
    void say(const QString& text)
    {
        dialogs().message(text, u("提示"), UserDialogs::Icon::Information);
    }
    /// The stage's row of the operations log, inside its transaction and
    /// last, after the member's row was written.
    void logStage(const QString& kind, const QString& stageName, const Decimal& amount,
                  const QString& paidBy, const QString& member, const audit_trail::Balances& before)
    {
        const QString details =
            QStringLiteral("%1 %2 %3 %4")
                .arg(stageName, amount.format(QStringLiteral("0.00")), paidBy,
                     audit_trail::describeChange(
                         before,
                         audit_trail::readBalances(store(), QStringLiteral("BM_KH"), member)));
        // An empty payment method leaves two spaces in the text; simplified() reduces them to one.
        audit_trail::record(form.dataModule(), {kind, QStringLiteral("照相取件单"), form.number(),
                                                details.simplified()});
    }
    void drawerIfSet()
    {
        if (setting("tcqx") && env.openCashDrawer)
            env.openCashDrawer();
    }
    /// Whether the stage's checkout was confirmed for the order shown: one
    /// confirmed for another order (the window moved on) is dropped.
    bool isPending(OrderStage stage)
    {
        bool& flag = pending[indexOf(stage)];
        // Dropping the flag along with the amount makes the next click a first pass, so a payment
        // taken for one order cannot be booked on another.
        if (flag && pendingOrder != form.number()) {
            flag = false;
            stageAmount.reset();
        }
        return flag;
    }
    /// The save every action starts with: its checks, then bc.
    bool save() { return form.checkBeforeSave() && form.bc(); }
    /// The member's stored value as stored now.
    Decimal storedValueOfMember()
    {
        // A failed read counts as a balance of 0, so any positive payment from stored value is
        // then refused rather than let through.
        try {
            return Decimal::fromVariant(
                store().scalar(QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = ?"),
                               {form.headerText(QStringLiteral("KHBM"))}));
        } catch (const std::exception&) {
            return Decimal();
        }
    }
    /// The balance check of a second pass: "充值抵扣" beyond the stored value.
    bool balanceRefused(OrderStage stage, const Decimal& amount)
    {
        // The whole balance may be spent: with 100 stored, 100 passes and 100.01 is refused. A
        // refusal clears the flag, so the next click asks for a new checkout.
        if (method != u(kStoredValue) || amount <= storedValueOfMember())
            return false;
        say(u("当前客户账务余额不足以支付！"));
        pending[indexOf(stage)] = false;
        return true;
    }
    /// The stored order locked for a stage: its flags and amounts.
    QSqlRecord lockOrder()
    {
        // The lock comes before the read, so the flags and amounts returned cannot change until
        // the transaction ends. Call it only inside one. The row can be dereferenced unchecked
        // because a missing order has already thrown.
        const QString number = form.number();
        if (row_locks::lockDocument(store(), QStringLiteral("XSD_ZB"), number) ==
            row_locks::StoredState::Missing)
            throw StageRefused();
        return *store().firstRow(QStringLiteral("SELECT * FROM XSD_ZB WHERE ID = ?"), {number});
    }
    void lockMember(const QString& member)
    {
        row_locks::lockInOrder(store(), QStringLiteral("BM_KH"), QStringLiteral("BM"), {member});
    }
    /// After a stage: the window shows the stored order and the member's balances.
    void stageDone()
    {
        form.refreshStoredHeader();
        rules.loadMember(form);
    }
    /// After a refused or failed stage write: the stored order, as it is now.
    void stageFailed(const QString& message, const std::exception& failure)
    {
        // A refusal's own reason takes precedence over the general message. A lock timeout adds a
        // second message, and only a refusal sets the number again, since only then is the window
        // known to differ from the stored order.
        const auto* refused = dynamic_cast<const StageRefused*>(&failure);
        dialogs().message(refused && !refused->reason.isEmpty() ? refused->reason : message,
                          u("提示"), UserDialogs::Icon::Information);
        const auto* store = dynamic_cast<const StoreError*>(&failure);
        if (store && store->isLockTimeout())
            say(u("数据正被其他工作站使用，请稍后再试"));
        if (refused)
            form.setNumber(form.number());
    }
    /// A stage's write in one transaction; on success the window shows the
    /// stored order, on failure the failure is said.
    bool writeStage(const QString& failureMessage, const std::function<void()>& write)
    {
        // An exception from the write leaves the block before commit. stageDone stands outside the
        // try, so trouble while rereading is not reported as a failed write when the payment is
        // already committed.
        try {
            Transaction tx(store());
            write();
            tx.commit();
        } catch (const std::exception& e) {
            stageFailed(failureMessage, e);
            return false;
        }
        stageDone();
        return true;
    }
    /// The payment as the checkout handed it over, for `day`.
    stage_payment::Booking booking(const Decimal& amount) const
    {
        return {amount, method, tendered, change, today()};
    }
    /// The stage's conditions on the stored order: one unmet refuses it.
    void check(const QList<StageCondition>& conditions, const StoredOrder& order)
    {
        // Throwing inside writeStage abandons the transaction and brings the condition's text to
        // the user.
        if (const StageCondition* unmet = stage_payment::unmet(conditions, order, store()))
            throw StageRefused(unmet->refusal);
    }
};

PhotoOrderStages::PhotoOrderStages(DocumentForm& form, PhotoOrderRules& rules, StageEnvironment env,
                                   QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(form, rules, std::move(env)))
{
}

PhotoOrderStages::~PhotoOrderStages() = default;

// The functions capture the form and its data module by reference, so the form must outlive the
// environment. printOrder and newOrder are left empty here; approveByTheFrame tests them before
// calling.
StageEnvironment PhotoOrderStages::environmentOf(DocumentForm& form)
{
    TDM_CS& dm = form.dataModule();
    StageEnvironment env;
    env.hasPermission = [&dm](const QString& right) { return dm.HasPermission(right); };
    env.xsdSetting = [&dm](const QString& key) {
        // A missing key reads as empty, which setting() treats as off.
        return dm.context().settings.file().read(QStringLiteral("xsd"), key).value_or(QString());
    };
    env.openCashDrawer = [&form] {
        // Only a pulse that left is logged: one that never reached the drawer opened nothing.
        if (!CashDrawer(form.dataModule().context(), form.dialogs()).OpenCashDrawer())
            return;
        try {
            audit_trail::record(form.dataModule(), {audit_trail::kind::cashDrawer,
                                                    QStringLiteral("照相取件单"), form.number(),
                                                    QString()});
        } catch (const StoreError& e) {
            // The drawer is already open by now, so a failed log entry is only told.
            form.dialogs().error(e.message());
        }
    };
    env.today = [&dm] { return dm.context().clock.today(); };
    return env;
}

// Total less everything paid so far: ZJE 500, YYSK 100, SS 300, QXSK 0 and HK 0 leave 100. It
// reads the form's header, not the store, which is why the first pass saves before asking for it.
Decimal PhotoOrderStages::amountDue() const
{
    const DocumentForm& f = d->form;
    return f.headerDecimal(QStringLiteral("ZJE")) - f.headerDecimal(QStringLiteral("YYSK")) -
           f.headerDecimal(QStringLiteral("SS")) - f.headerDecimal(QStringLiteral("QXSK")) -
           f.headerDecimal(QStringLiteral("HK"));
}

QString PhotoOrderStages::paymentMethod() const
{
    return d->method;
}

// Not a pure query: a checkout confirmed for another order is dropped when asked about.
bool PhotoOrderStages::isPending(OrderStage stage) const
{
    return d->isPending(stage);
}

// The payment, the flag and the order number must all be in place before the stage is called.
// Otherwise isPending would answer false and the call would request another checkout instead of
// booking.
void PhotoOrderStages::confirmCheckout(OrderStage stage, const StagePayment& payment)
{
    d->stageAmount = payment.collected;
    d->method = payment.method;
    d->tendered = payment.tendered;
    d->change = payment.change;
    d->pending[indexOf(stage)] = true;
    d->pendingOrder = d->form.number();
    switch (stage) {
    case OrderStage::Appointment:
        approveAppointment();
        break;
    case OrderStage::Shooting:
        approveShooting();
        break;
    case OrderStage::Pickup:
        confirmPickup();
        break;
    }
}

std::optional<OrderStage> PhotoOrderStages::nextDueStage() const
{
    // A new order offers both appoint and shoot, so the order of these tests makes the appointment
    // come first.
    const StageButtons b = buttons();
    if (b.appoint)
        return OrderStage::Appointment;
    if (b.shoot)
        return OrderStage::Shooting;
    if (b.pickup)
        return OrderStage::Pickup;
    return std::nullopt;
}

StageButtons PhotoOrderStages::buttons() const
{
    // No order in the window: nothing to approve.
    if (!d->form.hasDocument())
        return StageButtons{};
    // A missing row or a failed read leaves all four empty, which stageButtons treats as an order
    // with no stage done: shoot and appoint.
    QString flags[4];
    {
        try {
            // The columns are read by position, so their order must match the arguments of
            // stageButtons below.
            if (const auto row = d->form.dataModule().store().firstRow(
                    QStringLiteral("SELECT SH, YYSH, QX, WC FROM XSD_ZB WHERE ID = ?"),
                    {d->form.number()}))
                for (int i = 0; i < 4; ++i)
                    flags[i] = row->value(i).toString();
        } catch (const StoreError&) {
        }
    }
    return stageButtons(flags[0], flags[1], flags[2], flags[3]);
}

void PhotoOrderStages::refreshButtons()
{
    d->shown = buttons();
    Q_EMIT buttonsChanged(d->shown);
}

// --- The paid stages -----------------------------------------------------------------

bool PhotoOrderStages::approveAppointment()
{
    return pay(paidStage(OrderStage::Appointment));
}

bool PhotoOrderStages::approveShooting(PrintRequest request)
{
    // confirmCheckout calls this again with the default request. Skipping the default keeps an
    // explicit choice made on the first click alive until the second pass.
    if (request != PrintRequest::FollowSetting)
        d->printRequest = request;
    return pay(paidStage(OrderStage::Shooting));
}

bool PhotoOrderStages::confirmPickup()
{
    return pay(paidStage(OrderStage::Pickup));
}

bool PhotoOrderStages::cancelAppointment()
{
    return reverse(paidStage(OrderStage::Appointment));
}

bool PhotoOrderStages::cancelShooting()
{
    return reverse(paidStage(OrderStage::Shooting));
}

bool PhotoOrderStages::reversePickup()
{
    return reverse(paidStage(OrderStage::Pickup));
}

// Runs whichever pass is due. True from the first pass means only that the checkout was requested,
// not that the stage is done.
bool PhotoOrderStages::pay(const PaidStage& s)
{
    const OrderStage stage = s.stage;
    bool& pending = d->pending[indexOf(stage)];
    if (!d->isPending(stage)) {
        if (!d->save())
            return false;
        // With a direct connection the slot runs inside this statement, so the whole second pass
        // may be over when it returns.
        Q_EMIT checkoutRequested(stage, amountDue());
        return true;
    }
    // The second pass, started by the confirmed checkout.
    if (!s.amountRequiredBy.isEmpty() && !d->stageAmount && d->setting(s.amountRequiredBy)) {
        d->say(u("请先填写收款金额！"));
        pending = false;
        return false;
    }
    // Where no setting demands an amount, a missing one counts as 0 and the stage goes on with
    // nothing paid.
    const Decimal amount = d->stageAmount.value_or(Decimal());
    // An early answer before anything is saved; the same test is repeated under the lock below.
    if (d->balanceRefused(stage, amount))
        return false;
    if (s.approvedByTheFrame)
        return approveByTheFrame(s, amount);
    // The stage decides whether the checks run before the save. A failed save drops the
    // confirmation, so the payment has to be confirmed again.
    if (!(s.savesWithChecks ? d->save() : d->form.bc())) {
        pending = false;
        return false;
    }
    // Asks only when the payment leaves a debt: QK 300 with 200 paid asks, with 300 paid it does
    // not.
    if (!s.asksAboutArrearsBy.isEmpty() && d->setting(s.asksAboutArrearsBy) &&
        d->form.headerDecimal(QStringLiteral("QK")) > amount &&
        d->dialogs().ask(u("当前单据存在欠款，是否继续审核？"), u("提示"),
                         UserDialogs::Buttons::YesNo,
                         UserDialogs::Icon::Question) != UserDialogs::Answer::Yes)
        return false; // the checkout stays confirmed: the next click goes on
    // Cleared before the write, so one confirmation is booked at most once, whatever the outcome.
    // The amount lives on in the local copy.
    pending = false;
    d->stageAmount.reset();
    const bool written = d->writeStage(s.failed, [&] {
        // The conditions are tested on the locked row, not on the window, because another
        // workstation may have moved the order since it was shown.
        const StoredOrder order = StoredOrder::of(d->lockOrder());
        d->check(s.conditions, order);
        const QString member = order.text(QStringLiteral("KHBM"));
        const bool fromStoredValue = d->method == u(kStoredValue);
        // The member is locked only when its balances will change, and after the order. The
        // reversal keeps the same sequence; mixing the two could deadlock workstations.
        if (s.paysArrears || fromStoredValue)
            d->lockMember(member);
        // The balance may have been spent elsewhere since the first test; throwing here books
        // nothing.
        if (fromStoredValue && amount > d->storedValueOfMember())
            throw StageRefused();
        // Must be read before moveMember, or the log would show no change.
        const audit_trail::Balances before =
            audit_trail::readBalances(d->store(), QStringLiteral("BM_KH"), member);
        stage_payment::book(d->store(), s, d->form.number(), d->booking(amount),
                            s.owedAfter(order, amount));
        stage_payment::moveMember(d->store(), member, stage_payment::Move::Pay, amount,
                                  fromStoredValue, s.paysArrears, true,
                                  order.value(QStringLiteral("RQ")));
        d->logStage(audit_trail::kind::approve, s.loggedPayment, amount, d->method, member, before);
    });
    // Done after a failure too, since the stored flags may be what refused the write.
    refreshButtons();
    if (!written)
        return false;
    d->say(s.done);
    // Reached only after the commit, so a refused stage does not open the drawer.
    d->drawerIfSet();
    return true;
}

bool PhotoOrderStages::approveByTheFrame(const PaidStage& s, const Decimal& amount)
{
    // Cleared before Shtg for the same reason as in pay: a failed approval needs a new checkout.
    d->pending[indexOf(s.stage)] = false;
    d->stageAmount.reset();
    // The approval saves the order first (its checks, then bc) and then
    // writes the payment, QK and the rest from the stored order.
    PhotoOrderRules::ShootingApproval input;
    input.payment = d->booking(amount);
    input.refuseNegativeStock = d->setting("NOFKC");
    if (!d->form.Shtg(true, input)) {
        refreshButtons();
        return false;
    }
    // Shtg does not pass through writeStage, so the reread of header and member is called here.
    d->stageDone();
    refreshButtons();
    if (d->form.lines().rowCount() == 0) {
        d->say(u("当前单据存在丢失明细风险！"));
        d->form.bc();
    }
    d->drawerIfSet();
    // Taken and reset before printing, so a choice made for this order does not carry over to the
    // next one.
    const PrintRequest used = d->printRequest;
    d->printRequest = PrintRequest::FollowSetting;
    // An explicit Print ignores skdy, FollowSetting prints only with skdy "T", and any other
    // request suppresses the print even then.
    if ((used == PrintRequest::Print ||
         (used == PrintRequest::FollowSetting && d->setting("skdy"))) &&
        d->env.printOrder)
        d->env.printOrder();
    // Must follow the print, which would otherwise meet the new order in the window.
    if (d->setting("zdkd") && d->env.newOrder)
        d->env.newOrder();
    return true;
}

// Needs no checkout, because the amount and method to undo are those stored on the order. The
// right "12" is tested before the save, and a missing permission function counts as not having it.
bool PhotoOrderStages::reverse(const PaidStage& s)
{
    if (!d->env.hasPermission || !d->env.hasPermission(QStringLiteral("12"))) {
        d->say(u(kNoRight));
        return false;
    }
    if (!(s.reversalSavesWithChecks ? d->save() : d->form.bc()))
        return false;
    if (s.approvedByTheFrame) {
        // No amount or method is handed over for a reversal, only the day and the stock rule.
        PhotoOrderRules::ShootingApproval input;
        input.payment.day = d->today();
        input.refuseNegativeStock = d->setting("NOFKC");
        const bool reversed = d->form.Shtg(false, input);
        if (reversed)
            d->stageDone();
        refreshButtons();
        return reversed;
    }
    const bool written = d->writeStage(s.reversalFailed, [&] {
        const StoredOrder order = StoredOrder::of(d->lockOrder());
        d->check(s.reversalConditions, order);
        const QString member = order.text(QStringLiteral("KHBM"));
        // The payment as stored before this reversal; its method keeps its text.
        const Decimal paid = order.amount(s.amount);
        // Taken from the order rather than from d->method, which belongs to the last checkout and
        // may concern another payment. It decides whether the refund goes back to stored value.
        const QString paidBy = order.text(s.method);
        const bool toStoredValue = paidBy == u(kStoredValue);
        if (s.paysArrears || toStoredValue)
            d->lockMember(member);
        const audit_trail::Balances before =
            audit_trail::readBalances(d->store(), QStringLiteral("BM_KH"), member);
        // Runs after paid and paidBy were copied, as the refund and the log below still need them.
        stage_payment::unbook(d->store(), s, d->form.number(), d->today(),
                              s.owedAfterReversal(order));
        stage_payment::moveMember(d->store(), member, stage_payment::Move::Refund, paid,
                                  toStoredValue, s.paysArrears, s.refundDatesMember,
                                  order.value(QStringLiteral("RQ")));
        d->logStage(audit_trail::kind::unapprove, s.loggedRefund, paid, paidBy, member, before);
    });
    refreshButtons();
    if (!written)
        return false;
    d->say(s.reversed);
    return true;
}

// --- Completion, delete, drawer ---------------------------------------------------------

bool PhotoOrderStages::complete(bool done)
{
    // Saves without checkBeforeSave, both when completing and when taking completion back.
    if (!d->form.bc())
        return false;
    const bool written = d->writeStage(u("保存失败！"), [&] {
        // Called for its lock and its refusal: a deleted order throws here, where the UPDATE alone
        // would match no row and still seem to succeed.
        d->lockOrder();
        d->store().execute(QStringLiteral("UPDATE XSD_ZB SET WC = ? WHERE ID = ?"),
                           {done ? QStringLiteral("T") : QStringLiteral("F"), d->form.number()});
    });
    refreshButtons();
    if (!written)
        return false;
    d->say(done ? u("单据完成成功！") : u("取消完成成功！"));
    return true;
}

bool PhotoOrderStages::deleteOrder()
{
    const bool deleted = d->form.deleteDocument();
    // Refreshed whether or not the order was deleted, so the buttons match what is stored.
    refreshButtons();
    return deleted;
}

bool PhotoOrderStages::openDrawerKey(const QString& employeeCode)
{
    if (employeeCode != QLatin1String("000")) {
        d->say(u("本功能仅管理员可用！"));
        return false;
    }
    if (d->env.openCashDrawer)
        d->env.openCashDrawer();
    // True means the key was permitted, not that the drawer opened; with no drawer function set it
    // is still true.
    return true;
}
