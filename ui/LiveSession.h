#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/RecordPipeline.h"
#include "core/RecordSink.h"
#include "core/time/Clock.h"
#include "sources/CaptureLog.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
#include "sources/LiveReconnection.h"

class SidsSharer;
class TlmStore;

// The window's live client: the connection to the KISS server with its reconnection, and
// the pipeline that judges every live beacon and takes it into the store, to the share
// queue while sharing runs, into the daily capture log, into the archive and to the MQTT
// broker. The window hears of every record and is
// asked to redraw at most every 100 ms, however fast frames come.
class LiveSession : public QObject, public RecordSink {
    Q_OBJECT
public:
    static constexpr int MIN_REFRESH_INTERVAL_MS = 100;

    LiveSession(TlmStore& store, const QString& captureFolder, LocaleText locale, Clock& clock, QObject* parent = nullptr);
    ~LiveSession() override;

    KissTcpClient& Client() { return client_; }
    LiveReception& Live() { return live_; }
    LiveReconnection& Reconnection() { return reconnection_; }
    CaptureLog& Log() { return captureLog_; }
    // The frames' way; its reception is the window's, carried to and from imports.
    RecordPipeline& Pipeline() { return pipeline_; }

    // The box was ticked: connect. What the status line says: where frames are logged, or
    // why there is nothing to connect to.
    QString Start();
    void Stop();
    // Shares every live beacon with `sharer` and archives it with `archive` from now on;
    // none: no longer.
    void SendTo(SidsSharer* sharer, RecordSink* archive);
    // Publishes every live record with `publisher` from now on, after the rest have taken
    // it; none: no longer.
    void PublishTo(RecordSink* publisher);
    // Every live record is judged by `judge` before anything else takes it.
    void JudgeWith(RecordSink* judge);

    void Take(const TelemetryRecord& record) override;

signals:
    // A live record has gone into the store.
    void RecordStored(const TelemetryRecord& record);
    // The records in view are due to be drawn again.
    void RefreshDue();

private:
    void beaconsArrived();
    void refresh();
    void connectSinks();

    TlmStore& store_;
    Clock& clock_;
    RecordPipeline pipeline_;
    CaptureLog captureLog_;
    RecordSink* judge_ = nullptr;
    SidsSharer* sharer_ = nullptr;
    RecordSink* archive_ = nullptr;
    RecordSink* publisher_ = nullptr;
    KissTcpClient client_;
    LiveReception live_;
    // Goes before the client, which tells of its end as it goes.
    LiveReconnection reconnection_;
    std::optional<qint64> lastRefreshMs_;
    std::unique_ptr<ClockTimer> pendingRefresh_;
};
