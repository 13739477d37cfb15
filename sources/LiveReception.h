#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/time/Clock.h"
#include "sources/KissFormat.h"

class FrameSourceHost;
class KissTcpClient;
class Telemetry;

// Live frames from the TCP KISS server: every complete frame that un-escapes to a
// beacon is stamped with the UTC time, decoded, shown, and appended to the daily
// capture log behind a timestamp frame. TCP is a byte stream, so frames are taken out
// of a receive buffer kept across reads.
class LiveReception : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype MAX_FRAME_LENGTH = 4096;
    // A flood of frames redraws the chart at most this often, so the window stays responsive.
    static constexpr int MIN_REFRESH_INTERVAL_MS = 100;
    // Bytes handled per turn of the event loop; the rest waits for the next turn, so
    // timers and the window run between.
    static constexpr qint64 READ_CHUNK = 16 * 1024;

    // An empty `dailyLogFolder` keeps no daily log.
    LiveReception(Telemetry& telemetry, FrameSourceHost& host, KissTcpClient& client,
                  QString dailyLogFolder, Clock& clock = Clock::System(), QObject* parent = nullptr);

    // The box was ticked: connect, empty the store, start with an empty receive buffer.
    // False (and a status message naming the missing setting) when no server or no valid
    // port is configured.
    bool Start();
    // Connects again after a drop: the store keeps its records and the daily log goes on.
    bool Reconnect();
    void Stop();
    // Handles every byte the connection still holds, as one that has ended holds its last.
    void Drain();

    // One frame as received between two FENDs; true when it was a beacon and decoded.
    // The caller selects the field again afterwards.
    bool HandleFrame(QByteArrayView rawFrame);

    // Today's daily capture log, where the next frame goes.
    QString CaptureLogPath() const;

    KissTcpClient& Client() { return client_; }

    // Bytes of an unfinished frame held until its closing FEND arrives.
    qsizetype PendingBytes() const { return deframer_.PendingLength(); }

signals:
    // A beacon has been decoded: the AX.25 frame as received (without the KISS command
    // byte) and the moment it arrived.
    void BeaconDecoded(const QByteArray& frame, const QDateTime& receivedUtc);
    // An entry could not be written to the daily log: "could not write <path>: <reason>".
    void DailyLogFailed(const QString& message);

private:
    void readAvailable();
    void refreshView();

    Telemetry& telemetry_;
    FrameSourceHost& host_;
    KissTcpClient& client_;
    QString dailyLogFolder_;
    Clock& clock_;
    KissDeframer deframer_{MAX_FRAME_LENGTH};
    bool dropReported_ = false;
    std::optional<qint64> lastRefreshMs_;
    std::unique_ptr<ClockTimer> pendingRefresh_;
    QTimer pendingRead_;
};
