// What judging adds to a record: LimitsSink::Take for each record of the orbit's stream, with
// limits on all 67 fields and, for contrast, with none (the events are looked for either
// way). A live record's reception carries its instant; one from a SatNOGS export only its
// text. Each record is timed on its own, so that the slowest show too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "OrbitStream.h"
#include "TakeTimes.h"
#include "limits/LimitsFile.h"
#include "limits/LimitsSink.h"

namespace {

enum class Received { Live, FromExport };

// Counts what the judgement tells.
class Told final : public AlarmSink {
public:
    void Alarm(const AlarmChange&) override { ++alarms; }
    void Event(const TelemetryEvent&) override { ++events; }

    double alarms = 0;
    double events = 0;
};

// 100,000 records of the stream (35 days, 526 orbits), made once for every run.
const std::vector<TelemetryRecord>& streamRecords(Received received)
{
    const auto make = [](Received as) {
        std::vector<TelemetryRecord> made(100000);
        for (std::size_t k = 0; k < made.size(); ++k) {
            const int n = static_cast<int>(k);
            made[k].frame = OrbitStreamBeacon(n);
            made[k].reception = as == Received::Live
                ? Reception(OrbitBeacons::SatnogsReceptionText(n), OrbitBeacons::SatnogsReception(n).toMSecsSinceEpoch())
                : Reception(OrbitBeacons::SatnogsReceptionText(n));
        }
        return made;
    };
    static const std::vector<TelemetryRecord> live = make(Received::Live);
    static const std::vector<TelemetryRecord> fromExport = make(Received::FromExport);
    return received == Received::Live ? live : fromExport;
}

void judge(benchmark::State& state, const FieldLimitSet& limits, Received received)
{
    const std::vector<TelemetryRecord>& records = streamRecords(received);
    LimitsSink sink(limits);
    Told told;
    sink.AddSink(told);
    TakeTimes times(state);
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(std::chrono::duration<double>(times.Take(sink, records[next])).count());
        next = (next + 1) % records.size();
    }
    times.Report(state);
    state.counters["alarm_changes_per_1000"] = benchmark::Counter(told.alarms * 1000, benchmark::Counter::kAvgIterations);
    state.counters["events_per_1000"] = benchmark::Counter(told.events * 1000, benchmark::Counter::kAvgIterations);
}

// The limits of all-fields.ini, which must judge every field.
void BM_LimitCheckAllFields(benchmark::State& state, Received received)
{
    const Limits limits = ReadLimits(QStringLiteral(VORNAK_ALL_FIELDS_LIMITS));
    const bool all = std::all_of(limits.fields.begin(), limits.fields.end(), [](const FieldLimits& field) { return field.Judges(); });
    if (!limits.problems.isEmpty() || !all) {
        state.SkipWithError(limits.problems.isEmpty() ? "all-fields.ini leaves fields unjudged"
                                                      : qPrintable(limits.problems.front().Text()));
        return;
    }
    judge(state, limits.fields, received);
}
BENCHMARK_CAPTURE(BM_LimitCheckAllFields, live, Received::Live)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_LimitCheckAllFields, satnogs_export, Received::FromExport)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_LimitCheckNoLimits(benchmark::State& state, Received received)
{
    judge(state, {}, received);
}
BENCHMARK_CAPTURE(BM_LimitCheckNoLimits, live, Received::Live)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_LimitCheckNoLimits, satnogs_export, Received::FromExport)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
