/*
 * Moves frames from the queue to the server one request at a time. sendOldest() posts the oldest
 * frame, and answered() passes the reply to acknowledged(), refused() or failed(), each of which
 * leads back to sendOldest() or to the retry timer. The queue's Removed() count, taken at send
 * time, tells whether the oldest is still the frame that was sent. A second timer keeps flushing a
 * queue that is not durable, and keepDurable() runs after each change to start or stop that timer.
 */
#include "sharing/SidsSharer.h"

#include <algorithm>

#include <QNetworkRequest>

#include "core/TelemetryRecord.h"
#include "sharing/HttpExchange.h"
#include "sharing/RejectedFrames.h"
#include "sharing/RetryAfter.h"
#include "sharing/SidsForm.h"

namespace {

constexpr qint64 REPLY_KEPT = 200;   // what the rejected file keeps of a refusal
constexpr qsizetype LOCATION_SHOWN = 300;

} // namespace

SidsSharer::SidsSharer(SidsStation station, ShareQueue& queue, Clock& clock, QObject* parent)
    : QObject(parent), station_(std::move(station)), queue_(queue), clock_(clock),
      retry_(clock.MakeTimer([this] { sendOldest(); })),
      rewrite_(clock.MakeTimer([this] {
          // The result is not used here: keepDurable() reads IsDurable() afterwards to decide
          // whether another try is needed.
          queue_.Flush();
          // Doubled before keepDurable() starts the next try, so the waits run 1 s, 2, 4, 8, 16,
          // then 30 s at most.
          rewriteMs_ = std::min(2 * rewriteMs_, LONGEST_REWRITE_MS);
          keepDurable();
          emit StateChanged(StateText());
      }))
{
    keepDurable();
    sendOldest();
}

SidsSharer::~SidsSharer() = default;

void SidsSharer::Submit(const QByteArray& frame, const QDateTime& receivedUtc)
{
    queue_.Append({receivedUtc.toUTC(), frame});
    if (queue_.Dropped() > droppedReported_) {
        droppedReported_ = queue_.Dropped();
        emit Problem(QStringLiteral("the share queue is full: %1 of the oldest frames were dropped unshared").arg(droppedReported_));
    }
    keepDurable();
    emit StateChanged(StateText());
    sendOldest();
}

void SidsSharer::Take(const TelemetryRecord& record)
{
    const std::optional<QDateTime> received = record.reception.Utc();
    if (!received) {
        // Counted, not queued: the timestamp field needs an instant.
        ++withoutTime_;
        return;
    }
    Submit(QByteArray(reinterpret_cast<const char*>(record.frame.data()), BeaconFormat::FRAME_LENGTH), *received);
}

QString SidsSharer::StateText() const
{
    QString counts = QStringLiteral("%1 waiting").arg(queue_.Size());
    if (queue_.Rejected() > 0)
        counts += QStringLiteral(", %1 rejected").arg(queue_.Rejected());
    QString text = !lastFailure_.isEmpty() && !queue_.IsEmpty()
        ? QStringLiteral("not shared: %1; %2").arg(lastFailure_, counts)
        : QStringLiteral("shared %1, %2").arg(shared_).arg(counts);
    if (!queue_.IsDurable())
        text += QStringLiteral("; not durable until the disk has room");
    return text;
}

void SidsSharer::keepDurable()
{
    const bool durable = queue_.IsDurable();
    if (durable != durable_) {
        durable_ = durable;
        rewriteMs_ = FIRST_RETRY_MS;
        emit Problem(durable ? QStringLiteral("the share queue is on disk again: sharing is durable")
                             : QStringLiteral("sharing is not durable until the disk has room again: ") + queue_.WriteProblem());
    }
    // Otherwise the timer is started only when it is not already counting down, so repeated
    // changes do not keep pushing the next try back.
    if (durable)
        rewrite_->Stop();
    else if (!rewrite_->IsActive())
        rewrite_->Start(rewriteMs_);
}

void SidsSharer::sendOldest()
{
    // One frame is in flight at most. While the retry timer counts down, new frames wait too, so a
    // Submit cannot cut a back-off short.
    if (http_.Busy() || retry_->IsActive() || queue_.IsEmpty())
        return;
    const WaitingFrame& oldest = queue_.Oldest();
    const QByteArray fields = SidsFormFields(station_, oldest.frame, oldest.receivedUtc);
    QUrl url = station_.url;
    url.setQuery(QString::fromLatin1(fields), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("vornak/" VORNAK_VERSION));
    // If this count changes before the answer comes, the frame sent has already left the queue and
    // the oldest is another frame.
    inFlightAfterRemovals_ = queue_.Removed();
    http_.Send(request, fields, {REPLY_TIMEOUT_MS, REPLY_LIMIT, REPLY_KEPT}, clock_,
               [this](const HttpOutcome& outcome) { answered(outcome); });
}

void SidsSharer::answered(const HttpOutcome& outcome)
{
    const int status = outcome.status;
    if (status >= 200 && status <= 299)
        return acknowledged();
    if (status >= 300 && status <= 399) {
        const QString location = QString::fromUtf8(OneLineText(outcome.location, LOCATION_SHOWN));
        return failed(QStringLiteral("the server answered %1 and points to %2; no redirect is followed: check SIDS_URL")
                          .arg(status).arg(location.isEmpty() ? QStringLiteral("no address") : location));
    }
    // A 429 waits as long as Retry-After says, held between 1 s and 1 h. Without a usable header,
    // the usual back-off applies.
    if (status == 429) {
        const std::optional<qint64> wait = RetryAfterMs(outcome.retryAfter, clock_.NowUtc());
        return failed(QStringLiteral("the server answered 429 (too many requests)"),
                      wait ? std::optional(std::clamp<qint64>(*wait, FIRST_RETRY_MS, LONGEST_RETRY_AFTER_MS)) : std::nullopt);
    }
    // Any other 4xx blames the frame, except 408, which is retried like a 5xx.
    if (status >= 400 && status <= 499 && status != 408)
        return refused(outcome);
    failed(status > 0 ? QStringLiteral("the server answered %1").arg(status) : outcome.error);
}

void SidsSharer::acknowledged()
{
    // The frame sent may have made way in a full queue meanwhile; then the oldest is another.
    if (queue_.Removed() == inFlightAfterRemovals_)
        queue_.RemoveOldest();
    // Counted even when the frame had already made way in a full queue, because the server did
    // take it.
    ++shared_;
    retryMs_ = FIRST_RETRY_MS;
    lastFailure_.clear();
    keepDurable();
    emit StateChanged(StateText());
    sendOldest();
}

void SidsSharer::refused(const HttpOutcome& outcome)
{
    // If the frame sent has already left the queue, nothing is rejected, because the oldest is now
    // another frame.
    if (queue_.Removed() == inFlightAfterRemovals_) {
        const WaitingFrame& frame = queue_.Oldest();
        // The time is copied first because `frame` refers into the queue and is no longer valid
        // once RejectOldest removes it.
        const QString received = frame.receivedUtc.toString(Qt::ISODateWithMs);
        queue_.RejectOldest(RefusedFrameLine(frame, outcome.status, outcome.body));
        emit Problem(QStringLiteral("the server refused the frame received %1 (%2): moved to %3")
                         .arg(received).arg(outcome.status).arg(queue_.RejectedPath()));
    }
    retryMs_ = FIRST_RETRY_MS;  // the link works
    lastFailure_.clear();
    keepDurable();
    emit StateChanged(StateText());
    sendOldest();
}

void SidsSharer::failed(const QString& why, std::optional<qint64> waitMs)
{
    lastFailure_ = why;
    emit StateChanged(StateText());
    // A wait given by the server is used as it is, but the back-off doubles either way, up to 5
    // minutes, so the next plain failure waits longer.
    retry_->Start(waitMs.value_or(retryMs_));
    retryMs_ = std::min(2 * retryMs_, LONGEST_RETRY_MS);
}
