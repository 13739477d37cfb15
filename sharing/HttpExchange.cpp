/*
 * Runs one GET or POST under the limits its header sets. The reply is read in blocks as it
 * arrives, and every byte read is counted, not only those kept. Reaching the read limit or the
 * timeout aborts the reply and marks the outcome cut. finish gathers the status and headers once,
 * then hands the outcome to done from the event loop, after which the exchange may be deleted.
 */
#include "sharing/HttpExchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr qint64 READ_BUFFER = 64 * 1024;

} // namespace

HttpExchange::HttpExchange(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body,
                           Limits limits, Clock& clock, Done done)
    : limits_(limits), done_(std::move(done))
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply_ = body.isEmpty() ? network.get(request) : network.post(request, body);
    reply_->setReadBufferSize(READ_BUFFER);  // a reply that is not read holds the server back
    connect(reply_, &QNetworkReply::readyRead, this, &HttpExchange::readBody);
    connect(reply_, &QNetworkReply::finished, this, &HttpExchange::finish);
    // The abort makes the reply finish at once, so finish runs with timedOut_ set and gives the
    // timeout as the error when no status came.
    timeout_ = clock.MakeTimer([this] {
        timedOut_ = true;
        outcome_.cut = true;
        reply_->abort();
    });
    timeout_->Start(limits_.timeoutMs);
}

HttpExchange::~HttpExchange()
{
    // reply_ is a QPointer, so it is null once the network manager has deleted its reply.
    if (!reply_)
        return;
    // Disconnecting first keeps the abort's finished signal from calling finish on an exchange
    // being destroyed.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
}

void HttpExchange::readBody()
{
    char block[16 * 1024];
    // After an abort the reply is closed, and the readBody call in finish reads nothing.
    if (!reply_->isOpen())
        return;
    for (qint64 length; (length = reply_->read(block, sizeof block)) > 0;) {
        // At most `kept` bytes are kept, while all are counted: with kept 1000 and 900 held, a 16
        // KiB block keeps 100.
        const qint64 keep = std::clamp<qint64>(limits_.kept - outcome_.body.size(), 0, length);
        outcome_.body.append(block, keep);
        read_ += length;
        if (read_ > limits_.limit) {
            outcome_.cut = true;
            reply_->abort();
            return;
        }
    }
}

void HttpExchange::finish()
{
    // The readBody call in finish may abort the reply, which signals finished again; this flag
    // gathers the outcome only once.
    if (finished_)
        return;
    finished_ = true;
    timeout_->Stop();
    readBody();
    outcome_.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome_.location = reply_->rawHeader("Location");
    outcome_.retryAfter = reply_->rawHeader("Retry-After");
    outcome_.link = reply_->rawHeader("Link");
    if (outcome_.status == 0)
        outcome_.error = timedOut_ ? QStringLiteral("no reply within %1 s").arg(limits_.timeoutMs / 1000) : reply_->errorString();
    // Told from the event loop: an abort, from a timer or a read, finishes the reply at once,
    // and the owner may delete this exchange when told.
    QMetaObject::invokeMethod(this, [this] {
        // done_ and the outcome are moved and copied out first, so done may delete this exchange
        // while it runs.
        const Done done = std::move(done_);
        const HttpOutcome outcome = outcome_;
        done(outcome);
    }, Qt::QueuedConnection);
}
