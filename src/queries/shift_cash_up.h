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

/// The end-of-shift cash-up "交班结账": what one employee took over a range
/// of days, read with the cash daily report's own sums restricted to the
/// documents that employee made (制单人), the cash that should be in the
/// drawer against the cash counted, and the difference. A saved cash-up is
/// a GG_JB row; the next one starts after its last day.
///
/// The documents carry days, not times: a period is whole days, and a
/// second cash-up of the same employee on the same day counts that whole
/// day again.
class ShiftCashUp
{
public:
    static inline const QString Title = QStringLiteral("交班结账");
    static inline const QString TemplateCode = QStringLiteral("jbjz");

    ShiftCashUp(TDM_CS& dataModule, UserDialogs& dialogs);

    /// The payment methods in the payment dialog's order, as stored.
    static const QStringList& methods();

    /// The employees' names (BM_YG.MC in code order); empty when unreadable.
    QStringList employees() const;
    /// The logged-in employee's name.
    QString currentEmployee() const;
    /// The last day of the employee's latest saved cash-up. Throws StoreError.
    std::optional<QDate> lastCashUpDay(const QString& employee) const;
    /// Where a new cash-up of the employee starts: the day after the last
    /// one's last day, today when there was none or that is still to come
    /// (a store error also gives today).
    QDate defaultFrom(const QString& employee) const;
    QDate today() const;

    /// Reads the takings; a store error is shown and false returned.
    bool compute(const QString& employee, QDate from, QDate to);
    bool computed() const { return m_computed; }
    const QString& employee() const { return m_employee; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    /// The employee's figures, as the cash daily report adds them up.
    const CashFigures& figures() const { return m_figures; }
    /// Each method with its amount: cash is the whole cash balance of the
    /// documents (what the drawer should hold), the others the photo-order
    /// payments taken by that method.
    const QList<QPair<QString, Decimal>>& byMethod() const { return m_byMethod; }
    Decimal amountOf(const QString& method) const;
    /// The cash that should be in the drawer.
    Decimal expectedCash() const { return m_figures.cashIncome; }

    /// The counted cash "实点现金：" as typed; false for text that is not
    /// an amount (the count is then cleared).
    bool setCounted(const QString& text);
    std::optional<Decimal> counted() const { return m_counted; }
    /// Counted minus expected; nullopt until something was counted.
    std::optional<Decimal> difference() const;

    /// "保存交班": stores the cash-up as a GG_JB row. Says what is missing
    /// (no figures, no count) or what failed; true when stored.
    bool save();
    /// The row number of the last save, 0 before one.
    qint64 savedNumber() const { return m_saved; }
    /// "打印": the cash-up on its template ("jbjz").
    bool print();
    /// The report variables the template reads.
    ReportData reportData() const;

    /// An amount as the window shows it.
    static QString text(const Decimal& value);

private:
    void message(const QString& text) const;

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    QString m_employee;
    QDate m_from;
    QDate m_to;
    bool m_computed = false;
    CashFigures m_figures;
    QList<QPair<QString, Decimal>> m_byMethod;
    std::optional<Decimal> m_counted;
    QDateTime m_savedAt;
    qint64 m_saved = 0;
};
