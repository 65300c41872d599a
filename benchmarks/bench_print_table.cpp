// The quick table print of a long list, as a stock list or query window
// hands it over: laying out the pages, and the whole way to a PDF.
#include "foundation/decimal.h"
#include "reports/engine/report_renderer.h"
#include "reports/print_table.h"

#include <QBuffer>
#include <QDate>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

// Builds the list both benchmarks print. Every value follows from the row index or is fixed here,
// the date included, so runs with the same row count lay out the same data.
ReportDataset stockList(int rows)
{
    ReportDataset d(
        QStringLiteral("BM_SP"),
        {{QStringLiteral("BM"), QStringLiteral("商品编码"), {}, true},
         {QStringLiteral("MC"), QStringLiteral("商品名称"), {}, true},
         {QStringLiteral("XH"), QStringLiteral("型号"), {}, true},
         {QStringLiteral("DW"), QStringLiteral("单位"), {}, true},
         {QStringLiteral("KCSL"), QStringLiteral("库存数量"), {}, true},
         {QStringLiteral("KCJE"), QStringLiteral("库存金额"), QStringLiteral("#0.00"), true},
         {QStringLiteral("LSJ"), QStringLiteral("零售价"), QStringLiteral("#0.00"), true},
         {QStringLiteral("RQ"), QStringLiteral("日期"), {}, true}});
    const QStringList names{QStringLiteral("水晶相册"), QStringLiteral("实木相框 24寸"),
                            QStringLiteral("婚纱照套系A"), QStringLiteral("证件照（六张）"),
                            QStringLiteral("放大照片 36寸 加厚覆膜")};
    // Row 0 gets code 000001, the first name, 8寸, quantity 0 and the date 2024-11-18. Names repeat
    // after 5 rows, sizes after 16, and dates go back at most 299 days, so row 300 has row 0's
    // date again.
    for (int i = 0; i < rows; ++i)
        d.addRow({QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                  names.at(i % names.size()), QStringLiteral("%1寸").arg(8 + i % 16),
                  QStringLiteral("张"), QVariant::fromValue(Decimal::fromInt(i % 97)),
                  QVariant::fromValue(Decimal::fromUnits(123456789LL + i * 1013)),
                  QVariant::fromValue(Decimal::fromUnits(880000 + i * 25)),
                  QDate(2024, 11, 18).addDays(-(i % 300))});
    return d;
}

TablePrintOptions options()
{
    TablePrintOptions o;
    o.title = QStringLiteral("库存明细表");
    o.landscape = true;
    o.paperSize = 9;
    return o;
}

void PrintTablePrepare(benchmark::State& state)
{
    // Building the list stays outside the loop, so its cost is not part of the measured time.
    const ReportDataset rows = stockList(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        const PreparedReport report = prepareTablePrint(options(), rows);
        pages = int(report.pages.size());
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}

void PrintTableToPdf(benchmark::State& state)
{
    const ReportDataset rows = stockList(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        // The layout is repeated within the measured loop, so this figure contains the one
        // PrintTablePrepare gives for 2000 rows.
        const PreparedReport report = prepareTablePrint(options(), rows);
        QByteArray pdf;
        // The PDF goes into memory, which keeps writing an output file out of the time. The array
        // is new in each round, so its size is that of one document.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        reportrender::writePdf(report, buffer);
        bytes = pdf.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pdf_bytes"] = double(bytes);
}

} // namespace

BENCHMARK(PrintTablePrepare)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintTableToPdf)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen here, so the variable has to be set before. Qt also takes its
    // own arguments out of argv before the benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
