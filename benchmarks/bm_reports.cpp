// The computed reports over the last year of a generated ten-year studio,
// beside the bare engine running the very statements they ran: libsqlite3
// (and libpq) stepping them on a connection of their own to the same data,
// every value read. Rounds alternate between the program and the bare
// engine; the counters are the medians (program_ms, bare_ms) and their
// ratio. Time is the program's.
//
// QINGHE_BENCH_ORDERS sets the studio's photo orders (200,000, with members
// and products in proportion); QINGHE_BENCH_PG
// (postgresql://user@host:port/dbname) adds the PostgreSQL figures, in a
// schema of their own that is dropped at the end. QINGHE_BENCH_KEEP keeps
// the SQLite studio's folder and the PostgreSQL schema.
#include "bench_support.h"
#include "bench_timing.h"
#include "foundation/settings.h"
#include "queries/cash_daily_report.h"
#include "queries/product_ranking.h"
#include "queries/profit_report.h"
#include "queries/sales_summary.h"
#include "setup/ten_year_studio.h"

#include <QSqlDriver>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using benchtiming::Clock;
using benchtiming::median;
using benchtiming::msSince;
using benchtiming::Rounds;

// The generated studio ends the day before this; the reports take its last
// year, or with QINGHE_BENCH_PERIOD=all its whole history.
const QDate Today(2026, 1, 1);

// Gives the length of the studio's history. An unset, non-numeric, zero or negative value all fall
// back to 10.
int studioYears()
{
    const int years = qEnvironmentVariableIntValue("QINGHE_BENCH_YEARS");
    return years > 0 ? years : 10;
}

// Built from Today, so it must stay below it: constants of one file are initialised in the order
// they stand. By default this gives 2025-01-01; with "all" and ten years, 2016-01-01.
const QDate From = qEnvironmentVariable("QINGHE_BENCH_PERIOD") == QLatin1String("all")
                       ? Today.addYears(-studioYears())
                       : Today.addYears(-1);
// Last day of the period, 2025-12-31, since Today itself has no generated data.
const QDate To = Today.addDays(-1);

// QINGHE_BENCH_YEARS=20: the twenty-year studio of `--demo-size twenty-years`.
TenYearStudioSize studioSize()
{
    // Only exactly 20 selects the twenty-year preset; other year counts keep the large one.
    TenYearStudioSize size =
        studioYears() == 20 ? TenYearStudioSize::twentyYears() : TenYearStudioSize::large();
    const int orders = qEnvironmentVariableIntValue("QINGHE_BENCH_ORDERS");
    if (orders > 0) {
        // Must be worked out before photoOrders is overwritten below. With a preset of 200,000
        // orders, asking for 50,000 gives 0.25, so members and products shrink to a quarter, but
        // not below 100 and 50.
        const double scale = double(orders) / size.photoOrders;
        size.members = qMax(100, int(size.members * scale));
        size.products = qMax(50, int(size.products * scale));
        size.photoOrders = orders;
    }
    return size;
}

// --- The bare engines --------------------------------------------------------------

class BareSqlite
{
public:
    explicit BareSqlite(const QString& file)
    {
        // Read-only, so the replay cannot change the data the program reads. This mode does not
        // create a missing file either, so the studio has to be generated first.
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~BareSqlite()
    {
        // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while one is
        // still unfinalized, and the connection would stay open.
        for (auto& [sql, stmt] : m_kept)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }

    // Every "?" of these statements is one of the two dates, in turn.
    int run(const QString& sql, const QByteArray& from, const QByteArray& to)
    {
        // A reference into the map, so preparing below fills the kept entry. Each text is prepared
        // on its first run only; later rounds pay just for binding and stepping.
        sqlite3_stmt*& stmt = m_kept[sql];
        if (!stmt)
            sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        // SQLite numbers parameters from 1 while i starts at 0: parameter 1 gets from, 2 gets to,
        // 3 gets from again. A statement whose dates come in another order would be measured over
        // the wrong period.
        for (int i = 0; i < sqlite3_bind_parameter_count(stmt); ++i) {
            const QByteArray& day = i % 2 ? to : from;
            // SQLITE_STATIC makes SQLite keep the pointer without copying, so both byte arrays
            // must outlive the stepping. Bindings survive the reset, but each run binds anew
            // before it steps.
            sqlite3_bind_text(stmt, i + 1, day.constData(), int(day.size()), SQLITE_STATIC);
        }
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Fetching each value makes SQLite decode it, as a real reader would. Whatever is not
            // text is read as a double, NULL coming out as 0.0.
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
            ++rows;
        }
        // Without the reset the kept statement could not be bound again on the next run.
        sqlite3_reset(stmt);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    // Owned here, keyed by the SQL text, and finalized in the destructor.
    std::map<QString, sqlite3_stmt*> m_kept;
};

// PostgreSQL counterpart of BareSqlite. It keeps no prepared statements: every run sends the text
// again, so parsing and planning count in each round.
class BarePg
{
public:
    explicit BarePg(const ConnectionSpec& spec)
    {
        // The studio's schema comes first on search_path, so the unqualified table names in the
        // recorded statements resolve to the generated tables.
        const QString info =
            QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 options='-c search_path=%5,public'")
                .arg(spec.host)
                .arg(spec.port)
                .arg(spec.user, spec.database, spec.schema);
        m_conn = PQconnectdb(info.toUtf8().constData());
    }
    ~BarePg() { PQfinish(m_conn); }

    // Rewrites the placeholders, then runs the statement with the two dates in turn, as BareSqlite
    // does.
    int run(const QString& sql, const QByteArray& from, const QByteArray& to)
    {
        // "?" or Qt's ":0", ":1" … as libpq wants them.
        QString text;
        int n = 0;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            // Placeholders are numbered by position, not by their own digits: "a >= ? AND a <= ?"
            // becomes "a >= $1 AND a <= $2", and ":0" becomes "$1". Asking for a digit after the
            // colon leaves a cast such as "::date" alone.
            if (sql[i] == u'?' || (sql[i] == u':' && i + 1 < sql.size() && sql[i + 1].isDigit())) {
                text += u'$' + QString::number(++n);
                // Swallows the rest of a name like ":10", whose digits would otherwise be appended
                // to the new number.
                while (i + 1 < sql.size() && sql[i + 1].isDigit())
                    ++i;
            } else {
                text += sql[i];
            }
        }
        // Holds pointers into the callers' byte arrays, which libpq reads as NUL-terminated text;
        // QByteArray supplies the terminator.
        std::vector<const char*> values;
        for (int i = 0; i < n; ++i)
            values.push_back(i % 2 ? to.constData() : from.constData());
        // With no parameter types given the server infers them from the context, and the final 0
        // asks for results as text. The whole result is in client memory when this returns.
        PGresult* r = PQexecParams(m_conn, text.toUtf8().constData(), n, nullptr, values.data(),
                                   nullptr, nullptr, 0);
        // Only a statement that returns a row set passes. Anything else ends the run, so a failed
        // statement cannot pass for a fast one.
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            qFatal("bare statement failed: %s", PQresultErrorMessage(r));
        const int rows = PQntuples(r);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < PQnfields(r); ++c)
                benchmark::DoNotOptimize(PQgetvalue(r, row, c));
        PQclear(r);
        return rows;
    }

private:
    PGconn* m_conn = nullptr;
};

// --- The studio ----------------------------------------------------------------------

class Studio
{
public:
    // Generates the data through a Store of its own, then opens the program's connection and a
    // bare one to it. On failure m_unavailable holds the reason and the connections stay null, so
    // callers must ask skip() or test m_unavailable first.
    explicit Studio(StoreEngine engine) : m_engine(engine)
    {
        const ProgramFolder folder(m_dir.path());
        QDir().mkpath(folder.dataFolder());
        // Kept to look at the plans afterwards (EXPLAIN QUERY PLAN).
        if (qEnvironmentVariableIsSet("QINGHE_BENCH_KEEP")) {
            m_dir.setAutoRemove(false);
            fprintf(stderr, "studio kept in %s\n", qPrintable(m_dir.path()));
        }
        m_context =
            std::make_unique<AppContext>(folder, m_dir.filePath(QStringLiteral("secret.key")));
        // The program's clock stands at the same day the generator is given below, whatever the
        // real date.
        m_context->clock.setFixed(Today);
        Store store;
        PreparationOptions options;
        options.adminPassword = QStringLiteral("bench");
        options.backupFolder = QStringLiteral("backup/");
        try {
            if (engine == StoreEngine::Sqlite) {
                m_file = folder.defaultDataFile();
                store.open(ConnectionSpec::sqlite(m_file), Store::OpenMode::Create);
            } else {
                const QString url = qEnvironmentVariable("QINGHE_BENCH_PG");
                QString error;
                const auto spec = ConnectionSpec::fromPostgresUrl(url, &error);
                // An empty URL gets its own message; otherwise the parser's error is reported.
                if (url.isEmpty() || !spec) {
                    m_unavailable =
                        url.isEmpty() ? QStringLiteral("QINGHE_BENCH_PG is not set") : error;
                    return;
                }
                Store admin;
                // Connects with the spec as given, because the benchmark's schema does not exist
                // yet.
                admin.open(*spec, Store::OpenMode::Create);
                // The process id keeps simultaneous runs apart; the DROP below clears a leftover
                // from an earlier process with the same id.
                m_schema = QStringLiteral("bench_reports_%1").arg(getpid());
                admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
                admin.exec(QStringLiteral("CREATE SCHEMA ") + m_schema);
                m_spec = *spec;
                m_spec.schema = m_schema;
                store.open(m_spec, Store::OpenMode::Create);
                // Points the program's settings at the new schema, and so has to happen before
                // openConnection(). The SQLite studio needs no such entry, as it lies at the
                // default data file.
                m_context->settings.setValue(keys::DbUsePath, QStringLiteral("T"));
                m_context->settings.setValue(keys::DbPath, m_spec.describe());
            }
            prepareStore(store, options);
            const auto start = Clock::now();
            const TenYearStudioCounts counts =
                addTenYearStudio(store, studioSize(), Today, QStringLiteral("bench"));
            // As a store settles after the bulk load: statistics, and on
            // PostgreSQL the visibility map that index-only scans read.
            store.exec(engine == StoreEngine::Postgresql ? QStringLiteral("VACUUM ANALYZE")
                                                         : QStringLiteral("ANALYZE"));
            // Goes to stderr, so results written to stdout stay free of it.
            fprintf(stderr, "%s studio: %lld photo orders, %lld lines, made in %.0f s\n",
                    engine == StoreEngine::Sqlite ? "SQLite" : "PostgreSQL", counts.photoOrders,
                    counts.photoOrderLines, msSince(start) / 1000);
            store.close();
        } catch (const StoreError& e) {
            m_unavailable = e.message();
            return;
        }
        m_dm = std::make_unique<TDM_CS>(*m_context);
        m_dm->openConnection();
        LoginState login;
        login.employeeCode = QStringLiteral("000");
        login.employeeName = QStringLiteral("系统管理员");
        login.otherPermissions = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
        login.loggedIn = true;
        m_dm->setLogin(login);
        // Exactly one of the two bare engines is made, and bare() chooses by which one is set.
        if (engine == StoreEngine::Sqlite)
            m_lite = std::make_unique<BareSqlite>(m_file);
        else
            m_pg = std::make_unique<BarePg>(m_spec);
    }

    ~Studio()
    {
        // The studio's PostgreSQL connections close before the schema is dropped; a lock still
        // held by one of them would leave DROP SCHEMA waiting.
        m_dm.reset();
        m_pg.reset();
        if (!m_schema.isEmpty() && !qEnvironmentVariableIsSet("QINGHE_BENCH_KEEP")) {
            // A failed drop is swallowed, since an exception leaving a destructor would terminate
            // the program.
            try {
                ConnectionSpec admin = m_spec;
                admin.schema.clear();
                Store store;
                store.open(admin, Store::OpenMode::Create);
                store.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
            } catch (const StoreError&) {
            }
        }
    }

    // Marks the benchmark as skipped and returns true when the studio could not be made; the
    // caller must then return without touching it.
    bool skip(benchmark::State& state) const
    {
        if (m_unavailable.isEmpty())
            return false;
        state.SkipWithError(m_unavailable.toUtf8().constData());
        return true;
    }

    // The statements `work` runs, as prepared (SQLite only).
    QStringList record(const std::function<void()>& work)
    {
        QStringList statements;
        // The variant holds a sqlite3*, so constData() points at that pointer and is dereferenced
        // once. Qt's driver has to use the same libsqlite3 as this program, because the handle is
        // passed to functions linked here.
        const QVariant handle = m_dm->store().database().driver()->handle();
        sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
        // Fires as a statement starts running, so one that runs three times is listed three times
        // and replayed as often. sqlite3_sql gives the text with its placeholders unexpanded,
        // which is what the bare engines bind again.
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* p, void*) {
                static_cast<QStringList*>(context)->append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p))));
                return 0;
            },
            &statements);
        work();
        // Detaches the callback before the local list goes away; later statements would otherwise
        // append to a dead object.
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        return statements;
    }

    // Replays the whole list once and returns the milliseconds. The two byte arrays live through
    // the loop because the engines bind them without copying.
    double bare(const QStringList& statements)
    {
        const QByteArray from = From.toString(Qt::ISODate).toUtf8();
        const QByteArray to = To.toString(Qt::ISODate).toUtf8();
        const auto start = Clock::now();
        for (const QString& sql : statements)
            if (m_lite)
                m_lite->run(sql, from, to);
            else
                m_pg->run(sql, from, to);
        return msSince(start);
    }

    StoreEngine m_engine;
    // Declared ahead of the context and the connections, hence destroyed after them: the folder is
    // removed only once nothing here has its files open.
    QTemporaryDir m_dir;
    // An empty m_unavailable means the studio is ready.
    QString m_file, m_schema, m_unavailable;
    ConnectionSpec m_spec;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TDM_CS> m_dm;
    std::unique_ptr<BareSqlite> m_lite;
    std::unique_ptr<BarePg> m_pg;
    BenchDialogs dialogs;
};

// Made when first needed, gone before the application object.
std::map<int, std::unique_ptr<Studio>>& studios()
{
    static std::map<int, std::unique_ptr<Studio>> all;
    return all;
}

Studio& studio(StoreEngine engine)
{
    // A studio that failed is kept too, so its reason is found once and not sought again by each
    // benchmark.
    auto& s = studios()[int(engine)];
    if (!s)
        s = std::make_unique<Studio>(engine);
    return *s;
}

StoreEngine engineOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? StoreEngine::Sqlite : StoreEngine::Postgresql;
}

// The statements of each report, as the SQLite studio ran them; the same
// texts run on PostgreSQL.
QStringList statementsOf(const char* name, const std::function<void(Studio&)>& work)
{
    // Keyed by report name, so each name must stand for one piece of work. The recording runs that
    // work once, outside the timed rounds. Running only the PostgreSQL figures still generates the
    // SQLite studio, as the texts come from it.
    static std::map<QString, QStringList> recorded;
    QStringList& list = recorded[QString::fromLatin1(name)];
    if (list.isEmpty()) {
        Studio& lite = studio(StoreEngine::Sqlite);
        if (lite.m_unavailable.isEmpty())
            list = lite.record([&] { work(lite); });
    }
    return list;
}

// Runs one report in alternating rounds. The statements are obtained before the loop, so neither
// recording nor generating a studio counts in the time.
void measure(benchmark::State& state, const char* name, const std::function<void(Studio&)>& work)
{
    const QStringList statements = statementsOf(name, work);
    Studio& s = studio(engineOf(state));
    if (s.skip(state))
        return;
    if (statements.isEmpty()) {
        state.SkipWithError("no statements recorded");
        return;
    }
    Rounds rounds;
    for (auto _ : state) {
        // Bare and program take turns within one iteration, so a slow spell of the machine tends
        // to touch both medians and not just one.
        rounds.bare.push_back(s.bare(statements));
        const auto start = Clock::now();
        work(s);
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        // Google Benchmark wants seconds: 25 ms is passed as 0.025. The bare round is left out of
        // this time.
        state.SetIterationTime(ms / 1000);
    }
    state.counters["statements"] = double(statements.size());
    rounds.report(state);
}

void BM_ProfitReport(benchmark::State& state)
{
    measure(state, "profit", [](Studio& s) {
        ProfitReport report(*s.m_dm, s.dialogs);
        // A report that fails would yield a meaningless time, so the run stops. The report object
        // is built anew in each round and its construction is timed.
        if (!report.compute(From, To))
            std::abort();
        benchmark::DoNotOptimize(report.figures().total);
    });
}

void BM_CashDailyReport(benchmark::State& state)
{
    measure(state, "cash", [](Studio& s) {
        CashDailyReport report(*s.m_dm, s.dialogs);
        if (!report.compute(From, To))
            std::abort();
        benchmark::DoNotOptimize(report.figures().totalIncome);
    });
}

void BM_ProductRanking(benchmark::State& state)
{
    measure(state, "ranking", [](Studio& s) {
        ProductRanking ranking(*s.m_dm, s.dialogs);
        if (!ranking.query(From, To))
            std::abort();
        // Ranking happens after the query and inside the timed work, so the ratio includes it
        // while the bare side only reads rows.
        ranking.rankBy(ProductRanking::Measure::Amount);
        benchmark::DoNotOptimize(ranking.rows().rowCount());
    });
}

void BM_PerformanceSummary(benchmark::State& state)
{
    measure(state, "summary", [](Studio& s) {
        SalesSummary summary(*s.m_dm, s.dialogs);
        summary.setGrouping(QStringLiteral("接单人"));
        if (!summary.query(From, To))
            std::abort();
        benchmark::DoNotOptimize(summary.bars().size());
    });
}

} // namespace

// Arg 0 is SQLite and 1 PostgreSQL, as engineOf() reads them. The fixed 15 iterations are 15
// rounds, and UseManualTime makes the time set in measure() the reported one.
#define REPORT_BENCHMARK(name)                                                                     \
    BENCHMARK(name)->ArgName("pg")->Arg(0)->Arg(1)->Iterations(15)->UseManualTime()->Unit(         \
        benchmark::kMillisecond)

REPORT_BENCHMARK(BM_ProfitReport);
REPORT_BENCHMARK(BM_CashDailyReport);
REPORT_BENCHMARK(BM_ProductRanking);
REPORT_BENCHMARK(BM_PerformanceSummary);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Leaves on a mistyped option before any studio is generated.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The map is a function static and would otherwise be destroyed after main returns, when app
    // no longer exists. The studios close Qt database connections, so they have to go here.
    studios().clear();
    return 0;
}
