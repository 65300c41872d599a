// How fast the product window's list opens on 5,000 products, lists a
// category of the tree, and narrows to a typed filter text, over a
// generated SQLite store.
#include "bench_support.h"
#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/user_dialogs.h"
#include "masterdata/product_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int ProductCount = 5000;
// Must not exceed the ten entries of kinds and kindInitials, which are indexed by category.
// ProductCount should stay a multiple of it to keep the categories equal in size.
constexpr int CategoryCount = 10;

// One installation for the whole run: ten categories of 500 products each,
// with names, pinyin initials, barcodes, prices and stock.
BenchStudio& studio()
{
    static BenchStudio s([](Store& store) {
        const QStringList kinds{"婚纱照", "儿童照", "艺术照", "证件照", "全家福",
                                "相框",   "相册",   "水晶",   "摆台",   "放大"};
        const QStringList kindInitials{"HSZ", "ETZ", "YSZ", "ZJZ", "QJF",
                                       "XK",  "XC",  "SJ",  "BT",  "FD"};
        const QStringList sizes{"5寸", "6寸", "7寸", "8寸", "10寸", "12寸", "16寸", "20寸", "24寸"};
        // The fixed seed gives the same sizes, prices and stock in every run, so results can be
        // compared. Adding or reordering draws below changes the data that follows.
        QRandomGenerator random(20241118);
        for (int c = 0; c < CategoryCount; ++c)
            store.execute(QStringLiteral("INSERT INTO BM_SPLB (BM, MC, JFGZ) VALUES (?, ?, ?)"),
                          {QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0')), kinds[c],
                           QString::number(10 + c)});
        QSqlQuery insert(store.database());
        // Values are bound by position: the 19 addBindValue calls below must keep the order of
        // this column list.
        insert.prepare(QStringLiteral("INSERT INTO BM_SP (BM, MC, MJ, SLHS, TXM, XH, DW, TDZ, TJF, "
                                      "KCSL, CBJJ, KCJE, JJ, LSJ, "
                                      "SJ1, SJ2, JP, LB, JFGZ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < ProductCount; ++i) {
            // Products are dealt to the categories in turn: i = 112 gives c = 2, category 03.
            const int c = i % CategoryCount;
            const QString category = QStringLiteral("%1").arg(c + 1, 2, 10, QLatin1Char('0'));
            const QString size = sizes[int(random.bounded(sizes.size()))];
            // Ranges from 20 to 3019, so the lowest price derived from it, retail - 10, never
            // falls below 10.
            const int retail = 20 + int(random.bounded(3000));
            // Category code plus a four-digit number within the category: i = 112 gives 112 / 10 +
            // 1 = 12, hence 030012. Four digits are enough for 9999 products per category.
            insert.addBindValue(
                QString(category +
                        QStringLiteral("%1").arg(i / CategoryCount + 1, 4, 10, QLatin1Char('0'))));
            // The running number at the end makes each name unique even when kind and size repeat.
            insert.addBindValue(QString(kinds[c] + size + QString::number(i)));
            insert.addBindValue(double(random.bounded(100)) / 10);
            insert.addBindValue(i % 3 == 0);
            insert.addBindValue(QStringLiteral("69%1").arg(100000000 + i));
            insert.addBindValue(size);
            insert.addBindValue(QStringLiteral("张"));
            insert.addBindValue(true);
            insert.addBindValue(true);
            insert.addBindValue(int(random.bounded(50)));
            insert.addBindValue(retail / 2);
            insert.addBindValue(retail * 5);
            insert.addBindValue(retail / 2);
            insert.addBindValue(retail);
            insert.addBindValue(retail - 5);
            insert.addBindValue(retail - 10);
            insert.addBindValue(kindInitials[c]);
            insert.addBindValue(category);
            insert.addBindValue(QString::number(10 + c));
            if (!insert.exec())
                throw StoreError(QStringLiteral("generating products failed"));
        }
    });
    return s;
}

// What the product window shows when it opens: the tree and the first rows.
void BM_ProductWindowOpen(benchmark::State& state)
{
    BenchStudio& s = studio();
    for (auto _ : state) {
        // Made anew in each pass, so the timing includes building and destroying the list as well
        // as opening it.
        ProductList list(*s.dm, s.dialogs, ProductList::Layout::ProductWindow);
        list.open();
        benchmark::DoNotOptimize(list.shownCount());
    }
}
BENCHMARK(BM_ProductWindowOpen)->Unit(benchmark::kMillisecond);

// Every product read into the list (what the chunks after the first screen add up to).
void BM_ProductWindowAllRows(benchmark::State& state)
{
    BenchStudio& s = studio();
    ProductList list(*s.dm, s.dialogs, ProductList::Layout::ProductWindow);
    for (auto _ : state) {
        // The same list is opened again in each pass, so later passes start from one that was
        // already filled.
        list.open();
        list.rows().fetchAll();
        // Guards the timing: a partial read would look fast, so it is reported as an error
        // instead.
        if (list.shownCount() != ProductCount)
            state.SkipWithError("not every product was read");
    }
    state.counters["rows"] = ProductCount;
}
BENCHMARK(BM_ProductWindowAllRows)->Unit(benchmark::kMillisecond);

// A click on a category node: its 500 products, all of them.
void BM_ProductCategoryNode(benchmark::State& state)
{
    BenchStudio& s = studio();
    ProductList list(*s.dm, s.dialogs, ProductList::Layout::ProductWindow);
    list.open();
    for (auto _ : state) {
        // Category 03 holds the products with i % 10 == 2, which is 5000 / 10 = 500 rows.
        list.selectCategory(QStringLiteral("03"));
        list.rows().fetchAll();
        benchmark::DoNotOptimize(list.shownCount());
    }
    state.counters["rows"] = list.shownCount();
}
BENCHMARK(BM_ProductCategoryNode)->Unit(benchmark::kMillisecond);

// One keystroke in "过滤：" over every product read.
void BM_ProductFilterKeystroke(benchmark::State& state, const char* typed)
{
    BenchStudio& s = studio();
    ProductList list(*s.dm, s.dialogs, ProductList::Layout::ProductWindow);
    list.open();
    // Read before the loop so that loading is not timed and the filter has all 5,000 products to
    // go through.
    list.rows().fetchAll();
    const QString text = QString::fromUtf8(typed);
    for (auto _ : state) {
        list.setFilterText(text);
        benchmark::DoNotOptimize(list.shownCount());
        // Clearing the filter is left out of the timing, but it has to happen: otherwise the next
        // pass would set a text that is already in place.
        state.PauseTiming();
        list.setFilterText({});
        state.ResumeTiming();
    }
    // The loop ends with an empty filter, so the text is set once more, untimed, to count the rows
    // it leaves.
    list.setFilterText(text);
    state.counters["shown"] = list.shownCount();
}
BENCHMARK_CAPTURE(BM_ProductFilterKeystroke, initials_x, "x")->Unit(benchmark::kMillisecond);
// Typed in lower case while the stored initials are upper case (HSZ), so the shown counter also
// tells whether letter case matters to the filter.
BENCHMARK_CAPTURE(BM_ProductFilterKeystroke, initials_hsz, "hsz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductFilterKeystroke, name_12cun, "12寸")->Unit(benchmark::kMillisecond);
// The full code of one generated product, i = 112.
BENCHMARK_CAPTURE(BM_ProductFilterKeystroke, code_030012, "030012")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductFilterKeystroke, no_match, "没有这个")->Unit(benchmark::kMillisecond);

// A new product: the last code shown read and the next one proposed.
void BM_ProductInsertProposal(benchmark::State& state)
{
    BenchStudio& s = studio();
    ProductList list(*s.dm, s.dialogs, ProductList::Layout::ProductWindow);
    list.open();
    // The last generated code in this category is 050500, from i = 4994.
    list.selectCategory(QStringLiteral("05"));
    for (auto _ : state) {
        const int row = list.insertProduct();
        benchmark::DoNotOptimize(row);
        state.PauseTiming();
        // Taken out untimed so that each pass starts from the same last code; if the rows stayed,
        // the list would grow with every pass.
        list.rows().removeRows(row, 1); // the new row, never written
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProductInsertProposal)->Unit(benchmark::kMicrosecond);

} // namespace

QINGHE_BENCHMARK_MAIN()
