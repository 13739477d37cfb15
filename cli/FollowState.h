#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "core/RecordSink.h"
#include "sources/KissTcpClient.h"

class ArchiveWriter;
class DecoderSharing;
class MqttPublisher;

// The state of a run that follows a KISS server, in one line: "connected to
// localhost:8001; 12,345 beacons; archived 12,345; shared 12,340, 5 waiting; MQTT: connected".
// As a record
// sink it counts the beacons. Changed() comes once a turn of the event loop at most,
// however many beacons a read brought.
class FollowState : public QObject, public RecordSink {
    Q_OBJECT
public:
    // `archive`, `sharing` and `mqtt` may be none: the run does not archive, share or publish.
    FollowState(KissTcpClient& client, const ArchiveWriter* archive, DecoderSharing* sharing, const MqttPublisher* mqtt);

    void Take(const TelemetryRecord& record) override;
    QString Text() const;

signals:
    void Changed();

private:
    QString connection() const;

    KissTcpClient& client_;
    const ArchiveWriter* archive_;
    DecoderSharing* sharing_;
    const MqttPublisher* mqtt_;
    qint64 beacons_ = 0;
    QTimer changed_;
};
