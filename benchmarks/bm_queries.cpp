// The document queries over one year of a generated ten-year studio, beside
// the same statement stepped bare by libsqlite3 (or libpq) on its own
// connection to the same data. Rounds alternate between the program and the
// bare engine; the counters are the medians (program_ms, bare_ms) and their
// ratio. The program's time is "汇总[&H]" with every row read into the list.
//
// QINGHE_BENCH_ORDERS sets the photo order count (200,000 over ten years);
// QINGHE_BENCH_PG (postgresql://user@host:port/dbname) adds the PostgreSQL
// figures, in a schema of their own that is dropped at the end. At start
// the query plans are written to the error output. Every query window of
// the menu is timed (the five named ones first, the rest by their command),
// and so are the member and product windows over the same studio.
#include "bench_support.h"
#include "bench_timing.h"
#include "foundation/settings.h"
#include "masterdata/members.h"
#include "masterdata/product_list.h"
#include "queries/document_query.h"
#include "queries/photo_order_reminders.h"
#include "setup/ten_year_studio.h"

#include <QDate>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using benchtiming::Clock;
using benchtiming::median;
using benchtiming::msSince;

// A fixed day instead of the current one, so that the generated data and the queried periods are
// the same on every run.
const QDate Today{2026, 12, 1};

// QINGHE_BENCH_YEARS=20: the twenty-year studio of `--demo-size twenty-years`.
int studioYears()
{
    // An unset or unreadable variable counts as 0 and so gives ten years, as does every number
    // other than 20.
    const int years = qEnvironmentVariableIntValue("QINGHE_BENCH_YEARS");
    return years == 20 ? 20 : 10;
}

TenYearStudioSize baseSize()
{
    return studioYears() == 20 ? TenYearStudioSize::twentyYears() : TenYearStudioSize::large();
}

int orderCount()
{
    bool ok = false;
    // Unset, not a number, zero or negative: each falls back to the order count of the chosen base
    // size.
    const int n = qEnvironmentVariableIntValue("QINGHE_BENCH_ORDERS", &ok);
    return ok && n > 0 ? n : baseSize().photoOrders;
}

TenYearStudioSize studioSize()
{
    TenYearStudioSize size = baseSize();
    const int orders = orderCount();
    if (orders != size.photoOrders) {
        // Members and products shrink or grow with the orders, but not below 100 and 50. From
        // 200,000 orders, 50,000 members and 5,000 products, asking for 1,000 orders gives a share
        // of 0.005: 250 members, and 50 products instead of 25.
        const double share = double(orders) / size.photoOrders;
        size.members = std::max(100, int(size.members * share));
        size.products = std::max(50, int(size.products * share));
        size.photoOrders = orders;
    }
    return size;
}

// Statement values as the program binds them on SQLite.
void bindSqlite(sqlite3_stmt* stmt, int at, const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, at, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, at, value.toDouble());
        return;
    case QMetaType::QDate: {
        // Dates go in as ISO text such as 2025-12-01, whose text order is also the date order.
        const QByteArray text = value.toDate().toString(Qt::ISODate).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the byte array
        // is gone before the statement is stepped.
        sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    // Every other type is bound as its text. An empty variant becomes an empty string here, not an
    // SQL NULL.
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// A connection of its own to the SQLite file, apart from the program's. Prepared statements are
// kept by their SQL text and belong to this object until it is destroyed.
class BareSqlite
{
public:
    explicit BareSqlite(const QString& file)
    {
        // The flags leave out SQLITE_OPEN_CREATE, so the data file must have been generated before
        // this object is made.
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    }
    ~BareSqlite()
    {
        // Statements go before the connection, because sqlite3_close refuses to close one that
        // still has prepared statements.
        for (auto& [sql, stmt] : m_kept)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }

    // Every row (or the first `limit`) stepped, every value touched.
    int stepAll(const QString& sql, const QVariantList& values, int limit = -1)
    {
        // A reference into the map: a new text gets a null entry, which the prepare below fills.
        // Only the first round with a statement pays for preparing it.
        sqlite3_stmt*& stmt = m_kept[sql];
        if (!stmt)
            sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        // SQLite counts parameters from 1, the list from 0.
        for (int i = 0; i < values.size(); ++i)
            bindSqlite(stmt, i + 1, values[i]);
        int rows = 0;
        // The limit is tested before the step, so with 300 the engine is never asked for row 301.
        // A negative limit reads to the end.
        while ((limit < 0 || rows < limit) && sqlite3_step(stmt) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c)
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
            ++rows;
        }
        // The reset ends the read, so that the kept statement can be bound again and holds no read
        // transaction open. It leaves the bindings in place, hence the separate clearing.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rows;
    }

    QStringList plan(const QString& sql, const QVariantList& values)
    {
        sqlite3_stmt* stmt = nullptr;
        // Prepared apart from the kept statements and finalized below, since a plan is wanted once
        // and not for timing.
        sqlite3_prepare_v2(m_db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &stmt,
                           nullptr);
        for (int i = 0; i < values.size(); ++i)
            bindSqlite(stmt, i + 1, values[i]);
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail; the columns before it hold only
        // numbers.
        QStringList lines;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        return lines;
    }

private:
    sqlite3* m_db = nullptr;
    std::map<QString, sqlite3_stmt*> m_kept;
};

// Placeholders as the program's PostgreSQL statements number them.
QByteArray pgStatement(const QString& sql)
{
    // "BM <> ? AND LB LIKE ?" becomes "BM <> $1 AND LB LIKE $2". Every question mark is counted,
    // even within quotes, so statements may use it only as a placeholder.
    QString out;
    int number = 0;
    for (const QChar c : sql)
        out += c == u'?' ? u'$' + QString::number(++number) : QString(c);
    return out.toUtf8();
}

QList<QByteArray> pgValues(const QVariantList& values)
{
    // All values travel as text, dates in ISO form. The statements name no parameter types, so the
    // server infers them from where each value is used.
    QList<QByteArray> out;
    for (const QVariant& v : values)
        out << (v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toUtf8()
                                                      : v.toString().toUtf8());
    return out;
}

// The PostgreSQL counterpart of BareSqlite, on a connection of its own. Statements are not kept:
// each call sends its text again and the server parses it anew.
class BarePg
{
public:
    explicit BarePg(const ConnectionSpec& spec)
    {
        // The search_path lets the unqualified table names of the statements resolve to the
        // benchmark's own schema first, then to public, where the citext extension is put.
        const QString info =
            QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 options='-c search_path=%5,public'")
                .arg(spec.host)
                .arg(spec.port)
                .arg(spec.user, spec.database, spec.schema);
        m_conn = PQconnectdb(info.toUtf8().constData());
    }
    ~BarePg() { PQfinish(m_conn); }
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }

    int stepAll(const QString& sql, const QVariantList& params)
    {
        const QByteArray text = pgStatement(sql);
        const QList<QByteArray> given = pgValues(params);
        // These pointers lead into the byte arrays of the list above, which therefore has to stay
        // alive and unchanged until the call returns.
        std::vector<const char*> values;
        for (const QByteArray& p : given)
            values.push_back(p.constData());
        // The null arrays mean inferred types and text format, and the final 0 asks for text
        // results. The whole result is in client memory before the first value is touched, so the
        // time includes its transfer.
        PGresult* r = PQexecParams(m_conn, text.constData(), int(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        // A failed statement has no tuples and so counts as 0 rows, which the row comparison in
        // runQuery notices whenever the program did read some.
        const int rows = PQntuples(r);
        const int columns = PQnfields(r);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(PQgetvalue(r, row, c));
        PQclear(r);
        return rows;
    }

    // The first rows as a list reads them (see benchtiming::cursorFirstRows).
    double firstRows(const QString& sql, const QVariantList& params, int rows)
    {
        // Unlike stepAll, this returns milliseconds and not a row count, because the timing is
        // done inside cursorFirstRows.
        const QList<QByteArray> given = pgValues(params);
        std::vector<const char*> values;
        for (const QByteArray& p : given)
            values.push_back(p.constData());
        return benchtiming::cursorFirstRows(m_conn, pgStatement(sql), values, rows);
    }

    QStringList plan(const QString& sql, const QVariantList& params)
    {
        // Plain EXPLAIN, without ANALYZE, only plans the statement and does not run it.
        const QByteArray text = "EXPLAIN " + pgStatement(sql);
        const QList<QByteArray> given = pgValues(params);
        std::vector<const char*> values;
        for (const QByteArray& p : given)
            values.push_back(p.constData());
        PGresult* r = PQexecParams(m_conn, text.constData(), int(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        QStringList lines;
        for (int row = 0; row < PQntuples(r); ++row)
            lines << QString::fromUtf8(PQgetvalue(r, row, 0));
        PQclear(r);
        return lines;
    }

private:
    PGconn* m_conn = nullptr;
};

// One studio per engine, made on first use.
struct Studio
{
    // Either ends with dm and one bare engine set, or leaves a reason in `unavailable` with dm
    // null. Callers therefore go through studioOrSkip before they use the studio.
    explicit Studio(bool postgres)
    {
        if (!postgres) {
            sqlite = std::make_unique<BenchStudio>([](Store& store) {
                addTenYearStudio(store, studioSize(), Today, QStringLiteral("bench"));
            });
            dm = sqlite->dm.get();
            // Opened last, since the data file exists only once the BenchStudio has been built.
            bareSqlite = std::make_unique<BareSqlite>(sqlite->context->folder.defaultDataFile());
            return;
        }
        QString why;
        const auto given =
            ConnectionSpec::fromPostgresUrl(qEnvironmentVariable("QINGHE_BENCH_PG"), &why);
        if (!given) {
            unavailable = QStringLiteral("QINGHE_BENCH_PG is not set or not usable");
            return;
        }
        // Settings and key of the PostgreSQL studio live in a temporary folder, which is removed
        // together with the studio.
        pgDir = std::make_unique<QTemporaryDir>();
        const ProgramFolder folder(pgDir->path());
        QDir().mkpath(folder.dataFolder());
        context = std::make_unique<AppContext>(folder, pgDir->filePath(QStringLiteral("key")));
        try {
            // This connection uses the address as given; the schema it creates is then opened by a
            // second store.
            Store admin;
            admin.open(*given, Store::OpenMode::Create);
            // A failure here is passed over on its own, so that a role without the right to create
            // extensions still gets as far as the schema.
            try {
                admin.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"));
            } catch (const StoreError&) {
            }
            // From here on the spec names a schema, which is what tells the destructor that there
            // is something to drop.
            spec = *given;
            // The process id keeps two runs on one server apart. The DROP that follows clears what
            // an earlier process with the same id may have left.
            spec.schema =
                QStringLiteral("bench_queries_%1").arg(QCoreApplication::applicationPid());
            admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(spec.schema));
            admin.exec(QStringLiteral("CREATE SCHEMA ") + spec.schema);
            Store store;
            store.open(spec, Store::OpenMode::Create);
            PreparationOptions options;
            options.adminPassword = QStringLiteral("bench");
            options.backupFolder = QStringLiteral("backup/");
            prepareStore(store, options);
            {
                // The studio is generated in one transaction, committed only when all of it has
                // been written.
                Transaction tx(store);
                addTenYearStudio(store, studioSize(), Today, QStringLiteral("bench"));
                tx.commit();
            }
            // Collects statistics at once. Right after a bulk load the planner would otherwise
            // work from default estimates until autovacuum came round, and the plans could change
            // between rounds.
            store.exec(QStringLiteral("ANALYZE"));
        } catch (const StoreError& e) {
            unavailable = e.message();
            return;
        }
        // The program finds its store through its settings, so these have to be written before the
        // data module opens its connection.
        context->settings.setValue(keys::DbUsePath, QStringLiteral("T"));
        context->settings.setValue(keys::DbPath, spec.describe());
        ownDm = std::make_unique<TDM_CS>(*context);
        ownDm->openConnection();
        // The login is set directly instead of passing through a login window. The benchmarks call
        // applyRights on their queries under it.
        LoginState login;
        login.employeeCode = QStringLiteral("000");
        login.otherPermissions = QStringLiteral("QX-10,18,");
        login.loggedIn = true;
        ownDm->setLogin(login);
        dm = ownDm.get();
        barePg = std::make_unique<BarePg>(spec);
    }
    // An empty schema name means that nothing was created on a server: a SQLite studio, an
    // unusable address, or a first connection that failed.
    ~Studio()
    {
        // A generation that failed half-way (a full disk) leaves its schema too.
        if (spec.schema.isEmpty())
            return;
        // Both connections to the schema are closed first. A transaction still open on its tables
        // would hold locks and make the DROP wait.
        barePg.reset();
        ownDm.reset();
        // An exception leaving a destructor ends the program, so a StoreError from the clean-up
        // stops here.
        try {
            // The connection for the DROP does not name the schema that is about to disappear.
            ConnectionSpec plain = spec;
            plain.schema.clear();
            Store admin;
            admin.open(plain, Store::OpenMode::Create);
            admin.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(spec.schema));
        } catch (const StoreError&) {
        }
    }

    int bare(const QString& sql, const QVariantList& values)
    {
        // Exactly one of the two bare engines exists in a usable studio, so testing one pointer
        // chooses between them.
        return bareSqlite ? bareSqlite->stepAll(sql, values) : barePg->stepAll(sql, values);
    }
    QStringList plan(const QString& sql, const QVariantList& values)
    {
        return bareSqlite ? bareSqlite->plan(sql, values) : barePg->plan(sql, values);
    }

    // The order of the members matters, as they are destroyed from the last to the first: the bare
    // connections go before the stores they read, and ownDm before the context it was built on and
    // the folder beneath it.
    std::unique_ptr<BenchStudio> sqlite;
    std::unique_ptr<BareSqlite> bareSqlite;
    ConnectionSpec spec;
    std::unique_ptr<QTemporaryDir> pgDir;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TDM_CS> ownDm;
    std::unique_ptr<BarePg> barePg;
    // Not owned: points to the data module inside `sqlite` or to ownDm.
    TDM_CS* dm = nullptr;
    // Empty as long as the studio can be used, otherwise the text shown for each skipped
    // benchmark.
    QString unavailable;
    std::map<QString, bool> planned;
};

std::map<bool, std::unique_ptr<Studio>>& studios()
{
    // Keyed by engine, true for PostgreSQL, so at most two studios exist. The map can be reached
    // from main, which empties it before the application object goes.
    static std::map<bool, std::unique_ptr<Studio>> all;
    return all;
}

Studio& studio(bool postgres)
{
    // A reference to the map's slot, so the new studio is stored at once. One that turned out
    // unavailable is kept too, and its generation is not tried again for each benchmark.
    auto& s = studios()[postgres];
    if (!s)
        s = std::make_unique<Studio>(postgres);
    return *s;
}

// The studio of the benchmark's engine (its first argument), or nullptr
// after the benchmark was skipped for want of it.
Studio* studioOrSkip(benchmark::State& state)
{
    Studio& s = studio(state.range(0) != 0);
    if (s.unavailable.isEmpty())
        return &s;
    state.SkipWithError(s.unavailable.toUtf8().constData());
    return nullptr;
}

// The last year of the studio, or its whole history.
QDate fromDate(bool allYears)
{
    // With ten years this is 2016-12-01 for the whole history and 2025-12-01 for the last year.
    return allYears ? Today.addYears(-studioYears()) : Today.addYears(-1);
}

// The last year of the studio (or all of it), every state.
void setUp(DocumentQuery& q, bool allYears)
{
    // The period ends the day before Today. The last year is thus 2025-12-01 to 2026-11-30,
    // without a second 1 December.
    q.setDates(fromDate(allYears), Today.addDays(-1));
    for (const QueryBox& box : q.member().boxes)
        q.setChoice(box.name, QStringLiteral("全部"));
}

// What a window's boxes are set to before "汇总[&H]".
using Preparation = std::function<void(Studio&, DocumentQuery&, UserDialogs&, bool allYears)>;

void runQuery(
    benchmark::State& state, const QueryMember& member,
    const Preparation& prepare = [](Studio&, DocumentQuery& q, UserDialogs&, bool allYears) {
        setUp(q, allYears);
    })
{
    const bool postgres = state.range(0) != 0;
    const bool allYears = state.range(1) != 0;
    Studio* made = studioOrSkip(state);
    if (!made)
        return;
    Studio& s = *made;
    BenchDialogs dialogs;
    const QByteArray commandText = member.command.toLatin1();
    const char* command = commandText.constData();
    QVariantList values;
    QString sql;
    {
        // A query that is never run, built only to obtain the statement and its values for the
        // bare engine. It skips applyRights, so the login's rights must not change which rows come
        // back, or the comparison below fails.
        DocumentQuery q(*s.dm, dialogs, member);
        prepare(s, q, dialogs, allYears);
        sql = q.statement(&values);
    }
    // The key holds the statement but not its values. When the last year and all years share one
    // text, the plan is printed once, for the values of whichever ran first.
    if (!s.planned[sql + (postgres ? "pg" : "")]) {
        s.planned[sql + (postgres ? "pg" : "")] = true;
        std::fprintf(stderr, "%s (%s):\n  %s\n", command, postgres ? "PostgreSQL" : "SQLite",
                     qPrintable(s.plan(sql, values).join(QStringLiteral("\n  "))));
    }
    std::vector<double> program, bare, first, bareFirst, closed;
    int rows = 0;
    for (auto _ : state) {
        // Each round runs the bare engine first and the program after it, so slow drifts of the
        // machine and its caches touch both series alike.
        auto start = Clock::now();
        const int bareRows = s.bare(sql, values);
        bare.push_back(msSince(start));
        DocumentQuery q(*s.dm, dialogs, member);
        q.applyRights();
        prepare(s, q, dialogs, allYears);
        // The clock starts after the window has been built and its boxes set, so only the run and
        // the reading of the rows are counted.
        start = Clock::now();
        if (!q.run())
            state.SkipWithError(dialogs.last.toUtf8().constData());
        q.rows().fetchAll();
        const double ms = msSince(start);
        program.push_back(ms);
        // The library expects seconds, hence the division; 250 ms is reported as 0.25.
        state.SetIterationTime(ms / 1000);
        rows = q.rows().rowCount();
        // Only the row counts are compared, not the values. A difference means that the two times
        // do not belong to the same work.
        if (rows != bareRows)
            state.SkipWithError("the program and the bare engine read different rows");
        // The first screen: "汇总[&H]" returns once the first rows are read,
        // the rest follows from the event loop; the list is closed after it.
        if (s.bareSqlite) {
            start = Clock::now();
            s.bareSqlite->stepAll(sql, values, 300);
            bareFirst.push_back(msSince(start));
        } else {
            // On PostgreSQL a plain statement would deliver the whole result, so the first 300
            // rows are read through a cursor, as the lists do.
            bareFirst.push_back(s.barePg->firstRows(sql, values, 300));
        }
        // A fresh query, because the one above already holds all its rows. It lives on the heap so
        // that its destruction can be timed separately.
        auto screen = std::make_unique<DocumentQuery>(*s.dm, dialogs, member);
        screen->applyRights();
        prepare(s, *screen, dialogs, allYears);
        start = Clock::now();
        screen->run();
        first.push_back(msSince(start));
        start = Clock::now();
        // Closes the list with only its first rows read through run(), so close_ms includes giving
        // up whatever was still to come.
        screen.reset();
        closed.push_back(msSince(start));
    }
    state.counters["close_ms"] = median(closed);
    state.counters["first_ms"] = median(first);
    state.counters["bare_first_ms"] = median(bareFirst);
    // A median of 0 would make the division meaningless, so the ratio is then reported as 0.
    state.counters["first_ratio"] = median(bareFirst) > 0 ? median(first) / median(bareFirst) : 0;
    // The list model alone, without the filter and the footer over it.
    std::vector<double> model;
    // Three rounds after the main loop, outside the iteration times. Comparing model_ms with
    // program_ms shows what the layers above the model add.
    for (int i = 0; i < 3; ++i) {
        RowTableModel alone(s.dm->store(), member.columns);
        const auto start = Clock::now();
        alone.load(sql, values);
        alone.fetchAll();
        model.push_back(msSince(start));
    }
    state.counters["model_ms"] = median(model);
    const double p = median(program), b = median(bare);
    state.counters["rows"] = rows;
    state.counters["program_ms"] = p;
    state.counters["bare_ms"] = b;
    // Program over bare engine: 12 ms against 8 ms gives 1.5.
    state.counters["ratio"] = b > 0 ? p / b : 0;
}

void BM_PhotoOrderQueryYear(benchmark::State& state)
{
    // The result of byCommand is dereferenced at once, here and below, so the name has to be a
    // command of the menu.
    runQuery(state, *querymembers::byCommand(QStringLiteral("photoOrderQuery")));
}
void BM_PhotoOrderLinesYear(benchmark::State& state)
{
    runQuery(state, *querymembers::byCommand(QStringLiteral("photoOrderLines")));
}
void BM_PurchaseReceiptLinesYear(benchmark::State& state)
{
    runQuery(state, *querymembers::byCommand(QStringLiteral("purchaseReceiptLines")));
}
void BM_SalesReturnLinesYear(benchmark::State& state)
{
    runQuery(state, *querymembers::byCommand(QStringLiteral("salesReturnLines")));
}
void BM_ReceiptVoucherLinesYear(benchmark::State& state)
{
    runQuery(state, *querymembers::byCommand(QStringLiteral("receiptVoucherLines")));
}

void runCommand(benchmark::State& state, const QString& command)
{
    runQuery(state, *querymembers::byCommand(command));
}

// The shooting and pickup reminders with their own state boxes, over the
// same year of shooting or pickup dates.
void runReminder(benchmark::State& state, PhotoOrderReminder::Kind kind)
{
    runQuery(state, PhotoOrderReminder::member(kind),
             [kind](Studio& s, DocumentQuery& q, UserDialogs& dialogs, bool allYears) {
                 // The reminder lives only within this preparation, so just what it has set on q
                 // carries over to the run. The dates are set after it and therefore have the last
                 // word; setUp is not used, as it would put "全部" in the state boxes.
                 PhotoOrderReminder reminder(*s.dm, dialogs, kind, q);
                 q.setDates(fromDate(allYears), Today.addDays(-1));
             });
}
void BM_ShootingReminderYear(benchmark::State& state)
{
    runReminder(state, PhotoOrderReminder::Kind::Shooting);
}
void BM_PickupReminderYear(benchmark::State& state)
{
    runReminder(state, PhotoOrderReminder::Kind::Pickup);
}

// The commands timed by the functions above; the others are registered in main.
const QStringList NamedCommands{"photoOrderQuery", "photoOrderLines", "purchaseReceiptLines",
                                "salesReturnLines", "receiptVoucherLines"};

// The bare engine's time for the same statement, or for its first `limit`
// rows (on PostgreSQL through a cursor, as the lists read them).
double bareMs(Studio& s, const QString& sql, const QVariantList& values, int limit = -1)
{
    // The cursor is used only for a positive limit. Without one, both engines read everything
    // through stepAll.
    if (s.barePg && limit > 0)
        return s.barePg->firstRows(sql, values, limit);
    const auto start = Clock::now();
    if (s.bareSqlite)
        s.bareSqlite->stepAll(sql, values, limit);
    else
        s.barePg->stepAll(sql, values);
    return msSince(start);
}

// A list window's figures: opening (its first screen), every row read and
// the first "过滤：" keystroke right after, each beside the bare engine.
struct ListRounds
{
    // Each round adds one value to every series, and report() takes their medians.
    std::vector<double> open, bareOpen, all, bareAll, key, bareKey;
    int rows = 0, shown = 0;

    void report(benchmark::State& state) const
    {
        // One name yields three counters: "open" becomes open_ms, bare_open_ms and open_ratio.
        const auto put = [&](const char* name, const std::vector<double>& p,
                             const std::vector<double>& b) {
            const double pm = median(p), bm = median(b);
            state.counters[std::string(name) + "_ms"] = pm;
            state.counters[std::string("bare_") + name + "_ms"] = bm;
            state.counters[std::string(name) + "_ratio"] = bm > 0 ? pm / bm : 0;
        };
        put("open", open, bareOpen);
        put("all", all, bareAll);
        put("key", key, bareKey);
        state.counters["rows"] = rows;
        state.counters["shown"] = shown;
    }
};

// The engine looking for the typed text in the same columns.
QString likeSql(const QString& select, const QStringList& fields)
{
    // With the fields BM and MC, "... WHERE BM <> ? ORDER BY BM" becomes "... WHERE BM <> ? AND
    // (BM LIKE ? OR MC LIKE ?)". The given select must already have a WHERE, since the condition
    // is joined on with AND.
    QStringList likes;
    for (const QString& f : fields)
        likes << f + QStringLiteral(" LIKE ?");
    QString sql = select;
    // The sorting is cut off, as the filter condition has to stand before it. Searching from the
    // end finds the outermost ORDER BY.
    const int order = sql.lastIndexOf(QStringLiteral(" ORDER BY "));
    if (order > 0)
        sql.truncate(order);
    return sql + QStringLiteral(" AND (%1)").arg(likes.join(QStringLiteral(" OR ")));
}

// The member window over the studio's members (50,000).
void BM_MemberWindow(benchmark::State& state)
{
    Studio* made = studioOrSkip(state);
    if (!made)
        return;
    Studio& s = *made;
    // The bare statement reads the same columns as the window, so that both sides carry the same
    // amount of data.
    QStringList fields;
    for (const GridColumn& c : Members::columns({}))
        fields << c.field;
    const QString sql = QStringLiteral("SELECT %1 FROM BM_KH WHERE BM <> ? ORDER BY BM")
                            .arg(fields.join(QStringLiteral(", ")));
    const QString typed = QStringLiteral("z");
    const QString filterSql = likeSql(sql, Members::filterFields());
    // The values follow the order of the placeholders: first the excluded walk-in code, then one
    // pattern for each LIKE.
    QVariantList filterValues{Members::WalkInCode};
    for (qsizetype i = 0; i < Members::filterFields().size(); ++i)
        filterValues << QStringLiteral("%z%");
    BenchDialogs dialogs;
    ListRounds r;
    for (auto _ : state) {
        r.bareOpen.push_back(bareMs(s, sql, {Members::WalkInCode}, 300));
        r.bareAll.push_back(bareMs(s, sql, {Members::WalkInCode}));
        r.bareKey.push_back(bareMs(s, filterSql, filterValues));
        auto members = std::make_unique<Members>(*s.dm, dialogs);
        auto start = Clock::now();
        members->open();
        r.open.push_back(msSince(start));
        members->rows().fetchAll();
        // Measured from the same start as the opening, so "all" contains "open".
        const double all = msSince(start);
        r.all.push_back(all);
        state.SetIterationTime(all / 1000);
        start = Clock::now();
        // The first keystroke on a list just loaded, so whatever the filter prepares at first use
        // is included. A new window in each round keeps it a first keystroke.
        members->setFilterText(typed);
        r.key.push_back(msSince(start));
        r.rows = members->rows().rowCount();
        r.shown = members->shown().rowCount();
    }
    r.report(state);
}

// The product window over the studio's products (5,000), every category.
void BM_ProductWindow(benchmark::State& state)
{
    Studio* made = studioOrSkip(state);
    if (!made)
        return;
    Studio& s = *made;
    BenchDialogs dialogs;
    QString sql;
    {
        // Made only to learn the window's columns, then destroyed before the rounds begin.
        ProductList list(*s.dm, dialogs, ProductList::Layout::ProductWindow);
        QStringList fields;
        for (const GridColumn& c : list.rows().columns())
            fields << c.field;
        // The doubled backslash is a single one in the SQL text. The pattern "%" lets every
        // category through while keeping the LIKE condition in the statement.
        sql = QStringLiteral("SELECT %1 FROM BM_SP WHERE LB LIKE ? ESCAPE '\\' ORDER BY BM")
                  .arg(fields.join(QStringLiteral(", ")));
    }
    const QVariantList values{QStringLiteral("%")};
    const QString typed = QStringLiteral("z");
    const QString filterSql = likeSql(sql, {"BM", "MC", "JP"});
    // Four placeholders: the category, then the typed text for BM, MC and JP.
    const QVariantList filterValues{QStringLiteral("%"), QStringLiteral("%z%"),
                                    QStringLiteral("%z%"), QStringLiteral("%z%")};
    ListRounds r;
    for (auto _ : state) {
        r.bareOpen.push_back(bareMs(s, sql, values, 300));
        r.bareAll.push_back(bareMs(s, sql, values));
        r.bareKey.push_back(bareMs(s, filterSql, filterValues));
        ProductList list(*s.dm, dialogs, ProductList::Layout::ProductWindow);
        auto start = Clock::now();
        list.open();
        r.open.push_back(msSince(start));
        list.rows().fetchAll();
        // Still counted from before open(), as in the member window.
        const double all = msSince(start);
        r.all.push_back(all);
        state.SetIterationTime(all / 1000);
        start = Clock::now();
        list.setFilterText(typed);
        r.key.push_back(msSince(start));
        r.rows = list.rows().rowCount();
        r.shown = list.shownCount();
    }
    r.report(state);
}

// Resident memory of 照相取件明细 over all years: its rows, then its filter
// keys for "全部" (made at the first keystroke).
void BM_LineListMemory(benchmark::State& state)
{
    Studio* made = studioOrSkip(state);
    if (!made)
        return;
    Studio& s = *made;
    BenchDialogs dialogs;
    const QueryMember& member = *querymembers::byCommand(QStringLiteral("photoOrderLines"));
    for (auto _ : state) {
        // Hands freed heap pages back to the system before each reading, so that resident memory
        // shows what is in use and not what the allocator keeps in reserve.
        malloc_trim(0);
        const double before = residentBytes();
        DocumentQuery q(*s.dm, dialogs, member);
        setUp(q, true);
        q.run();
        q.rows().fetchAll();
        malloc_trim(0);
        const double rows = residentBytes();
        // Setting a filter makes the list build its keys; the growth since the last reading is
        // their size.
        q.setFilterText(QStringLiteral("\u4e00\u4e00\u4e00"));
        malloc_trim(0);
        const double keys = residentBytes();
        state.counters["rows"] = q.rows().rowCount();
        // Megabytes of a million bytes. rows_MB and keys_MB add up to list_MB, while process_MB is
        // the whole process.
        state.counters["rows_MB"] = (rows - before) / 1e6;
        state.counters["keys_MB"] = (keys - rows) / 1e6;
        state.counters["list_MB"] = (keys - before) / 1e6;
        state.counters["process_MB"] = keys / 1e6;
        state.counters["bytes_per_row"] = (keys - before) / q.rows().rowCount();
        // Not a duration: the list's memory in gigabytes is passed off as seconds, so 250 MB
        // appears as 0.25 s.
        state.SetIterationTime((keys - before) / 1e9);
    }
}

} // namespace

// Both engines, over the last year and over all years.
#define QUERY_BENCHMARK(name)                                                                      \
    BENCHMARK(name)                                                                                \
        ->ArgNames({"pg", "all_years"})                                                            \
        ->Args({0, 0})                                                                             \
        ->Args({0, 1})                                                                             \
        ->Args({1, 0})                                                                             \
        ->Args({1, 1})                                                                             \
        ->Iterations(9)                                                                            \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)
// The only argument chooses the engine. Nine fixed rounds give each median a true middle value,
// and the time reported is the one handed to SetIterationTime.
#define LIST_BENCHMARK(name)                                                                       \
    BENCHMARK(name)->ArgName("pg")->Arg(0)->Arg(1)->Iterations(9)->UseManualTime()->Unit(          \
        benchmark::kMillisecond)

// The arguments reach runQuery in this order: range(0) is the engine, range(1) the period.
QUERY_BENCHMARK(BM_PhotoOrderQueryYear);
QUERY_BENCHMARK(BM_PhotoOrderLinesYear);
QUERY_BENCHMARK(BM_PurchaseReceiptLinesYear);
QUERY_BENCHMARK(BM_SalesReturnLinesYear);
QUERY_BENCHMARK(BM_ReceiptVoucherLinesYear);
QUERY_BENCHMARK(BM_ShootingReminderYear);
QUERY_BENCHMARK(BM_PickupReminderYear);
LIST_BENCHMARK(BM_MemberWindow);
LIST_BENCHMARK(BM_ProductWindow);
// A single round, since memory left over from an earlier one would blur the difference.
BENCHMARK(BM_LineListMemory)->ArgName("pg")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    // Created before everything that uses Qt's SQL drivers and kept until the end of main.
    QCoreApplication app(argc, argv);
    // Registration has to come before the benchmarks are run. Each lambda holds its own copy of
    // the command, as it is called long after the loop.
    for (const QueryMember& m : querymembers::all())
        if (!NamedCommands.contains(m.command))
            benchmark::RegisterBenchmark(
                QString("BM_Year/" + m.command).toStdString().c_str(),
                [command = m.command](benchmark::State& state) { runCommand(state, command); })
                ->ArgNames({"pg", "all_years"})
                ->Args({0, 0})
                ->Args({0, 1})
                ->Args({1, 0})
                ->Args({1, 1})
                ->Iterations(9)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program here, before any studio has been generated.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Done by hand while the application object still exists; left to static destruction, the
    // studios would close their connections and drop the PostgreSQL schema only after it was gone.
    studios().clear();
    return 0;
}
