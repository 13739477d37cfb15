#include "limits/Judgements.h"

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
    return name == QLatin1String("red") ? Severity::Red : Severity::Yellow;
}

std::optional<TelemetryEvent::Kind> EventKindNamed(const QString& name)
{
    for (const auto kind : {TelemetryEvent::Kind::ObcRestart, TelemetryEvent::Kind::ModeChange, TelemetryEvent::Kind::ReceptionGap}) {
        if (EventKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

void Judgements::Append(const Judgements& more)
{
    alarms.insert(alarms.end(), more.alarms.begin(), more.alarms.end());
    events.insert(events.end(), more.events.begin(), more.events.end());
}

void JudgementLog::Alarm(const AlarmChange& change)
{
    const auto [at, added] = alarmOf_.try_emplace({change.field, change.first.frame}, judged_.alarms.size());
    if (added)
        judged_.alarms.push_back(AlarmRowOf(change));
    else
        judged_.alarms[at->second] = AlarmRowOf(change);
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
