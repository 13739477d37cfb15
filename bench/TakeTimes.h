#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/RecordSink.h"

// How long a sink took over each record of a benchmark's run: reported as p999_us, for all
// but the slowest thousandth, and longest_us (which takes in whatever else the machine did
// at that moment).
class TakeTimes {
public:
    explicit TakeTimes(const benchmark::State& state) { took_.reserve(static_cast<std::size_t>(state.max_iterations)); }

    // The sink's Take of the record, timed; the time it took.
    std::chrono::nanoseconds Take(RecordSink& sink, const TelemetryRecord& record)
    {
        const auto start = std::chrono::steady_clock::now();
        sink.Take(record);
        return took_.emplace_back(std::chrono::steady_clock::now() - start);
    }

    void Report(benchmark::State& state)
    {
        if (took_.empty())
            return;
        std::sort(took_.begin(), took_.end());
        const auto micros = [](std::chrono::nanoseconds span) { return static_cast<double>(span.count()) / 1000.0; };
        state.counters["p999_us"] = micros(took_[took_.size() * 999 / 1000]);
        state.counters["longest_us"] = micros(took_.back());
    }

private:
    std::vector<std::chrono::nanoseconds> took_;
};
