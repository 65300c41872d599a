/*
 * Adds up the money documents of a date range into one row per kind of document and derives four
 * summary figures from those rows. The sums come from DocumentSums; this code decides which column
 * feeds which figure and with which sign. ProfitReport runs it under a busy cursor, keeps the last
 * good result and turns a StoreError into a dialog. The payments of a single method can also be
 * asked for alone, with a fresh read of the store.
 */
#include "queries/profit_report.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "queries/cash_daily_report.h"

namespace {

QStringList cols(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

} // namespace

ProfitFigures ProfitFigures::compute(const Store& store, QDate from, QDate to)
{
    const DocumentSums s(store, from, to);
    ProfitFigures f;
    {
        // The sums are read by position, in the order of the names given to cols(): v[1] is SF
        // here, but SS for the purchase returns.
        const QList<Decimal> v = s.sums(QStringLiteral("RKD_ZB"), cols({"ZJE", "SF", "QK"}), true);
        f.purchaseReceipts = {v[0], v[1], v[2], {}};
    }
    {
        const QList<Decimal> v =
            s.sums(QStringLiteral("XTD_ZB"), cols({"ZJE", "SF", "QK", "ZML"}), true);
        f.salesReturns = {v[0], v[1], v[2], v[3]};
    }
    {
        const Decimal v = s.sum(QStringLiteral("ZCD_ZB"), QStringLiteral("JE"), false);
        // An expense has a single amount, so total and cash get the same sum. Top-ups and other
        // income are filled alike.
        f.expenses = {v, v, {}, {}};
    }
    {
        const QList<Decimal> v = s.sums(QStringLiteral("THD_ZB"), cols({"ZJE", "SS", "QK"}), true);
        f.purchaseReturns = {v[0], v[1], v[2], {}};
    }
    {
        const Decimal v = s.sum(QStringLiteral("CZD_ZB"), QStringLiteral("JE"), true);
        f.topUps = {v, v, {}, {}};
    }
    f.photoOrders.cash = s.photoOrderPayments(QStringLiteral("现金"));
    {
        // The cash of this row is already set, so the other fields are filled one by one instead
        // of replacing the row.
        const QList<Decimal> v = s.sums(QStringLiteral("XSD_ZB"), cols({"ZJE", "QK", "ZML"}), true);
        f.photoOrders.total = v[0];
        f.photoOrders.arrears = v[1];
        f.photoOrders.profit = v[2];
    }
    {
        const Decimal v = s.sum(QStringLiteral("SRD_ZB"), QStringLiteral("JE"), false);
        f.otherIncome = {v, v, {}, {}};
    }
    f.paymentVouchers.cash = s.sum(QStringLiteral("FKD_ZB"), QStringLiteral("SS"), true);
    f.receiptVouchers.cash = s.sum(QStringLiteral("SKD_ZB"), QStringLiteral("SS"), true);

    // Photo orders of 1000, purchase receipts of 400 and expenses of 100 give 500. The two kinds
    // of voucher have only a cash sum and so enter the cash figure alone.
    f.total = f.purchaseReturns.total + f.topUps.total + f.photoOrders.total + f.otherIncome.total -
              f.purchaseReceipts.total - f.salesReturns.total - f.expenses.total;
    f.cash = f.purchaseReturns.cash + f.topUps.total + f.photoOrders.cash + f.otherIncome.cash +
             f.receiptVouchers.cash - f.purchaseReceipts.cash - f.paymentVouchers.cash -
             f.salesReturns.cash - f.expenses.cash;
    f.arrears = f.purchaseReturns.arrears + f.photoOrders.arrears - f.purchaseReceipts.arrears -
                f.salesReturns.arrears;
    f.profit = f.photoOrders.profit - f.salesReturns.profit;
    return f;
}

ProfitReport::ProfitReport(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
}

bool ProfitReport::compute(QDate from, QDate to)
{
    BusyCursor busy;
    try {
        // A throw leaves before the assignment, so m_figures is never half filled.
        m_figures = ProfitFigures::compute(m_dm.store(), from, to);
        return true;
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
}

const QStringList& ProfitReport::paymentMethods()
{
    static const QStringList methods{QStringLiteral("现金"),       QStringLiteral("刷卡"),
                                     QStringLiteral("充值抵扣"),   QStringLiteral("微信支付"),
                                     QStringLiteral("支付宝支付"), QStringLiteral("转账")};
    return methods;
}

std::optional<Decimal> ProfitReport::paymentsBy(const QString& method, QDate from, QDate to)
{
    try {
        return DocumentSums(m_dm.store(), from, to).photoOrderPayments(method);
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        // Keeps a failed read apart from a sum of zero.
        return std::nullopt;
    }
}

QDate ProfitReport::today() const
{
    return m_dm.context().clock.today();
}

QString ProfitReport::text(const Decimal& value)
{
    return value.format(QStringLiteral("0.00"));
}
