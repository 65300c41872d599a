// How fast a purchase receipt of 500 lines is saved and approved, and how
// fast the stock list opens and filters on 5,000 products, over a generated
// SQLite store.
#include "bench_support.h"
#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "purchasing/purchase_documents.h"
#include "purchasing/stock_list.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int ProductCount = 5000;
constexpr int LineCount = 500;

// Built at the first call and shared by all benchmarks of this file. Each of them calls it before
// its timed loop, so generating the products is in no measurement.
BenchStudio& studio()
{
    static BenchStudio s([](Store& store) {
        QSqlQuery insert(store.database());
        insert.prepare(
            QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LB, JJ, LSJ, KCSL, KCJE, CBJJ, SLHS) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= ProductCount; ++i) {
            // Two digits of category, then five of running number: product 123 has category 123 %
            // 20 = 3 and the code "0300123". The number keeps the code unique, and the first two
            // digits equal the LB value bound below.
            insert.addBindValue(QStringLiteral("%1%2")
                                    .arg(i % 20, 2, 10, QLatin1Char('0'))
                                    .arg(i, 5, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("商品%1号").arg(i));
            insert.addBindValue(QStringLiteral("SP%1H").arg(i));
            insert.addBindValue(QStringLiteral("%1").arg(i % 20, 2, 10, QLatin1Char('0')));
            // Prices and stock follow from i, so every run gets the same data. Product 123 has JJ
            // 43, LSJ 143 and KCSL 4, and its KCJE is 4 * 43 = 172, which keeps amount and
            // quantity in agreement.
            insert.addBindValue(10 + i % 90);
            insert.addBindValue(20 + i % 180);
            insert.addBindValue(i % 7);
            insert.addBindValue((i % 7) * (10 + i % 90));
            insert.addBindValue(10 + i % 90);
            insert.addBindValue(true);
            if (!insert.exec())
                throw StoreError(QStringLiteral("generating products failed"));
        }
    });
    return s;
}

std::unique_ptr<DocumentForm> receiptWithLines()
{
    BenchStudio& s = studio();
    auto form = std::make_unique<DocumentForm>(
        *s.dm, s.dialogs, PurchaseRules::receiptType(),
        std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
    form->newDocument();
    // Sorted by code, the first 500 are the 250 products of category 00 and the 250 of category
    // 01, each used on one line.
    QSqlQuery codes = s.dm->store().exec(QStringLiteral("SELECT BM FROM BM_SP ORDER BY BM"));
    for (int i = 0; i < LineCount && codes.next(); ++i)
        form->addProductLine(codes.value(0).toString());
    return form;
}

// "保存[&S]" of a receipt with 500 lines.
void BM_ReceiptSave500Lines(benchmark::State& state)
{
    auto form = receiptWithLines();
    for (auto _ : state) {
        // The pass before has just saved the form, so it is marked as changed again to give bc()
        // something to save.
        form->markChanged();
        if (!form->bc())
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_ReceiptSave500Lines)->Unit(benchmark::kMillisecond);

// "审核通过" of that receipt: its save, the stock and cost of 500 products,
// the supplier, in one transaction.
void BM_ReceiptApprove500Lines(benchmark::State& state)
{
    auto form = receiptWithLines();
    for (auto _ : state) {
        if (!form->Shtg(true))
            state.SkipWithError("the approval failed");
        // The approval is taken back with the clock stopped, so that the next pass again starts
        // from an unapproved receipt.
        state.PauseTiming();
        form->Shtg(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReceiptApprove500Lines)->Unit(benchmark::kMillisecond);

// The stock list opening on every product.
void BM_StockListOpen(benchmark::State& state)
{
    BenchStudio& s = studio();
    StockList list(*s.dm, s.dialogs);
    for (auto _ : state) {
        list.list(StockList::allCategories(), true);
        // Reading every row belongs to the measured time, and the count below is compared only
        // after it.
        list.rows().fetchAll();
        if (list.rows().rowCount() != ProductCount)
            state.SkipWithError("not every product was listed");
    }
}
BENCHMARK(BM_StockListOpen)->Unit(benchmark::kMillisecond);

// One keystroke in the stock list's "过滤：".
void BM_StockListFilter(benchmark::State& state)
{
    BenchStudio& s = studio();
    StockList list(*s.dm, s.dialogs);
    list.list(StockList::allCategories(), true);
    // All rows are read before the loop, so a pass times the filter and no loading.
    list.rows().fetchAll();
    for (auto _ : state) {
        list.setFilterText(QStringLiteral("sp12"));
        benchmark::DoNotOptimize(list.shown().rowCount());
        // Clearing the filter is not timed; it makes each keystroke start from the full list.
        state.PauseTiming();
        list.setFilterText({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StockListFilter)->Unit(benchmark::kMillisecond);

} // namespace

QINGHE_BENCHMARK_MAIN()
