#pragma once

// What the benchmarks share: a prepared installation in a temporary folder
// with the data module connected and the administrator logged in, and
// dialogs that nobody answers.

#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "setup/store_preparation.h"
#include "setup/ten_year_studio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <unistd.h>

/// Nobody at the screen: questions get `answer`, messages are kept in `last`.
class BenchDialogs : public UserDialogs
{
public:
    void message(const QString& text, const QString&, Icon) override { last = text; }
    void error(const QString& text) override { last = text; }
    Answer askQuestion(const Question&) override { return answer; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }

    Answer answer = Answer::No;
    QString last;
};

/// A prepared SQLite installation that `fill` adds its rows to (inside one
/// transaction), opened by the data module with the administrator logged in.
class BenchStudio
{
public:
    explicit BenchStudio(const std::function<void(Store&)>& fill)
    {
        const ProgramFolder folder(dir.path());
        QDir().mkpath(folder.dataFolder());
        {
            Store store;
            store.open(ConnectionSpec::sqlite(folder.defaultDataFile()), Store::OpenMode::Create);
            PreparationOptions options;
            options.adminPassword = QStringLiteral("bench");
            options.backupFolder = QStringLiteral("backup/");
            prepareStore(store, options);
            Transaction tx(store);
            fill(store);
            tx.commit();
        }
        context = std::make_unique<AppContext>(folder, dir.filePath(QStringLiteral("secret.key")));
        dm = std::make_unique<TDM_CS>(*context);
        dm->openConnection();
        LoginState login;
        login.employeeCode = QStringLiteral("000");
        login.employeeName = QStringLiteral("系统管理员");
        login.otherPermissions = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
        login.loggedIn = true;
        dm->setLogin(login);
    }

    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TDM_CS> dm;
    BenchDialogs dialogs;
};

/// The ten-year studio of `qinghe-setup --demo-size large` for BenchStudio
/// (or a PostgreSQL store of one's own): `BenchStudio s(&addBenchTenYearStudio);`.
/// QINGHE_BENCH_ORDERS makes it smaller for a quick try (members and products
/// shrink in proportion).
inline void addBenchTenYearStudio(Store& store)
{
    TenYearStudioSize size = TenYearStudioSize::large();
    bool ok = false;
    const int orders = qEnvironmentVariableIntValue("QINGHE_BENCH_ORDERS", &ok);
    if (ok && orders > 0 && orders < size.photoOrders) {
        size.members = std::max(100, int(qint64(size.members) * orders / size.photoOrders));
        size.products = std::max(50, int(qint64(size.products) * orders / size.photoOrders));
        size.photoOrders = orders;
    }
    addTenYearStudio(store, size, QDate::currentDate(), QStringLiteral("bench"));
}

/// The process's resident memory (VmRSS) in bytes.
inline double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

/// The benchmarks' main: the Qt classes under test need an application object.
#define QINGHE_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        benchmark::Initialize(&argc, argv);                                                        \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                    \
            return 1;                                                                              \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
