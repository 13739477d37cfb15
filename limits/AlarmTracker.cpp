/*
 * Turns a stream of records into alarm start, worse and end changes per field. A field must be
 * beyond a limit for `persistence` records in a row to start an alarm, red for that many to turn
 * red, and back inside for that many to end it. SetLimits precomputes, for every raw value, each
 * field's crossing and distance, and marks per frame byte which whole-byte values cross. Take
 * skips bytes that cross nothing unless one of their fields is mid-run.
 */
#include "limits/AlarmTracker.h"

#include <algorithm>

#include "core/BeaconFormat.h"
#include "core/FieldTexts.h"

namespace {

// How far a value is beyond the limit it crossed; words are beyond or not.
double distanceBeyond(const Crossing& crossing, double value)
{
    // Without a threshold the distance is 0, so a crossing of equal severity never replaces the
    // first worst value.
    if (!crossing.threshold)
        return 0;
    // A low limit measures downward, a high one upward; threshold 6.6 with value 6.41 on a "_low"
    // limit gives 0.19.
    return crossing.limit.endsWith(QLatin1String("_low")) ? *crossing.threshold - value : value - *crossing.threshold;
}

} // namespace

RecordMark RecordMark::Of(const TelemetryRecord& record, std::optional<qint64> rxMs)
{
    RecordMark mark;
    mark.rxMs = rxMs;
    // Every reading of the on-board clock is a date: 2000 to 2136.
    constexpr qint64 EPOCH_2000_MS = 946684800000;
    // The seconds are widened before ×1000, so the product is computed in 64 bits; 86400 s gives
    // 946771200000.
    mark.obcMs = EPOCH_2000_MS + qint64{ObcSeconds(record)} * 1000;
    mark.frame = record.frame;
    return mark;
}

QString AlarmStateName(AlarmChange::State state)
{
    static const char* const NAMES[] = {"start", "worse", "end"};
    return QLatin1String(NAMES[static_cast<int>(state)]);
}

AlarmTracker::AlarmTracker(const FieldLimitSet& limits)
{
    SetLimits(limits);
}

void AlarmTracker::SetLimits(const FieldLimitSet& limits)
{
    limits_ = limits;
    std::array<ByteFields, BeaconFormat::FRAME_LENGTH + 1> bytes{};
    for (int field = 0; field < FIELD_COUNT; ++field) {
        const FieldLimits& set = limits_[static_cast<std::size_t>(field)];
        ByteCrossings& crossings = byteCrossings_[static_cast<std::size_t>(field)];
        // Index 0 holds a default Crossing; raw values judged equal to it get index 0, which the
        // byte mask and Take treat as crossing nothing.
        crossings.crossings.assign(1, Crossing{});
        crossings.distance.assign(256, 0);
        // A field that is not judged gets persistence 1, so a standing alarm on it ends after one
        // record back inside.
        crossings.persistence = set.Judges() ? set.persistence : 1;
        const FieldDef& def = BeaconFormat::FIELDS[static_cast<std::size_t>(field)];
        for (int raw = 0; raw < 256; ++raw) {
            const double value = FieldNumber(def.conversion, raw);
            const Crossing crossing = Judge(field, set, value);
            crossings.distance[static_cast<std::size_t>(raw)] = distanceBeyond(crossing, value);
            auto known = std::find(crossings.crossings.begin(), crossings.crossings.end(), crossing);
            if (known == crossings.crossings.end())
                known = crossings.crossings.insert(known, crossing);
            crossings.of[static_cast<std::size_t>(raw)] = static_cast<std::uint8_t>(known - crossings.crossings.begin());
        }
        // A field whose alarm stands is judged on, so that the alarm can end.
        const FieldState& state = states_[static_cast<std::size_t>(field)];
        if (!set.Judges() && !state.standing)
            continue;
        ByteFields& byte = bytes[static_cast<std::size_t>(def.byte)];
        byte.byte = def.byte;
        // A field already in a run starts busy, so the new tables keep judging it even on bytes
        // that cross nothing.
        byte.fields.push_back({field, def.bit, state.run.has_value()});
        byte.busy += state.run.has_value();
        for (int whole = 0; whole < 256; ++whole) {
            // A bit field reads one bit: bit 3 of byte 0x08 gives raw 1. The mask marks each
            // whole-byte value for which any field of this byte crosses.
            const int raw = def.bit < 0 ? whole : (whole >> def.bit) & 1;
            if (crossings.of[static_cast<std::size_t>(raw)] != 0)
                byte.crosses.set(static_cast<std::size_t>(whole));
        }
    }
    judged_.clear();
    for (ByteFields& byte : bytes) {
        if (!byte.fields.empty())
            judged_.push_back(std::move(byte));
    }
}

// A record's mark, read once, and only for a record beyond or back inside: most are neither.
class AlarmTracker::LazyMark {
public:
    LazyMark(const TelemetryRecord& record, std::optional<qint64> rxMs) : record_(record), rxMs_(rxMs) {}
    const RecordMark& operator()()
    {
        // Built on the first call only; later calls within the same Take reuse it.
        if (!mark_)
            mark_ = RecordMark::Of(record_, rxMs_);
        return *mark_;
    }

private:
    const TelemetryRecord& record_;
    std::optional<qint64> rxMs_;
    std::optional<RecordMark> mark_;
};

std::vector<AlarmChange> AlarmTracker::Take(const TelemetryRecord& record, std::optional<qint64> rxMs)
{
    std::vector<AlarmChange> changes;
    LazyMark mark(record, rxMs);
    for (ByteFields& byte : judged_) {
        const std::uint8_t whole = record.Byte(byte.byte);
        // Skips the byte when its value crosses for no field and none of its fields is mid-run.
        if (!byte.crosses.test(whole) && byte.busy == 0)
            continue;
        // Recounted from the fields below, so it falls to 0 once every field of the byte is idle.
        byte.busy = 0;
        for (ByteFields::Field& field : byte.fields) {
            const int raw = field.bit < 0 ? whole : (whole >> field.bit) & 1;
            // Judging a field that was busy lets its inside count advance toward an end, even when
            // it crosses nothing now.
            if (field.busy || byteCrossings_[static_cast<std::size_t>(field.field)].of[static_cast<std::size_t>(raw)] != 0)
                field.busy = judge(field.field, raw, mark, changes);
            byte.busy += field.busy;
        }
    }
    // Changes arrive grouped by byte; a stable sort puts them in field order.
    if (changes.size() > 1)
        std::stable_sort(changes.begin(), changes.end(), [](const AlarmChange& a, const AlarmChange& b) { return a.field < b.field; });
    return changes;
}

bool AlarmTracker::judge(int field, int raw, LazyMark& mark, std::vector<AlarmChange>& changes)
{
    FieldState& state = states_[static_cast<std::size_t>(field)];
    const ByteCrossings& crossings = byteCrossings_[static_cast<std::size_t>(field)];
    const Crossing& crossing = crossings.crossings[crossings.of[static_cast<std::size_t>(raw)]];
    const int persistence = crossings.persistence;
    // Back inside: the beyond and red streaks restart, and a run that never started an alarm is
    // dropped.
    if (crossing.severity == Severity::None) {
        state.beyond = 0;
        state.red = 0;
        if (!state.standing) {
            state.run.reset();
            return false;
        }
        // The first record back inside becomes the end mark, although the end is reported only
        // after `persistence` records.
        if (++state.inside == 1)
            state.backInside = mark();
        if (state.inside < persistence)
            return true;
        AlarmChange ended = *state.run;
        ended.state = AlarmChange::State::End;
        ended.end = state.backInside;
        changes.push_back(std::move(ended));
        state = FieldState{};
        return false;
    }
    const double value = FieldNumber(BeaconFormat::FIELDS[static_cast<std::size_t>(field)].conversion, raw);
    const double distance = crossings.distance[static_cast<std::size_t>(raw)];
    state.inside = 0;
    ++state.beyond;
    // A yellow record breaks a red streak. With persistence 3, the sequence red, red, yellow, red
    // leaves the red count at 1.
    state.red = crossing.severity == Severity::Red ? state.red + 1 : 0;
    if (!state.run) {
        AlarmChange run;
        run.field = field;
        run.severity = Severity::Yellow;
        run.crossing = crossing;
        run.worstValue = value;
        run.first = mark();
        state.run = run;
        state.worstDistance = distance;
    } else if (crossing.severity > state.run->crossing.severity
               || (crossing.severity == state.run->crossing.severity && distance > state.worstDistance)) {
        // Red outranks yellow, then the value further beyond its limit.
        state.run->crossing = crossing;
        state.run->worstValue = value;
        state.worstDistance = distance;
    }
    state.run->last = mark();
    const bool red = state.red >= persistence;
    // With persistence 2, a yellow then a red record starts a yellow alarm, since only one red is
    // in a row; a further red record then raises a Worse change.
    if (!state.standing && state.beyond >= persistence) {
        state.standing = true;
        state.run->severity = red ? Severity::Red : Severity::Yellow;
        state.run->state = AlarmChange::State::Start;
        changes.push_back(*state.run);
    } else if (state.standing && red && state.run->severity == Severity::Yellow) {
        state.run->severity = Severity::Red;
        state.run->state = AlarmChange::State::Worse;
        changes.push_back(*state.run);
    }
    return true;
}

std::vector<AlarmChange> AlarmTracker::Standing() const
{
    std::vector<AlarmChange> standing;
    for (const FieldState& state : states_) {
        if (state.standing)
            standing.push_back(*state.run);
    }
    return standing;
}
