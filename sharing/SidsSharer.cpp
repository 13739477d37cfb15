#include "sharing/SidsSharer.h"

#include <algorithm>

#include <QNetworkReply>
#include <QNetworkRequest>

#include "sharing/SidsForm.h"

SidsSharer::SidsSharer(SidsStation station, ShareQueue& queue, Clock& clock, QObject* parent)
    : QObject(parent), station_(std::move(station)), queue_(queue),
      timeout_(clock.MakeTimer([this] {
          if (inFlight_)
              inFlight_->abort();
      })),
      retry_(clock.MakeTimer([this] { sendOldest(); }))
{
    sendOldest();
}

SidsSharer::~SidsSharer()
{
    if (inFlight_) {
        inFlight_->disconnect(this);
        inFlight_->abort();
    }
}

void SidsSharer::Submit(const QByteArray& frame, const QDateTime& receivedUtc)
{
    QString why;
    if (!queue_.Append({receivedUtc.toUTC(), frame}, why))
        emit Problem(QStringLiteral("not shared: ") + why);
    if (queue_.Dropped() > droppedReported_) {
        droppedReported_ = queue_.Dropped();
        emit Problem(QStringLiteral("the share queue is full: %1 of the oldest frames were dropped unshared").arg(droppedReported_));
    }
    emit StateChanged(StateText());
    sendOldest();
}

QString SidsSharer::StateText() const
{
    if (!lastFailure_.isEmpty() && !queue_.IsEmpty())
        return QStringLiteral("not shared: %1; %2 waiting").arg(lastFailure_).arg(queue_.Size());
    return QStringLiteral("shared %1, %2 waiting").arg(shared_).arg(queue_.Size());
}

void SidsSharer::sendOldest()
{
    if (inFlight_ || retry_->IsActive() || queue_.IsEmpty())
        return;
    const WaitingFrame& oldest = queue_.Oldest();
    const QByteArray fields = SidsFormFields(station_, oldest.frame, oldest.receivedUtc);
    QUrl url = station_.url;
    url.setQuery(QString::fromLatin1(fields), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("vornak/" VORNAK_VERSION));
    inFlight_ = network_.post(request, fields);
    inFlightAfterRemovals_ = queue_.Removed();
    connect(inFlight_, &QNetworkReply::finished, this, &SidsSharer::replied);
    timeout_->Start(REPLY_TIMEOUT_MS);
}

void SidsSharer::replied()
{
    QNetworkReply* reply = inFlight_;
    inFlight_ = nullptr;
    timeout_->Stop();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return failed(QStringLiteral("no reply within %1 s").arg(REPLY_TIMEOUT_MS / 1000));
    if (status < 200 || status > 299)
        return failed(status > 0 ? QStringLiteral("the server answered %1").arg(status) : reply->errorString());
    // The frame sent may have made way in a full queue meanwhile; then the oldest is another.
    QString why;
    if (queue_.Removed() == inFlightAfterRemovals_ && !queue_.RemoveOldest(why))
        emit Problem(why);
    ++shared_;
    retryMs_ = FIRST_RETRY_MS;
    lastFailure_.clear();
    emit StateChanged(StateText());
    sendOldest();
}

void SidsSharer::failed(const QString& why)
{
    lastFailure_ = why;
    emit StateChanged(StateText());
    retry_->Start(retryMs_);
    retryMs_ = std::min(2 * retryMs_, LONGEST_RETRY_MS);
}
