/*
 * Fetches a satellite's pages from the SatNOGS DB: telemetry frames handed to a RecordPipeline, or
 * element sets kept in tles_, chosen by whether a pipeline was given. Start asks for the first
 * page, and each answer goes through answered, which reads a whole 2xx page, retries failures with
 * doubling waits, waits out 429s and stops on anything else. readPage follows the Link header page
 * by page on the same server until the last. Every end goes through finish, which records it and
 * emits Finished.
 */
#include "satnogsdb/SatnogsDbFetcher.h"

#include <algorithm>

#include <QNetworkRequest>

#include "satnogsdb/TelemetryPage.h"
#include "satnogsdb/TelemetryRequest.h"
#include "satnogsdb/TlePage.h"
#include "sharing/RejectedFrames.h"
#include "sharing/RetryAfter.h"

namespace {

// Bytes of a header from the server shown in a message.
constexpr qsizetype HEADER_SHOWN = 300;

// A page's URL as the server sees it: a fragment is not sent.
QUrl asSent(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

// A URL from the server as a message shows it: without user info, on one bounded line.
QString shown(const QUrl& url)
{
    return QString::fromUtf8(OneLineText(url.toDisplayString(QUrl::RemoveUserInfo).toUtf8(), HEADER_SHOWN));
}

} // namespace

SatnogsDbFetcher::SatnogsDbFetcher(FetchRequest request, RecordPipeline& pipeline, Clock& clock, QObject* parent)
    : SatnogsDbFetcher(std::move(request), &pipeline, clock, parent)
{
}

// A null pipeline puts the fetcher in element-set mode; the retry timer calls send, which asks
// again for page_, the page last requested.
SatnogsDbFetcher::SatnogsDbFetcher(FetchRequest request, RecordPipeline* pipeline, Clock& clock, QObject* parent)
    : QObject(parent), request_(std::move(request)), pipeline_(pipeline), clock_(clock),
      retry_(clock.MakeTimer([this] { send(); }))
{
}

std::unique_ptr<SatnogsDbFetcher> SatnogsDbFetcher::ForElementSets(FetchRequest request, Clock& clock, QObject* parent)
{
    // A null pipeline makes Start ask for element sets and readPage collect them in tles_.
    return std::unique_ptr<SatnogsDbFetcher>(new SatnogsDbFetcher(std::move(request), nullptr, clock, parent));
}

void SatnogsDbFetcher::Start()
{
    QString why;
    if (!TokenMayGoTo(request_.dbUrl, why)) {
        // Told from the event loop, like every other end, to whoever listens by then.
        QMetaObject::invokeMethod(this, [this, why] { stop(QStringLiteral("the SatNOGS DB URL was refused: ") + why); },
                                  Qt::QueuedConnection);
        return;
    }
    // The pipeline decides the first URL here and, in readPage, how each page is read.
    request(pipeline_ ? TelemetryRequestUrl(request_.dbUrl, request_.noradId, request_.range)
                      : TleRequestUrl(request_.dbUrl, request_.noradId));
}

void SatnogsDbFetcher::Cancel()
{
    // Queued like Start's refusal; once the fetch has ended, by any cause, a cancel does nothing.
    QMetaObject::invokeMethod(this, [this] {
        if (end_ != End::Running)
            return;
        // A pending retry and the request in flight are both dropped before the end is set to
        // Cancelled.
        retry_->Stop();
        http_.Abandon();
        finish(End::Cancelled);
    }, Qt::QueuedConnection);
}

void SatnogsDbFetcher::request(const QUrl& url)
{
    page_ = url;
    // Kept without its fragment so readPage can refuse a Link that leads back to a page already
    // asked for.
    asked_.insert(asSent(url));
    send();
}

void SatnogsDbFetcher::send()
{
    QNetworkRequest request(page_);
    // The headers are built on every send, retries included, so each try carries the token.
    request.setRawHeader("Authorization", "Token " + request_.token);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("vornak/" VORNAK_VERSION));
    http_.Send(request, {}, {REPLY_TIMEOUT_MS, REPLY_LIMIT, REPLY_LIMIT}, clock_,
               [this](const HttpOutcome& outcome) { answered(outcome); });
}

void SatnogsDbFetcher::answered(const HttpOutcome& outcome)
{
    const int status = outcome.status;
    // Any answer but 429 breaks a run of 429s.
    if (status != 429)
        throttledInARow_ = 0;
    // A 2xx page that came whole is read; one cut short is retried like a server error.
    if (status >= 200 && status <= 299 && !outcome.cut)
        return readPage(outcome);
    if (status >= 200 && status <= 299)
        return failed(QStringLiteral("the page did not come whole"));
    if (status == 401)
        return stop(QStringLiteral("the SatNOGS DB refused the token (401): check SATNOGS_DB_TOKEN or SATNOGS_TOKEN"));
    if (status >= 300 && status <= 399) {
        const QString location = QString::fromUtf8(OneLineText(outcome.location, HEADER_SHOWN));
        return stop(QStringLiteral("the SatNOGS DB answered %1 and points to %2; no redirect is followed: check SATNOGS_DB_URL")
                        .arg(status).arg(location.isEmpty() ? QStringLiteral("no address") : location));
    }
    if (status == 429)
        return throttled(outcome);
    // Status 0 means no HTTP answer, so the transport's error is the reason; these and 5xx are
    // retried, while other 4xx answers stop at once.
    if (status == 0 || status >= 500)
        return failed(status > 0 ? QStringLiteral("the SatNOGS DB answered %1").arg(status) : outcome.error);
    stop(QStringLiteral("the SatNOGS DB answered %1 for %2").arg(status).arg(page_.toDisplayString()));
}

void SatnogsDbFetcher::throttled(const HttpOutcome& outcome)
{
    const std::optional<qint64> said = RetryAfterMs(outcome.retryAfter, clock_.NowUtc());
    // A Retry-After is held between FIRST_RETRY_MS and LONGEST_RETRY_AFTER_MS; without one the
    // wait is UNSAID_RETRY_AFTER_MS.
    const qint64 waitMs = said ? std::clamp<qint64>(*said, FIRST_RETRY_MS, LONGEST_RETRY_AFTER_MS) : UNSAID_RETRY_AFTER_MS;
    // Two limits: THROTTLED_TRIES 429s in a row, and throttledMs_, summed over the whole fetch and
    // not reset by readPage, staying within LONGEST_THROTTLING_MS.
    if (++throttledInARow_ >= THROTTLED_TRIES)
        return stop(QStringLiteral("throttled: the SatNOGS DB answered 429 (too many requests) %1 times in a row for %2")
                        .arg(THROTTLED_TRIES).arg(shown(page_)));
    if (throttledMs_ + waitMs > LONGEST_THROTTLING_MS)
        return stop(QStringLiteral("throttled: the SatNOGS DB answered 429 (too many requests) again, and waiting %1 s more would "
                                   "take the waits for it past %2 minutes in all")
                        .arg((waitMs + 999) / 1000).arg(LONGEST_THROTTLING_MS / 60000));
    throttledMs_ += waitMs;
    // A 429 is not a failure: the failure count and the back-off start afresh.
    failures_ = 0;
    retryMs_ = FIRST_RETRY_MS;
    // Seconds round up: 1500 ms shows as 2 s.
    emit Notice(QStringLiteral("the SatNOGS DB answered 429 (too many requests): asking again in %1 s").arg((waitMs + 999) / 1000));
    retry_->Start(waitMs);
}

void SatnogsDbFetcher::readPage(const HttpOutcome& outcome)
{
    // A good page ends any run of failures and resets the back-off.
    failures_ = 0;
    retryMs_ = FIRST_RETRY_MS;
    ++counts_.pages;
    // The page is read before its Link is looked at, so the last page's content counts too.
    if (pipeline_)
        readFrames(outcome.body);
    else
        readTles(outcome.body);
    emit Progress(counts_.pages, counts_.frames);

    const NextPage next = NextPageUrl(outcome.link, page_);
    if (next.kind == NextPage::Kind::Last)
        return finish(End::Whole);
    if (next.kind == NextPage::Kind::Unreadable)
        return stop(QStringLiteral("the SatNOGS DB's Link header cannot be read: %1")
                        .arg(QString::fromUtf8(OneLineText(outcome.link, HEADER_SHOWN))));
    // The token would go with the next request, so the URL must be on SATNOGS_DB_URL's server and
    // pass TokenMayGoTo.
    if (QString why; !SameServer(next.url, request_.dbUrl) || !TokenMayGoTo(next.url, why))
        return stop(QStringLiteral("the next page is at %1, another server than SATNOGS_DB_URL's: the token is not sent there")
                        .arg(shown(next.url)));
    // A server whose pages lead back to one already fetched would be asked for ever.
    if (asked_.contains(asSent(next.url)))
        return stop(QStringLiteral("the SatNOGS DB's next page repeats an earlier one: %1").arg(shown(next.url)));
    request(next.url);
}

void SatnogsDbFetcher::readFrames(const QByteArray& body)
{
    const TelemetryPage page = ParseTelemetryPage(body);
    pageSkipped(page.problem);
    entriesLeftOut(page.unreadable);
    for (const FetchedFrame& frame : page.frames) {
        // Frames the pipeline turns down count as non-beacons; counts_.frames counts every frame
        // the page gave, these included.
        if (!pipeline_->Frame(frame.bytes, frame.reception))
            ++counts_.nonBeacons;
    }
    counts_.frames += static_cast<qint64>(page.frames.size());
}

void SatnogsDbFetcher::readTles(const QByteArray& body)
{
    const TlePage page = ParseTlePage(body);
    pageSkipped(page.problem);
    entriesLeftOut(page.leftOut);
    tles_.insert(tles_.end(), page.sets.begin(), page.sets.end());
    // In element-set mode the frames count holds element sets, so Progress reports those.
    counts_.frames += static_cast<qint64>(page.sets.size());
}

void SatnogsDbFetcher::pageSkipped(const QString& problem)
{
    if (problem.isEmpty())
        return;
    ++counts_.skippedPages;
    // counts_.pages already includes this page, so pages number from 1.
    emit Notice(QStringLiteral("page %1 (%2) skipped: %3").arg(counts_.pages).arg(page_.toDisplayString(), problem));
}

void SatnogsDbFetcher::entriesLeftOut(const QStringList& why)
{
    if (why.isEmpty())
        return;
    counts_.unreadable += why.size();
    emit Notice(QStringLiteral("page %1 (%2): %3 entries left out: %4")
                    .arg(counts_.pages).arg(page_.toDisplayString()).arg(why.size()).arg(why.join(QStringLiteral("; "))));
}

void SatnogsDbFetcher::failed(const QString& why)
{
    // failures_ counts failures since the last good page or 429; the TRIES-th in a row ends the
    // fetch, so a page gets TRIES requests in all.
    if (++failures_ >= TRIES)
        return stop(QStringLiteral("gave up after %1 tries: %2").arg(TRIES).arg(why));
    // The shown wait is cut to whole seconds, and each retry doubles the next wait.
    emit Notice(QStringLiteral("%1: trying again in %2 s").arg(why).arg(retryMs_ / 1000));
    retry_->Start(retryMs_);
    retryMs_ *= 2;
}

void SatnogsDbFetcher::stop(const QString& why)
{
    stopReason_ = why;
    finish(End::Stopped);
}

void SatnogsDbFetcher::finish(End end)
{
    // end_ leaves Running here, which makes a queued Cancel do nothing.
    end_ = end;
    emit Finished();
}
