#include "limits/LimitsSink.h"

#include <algorithm>

LimitsSink::LimitsSink(const FieldLimitSet& limits) : tracker_(limits) {}

void LimitsSink::AddSink(AlarmSink& sink)
{
    sinks_.push_back(&sink);
}

void LimitsSink::RemoveSink(AlarmSink& sink)
{
    std::erase(sinks_, &sink);
}

void LimitsSink::Take(const TelemetryRecord& record)
{
    // The reception instant read from its text once, for the tracker and the detector alike.
    const std::optional<qint64> rxMs = record.reception.UtcMs();
    for (const AlarmChange& change : tracker_.Take(record, rxMs)) {
        for (AlarmSink* sink : sinks_)
            sink->Alarm(change);
    }
    for (const TelemetryEvent& event : events_.Take(record, rxMs)) {
        for (AlarmSink* sink : sinks_)
            sink->Event(event);
    }
}
