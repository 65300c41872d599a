#pragma once

#include "foundation/decimal.h"
#include "queries/cash_daily_report.h"
#include "reports/engine/report_data.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class TDM_CS;
class UserDialogs;

/// What one cash-up counts: the cash that should be in the drawer, part by
/// part, and the takings by every other payment method.
struct ShiftFigures
{
    Decimal appointment, shooting, pickup; ///< photo-order stage payments in cash
    Decimal topUps;                        ///< member top-ups paid in cash
    Decimal receiptVouchers;               ///< approved receipt vouchers (SS)
    Decimal otherIncome;                   ///< other-income documents (JE)
    Decimal purchaseReturns;               ///< taken back on approved purchase returns (SS)
    Decimal salesReturns;                  ///< paid back on approved sales returns (SF)
    Decimal otherExpenses;                 ///< expense documents (JE)
    Decimal purchaseReceipts;              ///< paid on approved purchase receipts (SF)
    Decimal paymentVouchers;               ///< approved payment vouchers (SS)
    /// Photo orders and top-ups by each method of otherMethods(), in its order.
    QList<Decimal> byMethod;

    /// The cash that should be in the drawer: the parts above, those
    /// paid out taken off.
    Decimal expectedCash() const;
    /// Cash taken in by photo orders and top-ups.
    Decimal cashTakings() const { return appointment + shooting + pickup + topUps; }
    /// The expected cash and what came in by card, WeChat, Alipay and transfer
    /// (stored value and barcode payments count nowhere, as in the cash report).
    Decimal totalIncome() const;

    bool operator==(const ShiftFigures&) const = default;
};

/// The end-of-shift cash-up "交班结账": what one employee took over a range
/// of days and no cash-up counted yet (a photo order's stage payment counts
/// to whoever took it, every other document to its maker), the cash that
/// should be in the drawer against the cash counted, and the difference. A
/// saved cash-up is a GG_JB row and marks everything it counted, so that a
/// second cash-up on the same day counts only what came in since.
///
/// Every employee may cash up their own shift; another employee's needs
/// the menu item's right.
class ShiftCashUp
{
public:
    static inline const QString Title = QStringLiteral("交班结账");
    static inline const QString TemplateCode = QStringLiteral("jbjz");

    ShiftCashUp(TDM_CS& dataModule, UserDialogs& dialogs);

    /// The payment methods besides cash in the payment dialog's order, as stored.
    static const QStringList& otherMethods();
    /// One part of the expected cash: its label, its GG_JB column and its
    /// amount (money paid out is negative).
    struct Part
    {
        QString label;
        QString column;
        Decimal amount;
    };
    /// The parts of the expected cash of `figures`, in the window's order.
    static QList<Part> cashParts(const ShiftFigures& figures);

    /// Whether the logged-in employee may cash up other employees.
    bool mayCashUpOthers() const;
    /// Whom the logged-in employee may cash up: every employee's name
    /// (BM_YG.MC in code order) with the right, else only their own.
    QStringList employees() const;
    /// The logged-in employee's name.
    QString currentEmployee() const;
    /// The last day of the employee's latest saved cash-up. Throws StoreError.
    std::optional<QDate> lastCashUpDay(const QString& employee) const;
    /// Where a new cash-up of the employee starts: the last one's last day
    /// (what it counted is not counted again), the day after it for one of
    /// an older release, which counted whole days; today when there was
    /// none or that is still to come (a store error also gives today).
    QDate defaultFrom(const QString& employee) const;
    QDate today() const;

    /// Reads the takings; refused for another employee without the right;
    /// a store error is shown and false returned. A different employee or
    /// period than the last one computed clears the count.
    bool compute(const QString& employee, QDate from, QDate to);
    bool computed() const { return m_computed; }
    const QString& employee() const { return m_employee; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    const ShiftFigures& figures() const { return m_figures; }
    /// The amount of one of otherMethods().
    Decimal amountOf(const QString& method) const;
    /// The cash that should be in the drawer.
    Decimal expectedCash() const { return m_figures.expectedCash(); }

    /// The counted cash "实点现金：" as typed; false for text that is not
    /// an amount (the count is then cleared).
    bool setCounted(const QString& text);
    std::optional<Decimal> counted() const { return m_counted; }
    /// Counted minus expected; nullopt until something was counted.
    std::optional<Decimal> difference() const;

    /// "保存交班": stores the cash-up as a GG_JB row and marks what it
    /// counted, in one transaction. Says what is missing (no figures, no
    /// count), that payments came in after "计算" (nothing is stored then)
    /// or what failed; true when stored.
    bool save();
    /// The row number of the last save, 0 before one.
    qint64 savedNumber() const { return m_saved; }
    /// The close test: a count typed for a cash-up not saved asks first
    /// (No keeps the window).
    bool canClose();
    /// "打印": the cash-up on its template ("jbjz").
    bool print();
    /// The report variables the template reads.
    ReportData reportData() const;

    /// An amount as the window shows it.
    static QString text(const Decimal& value);

private:
    void message(const QString& text) const;
    ShiftFigures read(const CashUpScope& scope, QDate from, QDate to) const;

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    QString m_employee;
    QDate m_from;
    QDate m_to;
    bool m_computed = false;
    ShiftFigures m_figures;
    std::optional<Decimal> m_counted;
    QDateTime m_savedAt;
    qint64 m_saved = 0;
};
