#pragma once

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include <QList>

#include "limits/Judgements.h"

// An alarm's interval on the time axis: from its first record beyond to its first record
// back inside, or on to `STANDING` while it stands.
struct AlarmSpan {
    static constexpr qint64 STANDING = std::numeric_limits<qint64>::max();
    qint64 fromMs = 0;
    qint64 toMs = STANDING;
    Severity severity = Severity::Yellow;
    int field = 0;
};

// An event's instant and kind.
struct EventMark {
    qint64 atMs = 0;
    TelemetryEvent::Kind kind = TelemetryEvent::Kind::ObcRestart;
};

// The alarms and events of an archive as the history chart draws them: each field's alarm
// intervals and the events, in time order, with what lies at or after an instant found by
// bisection, as a year of them holds tens of thousands.
class AlarmTimeline {
public:
    void Set(const Judgements& judged);

    // None for a field that is no telemetry field (the orbit's).
    const std::vector<AlarmSpan>& Of(int field) const;
    const std::vector<EventMark>& Events() const { return events_; }
    // The first alarm of the fields to start after `afterMs`, and the last to start before
    // `beforeMs`.
    std::optional<AlarmSpan> Next(const QList<int>& fields, qint64 afterMs) const;
    std::optional<AlarmSpan> Previous(const QList<int>& fields, qint64 beforeMs) const;
    bool HasAlarms(const QList<int>& fields) const;

private:
    std::array<std::vector<AlarmSpan>, FIELD_COUNT> spans_;
    std::vector<EventMark> events_;
    std::vector<AlarmSpan> none_;
};

// The intervals over the pixel columns 0..width-1 of a view [fromMs, toMs): those that
// overlap the view, clipped to it and to `lastMs` (where a standing alarm is drawn to), those
// within one column or touching merged, the worse severity kept.
struct ColumnSpan {
    int fromColumn = 0;
    int toColumn = 0;  // inclusive
    Severity severity = Severity::Yellow;
};
std::vector<ColumnSpan> SpansInColumns(std::span<const AlarmSpan> spans, qint64 fromMs, qint64 toMs, int width, qint64 lastMs);
