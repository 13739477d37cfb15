/*
 * Turns alarm changes into rows and keeps them, with events, in a log fed as an alarm sink. A map
 * from field and first frame to an index into the rows finds each alarm again, so later changes
 * replace its row in place and keep its acknowledgement. Latched and StandingAt read the rows.
 * Clear empties rows and map together so no index points past the rows.
 */
#include "limits/Judgements.h"

#include <algorithm>
#include <iterator>

// End instant and frame are set only for a change that carries an end; startMs stays empty where
// the first record had no reception instant.
AlarmRow AlarmRowOf(const AlarmChange& change)
{
    AlarmRow row;
    row.field = change.field;
    row.severity = change.severity;
    row.limit = change.crossing.limit;
    row.threshold = change.crossing.threshold;
    row.worstValue = change.worstValue;
    row.startMs = change.first.rxMs;
    row.firstFrame = change.first.frame;
    row.lastFrame = change.last.frame;
    if (change.end) {
        row.endMs = change.end->rxMs;
        row.endFrame = change.end->frame;
    }
    return row;
}

Severity SeverityNamed(const QString& name)
{
    // Any other text is yellow, including an empty one.
    return name == QLatin1String("red") ? Severity::Red : Severity::Yellow;
}

std::optional<TelemetryEvent::Kind> EventKindNamed(const QString& name)
{
    // Each kind is tried by its name, so every new kind must be listed here.
    for (const auto kind : {TelemetryEvent::Kind::ObcRestart, TelemetryEvent::Kind::ModeChange, TelemetryEvent::Kind::ReceptionGap}) {
        if (EventKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

void Judgements::Append(const Judgements& more)
{
    // Appends in order; rows of the same alarm are not merged.
    alarms.insert(alarms.end(), more.alarms.begin(), more.alarms.end());
    events.insert(events.end(), more.events.begin(), more.events.end());
}

void JudgementLog::Alarm(const AlarmChange& change)
{
    // The index offered is the current row count, so a new key points at the row pushed next; an
    // existing key keeps its row.
    const auto [at, added] = alarmOf_.try_emplace({change.field, change.first.frame}, judged_.alarms.size());
    if (added) {
        judged_.alarms.push_back(AlarmRowOf(change));
        return;
    }
    AlarmRow& alarm = judged_.alarms[at->second];
    AlarmRow now = AlarmRowOf(change);
    // AlarmRowOf leaves acknowledgement empty, so it is carried over from the old row.
    now.acknowledgedMs = alarm.acknowledgedMs;
    now.acknowledgedBy = alarm.acknowledgedBy;
    alarm = std::move(now);
}

void JudgementLog::Event(const TelemetryEvent& event)
{
    judged_.events.push_back(event);
}

void JudgementLog::Clear()
{
    judged_ = {};
    alarmOf_.clear();
}

bool JudgementLog::Acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station)
{
    // An unknown alarm changes nothing; acknowledging again overwrites who and when.
    const auto at = alarmOf_.find({field, firstFrame});
    if (at == alarmOf_.end())
        return false;
    AlarmRow& alarm = judged_.alarms[at->second];
    alarm.acknowledgedMs = atMs;
    alarm.acknowledgedBy = station;
    return true;
}

std::vector<AlarmRow> JudgementLog::Latched() const
{
    std::vector<AlarmRow> latched;
    std::copy_if(judged_.alarms.begin(), judged_.alarms.end(), std::back_inserter(latched),
                 [](const AlarmRow& alarm) { return !alarm.acknowledgedMs; });
    // Red sorts before yellow, since Red > Yellow, then the later start comes first. A missing
    // start counts as 0 and sorts last, and the stable sort keeps log order for ties.
    std::stable_sort(latched.begin(), latched.end(), [](const AlarmRow& a, const AlarmRow& b) {
        return a.severity != b.severity ? a.severity > b.severity : a.startMs.value_or(0) > b.startMs.value_or(0);
    });
    return latched;
}

const AlarmRow* JudgementLog::StandingAt(int field, qint64 rxMs) const
{
    // The search runs from the newest row, so the latest alarm of the field wins. An ended alarm
    // covers instants before its end, and one ended without an end instant covers none.
    for (auto alarm = judged_.alarms.rbegin(); alarm != judged_.alarms.rend(); ++alarm) {
        if (alarm->field == field && alarm->startMs && *alarm->startMs <= rxMs && (!alarm->endFrame || (alarm->endMs && rxMs < *alarm->endMs)))
            return &*alarm;
    }
    return nullptr;
}
