#pragma once

#include <memory>

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include "core/time/Clock.h"
#include "sharing/ShareQueue.h"
#include "sharing/SidsStation.h"

class QNetworkReply;

// Shares received frames with a SiDS server (such as the SatNOGS DB): one HTTP POST per
// frame, one at a time, in the order they were received, from the queue on disk. A 2xx
// reply removes the frame from the queue; anything else, or no reply within 10 s, is a
// failure, and the frame is tried again after 1 s, then 2, 4 ... up to 5 minutes apart
// until the server takes it. Network work runs on the event loop and never blocks it.
class SidsSharer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 REPLY_TIMEOUT_MS = 10000;
    static constexpr qint64 FIRST_RETRY_MS = 1000;
    static constexpr qint64 LONGEST_RETRY_MS = 300000;

    // `queue` is open; what it holds from earlier runs is sent first.
    SidsSharer(SidsStation station, ShareQueue& queue, Clock& clock = Clock::System(), QObject* parent = nullptr);
    ~SidsSharer() override;

    // Queues a frame (the AX.25 frame as received) with its reception time, and sends it
    // when its turn comes.
    void Submit(const QByteArray& frame, const QDateTime& receivedUtc);

    qint64 Shared() const { return shared_; }
    int Waiting() const { return queue_.Size(); }
    // A try has failed and the next waits for its time.
    bool IsWaitingToRetry() const { return retry_->IsActive(); }
    // "shared 1234, 5 waiting", or the last failure's reason while frames wait after one.
    QString StateText() const;

signals:
    void StateChanged(const QString& text);
    // A frame could not be queued, or old frames made way for new ones in a full queue.
    void Problem(const QString& message);

private:
    void sendOldest();
    void replied();
    void failed(const QString& why);

    SidsStation station_;
    ShareQueue& queue_;
    QNetworkAccessManager network_;
    QNetworkReply* inFlight_ = nullptr;
    qint64 inFlightAfterRemovals_ = 0;  // the queue's Removed() when the frame in flight was sent
    std::unique_ptr<ClockTimer> timeout_;
    std::unique_ptr<ClockTimer> retry_;
    qint64 retryMs_ = FIRST_RETRY_MS;
    qint64 shared_ = 0;
    qint64 droppedReported_ = 0;
    QString lastFailure_;
};
