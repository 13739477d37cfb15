// The orbit's values for each reception of a year, and the passes over a station for a month,
// from element sets of an ISS-like orbit.
#include <benchmark/benchmark.h>

#include <vector>

#include "orbit/IssSet.h"
#include "orbit/Passes.h"

namespace {

constexpr double DAY_MS = 86400000;
const Geodetic BERLIN{52.52, 13.40, 0.034};

// 30 sets a fortnight apart, as a year of tracking gives them.
std::vector<TleSet> fortnightlySets()
{
    std::vector<TleSet> sets;
    for (int k = 0; k < 30; ++k) {
        TleSet set = IssSet();
        set.epochMs += k * 14 * DAY_MS;
        sets.push_back(set);
    }
    return sets;
}

// 1,000,000 receptions in order over a year, each with its values seen from the station.
void BM_OrbitValuesForAMillionReceptions(benchmark::State& state)
{
    const Orbit orbit(fortnightlySets());
    constexpr int RECEPTIONS = 1000000;
    const double start = IssSet().epochMs;
    const double step = 365 * DAY_MS / RECEPTIONS;
    double sunlit = 0;
    for (auto _ : state) {
        for (int k = 0; k < RECEPTIONS; ++k) {
            const std::optional<OrbitPoint> point = orbit.PointAt(start + k * step, BERLIN);
            benchmark::DoNotOptimize(point);
            sunlit += point && point->sunlit;
        }
    }
    state.counters["sunlit_share"] = benchmark::Counter(sunlit / RECEPTIONS, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OrbitValuesForAMillionReceptions)->Unit(benchmark::kMillisecond);

void BM_PassesFor30Days(benchmark::State& state)
{
    const Orbit orbit(fortnightlySets());
    const double start = IssSet().epochMs;
    double passes = 0;
    for (auto _ : state) {
        const std::vector<Pass> found = PassesOver(orbit, BERLIN, start, start + 30 * DAY_MS);
        passes += static_cast<double>(found.size());
    }
    state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PassesFor30Days)->Unit(benchmark::kMillisecond);

} // namespace
