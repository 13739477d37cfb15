#pragma once

#include <optional>
#include <stop_token>

#include <QString>

#include "archive/Archive.h"
#include "core/RecordSink.h"
#include "limits/AlarmSink.h"

class ArchiveWriter;

// The archive as a sink: every record it takes is archived as a reception from the source
// and origin it is told, by the station it is told. A sink that may wait (a file import, a
// decoding run) holds its source back while the archive is far behind, until its stop
// token stops; the live client's never waits. Told of alarms and events just before the
// record that causes them, it archives them with it.
class ArchiveSink final : public RecordSink, public AlarmSink {
public:
    ArchiveSink(ArchiveWriter& writer, ReceptionSource source, QString origin, QString station,
                std::optional<std::stop_token> waitsUntil);

    void SetOrigin(ReceptionSource source, const QString& origin);
    void SetStation(const QString& station) { station_ = station; }
    void Take(const TelemetryRecord& record) override;
    void Alarm(const AlarmChange& change) override;
    void Event(const TelemetryEvent& event) override;

private:
    ArchiveWriter& writer_;
    ReceptionSource source_;
    QString origin_;
    QString station_;
    std::optional<std::stop_token> waitsUntil_;
    Judgements judged_;  // of the record about to come
};
