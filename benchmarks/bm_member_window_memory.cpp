// The member window on a large installation, resident memory measured: the
// process opens the installation QINGHE_BENCH_INSTALL (e.g. one made by
// `qinghe-setup --install DIR --demo-size large`), shows the member window
// in a work area, waits until every member is read and painted, and reports
// VmRSS before and after. One round: memory does not repeat.
#include "../tests/support/light_window_host.h"
#include "bench_support.h"
#include "masterdata/members.h"
#include "masterdata/ui/tbm_kh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <malloc.h>

namespace {

void BM_MemberWindowResident(benchmark::State& state)
{
    const QString folderPath = qEnvironmentVariable("QINGHE_BENCH_INSTALL");
    if (folderPath.isEmpty()) {
        state.SkipWithError("QINGHE_BENCH_INSTALL names no installation folder");
        return;
    }
    AppContext context{ProgramFolder(folderPath)};
    TDM_CS dm(context);
    dm.openConnection();
    LoginState login;
    login.employeeCode = QStringLiteral("000");
    login.employeeName = QStringLiteral("系统管理员");
    login.otherPermissions = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    login.loggedIn = true;
    dm.setLogin(login);
    testsupport::LightWindowHost host(dm);
    host.show();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const double before = residentBytes();
    double opened = 0, after = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto* window = new TBM_KH(dm, host);
        host.workArea()->addSubWindow(window)->showMaximized();
        Members* members = &window->members();
        while (members->rows().rowCount() == 0 || members->rows().isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        opened = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(opened);
        rows = members->rows().rowCount();
        after = residentBytes();
    }
    state.counters["rows"] = rows;
    state.counters["before_MB"] = before / 1e6;
    state.counters["resident_MB"] = after / 1e6;
    state.counters["window_MB"] = (after - before) / 1e6;
}
BENCHMARK(BM_MemberWindowResident)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
