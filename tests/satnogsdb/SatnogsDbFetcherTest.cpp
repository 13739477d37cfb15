#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QTcpServer>

#include "satnogsdb/SatnogsDbFetcher.h"
#include "satnogsdb/TelemetryRequest.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "support/RecordingSink.h"
#include "support/StandInSatnogsDb.h"

namespace {

const QByteArray TOKEN = "3f1c9e8a7b6d5c4e3f2a1b0c9d8e7f6a5b4c3d2e";

// A fetch from the stand-in on a manual clock, with everything it hands over and tells.
class Fetching : public ::testing::Test {
protected:
    Fetching() { pipeline.AddSink(taken); }

    void start(const QUrl& url, TimeRange range = {})
    {
        fetcher = std::make_unique<SatnogsDbFetcher>(FetchRequest{url, QStringLiteral("99999"), TOKEN, range}, pipeline, clock);
        QObject::connect(fetcher.get(), &SatnogsDbFetcher::Notice, [this](const QString& message) { notices << message; });
        QObject::connect(fetcher.get(), &SatnogsDbFetcher::Progress, [this](qint64 pages, qint64 frames) {
            progress.push_back({pages, frames});
        });
        fetcher->Start();
    }
    void start() { start(db.Url()); }

    bool ended() const { return fetcher->Ended() != SatnogsDbFetcher::End::Running; }
    bool waitForEnd() { return runEventLoopUntil([this] { return ended(); }, PATIENCE_MS); }
    // Waits for the fetch to tell of its `count`th retry, and gives how long it waits.
    std::optional<qint64> waitForRetry(qsizetype count)
    {
        EXPECT_TRUE(runEventLoopUntil([&] { return notices.size() >= count || ended(); }, PATIENCE_MS));
        return clock.NextDueInMs();
    }

    // Waits out every wait the fetch tells of, until it ends; how long it waited in all.
    qint64 waitOutEveryRetry()
    {
        qint64 waited = 0;
        for (qsizetype told = notices.size() + 1; !ended(); ++told) {
            const std::optional<qint64> waitMs = waitForRetry(told);
            if (ended() || !waitMs)
                break;
            waited += *waitMs;
            clock.Advance(*waitMs);
        }
        return waited;
    }

    // The token is in no message, whatever happened.
    void TearDown() override
    {
        for (const QString& message : notices + QStringList{fetcher ? fetcher->StopReason() : QString()})
            EXPECT_FALSE(message.contains(QString::fromLatin1(TOKEN))) << message.toStdString();
    }

    ManualClock clock;
    StandInSatnogsDb db;
    std::unique_ptr<SatnogsDbFetcher> fetcher;
    RecordingSink taken;
    RecordPipeline pipeline;
    QStringList notices;
    std::vector<std::pair<qint64, qint64>> progress;
};

// Pages are followed as their Link headers say, over one connection, with the token; start
// and end go with the first request only, the next pages being the DB's own links.
TEST_F(Fetching, PagesAreFollowedOverOneConnectionWithTheToken)
{
    std::vector<StandInSatnogsDb::Entry> second = SatnogsBeacons(25, 20);
    second.push_back({QByteArray::fromHex("A4A6A0A6"), QStringLiteral("2022-01-26T19:00:00Z"), QStringLiteral("OK2XYZ")});
    db.AnswerPage(SatnogsBeacons(0, 25), 2);
    db.AnswerPage(second, 3);
    db.AnswerPage({}, 0);
    start(db.Url(), {1643225979000, 1643241600000});
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Whole) << fetcher->StopReason().toStdString();
    EXPECT_TRUE(fetcher->FetchedWhole());
    EXPECT_EQ(fetcher->Counts().pages, 3);
    EXPECT_EQ(fetcher->Counts().frames, 46);
    EXPECT_EQ(fetcher->Counts().nonBeacons, 1);
    ASSERT_EQ(taken.records.size(), 45u);
    EXPECT_EQ(taken.records[30].reception.station, QStringLiteral("DL30ABC"));
    EXPECT_EQ(taken.records[30].reception.text, QStringLiteral("2022-01-26 19:30:00"));
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{1, 25}, {2, 46}, {3, 46}}));

    ASSERT_EQ(db.Requests().size(), 3u);
    const QUrlQuery first = db.Requests()[0].Query();
    EXPECT_EQ(first.queryItemValue(QStringLiteral("satellite")), QStringLiteral("99999"));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("start")), QStringLiteral("2022-01-26T19:39:39Z"));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("end")), QStringLiteral("2022-01-27T00:00:00Z"));
    EXPECT_EQ(db.Requests()[1].target, "/api/telemetry/?cursor=2");
    EXPECT_EQ(db.Requests()[2].target, "/api/telemetry/?cursor=3");
    for (const HttpRequest& request : db.Requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.headers.value("authorization"), "Token " + TOKEN);
    }
    EXPECT_EQ(db.Connections(), 1) << "one kept-alive connection";
}

// What stops a fetch stops it at once, keeping what came before, and says why; the token
// refused, a redirect (to any host: never followed), a next page on another server and a
// Link header that cannot be read (no longer taken for the last page).
TEST_F(Fetching, RefusalsAndRedirectsStopTheFetchWithWhatCameKept)
{
    const struct {
        const char* name;
        StandInSidsServer::Reply reply;
        const char* reason;
    } cases[] = {
        {"401", {401, {}, "{\"detail\":\"Invalid token.\"}", false}, "the SatNOGS DB refused the token"},
        {"redirect elsewhere", {302, "Location: https://evil.example/steal\r\n", {}, false},
         "answered 302 and points to https://evil.example/steal; no redirect is followed"},
        {"redirect to the same host", {301, "Location: /api/telemetry/v2/\r\n", {}, false}, "points to /api/telemetry/v2/"},
        {"a next page elsewhere", {200, "Link: <http://192.0.2.7/api/telemetry/?cursor=2>; rel=\"next\"\r\n", "[]", false},
         "the next page is at http://192.0.2.7/api/telemetry/?cursor=2, another server"},
        {"404", {404, {}, "Not found", false}, "answered 404 for http://127.0.0.1:"},
        {"an unreadable Link header", {200, "Link: /api/telemetry/?cursor=3; rel=\"next\"\r\n", "[]", false},
         "the SatNOGS DB's Link header cannot be read: /api/telemetry/?cursor=3; rel=\"next\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInSatnogsDb server;
        const QByteArray link = "Link: <" + server.PageUrl(2).toEncoded() + ">; rel=\"next\"\r\n";
        server.AnswerPage(SatnogsBeacons(0, 3), 2);
        server.Answer(c.reply);
        taken.records.clear();
        start(server.Url());
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Stopped);
        EXPECT_TRUE(fetcher->StopReason().contains(QLatin1String(c.reason))) << fetcher->StopReason().toStdString();
        EXPECT_EQ(taken.records.size(), 3u) << "what came before is kept";
        EXPECT_EQ(server.Requests().size(), 2u) << "nothing asked after";
        EXPECT_FALSE(fetcher->FetchedWhole());
    }
}

// A next page that names a page already asked for in this run stops the fetch, naming it
// without its user info, instead of asking for the same pages again and again with the token.
TEST_F(Fetching, ANextPageThatRepeatsAnEarlierOneStopsTheFetch)
{
    QUrl withUserInfo = db.PageUrl(2);
    withUserInfo.setUserInfo(QStringLiteral("station:secret"));
    QUrl withFragment = db.PageUrl(2);
    withFragment.setFragment(QStringLiteral("again"));
    const QUrl first = TelemetryRequestUrl(db.Url(), QStringLiteral("99999"), {});
    const struct {
        const char* name;
        std::vector<QUrl> nextPages;  // each page's rel="next", the last one a repeat
        QUrl repeated;
    } cases[] = {
        {"the first page", {first}, first},
        {"itself", {db.PageUrl(2), db.PageUrl(2)}, db.PageUrl(2)},
        {"an earlier page", {db.PageUrl(2), db.PageUrl(3), db.PageUrl(2)}, db.PageUrl(2)},
        {"itself, with user info", {withUserInfo, withUserInfo}, db.PageUrl(2)},
        {"itself but for a fragment", {db.PageUrl(2), withFragment}, withFragment},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t asked = db.Requests().size();
        taken.records.clear();
        for (const QUrl& next : c.nextPages)
            db.Answer({200, "Link: <" + next.toEncoded() + ">; rel=\"next\"\r\n", db.PageBody(SatnogsBeacons(0, 2)), false});
        start();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Stopped);
        EXPECT_EQ(fetcher->StopReason().toStdString(), "the SatNOGS DB's next page repeats an earlier one: " + c.repeated.toString().toStdString());
        EXPECT_EQ(db.Requests().size() - asked, c.nextPages.size()) << "no page asked for twice";
        EXPECT_EQ(taken.records.size(), 2 * c.nextPages.size()) << "what came is kept";
    }
}

// A Link header from the server is shown as one bounded line of plain text.
TEST_F(Fetching, AnUnreadableLinkHeaderIsShownBounded)
{
    db.Answer({200, "Link: \x01" + QByteArray(1000, 'x') + "\r\n", "[]", false});
    start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Stopped);
    EXPECT_EQ(fetcher->StopReason(), QStringLiteral("the SatNOGS DB's Link header cannot be read: ") + u' ' + QString(299, u'x'));
}

// A URL that would send the token in plain text to another machine is refused before any
// connection is made.
TEST_F(Fetching, PlainHttpToAnotherMachineIsRefusedBeforeConnecting)
{
    std::optional<QHostAddress> own;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            own = address;
    }
    if (!own)
        GTEST_SKIP() << "this machine has no address but its loopback";
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::AnyIPv4));
    const QUrl plain(QStringLiteral("http://%1:%2/api/telemetry/").arg(own->toString()).arg(listening.serverPort()));
    start(plain);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Stopped);
    EXPECT_TRUE(fetcher->StopReason().contains(QStringLiteral("%1 is plain HTTP to another machine").arg(plain.toString())))
        << fetcher->StopReason().toStdString();
    EXPECT_FALSE(listening.waitForNewConnection(0));
    EXPECT_EQ(clock.NextDueInMs(), std::nullopt) << "and nothing waits to try it";
}

// 429 waits as Retry-After says, seconds or an HTTP date, at most 10 minutes, 60 s when it
// says nothing it can be read from, then asks for the same page again.
TEST_F(Fetching, TooManyRequestsWaitsAsRetryAfterSays)
{
    const QByteArray inTwoMinutes = QLocale::c().toString(clock.NowUtc().addSecs(120), "ddd, dd MMM yyyy HH:mm:ss 'GMT'").toLatin1();
    // The date first: it is two minutes from the clock's start, in whole seconds.
    const std::pair<QByteArray, qint64> cases[] = {
        {"Retry-After: " + inTwoMinutes + "\r\n", 120000 - clock.NowUtc().time().msec()},
        {"Retry-After: 17\r\n", 17000},
        {"Retry-After: 3600\r\n", 600000},
        {"Retry-After: 0\r\n", 1000},
        {"Retry-After: soon\r\n", 60000},
        {{}, 60000},
    };
    db.AnswerPage(SatnogsBeacons(0, 2), 2);
    for (const auto& [header, waitMs] : cases)
        db.Answer({429, header, {}, false});
    db.AnswerPage(SatnogsBeacons(2, 2), 0);
    start();
    qsizetype retries = 0;
    for (const auto& [header, waitMs] : cases) {
        EXPECT_EQ(waitForRetry(++retries), waitMs) << header.toStdString();
        const std::size_t asked = db.Requests().size();
        clock.Advance(waitMs - 1);
        clock.Advance(1);
        ASSERT_TRUE(runEventLoopUntil([&] { return db.Requests().size() > asked; }, PATIENCE_MS));
        EXPECT_EQ(db.Requests().back().target, "/api/telemetry/?cursor=2") << "the same page again";
    }
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(fetcher->FetchedWhole()) << fetcher->StopReason().toStdString();
    EXPECT_EQ(taken.records.size(), 4u);
    EXPECT_TRUE(notices.front().contains(QLatin1String("429 (too many requests): asking again in 120 s"))) << notices.front().toStdString();
}

// 429 without end gives up: at the tenth in a row for one page, or at one whose wait would
// take the waits for 429s in the whole fetch past 30 minutes.
TEST_F(Fetching, TooManyRequestsForTooLongStopTheFetch)
{
    const auto page = [&](int next) { return db.Page(db.PageBody(SatnogsBeacons(next, 1)), next); };
    const auto tooMany = [](int seconds) {
        return StandInSidsServer::Reply{429, "Retry-After: " + QByteArray::number(seconds) + "\r\n", {}, false};
    };
    const auto times = [](int count, const StandInSidsServer::Reply& reply) { return std::vector(count, reply); };
    const auto join = [](std::initializer_list<std::vector<StandInSidsServer::Reply>> parts) {
        std::vector<StandInSidsServer::Reply> joined;
        for (const auto& part : parts)
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    };
    const struct {
        const char* name;
        std::vector<StandInSidsServer::Reply> script;
        qint64 waitedMs;
        const char* reason;  // empty: the fetch comes whole
    } cases[] = {
        {"ten in a row", join({{page(2)}, times(10, tooMany(1))}), 9000,
         "throttled: the SatNOGS DB answered 429 (too many requests) 10 times in a row for http://127.0.0.1:"},
        {"nine in a row for each page", join({{page(2)}, times(9, tooMany(1)), {page(3)}, times(9, tooMany(1)), {page(0)}}), 18000, ""},
        {"half an hour in all", join({{page(2)}, times(2, tooMany(600)), {page(3)}, {tooMany(600), tooMany(1)}}), 1800000,
         "throttled: the SatNOGS DB answered 429 (too many requests) again, and waiting 1 s more would take the waits for it "
         "past 30 minutes in all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t asked = db.Requests().size();
        for (const StandInSidsServer::Reply& reply : c.script)
            db.Answer(reply);
        notices.clear();
        start();
        EXPECT_EQ(waitOutEveryRetry(), c.waitedMs);
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(db.Requests().size() - asked, c.script.size()) << "nothing asked after";
        if (*c.reason == 0) {
            EXPECT_TRUE(fetcher->FetchedWhole()) << fetcher->StopReason().toStdString();
            continue;
        }
        EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Stopped);
        EXPECT_TRUE(fetcher->StopReason().startsWith(QLatin1String(c.reason))) << fetcher->StopReason().toStdString();
    }
}

// A 5xx is tried again after 1 s, 2, 4, 8: the fifth failure in a row stops the fetch with
// what was fetched kept; a success between starts the count again.
TEST_F(Fetching, ServerErrorsAreTriedFiveTimesWithGrowingWaits)
{
    db.AnswerPage(SatnogsBeacons(0, 2), 2);
    db.Answer(StandInSidsServer::Reply{503, {}, {}, false});
    db.Answer(StandInSidsServer::Reply{500, {}, {}, false});
    db.AnswerPage(SatnogsBeacons(2, 2), 3);
    for (int i = 0; i < 5; ++i)
        db.Answer(StandInSidsServer::Reply{502, {}, {}, false});
    start();
    qsizetype retries = 0;
    for (const qint64 waitMs : {1000, 2000, 1000, 2000, 4000, 8000}) {
        EXPECT_EQ(waitForRetry(++retries), waitMs);
        clock.Advance(waitMs);
    }
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Stopped);
    EXPECT_EQ(fetcher->StopReason(), QStringLiteral("gave up after 5 tries: the SatNOGS DB answered 502"));
    EXPECT_EQ(db.Requests().size(), 9u);
    EXPECT_EQ(taken.records.size(), 4u);
}

// No answer at all (nothing listens) is tried again like a 5xx.
TEST_F(Fetching, NetworkErrorsAreTriedAgainThenGivenUp)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(closed.serverPort()));
    closed.close();
    start(nowhere);
    qsizetype retries = 0;
    for (const qint64 waitMs : {1000, 2000, 4000, 8000}) {
        EXPECT_EQ(waitForRetry(++retries), waitMs);
        clock.Advance(waitMs);
    }
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Stopped);
    EXPECT_TRUE(fetcher->StopReason().startsWith(QLatin1String("gave up after 5 tries: "))) << fetcher->StopReason().toStdString();
}

// A server that stalls, or sends a page without end, is asked again on a new connection
// after the growing wait, and the fetch comes whole once it answers.
TEST_F(Fetching, AStalledOrEndlessPageIsAskedForAgain)
{
    db.AnswerPage(SatnogsBeacons(0, 3), 2);
    db.Answer(StandInSidsServer::Reply{0, {}, {}, false});    // no answer at all
    db.Answer(StandInSidsServer::Reply{200, {}, {}, true});   // a body that never ends
    db.AnswerPage(SatnogsBeacons(3, 3), 0);
    start();
    ASSERT_TRUE(runEventLoopUntil([&] { return db.Requests().size() == 2; }, PATIENCE_MS));
    ASSERT_TRUE(clock.NextDueInMs());
    clock.Advance(*clock.NextDueInMs());
    EXPECT_EQ(waitForRetry(1), 1000);
    EXPECT_EQ(notices.value(0), QStringLiteral("no reply within 30 s: trying again in 1 s"));
    clock.Advance(1000);
    EXPECT_EQ(waitForRetry(2), 2000);
    EXPECT_EQ(notices.value(1), QStringLiteral("the page did not come whole: trying again in 2 s"));
    clock.Advance(2000);

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Whole);
    EXPECT_TRUE(fetcher->FetchedWhole());
    EXPECT_EQ(taken.records.size(), 6u);
    EXPECT_EQ(db.Requests().size(), 4u);
    EXPECT_EQ(db.Connections(), 3) << "neither the stalled nor the endless connection serves another request";
}

// A broken page is named and skipped; the fetch follows its Link header and goes on, and
// ends not whole.
TEST_F(Fetching, ABrokenPageIsNamedAndSkipped)
{
    db.AnswerPage(SatnogsBeacons(0, 3), 2);
    db.Answer(db.Page("<html><h1>Server Error (500)</h1></html>", 3));
    db.AnswerPage(SatnogsBeacons(3, 3), 0);
    start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Whole);
    EXPECT_FALSE(fetcher->FetchedWhole());
    EXPECT_EQ(fetcher->Counts().skippedPages, 1);
    EXPECT_EQ(taken.records.size(), 6u);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("page 2 (%1) skipped: not JSON").arg(db.PageUrl(2).toString())))
        << notices[0].toStdString();
}

// Cancelling stops at once, the reply awaited given up, what was handed over kept.
TEST_F(Fetching, CancellingKeepsWhatWasFetched)
{
    db.AnswerPage(SatnogsBeacons(0, 3), 2);
    db.Answer(StandInSidsServer::Reply{0, {}, {}, false});  // held: no answer
    start();
    ASSERT_TRUE(runEventLoopUntil([&] { return db.Requests().size() == 2; }, PATIENCE_MS));
    fetcher->Cancel();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fetcher->Ended(), SatnogsDbFetcher::End::Cancelled);
    EXPECT_EQ(taken.records.size(), 3u);
    EXPECT_EQ(clock.NextDueInMs(), std::nullopt) << "nothing waits any more";
}

} // namespace
