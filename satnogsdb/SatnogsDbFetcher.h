#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include "archive/Archive.h"
#include "core/RecordPipeline.h"
#include "core/time/Clock.h"
#include "orbit/Tle.h"
#include "sharing/SerialHttp.h"

// What a fetch asks the SatNOGS DB for.
struct FetchRequest {
    QUrl dbUrl;        // the telemetry API's address
    QString noradId;   // the satellite
    QByteArray token;  // the user's API token: never shown
    TimeRange range;   // start and end sent where set
};

// What a fetch has done so far.
struct FetchCounts {
    qint64 pages = 0;         // pages answered, read or skipped
    qint64 frames = 0;        // entries read from them, beacons or not
    qint64 nonBeacons = 0;    // frames that are not VORNAK beacons, left out
    qint64 skippedPages = 0;  // pages that were not the expected JSON list
    qint64 unreadable = 0;    // entries without a readable frame or time, left out
};

// Fetches VORNAK's frames from the SatNOGS DB, page after page as the Link headers lead,
// over one kept-alive connection, and hands each page's frames to the record pipeline; or,
// made ForElementSets, VORNAK's element sets from its tle/ endpoint beside the telemetry
// one, on the same terms. It runs on the event loop of the thread it lives on and never
// blocks it.
//
// The token goes only over HTTPS or plain HTTP to this machine, and only to the server of
// the first page: a URL that would send it elsewhere is refused before connecting. 401
// stops the fetch; a redirect stops it too (none is followed), naming where it points. 429
// waits as Retry-After says (at most 10 minutes, 60 s when it says nothing) and goes on,
// until the tenth 429 in a row for one page, or one whose wait would take the waits for
// 429s in the whole fetch past 30 minutes, stops it.
// A Link header that cannot be read stops the fetch, naming it; so does a next page that
// was already asked for in this run (a loop of pages).
// A 5xx or no answer is tried again after 1 s, 2, 4, 8: the fifth failure in a row stops
// the fetch. Whatever stopped it, what was handed over is kept. A page that is not the
// expected JSON is named and skipped.
class SatnogsDbFetcher : public QObject {
    Q_OBJECT
public:
    enum class End { Running, Whole, Stopped, Cancelled };

    static constexpr qint64 REPLY_TIMEOUT_MS = 30000;
    static constexpr qint64 REPLY_LIMIT = 32 * 1024 * 1024;
    static constexpr int TRIES = 5;
    static constexpr qint64 FIRST_RETRY_MS = 1000;
    static constexpr qint64 LONGEST_RETRY_AFTER_MS = 600000;
    static constexpr qint64 UNSAID_RETRY_AFTER_MS = 60000;
    static constexpr int THROTTLED_TRIES = 10;
    static constexpr qint64 LONGEST_THROTTLING_MS = 30 * 60000;

    // Every frame fetched goes to `pipeline`, received by its observer.
    SatnogsDbFetcher(FetchRequest request, RecordPipeline& pipeline, Clock& clock = Clock::System(), QObject* parent = nullptr);
    // Fetches the element sets of the request's satellite (its range is not asked for): Tles()
    // holds them, entries counted as frames.
    static std::unique_ptr<SatnogsDbFetcher> ForElementSets(FetchRequest request, Clock& clock = Clock::System(),
                                                            QObject* parent = nullptr);

    void Start();
    // From any thread: stops at once, keeping what was handed over.
    void Cancel();

    const FetchCounts& Counts() const { return counts_; }
    // The usable element sets fetched so far.
    const std::vector<TleSet>& Tles() const { return tles_; }
    End Ended() const { return end_; }
    // Why the fetch stopped; empty unless it did.
    const QString& StopReason() const { return stopReason_; }
    // The whole range was fetched, nothing skipped.
    bool FetchedWhole() const { return end_ == End::Whole && counts_.skippedPages == 0 && counts_.unreadable == 0; }

signals:
    void Progress(qint64 pages, qint64 frames);
    // A page skipped, entries left out, a wait: the fetch goes on.
    void Notice(const QString& message);
    void Finished();

private:
    SatnogsDbFetcher(FetchRequest request, RecordPipeline* pipeline, Clock& clock, QObject* parent);

    // Asks for a page, remembered as asked for in this run.
    void request(const QUrl& url);
    // Asks for page_, again after a failure.
    void send();
    void answered(const HttpOutcome& outcome);
    void throttled(const HttpOutcome& outcome);
    void readPage(const HttpOutcome& outcome);
    void readFrames(const QByteArray& body);
    void readTles(const QByteArray& body);
    // A page not read, or entries of it left out.
    void pageSkipped(const QString& problem);
    void entriesLeftOut(const QStringList& why);
    void failed(const QString& why);
    void stop(const QString& why);
    void finish(End end);

    FetchRequest request_;
    RecordPipeline* pipeline_;  // none: fetching element sets
    Clock& clock_;
    SerialHttp http_;
    std::unique_ptr<ClockTimer> retry_;
    QUrl page_;  // the page asked for, or to be asked again
    QSet<QUrl> asked_;  // every page asked for in this run
    int failures_ = 0;
    qint64 retryMs_ = FIRST_RETRY_MS;
    int throttledInARow_ = 0;  // 429s for the page asked for, with no other answer between
    qint64 throttledMs_ = 0;   // the waits for 429s in this fetch
    FetchCounts counts_;
    std::vector<TleSet> tles_;
    End end_ = End::Running;
    QString stopReason_;
};
