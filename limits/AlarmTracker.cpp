#include "limits/AlarmTracker.h"

#include "core/BeaconFormat.h"

namespace {

// How far a value is beyond the limit it crossed; words are beyond or not.
double distanceBeyond(const Crossing& crossing, double value)
{
    if (!crossing.threshold)
        return 0;
    return crossing.limit.endsWith(QLatin1String("_low")) ? *crossing.threshold - value : value - *crossing.threshold;
}

// Whether `value` crossing `crossing` is worse than what the run holds: a red limit outranks a
// yellow one, and then the value further beyond its limit.
bool worse(const Crossing& crossing, double value, const AlarmChange& run)
{
    if (crossing.severity != run.crossing.severity)
        return crossing.severity > run.crossing.severity;
    return distanceBeyond(crossing, value) > distanceBeyond(run.crossing, run.worstValue);
}

} // namespace

RecordMark RecordMark::Of(const TelemetryRecord& record)
{
    RecordMark mark;
    mark.rxMs = record.reception.utcMs;
    if (!mark.rxMs) {
        if (const std::optional<QDateTime> utc = record.reception.Utc())
            mark.rxMs = utc->toMSecsSinceEpoch();
    }
    if (const std::optional<QDateTime> obc = ObcTime(record))
        mark.obcMs = obc->toMSecsSinceEpoch();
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
    judged_.clear();
    for (int field = 0; field < FIELD_COUNT; ++field) {
        const FieldLimits& set = limits_[static_cast<std::size_t>(field)];
        std::vector<Crossing>& words = wordCrossings_[static_cast<std::size_t>(field)];
        words.clear();
        for (std::size_t n = 0; n < BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words.size(); ++n)
            words.push_back(Judge(field, set, static_cast<double>(n)));
        // A field whose alarm stands is judged on, so that the alarm can end.
        if (set.Judges() || states_[static_cast<std::size_t>(field)].standing)
            judged_.push_back(field);
    }
}

Crossing AlarmTracker::judge(int field, double value) const
{
    const std::vector<Crossing>& words = wordCrossings_[static_cast<std::size_t>(field)];
    if (words.empty())
        return Judge(field, limits_[static_cast<std::size_t>(field)], value);
    const auto index = static_cast<std::size_t>(value);
    return value >= 0 && index < words.size() ? words[index] : Crossing{};
}

std::vector<AlarmChange> AlarmTracker::Take(const TelemetryRecord& record)
{
    std::vector<AlarmChange> changes;
    for (const int field : judged_) {
        FieldState& state = states_[static_cast<std::size_t>(field)];
        const FieldLimits& limits = limits_[static_cast<std::size_t>(field)];
        const int persistence = limits.Judges() ? limits.persistence : 1;
        const double value = FieldValue(field, record);
        const Crossing crossing = judge(field, value);
        if (crossing.severity == Severity::None) {
            state.beyond = 0;
            state.red = 0;
            if (!state.standing) {
                state.run.reset();
                continue;
            }
            if (++state.inside == 1)
                state.backInside = RecordMark::Of(record);
            if (state.inside < persistence)
                continue;
            AlarmChange ended = *state.run;
            ended.state = AlarmChange::State::End;
            ended.end = state.backInside;
            changes.push_back(std::move(ended));
            state = FieldState{};
            continue;
        }
        state.inside = 0;
        ++state.beyond;
        state.red = crossing.severity == Severity::Red ? state.red + 1 : 0;
        const RecordMark mark = RecordMark::Of(record);
        if (!state.run) {
            AlarmChange run;
            run.field = field;
            run.severity = Severity::Yellow;
            run.crossing = crossing;
            run.worstValue = value;
            run.first = mark;
            state.run = run;
        } else if (worse(crossing, value, *state.run)) {
            state.run->crossing = crossing;
            state.run->worstValue = value;
        }
        state.run->last = mark;
        const bool red = state.red >= persistence;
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
    }
    return changes;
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
