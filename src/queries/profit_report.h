#pragma once

#include "foundation/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class Store;
class TDM_CS;
class UserDialogs;

/// The totals of every kind of money document over a range of document
/// dates, as expenditure and income, and the four summary figures.
struct ProfitFigures
{
    /// One row of the detail: what a kind of document adds up to.
    struct Row
    {
        Decimal total;   ///< 总金额
        Decimal cash;    ///< 现金
        Decimal arrears; ///< 欠款
        Decimal profit;  ///< 利润
        bool operator==(const Row&) const = default;
    };

    // Expenditure.
    Row purchaseReceipts;
    Row salesReturns; ///< its profit is a negative item
    Row expenses;
    Row paymentVouchers; ///< cash only
    // Income.
    Row purchaseReturns;
    Row photoOrders; ///< its cash is the payments taken in cash, each stage by its own date
    Row otherIncome;
    Row topUps;
    Row receiptVouchers; ///< cash only
    // Summary.
    Decimal total;
    Decimal cash;
    Decimal arrears;
    Decimal profit;

    bool operator==(const ProfitFigures&) const = default;

    /// Reads the figures of the range. Throws StoreError.
    static ProfitFigures compute(const Store& store, QDate from, QDate to);
};

/// The profit report "利润、现金查询". A store error is shown and the
/// figures stay as they were.
class ProfitReport
{
public:
    static inline const QString Title = QStringLiteral("利润、现金查询");

    ProfitReport(TDM_CS& dataModule, UserDialogs& dialogs);

    /// "汇总[&H]".
    bool compute(QDate from, QDate to);
    const ProfitFigures& figures() const { return m_figures; }

    /// The choices of "照相取件其他方式：".
    static const QStringList& paymentMethods();
    /// The photo-order payments of the range taken by `method` (each stage
    /// by its own date and flag); nullopt after a store error (shown).
    std::optional<Decimal> paymentsBy(const QString& method, QDate from, QDate to);

    /// The day the date boxes start at.
    QDate today() const;

    /// A figure as its box shows it.
    static QString text(const Decimal& value);

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    ProfitFigures m_figures;
};
