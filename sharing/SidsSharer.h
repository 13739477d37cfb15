#pragma once

#include <memory>
#include <optional>

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include "core/RecordSink.h"
#include "core/time/Clock.h"
#include "sharing/SerialHttp.h"
#include "sharing/ShareQueue.h"
#include "sharing/SidsStation.h"


// Shares received frames with a SiDS server (such as the SatNOGS DB): one HTTP POST per
// frame, one at a time, in the order they were received, from the queue on disk. A 2xx
// reply removes the frame from the queue. A 4xx other than 408 and 429 is the frame's
// fault: it moves to the rejected file and the next goes. Anything else (a redirect, which
// is never followed; 408, 429, 5xx; no reply within 10 s) is a failure, and the frame is
// tried again after 1 s, then 2, 4 ... up to 5 minutes apart, or when a 429's Retry-After
// says. Network work runs on the event loop and never blocks it. As a record sink it shares
// every record with the instant of its reception; one whose time tells no instant is
// counted and left out.
class SidsSharer : public QObject, public RecordSink {
    Q_OBJECT
public:
    static constexpr qint64 REPLY_TIMEOUT_MS = 10000;
    static constexpr qint64 FIRST_RETRY_MS = 1000;
    static constexpr qint64 LONGEST_RETRY_MS = 300000;
    static constexpr qint64 LONGEST_RETRY_AFTER_MS = 3600000;
    // The queue is written again after 1 s, 2, 4 ... up to this while the disk is full.
    static constexpr qint64 LONGEST_REWRITE_MS = 30000;
    // Bytes of a reply read at most: its status is what counts.
    static constexpr qint64 REPLY_LIMIT = 64 * 1024;

    // `queue` is open; what it holds from earlier runs is sent first.
    SidsSharer(SidsStation station, ShareQueue& queue, Clock& clock = Clock::System(), QObject* parent = nullptr);
    ~SidsSharer() override;

    // Queues a frame (the AX.25 frame as received) with its reception time, and sends it
    // when its turn comes.
    void Submit(const QByteArray& frame, const QDateTime& receivedUtc);
    void Take(const TelemetryRecord& record) override;
    // Records left out: their reception time told no instant.
    qint64 WithoutTime() const { return withoutTime_; }

    qint64 Shared() const { return shared_; }
    int Waiting() const { return queue_.Size(); }
    qint64 Rejected() const { return queue_.Rejected(); }
    // Frames shared whose removal the queue could not write: sent again after a restart.
    qint64 SharedButNotRecorded() const { return queue_.UnrecordedRemovals(); }
    // A try has failed and the next waits for its time.
    bool IsWaitingToRetry() const { return retry_->IsActive(); }
    // "shared 1234, 5 waiting, 1 rejected", or the last failure's reason while frames wait
    // after one; while the queue cannot be written, it says so.
    QString StateText() const;

signals:
    void StateChanged(const QString& text);
    // Old frames made way for new ones in a full queue, the server refused a frame, or the
    // queue stopped or started again being on disk.
    void Problem(const QString& message);

private:
    void sendOldest();
    void answered(const HttpOutcome& outcome);
    void acknowledged();
    void refused(const HttpOutcome& outcome);
    void failed(const QString& why, std::optional<qint64> waitMs = std::nullopt);
    // After every change of the queue: tells when it stops or starts again being on disk,
    // and keeps trying to write it meanwhile.
    void keepDurable();

    SidsStation station_;
    ShareQueue& queue_;
    Clock& clock_;
    SerialHttp http_;
    qint64 inFlightAfterRemovals_ = 0;  // the queue's Removed() when the frame in flight was sent
    std::unique_ptr<ClockTimer> retry_;
    std::unique_ptr<ClockTimer> rewrite_;
    qint64 retryMs_ = FIRST_RETRY_MS;
    qint64 rewriteMs_ = FIRST_RETRY_MS;
    bool durable_ = true;
    qint64 shared_ = 0;
    qint64 droppedReported_ = 0;
    qint64 withoutTime_ = 0;
    QString lastFailure_;
};
