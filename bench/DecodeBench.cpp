#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/BeaconDecoder.h"
#include "core/Telemetry.h"

namespace {

// Beacons whose clock advances and whose telemetry bytes vary, as a pass would bring.
std::vector<std::array<std::uint8_t, 59>> variedFrames(int count)
{
    std::mt19937 random(42);
    std::vector<std::array<std::uint8_t, 59>> frames(count);
    const char* calls[] = {"CQ    ", "VORNAK"};
    for (int f = 0; f < count; ++f) {
        auto& frame = frames[f];
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < 6; ++i)
                frame[1 + 7 * c + i] = static_cast<std::uint8_t>(calls[c][i] << 1);
            frame[7 + 7 * c] = static_cast<std::uint8_t>(0x60 | (c * 2));
        }
        const std::uint32_t clock = 710622224u + static_cast<std::uint32_t>(f) * 30u;
        for (int i = 0; i < 4; ++i)
            frame[30 + i] = static_cast<std::uint8_t>(clock >> (24 - 8 * i));
        for (int i = 36; i <= 58; ++i)
            frame[i] = static_cast<std::uint8_t>(random());
    }
    return frames;
}

void BM_DecodeBeacon(benchmark::State& state)
{
    Telemetry telemetry(LocaleText::FromLocale(QLocale::c()));
    telemetry.RxTimeText = QStringLiteral("2022-01-26 19:39:39.123 UTC");
    const auto frames = variedFrames(4096);
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& frame = frames[next++ % frames.size()];
        for (int i = 0; i < 59; ++i)
            telemetry.FrameBytes.Store(i, frame[i]);
        DecodeBeacon(telemetry);
    }
    benchmark::DoNotOptimize(telemetry.Store.Record(telemetry.Store.RecordCount()));
    state.SetItemsProcessed(state.iterations());
    state.counters["dropped"] = static_cast<double>(telemetry.Store.DroppedCount());
}
BENCHMARK(BM_DecodeBeacon);

} // namespace
