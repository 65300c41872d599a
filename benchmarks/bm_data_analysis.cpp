// How long the data analysis tool takes to run a query over 50,000 members
// and lay its rows out as padded text, over a generated SQLite store.
#include "bench_support.h"
#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "maintenance/data_analysis.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Codes run from 000001 to 050000, so the one_member query for 012345 finds a row only while this
// stays at 12345 or more.
constexpr int MemberCount = 50000;

BenchStudio& studio()
{
    // Built on the first call and kept for the rest of the run, so the benchmarks share one store.
    // runQuery calls this before its loop, which keeps generation out of the timings.
    static BenchStudio s([](Store& store) {
        QSqlQuery insert(store.database());
        insert.prepare(QStringLiteral("INSERT INTO BM_KH (BM, MC, KH, DH, DZ, RQ, ZJF, ZHYE) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        const QStringList names{"张伟", "王芳", "李娜", "赵敏", "刘静", "陈丽", "杨强", "黄磊"};
        for (int i = 1; i <= MemberCount; ++i) {
            // Zero padded to six digits: i = 12345 gives 012345, the code one_member asks for.
            insert.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            insert.addBindValue(names[i % names.size()]);
            insert.addBindValue(QStringLiteral("K%1").arg(100000 + i));
            insert.addBindValue(QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("青禾市文化路%1号").arg(i % 500));
            insert.addBindValue(QDate(2015, 1, 1).addDays(i % 3600));
            insert.addBindValue(i % 700);
            // Balances cycle from 0.0 to 899.9 in steps of 0.1; i = 12345 leaves 3345 and gives
            // 334.5.
            insert.addBindValue((i % 9000) / 10.0);
            if (!insert.exec())
                throw StoreError(QStringLiteral("generating members failed"));
        }
    });
    return s;
}

void runQuery(benchmark::State& state, const char* statement)
{
    BenchStudio& s = studio();
    DataAnalysis tool(*s.dm, s.dialogs);
    const QString text = QString::fromUtf8(statement);
    qsizetype length = 0;
    for (auto _ : state) {
        tool.clearOutput();
        // A run fails if it returns false or leaves a dialog text behind. SkipWithError does not
        // leave the loop body, so the length is still taken before the loop ends.
        if (!tool.run(text) || !s.dialogs.last.isEmpty())
            state.SkipWithError("the statement failed");
        length = tool.output().size();
    }
    state.counters["characters"] = double(length);
}
BENCHMARK_CAPTURE(runQuery, codes_and_names, "select BM, MC from BM_KH")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runQuery, every_column, "select * from BM_KH")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runQuery, one_member, "select * from BM_KH where BM = '012345'")
    ->Unit(benchmark::kMillisecond);
// Names no table, so it shows what a run costs without reading members.
BENCHMARK_CAPTURE(runQuery, expression, "12*3")->Unit(benchmark::kMillisecond);

} // namespace

QINGHE_BENCHMARK_MAIN()
