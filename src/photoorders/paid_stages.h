#pragma once

#include "foundation/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QSqlRecord;
class Store;

/// The paid stages of a photo order; checkout modes "YY", "ZX", "QX".
enum class OrderStage { Appointment, Shooting, Pickup };
QString checkoutMode(OrderStage stage);

/// What the checkout hands back on confirmation.
struct StagePayment
{
    Decimal collected; ///< the stage amount
    QString method;    ///< the payment method ("现金", "充值抵扣" …)
    Decimal tendered;  ///< SK
    Decimal change;    ///< ZL
};

/// The stored order a stage decides on, as read under its lock.
class StoredOrder
{
public:
    explicit StoredOrder(const QVariantMap& row);
    static StoredOrder of(const QSqlRecord& row);

    QVariant value(const QString& column) const;
    QString text(const QString& column) const;
    /// A flag is set unless it is "F" or empty (null counts as "F").
    bool isSet(const QString& column) const;
    /// An amount; empty counts as 0.
    Decimal amount(const QString& column) const;

private:
    QVariantMap m_row; ///< by upper-case column name
};

/// A condition the stored order must meet before a stage or its reversal
/// writes anything.
struct StageCondition
{
    std::function<bool(const StoredOrder& order, Store& store)> holds;
    /// What is said when it does not hold. Empty: the order is simply in
    /// another stage (moved on elsewhere); the stage's failure message is
    /// said and the stored order shown again.
    QString refusal;
};

/// One paid stage of the photo order as data: the columns its payment goes
/// into, the conditions on the stored order, how the order's `QK` follows,
/// what it says, and the settings that change its course. The appointment,
/// the shooting approval and the pickup are three values of it; their
/// payments and refunds go through one path (`stage_payment`).
struct PaidStage
{
    OrderStage stage;
    /// XSD_ZB columns: the flag, the amount paid, its day and its method.
    QString flag, amount, day, method;
    /// The flag and the stage's other effects (stock, the member's spend,
    /// points and arrears) are the document frame's approval: the shooting.
    bool approvedByTheFrame = false;
    /// The payment pays off the member's arrears (ZHQK): the order's debt
    /// entered them at the shooting approval.
    bool paysArrears = false;
    /// The stage and its reversal save with the save's checks first; else
    /// with `bc` alone.
    bool savesWithChecks = true;
    bool reversalSavesWithChecks = true;
    /// The reversal writes today into the stage's day column.
    bool reversalDates = false;
    /// A refund to the stored value sets the member's `ZJRQ` to the order's day.
    bool refundDatesMember = true;
    /// [xsd] key that, when "T", refuses a stage without a typed amount ("SKTS").
    QString amountRequiredBy;
    /// [xsd] key that, when "T", asks before a payment leaving arrears ("qk").
    QString asksAboutArrearsBy;

    /// Before the stage, and before its reversal.
    QList<StageCondition> conditions;
    QList<StageCondition> reversalConditions;
    /// The order's `QK` once the stage has taken `paid`, and once it is reversed.
    std::function<Decimal(const StoredOrder& order, const Decimal& paid)> owedAfter;
    std::function<Decimal(const StoredOrder& order)> owedAfterReversal;

    /// What the stage and its reversal say; the operations log's words. The
    /// shooting's success messages are the frame's approval messages.
    QString done, failed, reversed, reversalFailed;
    QString loggedPayment, loggedRefund;
};

/// The description of a stage.
const PaidStage& paidStage(OrderStage stage);

/// The one path of a stage's money: its payment into the stored order and
/// the member's stored value and arrears, and the reversal's refund.
namespace stage_payment {

struct Booking
{
    Decimal amount;
    QString method;
    std::optional<Decimal> tendered, change; ///< SK, ZL (none: left as stored)
    QDate day;
};
/// The first condition the stored order does not meet, or none.
const StageCondition* unmet(const QList<StageCondition>& conditions, const StoredOrder& order,
                            Store& store);
/// The payment into the stored order: the flag (unless the frame writes it),
/// the amount, its day and method, `QK` := `owed`, and `SK`, `ZL` when given.
void book(Store& store, const PaidStage& stage, const QString& number, const Booking& booking,
          const Decimal& owed);
/// The reversal's: the flag "F" (unless the frame writes it), the amount 0,
/// today as its day when the stage dates its reversal, `QK` := `owed`.
void unbook(Store& store, const PaidStage& stage, const QString& number, const QDate& today,
            const Decimal& owed);

enum class Move { Pay, Refund };
/// The member's stored value (`ZHYE`, with `memberDay` as `ZJRQ` when
/// `datesMember`) and arrears (`ZHQK`) move by the amount: down for a
/// payment, back up for a refund. Nothing when neither moves.
void moveMember(Store& store, const QString& member, Move move, const Decimal& amount,
                bool storedValue, bool arrears, bool datesMember, const QVariant& memberDay);

} // namespace stage_payment
