#pragma once

#include <QDate>
#include <QString>
#include <functional>

class Store;

/// How big the generated studio is. The documents other than photo orders
/// follow from these: restocking when stock runs low, vouchers for part of
/// the arrears, top-ups, redemptions and returns in proportion to the orders.
struct TenYearStudioSize
{
    int members = 50000;
    int products = 5000;
    int photoOrders = 200000; ///< five lines each on average
    int years = 10;

    /// The benchmarks' studio: 50,000 members, 5,000 products, 200,000
    /// photo orders with 1,000,000 lines over ten years.
    static TenYearStudioSize large() { return {}; }
    /// Twenty years of the same studio: the same members and products,
    /// 400,000 photo orders with about 2,000,000 lines.
    static TenYearStudioSize twentyYears() { return {50000, 5000, 400000, 20}; }
};

/// What was generated, for the console and the tests.
struct TenYearStudioCounts
{
    qint64 members = 0;
    qint64 products = 0;
    qint64 photoOrders = 0;
    qint64 photoOrderLines = 0;
    qint64 purchaseReceipts = 0;
    qint64 purchaseReturns = 0;
    qint64 stockTakes = 0;
    qint64 receiptVouchers = 0;
    qint64 paymentVouchers = 0;
    qint64 topUps = 0;
    qint64 redemptions = 0;
    qint64 salesReturns = 0;
    qint64 incomeExpense = 0;
};

/// The seed of the studio that qinghe-setup lays out and the benchmarks use.
constexpr quint64 TenYearStudioSeed = 20241118;

/// Called now and then with what is being written and how far (0 to 100).
using StudioProgress = std::function<void(const QString& stage, int percent)>;

/// A studio of `size.years` years ending the day before `today`, on top of
/// a prepared store: levels, categories, products, packages, employees
/// (logging in with `employeePassword`), suppliers, members and every kind
/// of document in every state. The documents are played through day by day
/// in memory with the rules their approvals follow (stock, moving average
/// cost, member spend, points, levels, arrears, stored value, supplier
/// balances), and written with multi-row inserts in one transaction; the
/// balances of members, products and suppliers are those the documents give.
/// The same seed gives the same studio. Throws StoreError.
TenYearStudioCounts addTenYearStudio(Store& store, const TenYearStudioSize& size, QDate today,
                                     const QString& employeePassword,
                                     quint64 seed = TenYearStudioSeed,
                                     const StudioProgress& progress = {});
