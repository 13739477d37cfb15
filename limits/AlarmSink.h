#pragma once

#include "limits/AlarmTracker.h"
#include "limits/EventDetector.h"

// Where the judgement of the records goes: the window's views, the archive's tables, the
// decoder's --alarms lines.
class AlarmSink {
public:
    virtual ~AlarmSink() = default;
    virtual void Alarm(const AlarmChange& change) = 0;
    virtual void Event(const TelemetryEvent& event) = 0;
};
