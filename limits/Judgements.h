#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "core/BeaconFormat.h"
#include "limits/AlarmSink.h"
#include "limits/AlarmTracker.h"
#include "limits/EventDetector.h"

// An alarm where it stands now, as the Alarms window lists it and the archive keeps it. Keyed by its field and its first
// frame: every station that judges the same frames keeps one alarm.
struct AlarmRow {
    int field = 0;
    Severity severity = Severity::Yellow;  // the worst it reached
    QString limit;                         // the worst limit crossed
    std::optional<double> threshold;
    double worstValue = 0;
    std::optional<qint64> startMs;         // the first record beyond
    std::optional<qint64> endMs;           // the first record back inside
    BeaconFrame firstFrame{};
    BeaconFrame lastFrame{};
    std::optional<BeaconFrame> endFrame;   // set once it has ended
    std::optional<qint64> acknowledgedMs;
    QString acknowledgedBy;

    bool operator==(const AlarmRow&) const = default;
};

AlarmRow AlarmRowOf(const AlarmChange& change);

// A severity by its name in the archive; yellow for any other text.
Severity SeverityNamed(const QString& name);
// An event kind by its name in the archive; none for a name this program does not know.
std::optional<TelemetryEvent::Kind> EventKindNamed(const QString& name);

// What a record causes, kept with it.
struct Judgements {
    std::vector<AlarmRow> alarms;
    std::vector<TelemetryEvent> events;

    bool Empty() const { return alarms.empty() && events.empty(); }
    void Append(const Judgements& more);
};

// Keeps what a limits sink tells: each alarm once, where it stands now (an acknowledgement
// stays with it as it goes on), and every event.
class JudgementLog final : public AlarmSink {
public:
    void Alarm(const AlarmChange& change) override;
    void Event(const TelemetryEvent& event) override;

    const Judgements& Judged() const { return judged_; }
    void Clear();
    // False where no alarm of the field starts at that frame.
    bool Acknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station);
    // The alarms not acknowledged, ended or not: the worst first, then the newest.
    std::vector<AlarmRow> Latched() const;
    // The alarm of the field that stands at a reception instant; none where none does.
    const AlarmRow* StandingAt(int field, qint64 rxMs) const;

private:
    Judgements judged_;
    std::map<std::pair<int, BeaconFrame>, std::size_t> alarmOf_;  // by field and first frame
};

