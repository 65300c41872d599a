/*
 * Describes the three paid stages as data and writes their money to the order and the member. A
 * caller takes a description from paidStage, tests the stored order with unmet, works out the new
 * debt with owedAfter or owedAfterReversal, and hands it to book or unbook; moveMember adjusts the
 * member's side. Conditions and debts are computed from a StoredOrder snapshot, so it has to be
 * read before the stage's own columns are written.
 */
#include "photoorders/paid_stages.h"

#include "foundation/store.h"

#include <QSqlRecord>
#include <QStringList>
#include <array>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString col(const char* name)
{
    return QString::fromLatin1(name);
}

// The stored order is in the state a stage starts from; anything else means
// another workstation moved it meanwhile.
StageCondition inState(std::function<bool(const StoredOrder&)> holds)
{
    // The empty refusal makes the caller fall back on the stage's failure message alone.
    return {[holds = std::move(holds)](const StoredOrder& order, Store&) { return holds(order); },
            QString()};
}

// A stage and the XSD_ZB columns of its flag and its payment.
PaidStage stageOf(OrderStage stage, const char* flag, const char* amount)
{
    PaidStage s;
    s.stage = stage;
    s.flag = col(flag);
    s.amount = col(amount);
    // The day and method columns follow from the amount column: "YYSK" gives YYSK_RQ and YYSK_FS.
    // A new stage has to keep to this naming in XSD_ZB.
    s.day = col(amount) + QStringLiteral("_RQ");
    s.method = col(amount) + QStringLiteral("_FS");
    return s;
}

PaidStage appointment()
{
    PaidStage s = stageOf(OrderStage::Appointment, "YYSH", "YYSK");
    s.reversalDates = true;
    s.conditions = {inState([](const StoredOrder& o) {
        // SH and YYSH are tested differently: SH counts as set for any text but "F" and empty,
        // while YYSH counts as approved only when it is exactly "T".
        return !o.isSet(col("SH")) && o.text(col("YYSH")) != QLatin1String("T");
    })};
    s.reversalConditions = {inState([](const StoredOrder& o) {
        return !o.isSet(col("SH")) && o.text(col("YYSH")) == QLatin1String("T");
    })};
    s.owedAfter = [](const StoredOrder& o, const Decimal& paid) {
        // A total of 300 with 100 paid now leaves 200 owed; the reversal below puts the whole 300
        // back.
        return o.amount(col("ZJE")) - paid;
    };
    s.owedAfterReversal = [](const StoredOrder& o) { return o.amount(col("ZJE")); };
    s.done = u("预约成功！");
    s.failed = u("预约失败！");
    s.reversed = u("取消成功！");
    s.reversalFailed = u("取消失败！");
    s.loggedPayment = u("预约审核 收款");
    s.loggedRefund = u("取消预约 退还");
    return s;
}

PaidStage shooting()
{
    PaidStage s = stageOf(OrderStage::Shooting, "SH", "SS");
    // Makes book and unbook leave the SH column out of their updates, because the frame's approval
    // writes it.
    s.approvedByTheFrame = true;
    s.reversalSavesWithChecks = false;
    s.refundDatesMember = false;
    s.amountRequiredBy = col("SKTS");
    s.conditions = {inState([](const StoredOrder& o) { return !o.isSet(col("SH")); })};
    s.reversalConditions = {inState([](const StoredOrder& o) { return o.isSet(col("SH")); })};
    s.owedAfter = [](const StoredOrder& o, const Decimal& paid) {
        // Earlier payments and HK count as well: a total of 500, 100 at the appointment, 150 now
        // and HK of 50 leave 200.
        return o.amount(col("ZJE")) - (o.amount(col("YYSK")) + paid) - o.amount(col("HK"));
    };
    s.owedAfterReversal = [](const StoredOrder& o) {
        // SS is left out because the reversal sets it to 0; the order in the example above owes
        // 350 again.
        return o.amount(col("ZJE")) - o.amount(col("YYSK")) - o.amount(col("HK"));
    };
    // "审核通过成功！" and "取消审核成功！" are the frame's; the failures lead
    // the step's own text.
    s.failed = u("审核通过失败！");
    s.reversalFailed = u("取消审核失败！");
    return s;
}

PaidStage pickup()
{
    PaidStage s = stageOf(OrderStage::Pickup, "QX", "QXSK");
    s.paysArrears = true;
    s.savesWithChecks = false;
    s.reversalSavesWithChecks = false;
    s.asksAboutArrearsBy = col("qk");
    s.conditions = {
        inState([](const StoredOrder& o) { return o.isSet(col("SH")) && !o.isSet(col("QX")); })};
    s.reversalConditions = {
        inState([](const StoredOrder& o) { return o.isSet(col("SH")) && o.isSet(col("QX")); })};
    s.owedAfter = [](const StoredOrder& o, const Decimal& paid) {
        // Both earlier stage payments are deducted with the new one: 500 − (100 + 150 + 200) − 50
        // leaves 0.
        return o.amount(col("ZJE")) - (o.amount(col("YYSK")) + o.amount(col("SS")) + paid) -
               o.amount(col("HK"));
    };
    s.owedAfterReversal = [](const StoredOrder& o) {
        return o.amount(col("ZJE")) - o.amount(col("YYSK")) - o.amount(col("SS")) -
               o.amount(col("HK"));
    };
    s.done = u("取相确认成功！");
    s.failed = u("取相确认失败！");
    s.reversed = u("取相反确认成功！");
    s.reversalFailed = u("取相反确认失败！");
    s.loggedPayment = u("取件确认 收款");
    s.loggedRefund = u("取件反确认 退还");
    return s;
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

// --- The stored order ------------------------------------------------------------

StoredOrder::StoredOrder(const QVariantMap& row)
{
    // Keys are stored in upper case and value() raises the name it is asked for, so a lookup works
    // whatever case the database or the caller uses.
    for (auto it = row.begin(); it != row.end(); ++it)
        m_row.insert(it.key().toUpper(), it.value());
}

StoredOrder StoredOrder::of(const QSqlRecord& row)
{
    QVariantMap values;
    for (int i = 0; i < row.count(); ++i)
        values.insert(row.fieldName(i), row.value(i));
    return StoredOrder(values);
}

QVariant StoredOrder::value(const QString& column) const
{
    // A column the row does not hold gives an invalid variant, which text() turns into an empty
    // string and isSet() into false. A misspelt column name therefore passes silently.
    return m_row.value(column.toUpper());
}

QString StoredOrder::text(const QString& column) const
{
    return value(column).toString();
}

bool StoredOrder::isSet(const QString& column) const
{
    const QString v = text(column);
    // The comparison is exact, so "f" or "0" would count as set.
    return !v.isEmpty() && v != QLatin1String("F");
}

Decimal StoredOrder::amount(const QString& column) const
{
    return Decimal::fromVariant(value(column));
}

// --- The stages ---------------------------------------------------------------------

const PaidStage& paidStage(OrderStage stage)
{
    // Built on the first call and kept until the program ends, so the references handed out stay
    // valid. The array is indexed by the enum value: its order must match OrderStage.
    static const std::array<PaidStage, 3> stages{appointment(), shooting(), pickup()};
    return stages[static_cast<size_t>(stage)];
}

// --- Their money --------------------------------------------------------------------

namespace stage_payment {

// Conditions are tried in list order, so the first one that fails decides what is said. The
// pointer leads into the list passed in and is good only as long as that list lives.
const StageCondition* unmet(const QList<StageCondition>& conditions, const StoredOrder& order,
                            Store& store)
{
    for (const StageCondition& c : conditions)
        if (!c.holds(order, store))
            return &c;
    return nullptr;
}

void book(Store& store, const PaidStage& stage, const QString& number, const Booking& booking,
          const Decimal& owed)
{
    // The placeholders are positional: each "= ?" added to the sets needs its value added in the
    // same order, with the order number last for the WHERE. Column names come from the stage
    // description; what varies per order is bound.
    QStringList sets;
    if (!stage.approvedByTheFrame)
        sets << stage.flag + QStringLiteral(" = 'T'");
    sets << stage.amount + QStringLiteral(" = ?") << stage.day + QStringLiteral(" = ?")
         << stage.method + QStringLiteral(" = ?") << QStringLiteral("QK = ?");
    QVariantList values{dbValue(booking.amount), booking.day, booking.method, dbValue(owed)};
    if (booking.tendered) {
        sets << QStringLiteral("SK = ?");
        values << dbValue(*booking.tendered);
    }
    if (booking.change) {
        sets << QStringLiteral("ZL = ?");
        values << dbValue(*booking.change);
    }
    values << number;
    store.execute(
        QStringLiteral("UPDATE XSD_ZB SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))),
        values);
}

void unbook(Store& store, const PaidStage& stage, const QString& number, const QDate& today,
            const Decimal& owed)
{
    // The method column is left as stored, and so is the day unless the stage dates its reversal.
    // The flag and the zero amount are literals and add no bound value.
    QStringList sets;
    QVariantList values;
    if (!stage.approvedByTheFrame)
        sets << stage.flag + QStringLiteral(" = 'F'");
    sets << stage.amount + QStringLiteral(" = 0");
    if (stage.reversalDates) {
        sets << stage.day + QStringLiteral(" = ?");
        values << today;
    }
    sets << QStringLiteral("QK = ?");
    values << dbValue(owed) << number;
    store.execute(
        QStringLiteral("UPDATE XSD_ZB SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))),
        values);
}

void moveMember(Store& store, const QString& member, Move move, const Decimal& amount,
                bool storedValue, bool arrears, bool datesMember, const QVariant& memberDay)
{
    // A payment of 80 takes a stored value of 200 to 120, and its refund brings it back to 200.
    const QString op = move == Move::Pay ? QStringLiteral("-") : QStringLiteral("+");
    QStringList sets;
    QVariantList values;
    if (storedValue) {
        // The date belongs to the stored value: without a stored value movement it is not written,
        // even when datesMember is true.
        if (datesMember) {
            sets << QStringLiteral("ZJRQ = ?");
            values << memberDay;
        }
        // The database adds to the current balance instead of receiving a total computed earlier,
        // so a change made in between is not overwritten. COALESCE is needed because NULL plus an
        // amount would stay NULL.
        sets << QStringLiteral("ZHYE = ROUND(COALESCE(ZHYE, 0) %1 ?, 2)").arg(op);
        values << dbValue(amount);
    }
    if (arrears) {
        sets << QStringLiteral("ZHQK = ROUND(COALESCE(ZHQK, 0) %1 ?, 2)").arg(op);
        values << dbValue(amount);
    }
    // A cash payment that touches no arrears ends here; an empty SET list would be invalid SQL.
    if (sets.isEmpty())
        return;
    values << member;
    store.execute(
        QStringLiteral("UPDATE BM_KH SET %1 WHERE BM = ?").arg(sets.join(QStringLiteral(", "))),
        values);
}

} // namespace stage_payment
