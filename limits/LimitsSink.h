#pragma once

#include <vector>

#include "core/RecordSink.h"
#include "limits/AlarmSink.h"
#include "limits/AlarmTracker.h"
#include "limits/EventDetector.h"

// Limits, alarms and events as a sink of the record pipeline: it judges every record in the
// order the pipeline hands them over and tells its own sinks of every alarm change and event,
// before the sinks after it in the pipeline take the record (the archive keeps them with
// the record that causes them).
class LimitsSink final : public RecordSink {
public:
    explicit LimitsSink(const FieldLimitSet& limits = {});

    // From the next record on.
    void SetLimits(const FieldLimitSet& limits) { tracker_.SetLimits(limits); }
    void AddSink(AlarmSink& sink);
    void RemoveSink(AlarmSink& sink);
    void Take(const TelemetryRecord& record) override;

    const AlarmTracker& Tracker() const { return tracker_; }

private:
    AlarmTracker tracker_;
    EventDetector events_;
    std::vector<AlarmSink*> sinks_;
};
