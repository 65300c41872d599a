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

QString checkoutMode(OrderStage stage)
{
    switch (stage) {
    case OrderStage::Appointment:
        return QStringLiteral("YY");
    case OrderStage::Shooting:
        return QStringLiteral("ZX");
    case OrderStage::Pickup:
        return QStringLiteral("QX");
    }
    return {};
}

StageButtons stageButtons(const QString& SH, const QString& YYSH, const QString& QX,
                          const QString& WC)
{
    StageButtons b;
    const bool approved = isSet(SH);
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

const char* const kStoredValue = "充值抵扣";
const char* const kNoRight = "您没有权限取消审核，请联系管理员！";

int indexOf(OrderStage stage)
{
    return static_cast<int>(stage);
}

// A stage's write refused because the stored order is no longer in the state
// the stage starts from (another workstation moved it meanwhile).
class StageRefused : public std::runtime_error
{
public:
    StageRefused() : std::runtime_error("the stored order is in another stage") {}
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
    QString method;
    std::optional<Decimal> tendered, change;
    bool pending[3] = {false, false, false};
    /// The order the pending checkout was confirmed for.
    QString pendingOrder;
    PrintRequest printRequest = PrintRequest::FollowSetting;
    StageButtons shown;

    Store& store() { return form.dataModule().store(); }
    UserDialogs& dialogs() { return form.dialogs(); }
    bool setting(const char* key) const
    {
        return env.xsdSetting && env.xsdSetting(QString::fromLatin1(key)) == QLatin1String("T");
    }
    QDate today() const { return env.today ? env.today() : QDate::currentDate(); }
    void say(const QString& text)
    {
        dialogs().message(text, u("提示"), UserDialogs::Icon::Information);
    }
    /// The stage's row of the operations log, inside its transaction and
    /// last, after the member's row was written.
    void logStage(const QString& kind, const QString& stageName, const Decimal& amount,
                  const QString& paidBy, const QString& member,
                  const audit_trail::Balances& before)
    {
        const QString details =
            QStringLiteral("%1 %2 %3 %4")
                .arg(stageName, amount.format(QStringLiteral("0.00")), paidBy,
                     audit_trail::describeChange(
                         before, audit_trail::readBalances(store(), QStringLiteral("BM_KH"),
                                                           member)));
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
        if (method != u(kStoredValue) || amount <= storedValueOfMember())
            return false;
        say(u("当前客户账务余额不足以支付！"));
        pending[indexOf(stage)] = false;
        return true;
    }
    /// The stored order locked for a stage: its flags and amounts.
    QSqlRecord lockOrder()
    {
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
        dialogs().message(message, u("提示"), UserDialogs::Icon::Information);
        const auto* store = dynamic_cast<const StoreError*>(&failure);
        if (store && store->isLockTimeout())
            say(u("数据正被其他工作站使用，请稍后再试"));
        if (dynamic_cast<const StageRefused*>(&failure))
            form.setNumber(form.number());
    }
    /// A stage's write in one transaction; on success the window shows the
    /// stored order, on failure the failure is said.
    bool writeStage(const QString& failureMessage, const std::function<void()>& write)
    {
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
    /// The stage's payment into the stored order: the stage's own SET list,
    /// then what was tendered and the change when the checkout gave them.
    void writePayment(QString sets, QVariantList values)
    {
        if (tendered) {
            sets += QStringLiteral(", SK = ?");
            values << dbValue(*tendered);
        }
        if (change) {
            sets += QStringLiteral(", ZL = ?");
            values << dbValue(*change);
        }
        values << form.number();
        store().execute(QStringLiteral("UPDATE XSD_ZB SET %1 WHERE ID = ?").arg(sets), values);
    }
    enum class Move { Pay, Refund };
    /// The member's stored value (ZHYE, with the order's day as ZJRQ) and,
    /// when the stage counts against it, the member's debt (ZHQK) move by the
    /// amount: down for a payment, back up for a refund.
    void moveBalances(const QString& member, Move move, const Decimal& amount, bool storedValue,
                      bool debt, const QVariant& day)
    {
        const QString op = move == Move::Pay ? QStringLiteral("-") : QStringLiteral("+");
        QStringList sets;
        QVariantList values;
        if (storedValue) {
            sets << QStringLiteral("ZJRQ = ?")
                 << QStringLiteral("ZHYE = ROUND(COALESCE(ZHYE, 0) %1 ?, 2)").arg(op);
            values << day << dbValue(amount);
        }
        if (debt) {
            sets << QStringLiteral("ZHQK = ROUND(COALESCE(ZHQK, 0) %1 ?, 2)").arg(op);
            values << dbValue(amount);
        }
        if (sets.isEmpty())
            return;
        values << member;
        store().execute(
            QStringLiteral("UPDATE BM_KH SET %1 WHERE BM = ?").arg(sets.join(QStringLiteral(", "))),
            values);
    }
};

namespace {

bool flagSet(const QSqlRecord& row, const char* column)
{
    const QString v = row.value(QString::fromLatin1(column)).toString();
    return !v.isEmpty() && v != QLatin1String("F");
}

Decimal amountOf(const QSqlRecord& row, const char* column)
{
    return Decimal::fromVariant(row.value(QString::fromLatin1(column)));
}

} // namespace

PhotoOrderStages::PhotoOrderStages(DocumentForm& form, PhotoOrderRules& rules, StageEnvironment env,
                                   QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(form, rules, std::move(env)))
{
}

PhotoOrderStages::~PhotoOrderStages() = default;

StageEnvironment PhotoOrderStages::environmentOf(DocumentForm& form)
{
    TDM_CS& dm = form.dataModule();
    StageEnvironment env;
    env.hasPermission = [&dm](const QString& right) { return dm.HasPermission(right); };
    env.xsdSetting = [&dm](const QString& key) {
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
            form.dialogs().error(e.message());
        }
    };
    env.today = [&dm] { return dm.context().clock.today(); };
    return env;
}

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

bool PhotoOrderStages::isPending(OrderStage stage) const
{
    return d->isPending(stage);
}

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
    QString flags[4];
    {
        try {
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

// --- Appointment ----------------------------------------------------------------

bool PhotoOrderStages::approveAppointment()
{
    constexpr OrderStage stage = OrderStage::Appointment;
    if (!d->isPending(stage)) {
        if (!d->save())
            return false;
        Q_EMIT checkoutRequested(stage, amountDue());
        return true;
    }
    const Decimal amount = d->stageAmount.value_or(Decimal());
    if (d->balanceRefused(stage, amount))
        return false;
    d->pending[indexOf(stage)] = false;
    if (!d->save())
        return false;
    d->stageAmount.reset();
    const bool written = d->writeStage(u("预约失败！"), [&] {
        const QSqlRecord order = d->lockOrder();
        if (flagSet(order, "SH") || order.value(QStringLiteral("YYSH")).toString() == "T")
            throw StageRefused();
        const QString member = order.value(QStringLiteral("KHBM")).toString();
        const bool fromStoredValue = d->method == u(kStoredValue);
        if (fromStoredValue) {
            d->lockMember(member);
            if (amount > d->storedValueOfMember())
                throw StageRefused();
        }
        const audit_trail::Balances before =
            audit_trail::readBalances(d->store(), QStringLiteral("BM_KH"), member);
        d->writePayment(
            QStringLiteral("YYSH = 'T', YYSK = ?, YYSK_RQ = ?, YYSK_FS = ?, QK = ?"),
            {dbValue(amount), d->today(), d->method, dbValue(amountOf(order, "ZJE") - amount)});
        d->moveBalances(member, Private::Move::Pay, amount, fromStoredValue, false,
                        order.value(QStringLiteral("RQ")));
        d->logStage(audit_trail::kind::approve, QStringLiteral("预约审核 收款"), amount, d->method,
                    member, before);
    });
    refreshButtons();
    if (!written)
        return false;
    d->say(u("预约成功！"));
    d->drawerIfSet();
    return true;
}

bool PhotoOrderStages::cancelAppointment()
{
    if (!d->env.hasPermission || !d->env.hasPermission(QStringLiteral("12"))) {
        d->say(u(kNoRight));
        return false;
    }
    if (!d->save())
        return false;
    const bool written = d->writeStage(u("取消失败！"), [&] {
        const QSqlRecord order = d->lockOrder();
        if (flagSet(order, "SH") || order.value(QStringLiteral("YYSH")).toString() != "T")
            throw StageRefused();
        const QString member = order.value(QStringLiteral("KHBM")).toString();
        // The payment as stored before this cancellation; YYSK_FS keeps its text.
        const Decimal paid = amountOf(order, "YYSK");
        const audit_trail::Balances before =
            audit_trail::readBalances(d->store(), QStringLiteral("BM_KH"), member);
        d->store().execute(QStringLiteral("UPDATE XSD_ZB SET YYSH = 'F', YYSK_RQ = ?, YYSK = 0, "
                                          "QK = ? WHERE ID = ?"),
                           {d->today(), dbValue(amountOf(order, "ZJE")), d->form.number()});
        if (order.value(QStringLiteral("YYSK_FS")).toString() == u(kStoredValue)) {
            d->lockMember(member);
            d->moveBalances(member, Private::Move::Refund, paid, true, false,
                            order.value(QStringLiteral("RQ")));
        }
        d->logStage(audit_trail::kind::unapprove, QStringLiteral("取消预约 退还"), paid,
                    order.value(QStringLiteral("YYSK_FS")).toString(), member, before);
    });
    refreshButtons();
    if (!written)
        return false;
    d->say(u("取消成功！"));
    return true;
}

// --- Shooting ---------------------------------------------------------------------

bool PhotoOrderStages::approveShooting(PrintRequest request)
{
    constexpr OrderStage stage = OrderStage::Shooting;
    if (request != PrintRequest::FollowSetting)
        d->printRequest = request;
    if (!d->isPending(stage)) {
        if (!d->save())
            return false;
        Q_EMIT checkoutRequested(stage, amountDue());
        return true;
    }
    if (!d->stageAmount && d->setting("SKTS")) {
        d->say(u("请先填写收款金额！"));
        d->pending[indexOf(stage)] = false;
        return false;
    }
    const Decimal amount = d->stageAmount.value_or(Decimal());
    if (d->balanceRefused(stage, amount))
        return false;
    d->pending[indexOf(stage)] = false;
    d->stageAmount.reset();
    // The approval saves the order first (its checks, then bc) and then
    // writes SS, QK and the rest from the stored order.
    PhotoOrderRules::ShootingInput input;
    input.paid = amount;
    input.method = d->method;
    input.tendered = d->tendered;
    input.change = d->change;
    input.day = d->today();
    input.refuseNegativeStock = d->setting("NOFKC");
    d->rules.setShootingInput(input);
    const bool approved = d->form.Shtg(true);
    d->rules.setShootingInput(std::nullopt);
    if (!approved) {
        refreshButtons();
        return false;
    }
    d->stageDone();
    refreshButtons();
    if (d->form.lines().rowCount() == 0) {
        d->say(u("当前单据存在丢失明细风险！"));
        d->form.bc();
    }
    d->drawerIfSet();
    const PrintRequest used = d->printRequest;
    d->printRequest = PrintRequest::FollowSetting;
    if ((used == PrintRequest::Print ||
         (used == PrintRequest::FollowSetting && d->setting("skdy"))) &&
        d->env.printOrder)
        d->env.printOrder();
    if (d->setting("zdkd") && d->env.newOrder)
        d->env.newOrder();
    return true;
}

bool PhotoOrderStages::cancelShooting()
{
    if (!d->env.hasPermission || !d->env.hasPermission(QStringLiteral("12"))) {
        d->say(u(kNoRight));
        return false;
    }
    if (!d->form.bc())
        return false;
    PhotoOrderRules::ShootingInput input;
    input.day = d->today();
    input.refuseNegativeStock = d->setting("NOFKC");
    d->rules.setShootingInput(input);
    const bool reversed = d->form.Shtg(false);
    d->rules.setShootingInput(std::nullopt);
    if (reversed)
        d->stageDone();
    refreshButtons();
    return reversed;
}

// --- Pickup -------------------------------------------------------------------------

bool PhotoOrderStages::confirmPickup()
{
    constexpr OrderStage stage = OrderStage::Pickup;
    if (!d->isPending(stage)) {
        if (!d->save())
            return false;
        Q_EMIT checkoutRequested(stage, amountDue());
        return true;
    }
    const Decimal amount = d->stageAmount.value_or(Decimal());
    if (d->balanceRefused(stage, amount))
        return false;
    if (!d->form.bc()) {
        d->pending[indexOf(stage)] = false;
        return false;
    }
    if (d->setting("qk") && d->form.headerDecimal(QStringLiteral("QK")) > amount &&
        d->dialogs().ask(u("当前单据存在欠款，是否继续审核？"), u("提示"),
                         UserDialogs::Buttons::YesNo,
                         UserDialogs::Icon::Question) != UserDialogs::Answer::Yes)
        return false; // the checkout stays confirmed: the next click goes on
    d->pending[indexOf(stage)] = false;
    d->stageAmount.reset();
    const bool written = d->writeStage(u("取相确认失败！"), [&] {
        const QSqlRecord order = d->lockOrder();
        if (!flagSet(order, "SH") || flagSet(order, "QX"))
            throw StageRefused();
        const QString member = order.value(QStringLiteral("KHBM")).toString();
        d->lockMember(member);
        const bool fromStoredValue = d->method == u(kStoredValue);
        if (fromStoredValue && amount > d->storedValueOfMember())
            throw StageRefused();
        const audit_trail::Balances before =
            audit_trail::readBalances(d->store(), QStringLiteral("BM_KH"), member);
        const Decimal owed = amountOf(order, "ZJE") -
                             (amountOf(order, "YYSK") + amountOf(order, "SS") + amount) -
                             amountOf(order, "HK");
        d->writePayment(QStringLiteral("QX = 'T', QXSK = ?, QXSK_RQ = ?, QXSK_FS = ?, QK = ?"),
                        {dbValue(amount), d->today(), d->method, dbValue(owed)});
        d->moveBalances(member, Private::Move::Pay, amount, fromStoredValue, true,
                        order.value(QStringLiteral("RQ")));
        d->logStage(audit_trail::kind::approve, QStringLiteral("取件确认 收款"), amount, d->method,
                    member, before);
    });
    refreshButtons();
    if (!written)
        return false;
    d->say(u("取相确认成功！"));
    d->drawerIfSet();
    return true;
}

bool PhotoOrderStages::reversePickup()
{
    if (!d->env.hasPermission || !d->env.hasPermission(QStringLiteral("12"))) {
        d->say(u(kNoRight));
        return false;
    }
    if (!d->form.bc())
        return false;
    const bool written = d->writeStage(u("取相反确认失败！"), [&] {
        const QSqlRecord order = d->lockOrder();
        if (!flagSet(order, "SH") || !flagSet(order, "QX"))
            throw StageRefused();
        const QString member = order.value(QStringLiteral("KHBM")).toString();
        d->lockMember(member);
        // The pickup payment as stored before this reversal; QXSK_RQ and QXSK_FS stay.
        const Decimal paid = amountOf(order, "QXSK");
        const audit_trail::Balances before =
            audit_trail::readBalances(d->store(), QStringLiteral("BM_KH"), member);
        const Decimal owed = amountOf(order, "ZJE") - amountOf(order, "YYSK") -
                             amountOf(order, "SS") - amountOf(order, "HK");
        d->store().execute(QStringLiteral("UPDATE XSD_ZB SET QX = 'F', QXSK = 0, QK = ? "
                                          "WHERE ID = ?"),
                           {dbValue(owed), d->form.number()});
        d->moveBalances(member, Private::Move::Refund, paid,
                        order.value(QStringLiteral("QXSK_FS")).toString() == u(kStoredValue), true,
                        order.value(QStringLiteral("RQ")));
        d->logStage(audit_trail::kind::unapprove, QStringLiteral("取件反确认 退还"), paid,
                    order.value(QStringLiteral("QXSK_FS")).toString(), member, before);
    });
    refreshButtons();
    if (!written)
        return false;
    d->say(u("取相反确认成功！"));
    return true;
}

// --- Completion, delete, drawer ---------------------------------------------------------

bool PhotoOrderStages::complete(bool done)
{
    if (!d->form.bc())
        return false;
    const bool written = d->writeStage(u("保存失败！"), [&] {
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
    return true;
}
