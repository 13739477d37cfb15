/*
 * Connects the live client's frames to the record sinks and throttles the window's redraws.
 * connectSinks rebuilds the pipeline whenever a sink is set or cleared, keeping the reception it
 * carries. beaconsArrived refreshes at once or starts the timer, so RefreshDue fires no more often
 * than MIN_REFRESH_INTERVAL_MS.
 */
#include "ui/LiveSession.h"

#include "core/TlmStore.h"
#include "sharing/SidsSharer.h"

LiveSession::LiveSession(TlmStore& store, const QString& captureFolder, LocaleText locale, Clock& clock, QObject* parent)
    : QObject(parent), store_(store), clock_(clock), captureLog_(captureFolder),
      live_(pipeline_, client_, std::move(locale), clock), reconnection_(live_, clock),
      pendingRefresh_(clock.MakeTimer([this] { refresh(); }))
{
    connectSinks();
    connect(&live_, &LiveReception::BeaconsArrived, this, &LiveSession::beaconsArrived);
}

LiveSession::~LiveSession() = default;

// The order in which a record reaches them: the judge (whose alarms the window and the
// archive hear before the record), the store, the share queue, the capture log, the archive,
// the broker.
void LiveSession::connectSinks()
{
    // A fresh pipeline keeps only what the old one carried; its sinks are then added again in
    // order.
    pipeline_ = RecordPipeline(pipeline_.Carried());
    for (RecordSink* sink : {judge_, static_cast<RecordSink*>(this), static_cast<RecordSink*>(sharer_),
                             static_cast<RecordSink*>(&captureLog_), archive_, publisher_}) {
        // Unset sinks are skipped, so clearing one only drops it from the chain.
        if (sink)
            pipeline_.AddSink(*sink);
    }
}

void LiveSession::SendTo(SidsSharer* sharer, RecordSink* archive)
{
    sharer_ = sharer;
    archive_ = archive;
    connectSinks();
}

void LiveSession::PublishTo(RecordSink* publisher)
{
    publisher_ = publisher;
    connectSinks();
}

void LiveSession::JudgeWith(RecordSink* judge)
{
    judge_ = judge;
    connectSinks();
}

QString LiveSession::Start()
{
    QString why;
    if (!reconnection_.Start(why))
        return why;
    return QStringLiteral("Frames are logged to %1").arg(captureLog_.PathAt(clock_.NowUtc()));
}

void LiveSession::Stop()
{
    reconnection_.Stop();
    // A refresh still waiting is run now, so the last beacons before stopping are drawn.
    if (pendingRefresh_->IsActive()) {
        pendingRefresh_->Stop();
        refresh();
    }
}

void LiveSession::Take(const TelemetryRecord& record)
{
    store_.Take(record);
    emit RecordStored(record);
}

void LiveSession::beaconsArrived()
{
    // A refresh is already set to run, and it will show these beacons too.
    if (pendingRefresh_->IsActive())
        return;
    // With no refresh yet the wait counts as long enough; 30 ms after the last one, the timer is
    // set for 70 ms.
    const qint64 since = lastRefreshMs_ ? clock_.SteadyMs() - *lastRefreshMs_ : MIN_REFRESH_INTERVAL_MS;
    if (since >= MIN_REFRESH_INTERVAL_MS)
        refresh();
    else
        pendingRefresh_->Start(MIN_REFRESH_INTERVAL_MS - since);
}

void LiveSession::refresh()
{
    lastRefreshMs_ = clock_.SteadyMs();
    emit RefreshDue();
}
