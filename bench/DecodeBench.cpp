#include <benchmark/benchmark.h>

#include <vector>

#include "core/RecordPipeline.h"
#include "core/TlmStore.h"
#include "SyntheticBeacons.h"

namespace {

// Beacons of a pass, clock and telemetry bytes varying, handed to the pipeline one after
// the other into a store that is full already, so each one drops the oldest record.
void BM_DecodeBeacon(benchmark::State& state)
{
    std::vector<QByteArray> frames;
    for (int n = 0; n < 4096; ++n)
        frames.push_back(SyntheticPassBeacon(n));
    TlmStore store;
    RecordPipeline pipeline(Reception(QStringLiteral("2022-01-26 19:39:39.123 UTC"), 1643225979123));
    pipeline.AddSink(store);
    for (int n = 0; n < TlmStore::MAX_RECORDS; ++n)
        pipeline.Frame(frames[static_cast<std::size_t>(n)]);

    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline.Frame(frames[next++ % frames.size()]));
    benchmark::DoNotOptimize(store.Record(store.RecordCount()));
    state.SetItemsProcessed(state.iterations());
    state.counters["dropped"] = static_cast<double>(store.DroppedCount());
}
BENCHMARK(BM_DecodeBeacon);

} // namespace
