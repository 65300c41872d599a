// How long the ten-year studio takes to generate into a prepared SQLite
// installation (QINGHE_BENCH_ORDERS for a smaller one), and its size.
#include "bench_support.h"

#include <QFileInfo>

namespace {

void BM_GenerateTenYearStudio(benchmark::State& state)
{
    for (auto _ : state) {
        BenchStudio studio(&addBenchTenYearStudio);
        state.PauseTiming();
        const ProgramFolder folder(studio.dir.path());
        state.counters["orders"] = double(
            studio.dm->store().scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_ZB")).toLongLong());
        // The write-ahead log may still hold part of it.
        const QString file = folder.defaultDataFile();
        state.counters["MB"] =
            double(QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size()) / 1e6;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateTenYearStudio)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

QINGHE_BENCHMARK_MAIN()
