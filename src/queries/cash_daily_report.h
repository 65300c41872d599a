#pragma once

#include "foundation/decimal.h"
#include "reports/engine/report_data.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Store;
class TDM_CS;
class UserDialogs;

/// Sums of document headers dated within a range (both days whole), as the
/// money reports read them. An empty sum is 0. Throws StoreError.
///
/// With a maker, only the documents that employee made (制单人 ZDR, the
/// employee's name) count: the end-of-shift cash-up reads the same sums
/// one cashier at a time.
class DocumentSums
{
public:
    DocumentSums(const Store& store, QDate from, QDate to, const QString& maker = QString());

    /// The sums of `columns` over the rows of `table` whose RQ lies in the
    /// range, only the approved ones (SH "T") when `approvedOnly`.
    QList<Decimal> sums(const QString& table, const QStringList& columns, bool approvedOnly) const;
    Decimal sum(const QString& table, const QString& column, bool approvedOnly) const;

    /// Photo-order payments taken by `method`, each stage by its own date
    /// and flag: SS when shot (SH), YYSK when the appointment was approved
    /// (YYSH), QXSK when picked up (QX). Read once per range for every method.
    Decimal photoOrderPayments(const QString& method) const;

private:
    const Store& m_store;
    QDate m_from;
    QDate m_to;
    QString m_maker;
    mutable bool m_paymentsRead = false;
    mutable QList<QPair<QString, Decimal>> m_payments;
};

/// The money that came in and went out over a range of payment dates
/// (normally one day), and the cash and total income derived from it.
struct CashFigures
{
    Decimal purchaseReceipts; ///< paid out on approved purchase receipts (SF)
    Decimal purchaseReturns;  ///< taken back on approved purchase returns (SS)
    Decimal sales;            ///< photo-order payments in cash
    Decimal salesReturns;     ///< paid back on approved sales returns (SF)
    Decimal receiptVouchers;  ///< approved receipt vouchers (SS)
    Decimal paymentVouchers;  ///< approved payment vouchers (SS)
    Decimal otherIncome;      ///< every other-income document (JE)
    Decimal otherExpenses;    ///< every expense document (JE)
    Decimal topUps;           ///< approved member top-ups (JE)
    Decimal cashIncome;       ///< the cash balance of all of the above
    Decimal totalIncome;      ///< the cash income and the photo-order payments by card and transfer

    bool operator==(const CashFigures&) const = default;

    /// The methods besides cash that count into the total income; stored
    /// value ("充值抵扣") counts nowhere, it was paid earlier.
    static const QStringList& nonCashMethods();
    /// Reads the figures of the range, of the documents `maker` made when
    /// one is given. Throws StoreError.
    static CashFigures compute(const Store& store, QDate from, QDate to,
                               const QString& maker = QString());
};

/// The cash daily report "现金日报表": its figures and its print on the
/// fixed template. A store error is shown and the figures stay as they were.
class CashDailyReport
{
public:
    static inline const QString Title = QStringLiteral("现金日报表");

    CashDailyReport(TDM_CS& dataModule, UserDialogs& dialogs);

    /// "汇总[&H]".
    bool compute(QDate from, QDate to);
    const CashFigures& figures() const { return m_figures; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }

    /// The report variables (RKJE … SKJE, kdrq1, kdrq2) and the studio's row.
    ReportData reportData(QDate from, QDate to) const;
    /// The fixed template's path in PrintFormat/.
    QString templatePath() const;
    /// "打印[&P]": the template in the preview, "打印成功" once printed. False when
    /// the template could not be used (that was said).
    bool print(QDate from, QDate to);

    /// The day the date boxes start at.
    QDate today() const;

    /// A figure as its box shows it.
    static QString text(const Decimal& value);

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    CashFigures m_figures;
    QDate m_from;
    QDate m_to;
};
