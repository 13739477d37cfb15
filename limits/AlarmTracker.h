#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/TelemetryRecord.h"
#include "limits/FieldLimits.h"

// A record's reception instant and on-board clock, and its frame: where an alarm starts, ends
// or stands.
struct RecordMark {
    std::optional<qint64> rxMs;
    std::optional<qint64> obcMs;
    BeaconFrame frame{};

    static RecordMark Of(const TelemetryRecord& record);
};

// An alarm starting, growing worse (yellow to red) or ending.
struct AlarmChange {
    enum class State { Start, Worse, End };
    State state = State::Start;
    int field = 0;
    Severity severity = Severity::None;  // the alarm's, the worst it reached
    Crossing crossing;                   // the worst limit crossed
    double worstValue = 0;               // the value furthest beyond it
    RecordMark first;                    // the first record beyond, where the alarm starts
    RecordMark last;                     // the last record beyond so far
    std::optional<RecordMark> end;       // for End: the first record back inside
};

// "start", "worse", "end".
QString AlarmStateName(AlarmChange::State state);

// Judges every record, in reception order, against every field's limits: an alarm starts once
// a field has been beyond a limit for its persistence of records in a row, grows worse when
// it has been beyond a red one as long, and ends once the field has been back inside as long.
// New limits apply from the next record on.
class AlarmTracker {
public:
    explicit AlarmTracker(const FieldLimitSet& limits = {});

    void SetLimits(const FieldLimitSet& limits);
    // The changes this record makes, in field order.
    std::vector<AlarmChange> Take(const TelemetryRecord& record);
    // The alarms standing now.
    std::vector<AlarmChange> Standing() const;

private:
    struct FieldState {
        int beyond = 0;  // records in a row beyond a limit
        int red = 0;     // of them, beyond a red one
        int inside = 0;  // records in a row back inside while an alarm stands
        std::optional<AlarmChange> run;  // the records beyond in a row, and what they crossed
        std::optional<RecordMark> backInside;
        bool standing = false;
    };

    Crossing judge(int field, double value) const;

    FieldLimitSet limits_;
    // The crossings of a word field's words, worked out once: records come by the million.
    std::array<std::vector<Crossing>, FIELD_COUNT> wordCrossings_;
    std::vector<int> judged_;  // the fields with limits
    std::array<FieldState, FIELD_COUNT> states_{};
};
