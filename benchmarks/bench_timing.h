#pragma once

// The timing the program-beside-the-bare-engine benchmarks share: rounds of
// the program and of the same statements run bare, reported as medians.

#include <QByteArray>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <libpq-fe.h>
#include <vector>

namespace benchtiming {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Program and bare times of interleaved rounds.
struct Rounds
{
    std::vector<double> program, bare;

    void report(benchmark::State& state) const
    {
        const double p = median(program), b = median(bare);
        state.counters["program_ms"] = p;
        state.counters["bare_ms"] = b;
        state.counters["ratio"] = b > 0 ? p / b : 0;
    }
};

// The first rows of a statement ("$1" placeholders) as a list reads them on
// PostgreSQL: a cursor in a transaction without the JIT compiler, its first
// block fetched and every value touched. The time to them is given back; the
// cursor is closed after the clock stopped.
inline double cursorFirstRows(PGconn* conn, const QByteArray& sql,
                              const std::vector<const char*>& values, int rows)
{
    const QByteArray declare = "DECLARE bare NO SCROLL CURSOR FOR " + sql;
    const auto start = Clock::now();
    PQclear(PQexec(conn, "BEGIN; SET LOCAL jit = off"));
    PQclear(PQexecParams(conn, declare.constData(), int(values.size()), nullptr, values.data(),
                         nullptr, nullptr, 0));
    PGresult* r =
        PQexec(conn, QByteArray("FETCH " + QByteArray::number(rows) + " FROM bare").constData());
    for (int row = 0; row < PQntuples(r); ++row)
        for (int c = 0; c < PQnfields(r); ++c)
            benchmark::DoNotOptimize(PQgetvalue(r, row, c));
    const double ms = msSince(start);
    PQclear(r);
    PQclear(PQexec(conn, "COMMIT"));
    return ms;
}

} // namespace benchtiming
