/*
 * Turns each decoded record into an ArchiveEntry for the writer, tagged with the sink's source,
 * origin and default station. Alarms and events reported before a record are collected and
 * attached to that record.
 */
#include "archive/ArchiveSink.h"

#include <utility>

#include "archive/ArchiveWriter.h"

ArchiveSink::ArchiveSink(ArchiveWriter& writer, ReceptionSource source, QString origin, QString station,
                         std::optional<std::stop_token> waitsUntil)
    : writer_(writer), source_(source), origin_(std::move(origin)), station_(std::move(station)), waitsUntil_(std::move(waitsUntil))
{
}

void ArchiveSink::SetOrigin(ReceptionSource source, const QString& origin)
{
    source_ = source;
    origin_ = origin;
}

void ArchiveSink::Take(const TelemetryRecord& record)
{
    // exchange hands over the collected judgements and empties them, so each alarm or event goes
    // with one record only; the orbit is left for later placement.
    ArchiveEntry entry{record.frame, record.reception, record.reception.station.value_or(station_), source_, origin_,
                       std::exchange(judged_, {}), std::nullopt};
    // The instant is read from the time text here rather than on the archive's thread, which
    // has enough to do.
    entry.reception.utcMs = record.reception.UtcMs();
    // Only a sink given a stop token waits for room; the others hand over without waiting and may
    // have records left out.
    if (waitsUntil_)
        writer_.AddWaiting(std::move(entry), *waitsUntil_);
    else
        writer_.Add(std::move(entry));
}

void ArchiveSink::Alarm(const AlarmChange& change)
{
    judged_.alarms.push_back(AlarmRowOf(change));
}

void ArchiveSink::Event(const TelemetryEvent& event)
{
    judged_.events.push_back(event);
}
