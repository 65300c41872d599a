#pragma once

// The timing the program-beside-the-bare-engine benchmarks share: rounds of
// the program and of the same statements run bare, reported as medians.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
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

} // namespace benchtiming
