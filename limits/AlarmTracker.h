#pragma once

#include <array>
#include <bitset>
#include <cstdint>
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

    static RecordMark Of(const TelemetryRecord& record) { return Of(record, record.reception.UtcMs()); }
    // With the reception instant read already.
    static RecordMark Of(const TelemetryRecord& record, std::optional<qint64> rxMs);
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
    // The changes this record makes, in field order; `rxMs` its reception instant, where the
    // caller has read it already.
    std::vector<AlarmChange> Take(const TelemetryRecord& record) { return Take(record, record.reception.UtcMs()); }
    std::vector<AlarmChange> Take(const TelemetryRecord& record, std::optional<qint64> rxMs);
    // The alarms standing now.
    std::vector<AlarmChange> Standing() const;

private:
    struct FieldState {
        int beyond = 0;  // records in a row beyond a limit
        int red = 0;     // of them, beyond a red one
        int inside = 0;  // records in a row back inside while an alarm stands
        std::optional<AlarmChange> run;  // the records beyond in a row, and what they crossed
        double worstDistance = 0;        // how far its worst value is beyond its limit
        std::optional<RecordMark> backInside;
        bool standing = false;
    };

    // What each byte a field can be read from crosses, worked out once per set of limits:
    // records come by the million, and most of their fields are inside.
    struct ByteCrossings {
        std::array<std::uint8_t, 256> of{};  // into `crossings`; 0 is inside
        std::vector<Crossing> crossings;
        std::vector<double> distance;  // for each byte, how far beyond the limit crossed
        // Limits taken away end an alarm at the first record back inside.
        int persistence = 1;
    };

    // The fields with limits, or with an alarm standing, read from one byte of the frame, and
    // which of the byte's values any of them crosses: most records leave most bytes unread.
    struct ByteFields {
        struct Field {
            int field = 0;
            int bit = -1;       // the whole byte if negative
            bool busy = false;  // beyond a limit, or its alarm stands
        };
        int byte = 0;  // from 1
        std::vector<Field> fields;
        std::bitset<256> crosses;
        int busy = 0;  // of the fields, those beyond a limit or with an alarm standing
    };
    class LazyMark;

    // Whether the field is now beyond a limit or its alarm stands.
    bool judge(int field, int raw, LazyMark& mark, std::vector<AlarmChange>& changes);

    FieldLimitSet limits_;
    std::array<ByteCrossings, FIELD_COUNT> byteCrossings_;
    std::vector<ByteFields> judged_;  // in byte order
    std::array<FieldState, FIELD_COUNT> states_{};
};
