#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "core/FieldColumns.h"
#include "limits/Judgements.h"
#include "limits/LimitsFile.h"

// The statements both archives run on alarms and events, with $1, $2 ... for parameters
// (SQLite reads them as named ones), and the order of their parameters and columns: each
// archive hands a binder and a reader of its own kind of values.
namespace JudgementSql {
// An alarm added, or brought to where it stands (a red one never turns yellow, an ended one
// never stands again); gives its id. Nothing where its first frame is not archived. Its
// acknowledgement is written apart, where it has one.
extern const char* const UPSERT_ALARM;
// Gives the event's id where it is new; nothing where its frame is not archived.
extern const char* const INSERT_EVENT;
// $1 column, $2 first frame, $3 instant, $4 station.
extern const char* const ACKNOWLEDGE;
// Alarms standing within [$1, $2), by start (a bound not given is left out, the other is
// $1); with `keptForTeam`, only those the team outbox notes.
QString SelectAlarms(bool since, bool until, bool keptForTeam = false);
// Events within [$1, $2), in order of time.
QString SelectEvents(bool since, bool until, bool keptForTeam = false);
// Every alarm, event and the outbox's notes of them gone.
const QStringList& ClearAll();

template <typename Binder>
void BindAlarm(const AlarmRow& row, Binder& bind)
{
    bind.Text(FieldColumns().at(static_cast<std::size_t>(row.field)));
    bind.Text(SeverityName(row.severity));
    bind.Text(row.limit);
    bind.Number(row.threshold);
    bind.Number(std::optional(row.worstValue));
    bind.Instant(row.startMs);
    bind.Instant(row.endMs);
    bind.Frame(row.firstFrame);
    bind.Frame(row.lastFrame);
    bind.Frame(row.endFrame);
}

template <typename Binder>
void BindAcknowledge(int field, const BeaconFrame& firstFrame, qint64 atMs, const QString& station, Binder& bind)
{
    bind.Text(FieldColumns().at(static_cast<std::size_t>(field)));
    bind.Frame(std::optional(firstFrame));
    bind.Instant(std::optional(atMs));
    bind.Text(station);
}

template <typename Binder>
void BindEvent(const TelemetryEvent& event, Binder& bind)
{
    bind.Text(EventKindName(event.kind));
    bind.Instant(event.at.rxMs);
    bind.Frame(std::optional(event.at.frame));
    bind.Text(event.detail);
}

// None where the row names a field or kind this program does not know.
template <typename Reader>
std::optional<AlarmRow> ReadAlarm(Reader& read)
{
    AlarmRow row;
    row.field = FieldOfSection(read.Text());
    row.severity = SeverityNamed(read.Text());
    row.limit = read.Text();
    row.threshold = read.Number();
    row.worstValue = read.Number().value_or(0);
    row.startMs = read.Instant();
    row.endMs = read.Instant();
    row.firstFrame = read.Frame().value_or(BeaconFrame{});
    row.lastFrame = read.Frame().value_or(BeaconFrame{});
    row.endFrame = read.Frame();
    row.acknowledgedMs = read.Instant();
    row.acknowledgedBy = read.Text();
    return row.field < 0 ? std::nullopt : std::optional(row);
}

template <typename Reader>
std::optional<TelemetryEvent> ReadEvent(Reader& read)
{
    const std::optional<TelemetryEvent::Kind> kind = EventKindNamed(read.Text());
    TelemetryEvent event;
    event.at.rxMs = read.Instant();
    event.at.frame = read.Frame().value_or(BeaconFrame{});
    event.detail = read.Text();
    if (!kind)
        return std::nullopt;
    event.kind = *kind;
    TelemetryRecord record;
    record.frame = event.at.frame;
    event.at.obcMs = RecordMark::Of(record).obcMs;
    return event;
}
} // namespace JudgementSql
