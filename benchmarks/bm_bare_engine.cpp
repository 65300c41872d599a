// The foundation's figures beside the bare engine doing the same work in
// the same run: libsqlite3 and libpq stepping the same statements on their
// own connection to the same data. Rounds alternate between the program and
// the bare engine; the counters are the medians (program_ms, bare_ms) and
// their ratio. Time is the program's.
//
// QINGHE_BENCH_MEMBERS sets the member count (50,000); QINGHE_BENCH_PG
// (postgresql://user@host:port/dbname) adds the PostgreSQL figures, in a
// schema of their own that is dropped at the end.
#include "bench_support.h"
#include "bench_timing.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/settings.h"
#include "foundation/ui/data_grid.h"
#include "masterdata/members.h"
#include "photoorders/photo_order.h"
#include "photoorders/photo_order_stages.h"
#include "purchasing/purchase_documents.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <libpq-fe.h>
#include <malloc.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using benchtiming::Clock;
using benchtiming::median;
using benchtiming::msSince;
using benchtiming::Rounds;

// An unset, unreadable, zero or negative value gives 50,000. The variable is read again at each
// call, and the list benchmarks compare their row counts with the result, so it must not change
// during a run.
int memberCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QINGHE_BENCH_MEMBERS", &ok);
    return ok && n > 0 ? n : 50000;
}

// Takes the fields from the same column list the model is built with, so the bare engine reads the
// columns the program shows. The one placeholder is the member code to leave out.
QString memberSql()
{
    QStringList fields;
    for (const GridColumn& c : Members::columns({}))
        fields << c.field;
    return QStringLiteral("SELECT %1 FROM BM_KH WHERE BM <> ? ORDER BY BM")
        .arg(fields.join(QStringLiteral(", ")));
}

// Members with names, phones, cards, pinyin initials, levels, dates and
// balances, many rows per statement.
void fillMembers(Store& store, int count)
{
    // Surnames and their initials are parallel lists, as are the given names below: one index
    // picks from both. A name added to one list needs its initial at the same place in the other.
    const QStringList surnames{"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    const QStringList surnameInitials{"Z", "W", "L", "Z", "L", "C", "Y", "H", "Z", "W"};
    const QStringList given{"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳", "勇", "军"};
    const QStringList givenInitials{"W", "F", "N", "M", "J", "L", "Q", "L", "Y", "Y", "Y", "J"};
    const QStringList levels{"普通会员", "银卡", "金卡", "钻石卡"};
    // The fixed seed gives the SQLite and the PostgreSQL installation the same members for the
    // same count. One more draw in the loop would shift the random values that follow it.
    QRandomGenerator random(20241118);
    Transaction tx(store);
    // The levels get the codes 01 to 04 and the pairs 0/1000, 1000/2000, 2000/3000 and, for the
    // last, 3000/0 in QJF and ZJF.
    for (int i = 0; i < levels.size(); ++i)
        store.execute(
            QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("0%1").arg(i + 1), levels[i], 1, i * 1000,
             i == 3 ? 0 : (i + 1) * 1000});
    const QString columns = QStringLiteral(
        "BM, MC, KH, XB, DH, QTDH, DZ, JB, RQ, JP, JG, ZK, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK, TSJ");
    // The 19 marks stand for the 19 columns above and the 19 values appended per member. A new
    // column has to be added in all three places.
    const QString marks =
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // 50 members of 19 values make 950 parameters, which stays below the limit of 999 that older
    // SQLite libraries have by default.
    constexpr int perStatement = 50;
    QVariantList values;
    int inStatement = 0;
    // Joins one group of marks per waiting member, so the last, shorter block gets a statement of
    // its own length. When nothing waits, as after the loop for a count divisible by 50, it
    // returns, because VALUES without a group would be a syntax error.
    auto flush = [&] {
        if (inStatement == 0)
            return;
        store.execute(QStringLiteral("INSERT INTO BM_KH (%1) VALUES %2")
                          .arg(columns, QStringList(inStatement, marks).join(u',')),
                      values);
        values.clear();
        inStatement = 0;
    };
    for (int i = 1; i <= count; ++i) {
        const int s = int(random.bounded(surnames.size()));
        const int g1 = int(random.bounded(given.size()));
        const int g2 = int(random.bounded(given.size()));
        // Points run from 0 to 4999, so the division by 1250 further down gives an index from 0 to
        // 3 into the four levels: 3000 points give 2, the third level.
        const qint64 points = random.bounded(5000);
        // Padding to six digits makes the text order of BM the numeric order up to 999,999. Member
        // 2 becomes 000002, the one storedPhotoOrder picks. No code made here equals "999", so the
        // member list has to return exactly `count` rows.
        values << QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))
               << QString(surnames[s] + given[g1] + given[g2])
               << QStringLiteral("K%1").arg(100000 + i)
               << (i % 3 ? QStringLiteral("女") : QStringLiteral("男"))
               << QStringLiteral("13%1").arg(random.bounded(100000000, 999999999))
               << (i % 7 ? QVariant(QMetaType::fromType<QString>())
                         : QVariant(QStringLiteral("0571-%1").arg(80000000 + i)))
               << QStringLiteral("青禾市文化路%1号").arg(i % 500) << levels[int(points / 1250)]
               << QDate(2015, 1, 1).addDays(i % 3600)
               << QString(surnameInitials[s] + givenInitials[g1] + givenInitials[g2])
               << QStringLiteral("原价") << 1 << qlonglong(points) << 0 << qlonglong(points)
               << dbValue(Decimal::fromInt(points * 10))
               << dbValue(Decimal::fromUnits(random.bounded(50000) * 100)) << 0 << true;
        // 120 members are written as 50, 50 and, by the flush after the loop, 20.
        if (++inStatement == perStatement)
            flush();
    }
    flush();
    tx.commit();
}

// The code is the two-digit group i % 20 followed by i in five digits: product 2345 becomes
// 0502345 with the initials SP2345H, which the quick-select benchmark types.
void fillProducts(Store& store, int count)
{
    Transaction tx(store);
    // The stock amount is the quantity times the cost price, so the figures agree from the start:
    // product 100 has quantity 2, cost 20 and amount 40.
    for (int i = 1; i <= count; ++i)
        store.execute(
            QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LB, JJ, LSJ, KCSL, KCJE, CBJJ, SLHS) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("%1%2")
                 .arg(i % 20, 2, 10, QLatin1Char('0'))
                 .arg(i, 5, 10, QLatin1Char('0')),
             QStringLiteral("商品%1号").arg(i), QStringLiteral("SP%1H").arg(i),
             QStringLiteral("%1").arg(i % 20, 2, 10, QLatin1Char('0')), 10 + i % 90, 20 + i % 180,
             i % 7, (i % 7) * (10 + i % 90), 10 + i % 90, true});
    tx.commit();
}

// --- The bare engines --------------------------------------------------------------

// Touches every value of the current row as a plain program would.
size_t touchSqliteRow(sqlite3_stmt* stmt)
{
    size_t bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        // The switch goes by the type of the stored value, not the declared column type. Numbers
        // count 8 bytes, texts their length and NULL nothing, so an integer, a 6-byte text and a
        // NULL make 14.
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
            bytes += 8;
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
            bytes += 8;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            // The text is asked for before its length: this call turns the value into UTF-8 where
            // needed, and sqlite3_column_bytes then gives the length of that form.
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            bytes += size_t(sqlite3_column_bytes(stmt, c));
            break;
        default:
            break;
        }
    }
    return bytes;
}

// A plain connection to the file the program also has open. It owns its prepared statements, keeps
// them by their text and finalizes them when it goes.
class BareSqlite
{
public:
    explicit BareSqlite(const QString& file)
    {
        // Without the create flag the file has to exist already, which is why Studio makes this
        // connection after preparing and filling the store.
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // The program's connection writes to the same file, so a lock it holds is waited for up to
        // 5 seconds instead of failing at once.
        sqlite3_busy_timeout(m_db, 5000);
        // The checkpoint in EmptyWal has a log to empty only in this journal mode.
        exec("PRAGMA journal_mode = WAL");
        // This setting belongs to the connection, not the file. With it each commit replayed here
        // waits for the log to reach the disk.
        exec("PRAGMA synchronous = FULL");
    }
    ~BareSqlite()
    {
        // sqlite3_close refuses to close a connection that still has unfinalized statements, so
        // they go first.
        for (auto& [sql, stmt] : m_kept)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }

    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    // Steps at most `limit` rows of a statement with text parameters; the
    // UTF-8 bytes of the values read go to `bytes`.
    int step(const QString& sql, const QList<QByteArray>& params, int limit = -1,
             size_t* bytes = nullptr)
    {
        sqlite3_stmt* stmt = kept(sql);
        // SQLite numbers parameters from 1. SQLITE_STATIC makes it use the caller's bytes without
        // copying them, which works because `params` outlives the stepping and the bindings are
        // cleared before returning.
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, i + 1, params[i].constData(), int(params[i].size()),
                              SQLITE_STATIC);
        int rows = 0;
        size_t total = 0;
        // The limit is tested before stepping, so a limit of 300 does not make the engine look for
        // row 301. A negative limit reads to the end.
        while ((limit < 0 || rows < limit) && sqlite3_step(stmt) == SQLITE_ROW) {
            total += touchSqliteRow(stmt);
            ++rows;
        }
        // A statement stopped midway would keep its read transaction open, and the log could then
        // not be truncated before a timed write.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (bytes)
            *bytes = total;
        return rows;
    }

    sqlite3_stmt* kept(const QString& sql)
    {
        // The lookup adds a null entry for a new text, and the reference lets the prepare call
        // fill it in place. The first use of a text is therefore compiled on the caller's clock,
        // which the median over several rounds evens out.
        auto& stmt = m_kept[sql];
        if (!stmt)
            sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        return stmt;
    }

private:
    sqlite3* m_db = nullptr;
    std::map<QString, sqlite3_stmt*> m_kept;
};

class BarePg
{
public:
    explicit BarePg(const ConnectionSpec& spec)
    {
        // The search path names the benchmark's schema first, so unqualified table names find its
        // tables, and public second, where the citext extension is created.
        const QString info =
            QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 options='-c search_path=%5,public'")
                .arg(spec.host)
                .arg(spec.port)
                .arg(spec.user, spec.database, spec.schema);
        m_conn = PQconnectdb(info.toUtf8().constData());
    }
    ~BarePg() { PQfinish(m_conn); }
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }

    // The whole result at once, every value touched.
    int stepAll(const QByteArray& sql, const QList<QByteArray>& params)
    {
        // The vector holds pointers into `params`, not copies. They have to stay valid until the
        // call below returns.
        std::vector<const char*> values;
        for (const QByteArray& p : params)
            values.push_back(p.constData());
        // No parameter types are given, so the server infers them from the statement. The final 0
        // asks for text results, and the call returns once the complete result has reached the
        // client.
        PGresult* r = PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        const int rows = PQntuples(r);
        const int columns = PQnfields(r);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < columns; ++c) {
                benchmark::DoNotOptimize(PQgetvalue(r, row, c));
                benchmark::DoNotOptimize(PQgetlength(r, row, c));
            }
        PQclear(r);
        return rows;
    }

    // The first rows as a list reads them (see benchtiming::cursorFirstRows).
    double firstRows(const QByteArray& sql, const QList<QByteArray>& params, int limit)
    {
        std::vector<const char*> values;
        for (const QByteArray& p : params)
            values.push_back(p.constData());
        return benchtiming::cursorFirstRows(m_conn, sql, values, limit);
    }

private:
    PGconn* m_conn = nullptr;
};

// "?" placeholders as libpq wants them.
QByteArray numbered(const QString& sql)
{
    QString out;
    int n = 0;
    // "BM <> ? AND MC = ?" becomes "BM <> $1 AND MC = $2". Quotes are not looked at, so a
    // statement passed here must not have a question mark inside a literal.
    for (const QChar c : sql)
        out += c == u'?' ? u'$' + QString::number(++n) : QString(c);
    return out.toUtf8();
}

// --- Installations on both engines ------------------------------------------------------

// The member count that asks for the ten-year studio instead of members alone.
constexpr int TenYearStudio = -1;

// One filled installation with the program's data module and a bare connection to the same data.
// Where PostgreSQL cannot be used, the constructor stops early with the reason in m_unavailable
// and leaves the data module and both bare connections null, so a benchmark that may run there has
// to ask skip() first.
class Studio
{
public:
    Studio(StoreEngine engine, int members, int products) : m_engine(engine)
    {
        const ProgramFolder folder(m_dir.path());
        QDir().mkpath(folder.dataFolder());
        m_context =
            std::make_unique<AppContext>(folder, m_dir.filePath(QStringLiteral("secret.key")));
        PreparationOptions options;
        options.adminPassword = QStringLiteral("bench");
        options.backupFolder = QStringLiteral("backup/");
        Store store;
        if (engine == StoreEngine::Sqlite) {
            m_file = folder.defaultDataFile();
            store.open(ConnectionSpec::sqlite(m_file), Store::OpenMode::Create);
        } else {
            QString why;
            auto spec =
                ConnectionSpec::fromPostgresUrl(qEnvironmentVariable("QINGHE_BENCH_PG"), &why);
            // Without a usable address the PostgreSQL figures are skipped with this reason, and
            // the SQLite ones still run.
            if (!spec) {
                m_unavailable = QStringLiteral("QINGHE_BENCH_PG is not set or not usable");
                return;
            }
            try {
                Store admin;
                admin.open(*spec, Store::OpenMode::Create);
                // The inner try keeps a refused extension, as for a role without the right to
                // create one, from marking the whole installation as unavailable.
                try {
                    admin.exec(
                        QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"));
                } catch (const StoreError&) {
                }
                // The process id keeps simultaneous runs apart, and the member count keeps studios
                // of different size apart within one run: process 4711 with 50,000 members uses
                // bench_4711_50000.
                m_schema = QStringLiteral("bench_%1_%2").arg(getpid()).arg(members);
                // Process ids come round again, so a schema left behind by an interrupted run
                // could have this name. Creating it would then fail.
                admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
                admin.exec(QStringLiteral("CREATE SCHEMA ") + m_schema);
                m_spec = *spec;
                m_spec.schema = m_schema;
                store.open(m_spec, Store::OpenMode::Create);
            } catch (const StoreError& e) {
                m_unavailable = e.message();
                return;
            }
            // The connection goes into the settings before the data module is made and opened
            // further down. The SQLite branch writes none, as its store is the folder's default
            // data file.
            m_context->settings.setValue(keys::DbUsePath, QStringLiteral("T"));
            m_context->settings.setValue(keys::DbPath, m_spec.describe());
        }
        prepareStore(store, options);
        // The ten-year studio brings its own members and products, so `products` has no effect in
        // this branch.
        if (members == TenYearStudio) {
            Transaction tx(store);
            addBenchTenYearStudio(store);
            tx.commit();
        } else {
            fillMembers(store, members);
            if (products > 0)
                fillProducts(store, products);
        }
        // Freshly filled tables have no planner statistics until they are analysed. Doing it here
        // keeps the query plans from changing when the server's own analysis comes by during the
        // rounds.
        if (engine == StoreEngine::Postgresql)
            store.exec(QStringLiteral("ANALYZE"));
        // The filling connection is closed before the program and the bare engine open theirs, so
        // the measurements run beside no third connection of this process.
        store.close();

        m_dm = std::make_unique<TDM_CS>(*m_context);
        m_dm->openConnection();
        LoginState login;
        login.employeeCode = QStringLiteral("000");
        login.employeeName = QStringLiteral("系统管理员");
        login.otherPermissions = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
        login.loggedIn = true;
        m_dm->setLogin(login);
        // Exactly one of the two bare connections is made. bareAllRows and bareFirstRows tell the
        // engine by which pointer is set.
        if (engine == StoreEngine::Sqlite)
            m_lite = std::make_unique<BareSqlite>(m_file);
        else
            m_pg = std::make_unique<BarePg>(m_spec);
    }

    ~Studio()
    {
        // Both connections close before the schema is dropped, since a lock still held by one of
        // them would make the drop wait.
        m_dm.reset();
        m_pg.reset();
        if (!m_schema.isEmpty()) {
            // An exception leaving a destructor would end the program, so a failed drop is let go.
            try {
                ConnectionSpec admin = m_spec;
                // The dropping connection is not tied to the schema it removes.
                admin.schema.clear();
                Store store;
                store.open(admin, Store::OpenMode::Create);
                store.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
            } catch (const StoreError&) {
            }
        }
    }

    bool skip(benchmark::State& state) const
    {
        if (m_unavailable.isEmpty())
            return false;
        state.SkipWithError(m_unavailable.toUtf8().constData());
        return true;
    }

    StoreEngine m_engine;
    // Declared before the connections and so destroyed after them: the folder is deleted once the
    // database files in it are closed.
    QTemporaryDir m_dir;
    QString m_file, m_schema, m_unavailable;
    ConnectionSpec m_spec;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TDM_CS> m_dm;
    std::unique_ptr<BareSqlite> m_lite;
    std::unique_ptr<BarePg> m_pg;
    BenchDialogs dialogs;
};

// Made when first needed, gone before the application object.
std::map<std::tuple<int, int, int>, std::unique_ptr<Studio>>& studios()
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Studio>> all;
    return all;
}

// Benchmarks that ask for the same engine and counts share one installation, so rows one of them
// adds or changes are there for the next. An unavailable installation is kept as well, and its
// setup is not tried again.
Studio& studio(StoreEngine engine, int members = memberCount(), int products = 0)
{
    auto& s = studios()[{int(engine), members, products}];
    if (!s)
        s = std::make_unique<Studio>(engine, members, products);
    return *s;
}

// Reads the first argument, so it suits benchmarks whose first argument is "pg". The shooting
// approval has "ten_years" there and reads its engine from the second.
StoreEngine engineOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? StoreEngine::Sqlite : StoreEngine::Postgresql;
}

// The same SELECT stepped to its end by the bare engine.
double bareAllRows(Studio& s, const QString& sql, const QList<QByteArray>& params)
{
    const auto start = Clock::now();
    if (s.m_lite)
        s.m_lite->step(sql, params);
    else
        s.m_pg->stepAll(numbered(sql), params);
    return msSince(start);
}

double bareFirstRows(Studio& s, const QString& sql, const QList<QByteArray>& params, int rows)
{
    // On PostgreSQL the clock runs inside cursorFirstRows, which stops it before closing the
    // cursor. On SQLite the time below includes resetting the statement.
    if (s.m_pg)
        return s.m_pg->firstRows(numbered(sql), params, rows);
    const auto start = Clock::now();
    s.m_lite->step(sql, params, rows);
    return msSince(start);
}

// Keeps the event loop running in slices of about 5 ms until the condition holds. There is no time
// limit, so the condition must be one that the processed events bring about.
void spinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// --- The figures ------------------------------------------------------------------------

// Every member read into the list model.
void BM_MemberListAllRows(benchmark::State& state)
{
    Studio& s = studio(engineOf(state));
    if (s.skip(state))
        return;
    const QString sql = memberSql();
    Rounds rounds;
    for (auto _ : state) {
        rounds.bare.push_back(bareAllRows(s, sql, {"999"}));
        // The model is new in each round and built before the clock starts, so loading begins
        // empty and construction is not counted.
        RowTableModel model(s.m_dm->store(), Members::columns({}));
        const auto start = Clock::now();
        model.load(sql, {Members::WalkInCode});
        model.fetchAll();
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        // The library wants seconds, hence the division: 250 ms are passed as 0.25. The bare
        // engine's share of the round stays out of this time and appears in the counters alone.
        state.SetIterationTime(ms / 1000);
        // fillMembers gives no member the code that is left out, so fewer rows than memberCount()
        // would mean the time covers a partial read.
        if (model.rowCount() != memberCount())
            state.SkipWithError("not every member was read");
    }
    rounds.report(state);
}
BENCHMARK(BM_MemberListAllRows)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The member window's list in a visible grid, from opening to the last
// row painted, the counts included.
void BM_MemberWindowVisible(benchmark::State& state)
{
    Studio& s = studio(engineOf(state));
    if (s.skip(state))
        return;
    const QString sql = memberSql();
    Rounds rounds;
    double resident = 0;
    int paints = 0;
    for (auto _ : state) {
        rounds.bare.push_back(bareAllRows(s, sql, {"999"}));
        auto members = std::make_unique<Members>(*s.m_dm, s.dialogs);
        // Declared after `members` and so destroyed before it: the grid goes while the model it is
        // bound to still exists.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new DataGrid(&window);
        grid->bind(&members->shown());
        layout->addWidget(grid);
        window.resize(1400, 900);
        window.show();
        // Showing and first painting the empty window is done before the clock starts, so the time
        // covers the list and not the creation of the window.
        QCoreApplication::processEvents();
        bool counted = false;
        // Connected before open(), so the signal is also caught if it comes during that call.
        QObject::connect(members.get(), &Members::countsChanged, [&] { counted = true; });
        int inserted = 0;
        QObject::connect(&members->shown(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
        const auto start = Clock::now();
        members->open();
        // The counts and the last rows may finish in either order, so both are waited for.
        spinUntil([&] { return counted && !members->rows().isLoading(); });
        // The last rows may have left a repaint in the event queue. This pass handles it while the
        // clock still runs.
        QCoreApplication::processEvents();
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // Read while the window and its rows still exist. Like the number of row insertions, the
        // figure reported is that of the last round.
        resident = residentBytes();
        paints = inserted;
        if (members->rows().rowCount() != memberCount())
            state.SkipWithError("not every member was read");
    }
    rounds.report(state);
    state.counters["resident_MB"] = resident / 1e6;
    state.counters["announcements"] = paints;
}
BENCHMARK(BM_MemberWindowVisible)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Resident memory the member window's rows take, per member, beside the
// UTF-8 bytes of the values the engine gives for that member.
void BM_MemberRowMemory(benchmark::State& state)
{
    Studio& s = studio(engineOf(state));
    if (s.skip(state))
        return;
    const QString sql = memberSql();
    double perRow = 0;
    size_t dataBytes = 0;
    for (auto _ : state) {
        // The byte count comes from SQLite alone. PostgreSQL leaves it at 0, and the data size and
        // ratio are then not reported. Reading ahead of the first memory figure also keeps the
        // growth of the bare connection's page cache out of the difference.
        if (s.m_lite)
            s.m_lite->step(sql, {"999"}, -1, &dataBytes);
        else
            dataBytes = 0;
        // Gives freed heap pages back to the system. Otherwise the rows could move into memory
        // that already counts as resident, and the difference would come out too small.
        malloc_trim(0);
        const double before = residentBytes();
        auto members = std::make_unique<Members>(*s.m_dm, s.dialogs);
        members->open();
        members->rows().fetchAll();
        // Trimmed again, so that temporary memory freed during loading is not charged to the rows.
        malloc_trim(0);
        perRow = (residentBytes() - before) / members->rows().rowCount();
        // Not a duration: the bytes per row are passed off as millionths of a second to appear in
        // the time column. Growth of 60 MB over 50,000 members is 1,200 bytes a row, shown as
        // 1,200,000 ns.
        state.SetIterationTime(perRow / 1e6);
    }
    state.counters["bytes_per_row"] = perRow;
    if (dataBytes > 0) {
        state.counters["data_bytes_per_row"] = double(dataBytes) / memberCount();
        state.counters["ratio"] = perRow / (double(dataBytes) / memberCount());
    }
}
BENCHMARK(BM_MemberRowMemory)->ArgName("pg")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime();

// The first keystroke in "过滤：" right after the list was read, beside the
// engine looking for the same text in the same six columns.
void BM_FirstKeystrokeAfterLoading(benchmark::State& state)
{
    Studio& s = studio(StoreEngine::Sqlite);
    const QString sql = memberSql();
    QStringList likes;
    for (const QString& f : Members::filterFields())
        likes << f + QStringLiteral(" LIKE ?");
    const QString filterSql = QStringLiteral("SELECT BM FROM BM_KH WHERE BM <> ? AND (%1)")
                                  .arg(likes.join(QStringLiteral(" OR ")));
    // The left-out code comes first, then one pattern for each filter field. With a seventh field
    // its parameter would stay unbound, which is NULL, and that condition would match nothing.
    const QList<QByteArray> params{"999", "%z%", "%z%", "%z%", "%z%", "%z%", "%z%"};
    Rounds rounds;
    std::vector<double> later;
    for (auto _ : state) {
        // A list has its first keystroke once, so each round loads a new one. Fetching all rows
        // beforehand keeps reading from the store out of the keystroke's time.
        auto members = std::make_unique<Members>(*s.m_dm, s.dialogs);
        members->open();
        members->rows().fetchAll();
        const auto bareStart = Clock::now();
        s.m_lite->step(filterSql, params);
        rounds.bare.push_back(msSince(bareStart));
        auto start = Clock::now();
        members->setFilterText(QStringLiteral("z"));
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // The second keystroke narrows "z" to "zw" on the same list. It goes into a counter of its
        // own and not into the iteration time.
        start = Clock::now();
        members->setFilterText(QStringLiteral("zw"));
        later.push_back(msSince(start));
        benchmark::DoNotOptimize(members->shown().rowCount());
    }
    rounds.report(state);
    state.counters["later_keystroke_ms"] = median(later);
}
BENCHMARK(BM_FirstKeystrokeAfterLoading)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What the member window does before its first screen, beside the engine
// giving the same first rows; the level count's bare cost for orientation.
void BM_MemberWindowFirstScreen(benchmark::State& state)
{
    // An argument of 0 stands for the usual member count. 200,000 asks for a separate, larger
    // installation, which is filled on first use.
    const int members = state.range(1) > 0 ? int(state.range(1)) : memberCount();
    Studio& s = studio(engineOf(state), members);
    if (s.skip(state))
        return;
    const QString sql = memberSql();
    const QString levelSql = QStringLiteral(
        "SELECT COALESCE(JB, ''), COUNT(*) FROM BM_KH GROUP BY COALESCE(JB, '') ORDER BY 1");
    Rounds rounds;
    std::vector<double> levels, whole;
    for (auto _ : state) {
        rounds.bare.push_back(bareFirstRows(s, sql, {"999"}, 300));
        levels.push_back(bareAllRows(s, levelSql, {}));
        whole.push_back(bareAllRows(s, sql, {"999"}));
        auto window = std::make_unique<Members>(*s.m_dm, s.dialogs);
        // Just open() is timed, and no events are processed afterwards, so work the window leaves
        // to the event loop is not included. The row check below makes sure that the first rows
        // are there when open() returns.
        const auto start = Clock::now();
        window->open();
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        state.SetIterationTime(ms / 1000);
        if (window->rows().rowCount() == 0)
            state.SkipWithError("no first screen");
    }
    rounds.report(state);
    // These two are for comparison and do not enter the ratio, which sets open() against the first
    // 300 rows.
    state.counters["bare_level_count_ms"] = median(levels);
    state.counters["bare_whole_result_ms"] = median(whole);
}
BENCHMARK(BM_MemberWindowFirstScreen)
    ->ArgNames({"pg", "members"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 200000})
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- Writing: the statements a document runs, replayed prepared once -----------------

struct Statement
{
    QString sql;         ///< as prepared, with "?"
    QVariantList values; ///< as bound
};

// Reads the bound values back out of SQLite's expanded text of a statement:
// the texts are alike but where the parameters stand.
QVariantList valuesOf(const char* sql, const char* expanded)
{
    // Walks both texts side by side and stops to take a value wherever the first has a parameter.
    // "VALUES (?, ?)" beside "VALUES ('it''s', 12)" gives the text it's and the integer 12.
    QVariantList values;
    const char* a = sql;
    const char* b = expanded;
    char quote = 0;
    while (*a && *b) {
        // Inside quotes a question mark or colon is plain text and the same on both sides. A
        // doubled quote closes and at once reopens the literal, which comes to the same.
        if (quote) {
            if (*a == quote)
                quote = 0;
            ++a, ++b;
            continue;
        }
        if (*a == '\'' || *a == '"') {
            quote = *a;
            ++a, ++b;
            continue;
        }
        // A parameter: "?", "?1", or a name (":0", as Qt's driver writes them).
        const bool named =
            (*a == ':' || *a == '@' || *a == '$') && (std::isalnum(uchar(a[1])) || a[1] == '_');
        if (*a != '?' && !named) {
            ++a, ++b;
            continue;
        }
        // Steps over the parameter's mark and then its number or name. From here the two positions
        // differ, until the value has been read from the other text.
        ++a;
        while (std::isalnum(uchar(*a)) || *a == '_')
            ++a;
        if (qstrncmp(b, "NULL", 4) == 0) {
            values << QVariant();
            b += 4;
        } else if (*b == '\'') {
            QByteArray text;
            // Reads up to the closing quote and turns each doubled quote back into one.
            for (++b; *b; ++b) {
                if (*b == '\'' && b[1] == '\'') {
                    text += '\'';
                    ++b;
                } else if (*b == '\'') {
                    ++b;
                    break;
                } else {
                    text += *b;
                }
            }
            values << QString::fromUtf8(text);
        } else {
            const char* start = b;
            while (*b && (std::isdigit(uchar(*b)) || *b == '-' || *b == '+' || *b == '.' ||
                          *b == 'e' || *b == 'E'))
                ++b;
            const QByteArray number(start, int(b - start));
            // SQLite writes real numbers with a decimal point, so 100.0 comes back as a double and
            // 100 as an integer. replay chooses its bind call by this type.
            if (number.contains('.') || number.contains('e') || number.contains('E'))
                values << number.toDouble();
            else
                values << number.toLongLong();
        }
    }
    return values;
}

// SQLite calls this as a statement starts: `p` is the statement, `x` its text and `context` the
// vector that record passed in.
int traceStatement(unsigned, void* context, void* p, void* x)
{
    const char* text = static_cast<const char*>(x);
    // A trigger's statements are reported as comments. They are left out because the replayed
    // statement fires the trigger itself, and its work would otherwise be done twice.
    if (qstrncmp(text, "--", 2) == 0)
        return 0; // a trigger's
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    // SQLite allocates this text, so it has to go back through sqlite3_free, after valuesOf has
    // copied the values out of it.
    char* expanded = sqlite3_expanded_sql(stmt);
    static_cast<std::vector<Statement>*>(context)->push_back(
        {QString::fromUtf8(sqlite3_sql(stmt)), valuesOf(sqlite3_sql(stmt), expanded)});
    sqlite3_free(expanded);
    return 0;
}

// The statements `work` runs on the store's SQLite connection.
std::vector<Statement> record(Store& store, const std::function<void()>& work)
{
    // Statements are kept in the order they ran, with repeats, so the replay does the same work in
    // the same sequence.
    std::vector<Statement> statements;
    // The driver hands out its connection as a variant holding a sqlite3 pointer. The cast below
    // is valid for Qt's SQLite driver alone, so a PostgreSQL store must not be passed here.
    const QVariant handle = store.database().driver()->handle();
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, &statements);
    work();
    // The hook points at a local vector. It has to be removed before returning, or the next
    // statement would write into memory that is gone.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    if (qEnvironmentVariableIsSet("QINGHE_BENCH_DUMP")) {
        std::map<QString, int> counts;
        for (const Statement& st : statements)
            ++counts[st.sql];
        for (const auto& [sql, n] : counts)
            fprintf(stderr, "%5d  %s\n", n, qPrintable(sql.left(150)));
    }
    return statements;
}

// Counts failed statements over the rounds of one benchmark. Each benchmark that replays takes the
// number with std::exchange, which sets it back to 0 for the next.
int replayFailures = 0;

// Runs them again on the bare connection, each distinct text prepared once.
double replay(BareSqlite& bare, const std::vector<Statement>& statements)
{
    const auto start = Clock::now();
    for (const Statement& s : statements) {
        // The statement stays prepared on the bare connection between rounds, so compiling is paid
        // for in the first replay alone.
        sqlite3_stmt* stmt = bare.kept(s.sql);
        for (int i = 0; i < s.values.size(); ++i) {
            const QVariant& v = s.values[i];
            // NULL is tested first, then the two number types valuesOf produces. What remains is
            // text.
            if (v.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else if (v.metaType().id() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else if (v.metaType().id() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else {
                const QByteArray text = v.toString().toUtf8();
                // `text` ends with this block, before the statement is stepped, so SQLite has to
                // make its own copy. In BareSqlite::step the bytes live long enough to do without
                // one.
                sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            touchSqliteRow(stmt);
        // A failure is counted and the replay goes on. A bare_failures figure above 0 therefore
        // means that the bare time does not stand for the same work as the program's.
        if (rc != SQLITE_DONE) {
            ++replayFailures;
            if (qEnvironmentVariableIsSet("QINGHE_BENCH_DUMP"))
                fprintf(stderr, "replay failed (%s): %s\n", sqlite3_errmsg(sqlite3_db_handle(stmt)),
                        qPrintable(s.sql.left(150)));
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    return msSince(start);
}

// Each timed write starts on an empty write-ahead log, so that neither side
// pays for checkpoints the other one left.
constexpr const char* EmptyWal = "PRAGMA wal_checkpoint(TRUNCATE)";

// Has to stay at 2345 or more, as the quick-select benchmark looks for product 2345.
constexpr int ProductCount = 5000;
constexpr int LineCount = 500;

std::unique_ptr<DocumentForm> receiptWithLines(Studio& s)
{
    auto form = std::make_unique<DocumentForm>(
        *s.m_dm, s.dialogs, PurchaseRules::receiptType(),
        std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
    form->newDocument();
    QStringList codes;
    {
        // The codes are collected first, and the query ends with this block, so no open read
        // stands beside the statements the form runs while adding lines.
        QSqlQuery q = s.m_dm->store().exec(QStringLiteral("SELECT BM FROM BM_SP ORDER BY BM"));
        while (codes.size() < LineCount && q.next())
            codes << q.value(0).toString();
    }
    for (const QString& code : codes)
        form->addProductLine(code);
    return form;
}

// "保存[&S]" of a purchase receipt of 500 lines.
void BM_ReceiptSave500Lines(benchmark::State& state)
{
    Studio& s = studio(StoreEngine::Sqlite, 1000, ProductCount);
    auto form = receiptWithLines(s);
    // The first save stores the new receipt. The one recorded below saves it again after a change,
    // which is also what the loop times, so both sides rewrite an existing receipt and the rounds
    // are alike.
    form->bc();
    form->markChanged();
    const auto statements = record(s.m_dm->store(), [&] { form->bc(); });
    Rounds rounds;
    for (auto _ : state) {
        s.m_lite->exec(EmptyWal);
        rounds.bare.push_back(replay(*s.m_lite, statements));
        form->markChanged();
        s.m_lite->exec(EmptyWal);
        const auto start = Clock::now();
        if (!form->bc())
            state.SkipWithError("the save failed");
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    rounds.report(state);
    state.counters["statements"] = double(statements.size());
    state.counters["bare_failures"] = std::exchange(replayFailures, 0);
}
BENCHMARK(BM_ReceiptSave500Lines)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// "审核通过" of that receipt: the stock and cost of 500 products, in one transaction.
void BM_ReceiptApprove500Lines(benchmark::State& state)
{
    Studio& s = studio(StoreEngine::Sqlite, 1000, ProductCount);
    auto form = receiptWithLines(s);
    // The receipt is stored before recording starts, so the recorded statements are those of the
    // approval and not of a first save.
    form->bc();
    // The bare engine withdraws its approval with the statements the
    // program's withdrawal ran, so that every round starts alike.
    const auto statements = record(s.m_dm->store(), [&] { form->Shtg(true); });
    const auto withdrawal = record(s.m_dm->store(), [&] { form->Shtg(false); });
    Rounds rounds;
    for (auto _ : state) {
        s.m_lite->exec(EmptyWal);
        const auto start = Clock::now();
        if (!form->Shtg(true))
            state.SkipWithError("the approval failed");
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // The program takes its approval back outside the clock, and the replay then approves the
        // same receipt. Without this step the bare engine would start from an approved one.
        form->Shtg(false);
        s.m_lite->exec(EmptyWal);
        rounds.bare.push_back(replay(*s.m_lite, statements));
        // Returns the receipt to unapproved for the next round. The time is dropped, but a
        // statement failing here still counts in bare_failures.
        replay(*s.m_lite, withdrawal);
    }
    rounds.report(state);
    state.counters["statements"] = double(statements.size());
    state.counters["bare_failures"] = std::exchange(replayFailures, 0);
}
BENCHMARK(BM_ReceiptApprove500Lines)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// "照相审核" of a 20-line photo order for a member, paid from the stored
// value: the stage's second pass after the checkout (the balance check, the
// save, then stock and cost, RecalcMember, the payment and the stored value
// in the approval's transaction).
void BM_PhotoOrderShootingApproval20Lines(benchmark::State& state)
{
    // 1,000 members and 5,000 products, or the ten-year studio; on
    // PostgreSQL the program alone (the statements are recorded by SQLite's
    // trace hook, so there is nothing to replay there).
    const bool postgres = state.range(1) != 0;
    const StoreEngine engine = postgres ? StoreEngine::Postgresql : StoreEngine::Sqlite;
    Studio& s = state.range(0) ? studio(engine, TenYearStudio) : studio(engine, 1000, ProductCount);
    if (s.skip(state))
        return;
    // The lowest member code besides the walk-in customer's is looked up, so the benchmark does
    // not depend on how either kind of studio numbers its members.
    const QString member = s.m_dm->store()
                               .firstRow(QStringLiteral("SELECT MIN(BM) FROM BM_KH WHERE BM <> ?"),
                                         {Members::WalkInCode})
                               ->value(0)
                               .toString();
    // The balance is far above what the rounds can use: 30 payments of 100 come to 3,000, even if
    // none were given back.
    s.m_dm->store().execute(QStringLiteral("UPDATE BM_KH SET ZHYE = 1000000 WHERE BM = ?"),
                            {member});
    PhotoOrderRules* rules = nullptr;
    auto form = PhotoOrderRules::createForm(*s.m_dm, s.dialogs, &rules);
    rules->newOrder(*form);
    rules->customerPicked(*form, member);
    {
        QSqlQuery q = s.m_dm->store().exec(QStringLiteral("SELECT BM FROM BM_SP ORDER BY BM"));
        for (int i = 0; i < 20 && q.next(); ++i)
            form->addProductLine(q.value(0).toString());
    }
    if (!form->bc()) {
        state.SkipWithError("the order could not be saved");
        return;
    }
    PhotoOrderStages stages(*form, *rules, PhotoOrderStages::environmentOf(*form));
    const StagePayment payment{Decimal::fromInt(100), QStringLiteral("充值抵扣"),
                               Decimal::fromInt(100), Decimal()};
    // Success is read from the form's state after the checkout. The same function is recorded once
    // and then timed, so the replay matches what the clock sees.
    const auto approve = [&] {
        stages.confirmCheckout(OrderStage::Shooting, payment);
        return form->isApproved();
    };
    // The bare engine withdraws its approval with the statements the
    // program's cancellation ran, so that every round starts alike.
    std::vector<Statement> statements, withdrawal;
    if (!postgres) {
        statements = record(s.m_dm->store(), approve);
        withdrawal = record(s.m_dm->store(), [&] { stages.cancelShooting(); });
    }
    Rounds rounds;
    for (auto _ : state) {
        if (!postgres)
            s.m_lite->exec(EmptyWal);
        const auto start = Clock::now();
        if (!approve())
            state.SkipWithError("the approval failed");
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // Cancelled outside the clock on both engines, because the next approval needs an
        // unapproved order.
        stages.cancelShooting();
        if (postgres)
            continue;
        s.m_lite->exec(EmptyWal);
        rounds.bare.push_back(replay(*s.m_lite, statements));
        replay(*s.m_lite, withdrawal);
    }
    // PostgreSQL has no bare rounds here, and Rounds::report would show a bare time and ratio of
    // 0, so the program's median stands alone.
    if (postgres)
        state.counters["program_ms"] = median(rounds.program);
    else
        rounds.report(state);
    state.counters["statements"] = double(statements.size());
    state.counters["bare_failures"] = std::exchange(replayFailures, 0);
}
BENCHMARK(BM_PhotoOrderShootingApproval20Lines)
    ->ArgNames({"ten_years", "pg"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A photo order of 20 lines for a member, stored.
std::unique_ptr<DocumentForm> storedPhotoOrder(Studio& s, PhotoOrderRules** rules)
{
    // The caller's `rules` pointer is set here together with the form. The result is null when the
    // order cannot be saved, which callers have to check.
    auto form = PhotoOrderRules::createForm(*s.m_dm, s.dialogs, rules);
    (*rules)->newOrder(*form);
    (*rules)->customerPicked(*form, QStringLiteral("000002"));
    // Descending order picks the 20 highest codes, from 1904999 down to 1904619. Product 0502345
    // is not among them, so the quick-select benchmark adds one the order does not have yet.
    QSqlQuery q = s.m_dm->store().exec(QStringLiteral("SELECT BM FROM BM_SP ORDER BY BM DESC"));
    for (int i = 0; i < 20 && q.next(); ++i)
        form->addProductLine(q.value(0).toString());
    if (!form->bc())
        return nullptr;
    return form;
}

// Writing a stored 20-line photo order's number into the order window's
// number box: its lines and header read, a fresh order's defaults checked,
// the stage buttons read from the stored flags.
void BM_PhotoOrderLoad20Lines(benchmark::State& state)
{
    Studio& s = studio(StoreEngine::Sqlite, 1000, ProductCount);
    PhotoOrderRules* rules = nullptr;
    auto stored = storedPhotoOrder(s, &rules);
    if (!stored) {
        state.SkipWithError("the order could not be saved");
        return;
    }
    const QString number = stored->number();
    PhotoOrderRules* windowRules = nullptr;
    // A second form does the loading, as the first already holds the order it saved.
    auto form = PhotoOrderRules::createForm(*s.m_dm, s.dialogs, &windowRules);
    PhotoOrderStages stages(*form, *windowRules, PhotoOrderStages::environmentOf(*form));
    const auto load = [&] {
        form->setNumber(number);
        stages.refreshButtons();
    };
    // Recording runs one full load before the rounds, so the first timed load is not the form's
    // first.
    const auto statements = record(s.m_dm->store(), load);
    Rounds rounds;
    for (auto _ : state) {
        const auto start = Clock::now();
        load();
        const double ms = msSince(start);
        if (form->lines().rowCount() != 20)
            state.SkipWithError("the order's lines were not read");
        rounds.program.push_back(ms);
        state.SetIterationTime(ms / 1000);
        rounds.bare.push_back(replay(*s.m_lite, statements));
    }
    rounds.report(state);
    state.counters["statements"] = double(statements.size());
    state.counters["bare_failures"] = std::exchange(replayFailures, 0);
}
BENCHMARK(BM_PhotoOrderLoad20Lines)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// One Enter in the order window's quick-select box on 5,000 products: the
// quantity shortcut refused (not a number), the products whose initials,
// code or barcode match read, the one found filled into a new line at the
// customer's price level and discount, the totals and points.
void BM_PhotoOrderQuickSelect5000Products(benchmark::State& state)
{
    Studio& s = studio(StoreEngine::Sqlite, 1000, ProductCount);
    PhotoOrderRules* rules = nullptr;
    auto form = storedPhotoOrder(s, &rules);
    if (!form) {
        state.SkipWithError("the order could not be saved");
        return;
    }
    const QString typed = QStringLiteral("SP2345H"); // one product's initials
    const auto keystroke = [&] {
        const int current = form->lines().currentRow();
        // If the text were taken as a quantity, no product would be looked up, so that outcome
        // counts as a failed keystroke.
        if (rules->quickQuantity(*form, current, typed))
            return false;
        return form->quickSelect(typed).result == DocumentForm::QuickSelect::Result::Added;
    };
    const auto statements = record(s.m_dm->store(), keystroke);
    Rounds rounds;
    for (auto _ : state) {
        // Removes the line added by the recording or by the round before, outside the clock. Each
        // keystroke thus starts from the same 20 lines.
        form->deleteLine(form->lines().rowCount() - 1);
        const auto start = Clock::now();
        if (!keystroke())
            state.SkipWithError("the product was not added");
        const double ms = msSince(start);
        rounds.program.push_back(ms);
        state.SetIterationTime(ms / 1000);
        rounds.bare.push_back(replay(*s.m_lite, statements));
    }
    rounds.report(state);
    state.counters["statements"] = double(statements.size());
    state.counters["bare_failures"] = std::exchange(replayFailures, 0);
}
BENCHMARK(BM_PhotoOrderQuickSelect5000Products)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen drawing is chosen when neither a platform nor an X display is given. This must
    // come before the application object, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The visible-grid benchmark creates widgets, which need a QApplication and not just a core
    // application.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Qt and the benchmark library have each removed the arguments they know. Whatever is left is
    // reported and ends the run before any installation is made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The map is static and would otherwise outlive `app`. Clearing it here closes the connections
    // and drops the PostgreSQL schemas while Qt is still up.
    studios().clear();
    return 0;
}
