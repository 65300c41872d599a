#pragma once

#include "foundation/decimal.h"
#include "photoorders/paid_stages.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DocumentForm;
class PhotoOrderRules;

/// The enabled state of the stage buttons and the order lock, from the stored flags.
struct StageButtons
{
    bool appoint = false, cancelAppointment = false, shoot = false, cancelShooting = false,
         pickup = false, reversePickup = false, complete = false, uncomplete = false;
    bool locked = false; ///< SH not "F": customer, grid, navigator, quick select disabled

    bool operator==(const StageButtons&) const = default;
};
/// The button-state table as a pure function of the stored flags (null counts as "F").
StageButtons stageButtons(const QString& SH, const QString& YYSH, const QString& QX,
                          const QString& WC);

/// What the stages need from outside (the window or a test gives it).
struct StageEnvironment
{
    std::function<bool(const QString& right)> hasPermission; ///< HasPermission
    std::function<QString(const QString& key)> xsdSetting;   ///< Default.ini [xsd] key ("T" on)
    std::function<void()> openCashDrawer;                    ///< OpenCashDrawer
    std::function<void()> printOrder;                        ///< the full print
    std::function<void()> newOrder;                          ///< zdkd: start a new order
    std::function<QDate()> today;
};

/// The stages of one photo order window, on its DocumentForm and
/// PhotoOrderRules: save and delete refusals, appointment, shooting approval
/// (stock, member totals, stored value), pickup, completion and their
/// reversals, each stage's effects and flags in one transaction. The three
/// paid stages run one course, each by its description (`PaidStage`).
class PhotoOrderStages : public QObject
{
    Q_OBJECT
public:
    PhotoOrderStages(DocumentForm& form, PhotoOrderRules& rules, StageEnvironment env,
                     QObject* parent = nullptr);
    ~PhotoOrderStages() override;

    /// The environment of the logged-in workstation: its rights, Default.ini
    /// [xsd], the cash drawer and today's date; printing and New are the
    /// window's and stay empty until it sets them.
    static StageEnvironment environmentOf(DocumentForm& form);

    /// ZJE − YYSK − SS − QXSK − HK (empty counts as 0).
    Decimal amountDue() const;
    /// The first pass: save, then checkoutRequested(stage, due); the second pass (pending
    /// "T", after confirmCheckout) performs the stage. Return false when refused/failed.
    bool approveAppointment();
    bool cancelAppointment();
    enum class PrintRequest { FollowSetting, Print, DoNotPrint }; // "F", "T1", "T2"
    bool approveShooting(PrintRequest request = PrintRequest::FollowSetting);
    bool cancelShooting();
    bool confirmPickup();
    bool reversePickup();
    bool complete(bool done);
    /// The next stage that is due, for F4: appointment before shooting before pickup;
    /// nullopt when none is.
    std::optional<OrderStage> nextDueStage() const;
    /// The checkout's confirmation: stage amount, method, SK, ZL, pending "T", run the stage.
    void confirmCheckout(OrderStage stage, const StagePayment& payment);
    /// The payment method of the last checkout (the bottom panel's disabled field).
    QString paymentMethod() const;
    /// Whether the stage's checkout was confirmed and its next run performs it.
    bool isPending(OrderStage stage) const;
    /// Read from the stored header by number (after loading and after every action).
    StageButtons buttons() const;
    void refreshButtons();
    /// "删除[&D]": refused with "当前单据已“审核”不能删除！" while SH or YYSH is "T".
    bool deleteOrder();
    /// F8: only employee "000"; else "本功能仅管理员可用！".
    bool openDrawerKey(const QString& employeeCode);

Q_SIGNALS:
    void checkoutRequested(OrderStage stage, const Decimal& due);
    void buttonsChanged(const StageButtons& buttons);

private:
    /// A paid stage: the first pass opens the checkout, the second performs it.
    bool pay(const PaidStage& stage);
    /// A paid stage's reversal (right "12").
    bool reverse(const PaidStage& stage);
    /// The shooting: its payment goes to the frame's approval.
    bool approveByTheFrame(const PaidStage& stage, const Decimal& amount);

    struct Private;
    std::unique_ptr<Private> d;
};
