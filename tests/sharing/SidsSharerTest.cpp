/*
 * Checks that SidsSharer moves queued frames to a SiDS server over HTTP, on a clock that only the
 * test moves. Each test opens a queue with room for five frames and points the station at a local
 * test server. It then starts a sharer, submits frames or records, and runs the event loop until
 * the counts or state text change. Server answers are queued in advance: status 0 holds a request
 * unanswered until AnswerHeld releases it, and a request with no answer left is accepted. The
 * cases cover retries with growing waits, timeouts, restarts, dropping from a full queue,
 * redirects, refusals, Retry-After, replies that never end, and a full disk.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "sharing/SidsSharer.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "support/SmallDisk.h"
#include "support/StandInSidsServer.h"

namespace {

// All 58 bytes equal n, so the first byte tells which frame the server received.
QByteArray frame(int n)
{
    // Casting n to char keeps only its low byte, so numbers must stay below 256 to remain
    // distinct.
    return QByteArray(58, static_cast<char>(n));
}

QDateTime receivedAt(int n)
{
    // Each frame gets its own reception time, 30 s after the one before.
    return QDateTime(QDate(2024, 3, 14), QTime(3, 13, 14, 572), Qt::UTC).addSecs(30 * n);
}

// A sharer on a clock the test moves, sending to a stand-in SiDS server on 127.0.0.1.
class SidsSharerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue is opened before the station's address is set, and before any test starts a
        // sharer over it.
        openQueue();
        station.url = server.Url();
    }

    // The queue as a program finds it when it starts.
    void openQueue()
    {
        // The old queue is destroyed before the new one opens, because a second queue on the same
        // journal cannot open while the first still holds it.
        queue.reset();
        // The 5 bounds the queue, so a sixth frame makes the oldest one give way.
        queue = std::make_unique<ShareQueue>(folder.filePath(QStringLiteral("sids-queue")), 5);
        ASSERT_TRUE(queue->Open(why)) << why.toStdString();
    }

    // Each call gives a new sharer over the same queue and clock, as at a program start.
    std::unique_ptr<SidsSharer> start() { return std::make_unique<SidsSharer>(station, *queue, clock); }

    bool waitForRequests(std::size_t count)
    {
        // Returns false if the server has not received count requests within PATIENCE_MS.
        return runEventLoopUntil([&] { return server.requests.size() >= count; }, PATIENCE_MS);
    }

    // The frames the server was sent, by number, in order.
    std::vector<int> framesSent() const
    {
        std::vector<int> numbers;
        for (const auto& request : server.requests)
            numbers.push_back(QByteArray::fromHex(request.Form().queryItemValue(QStringLiteral("frame")).toLatin1()).front());
        return numbers;
    }

    QTemporaryDir folder;
    QString why;
    std::unique_ptr<ShareQueue> queue;
    StandInSidsServer server;
    SidsStation station{{}, QStringLiteral("DL1ABC/P"), 52.52, 13.405, 99999};
    ManualClock clock;
};

// As a record sink it shares each record's frame with the instant of its reception: the
// one a live source gave, or the one its time text tells. A record whose time tells none is
// counted and not shared.
TEST_F(SidsSharerTest, TakesRecordsWithTheInstantOfTheirReception)
{
    const auto sharer = start();
    const Beacon beacon = makeBeacon({{36, 7}});
    // The cases are a live reception with its own instant, a time text ending in UTC, a text
    // without milliseconds (sent as .000), no reception at all, and a text in an unknown format.
    const struct {
        Reception reception;
        const char* timestamp;  // nullptr: not shared
    } cases[] = {
        {Reception(QStringLiteral("2024-03-14 03:13:14.572"), receivedAt(0).toMSecsSinceEpoch()), "2024-03-14T03:13:14.572Z"},
        {Reception(QStringLiteral("2022-01-26 19:39:39.123 UTC")), "2022-01-26T19:39:39.123Z"},
        {Reception(QStringLiteral("2022-01-26 19:50:01")), "2022-01-26T19:50:01.000Z"},
        {Reception(), nullptr},
        {Reception(QStringLiteral("26.01.22 19:39")), nullptr},
    };
    QStringList expected;
    for (const auto& c : cases) {
        TelemetryRecord record = recordOf(beacon);
        record.reception = c.reception;
        sharer->Take(record);
        if (c.timestamp)
            expected << QString::fromLatin1(c.timestamp);
    }
    // Waits until every record that has an instant is shared, and prints the state if it never is.
    ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Shared() == expected.size(); }, PATIENCE_MS)) << sharer->StateText().toStdString();
    QStringList sent;
    for (const auto& request : server.requests) {
        sent << request.Form().queryItemValue(QStringLiteral("timestamp"), QUrl::FullyDecoded);
        EXPECT_EQ(request.Form().queryItemValue(QStringLiteral("frame")).toLatin1(), beaconHex(beacon));
    }
    EXPECT_EQ(sent, expected);
    // The two records without a readable instant are counted, not sent.
    EXPECT_EQ(sharer->WithoutTime(), 2);
}

TEST_F(SidsSharerTest, APostCarriesTheFieldsInItsBodyAndItsQuery)
{
    const auto sharer = start();
    sharer->Submit(frame(1), receivedAt(0));
    ASSERT_TRUE(waitForRequests(1));
    const auto& request = server.requests.front();
    EXPECT_EQ(request.method, "POST");
    // The path stays the station's address, with the fields also in the query.
    EXPECT_TRUE(request.target.startsWith("/api/telemetry/?"));
    EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    // The query and the form body carry the same fields in the same encoding.
    EXPECT_EQ(request.Query().toString(QUrl::FullyEncoded), request.Form().toString(QUrl::FullyEncoded));
    EXPECT_EQ(request.Form().queryItemValue(QStringLiteral("source"), QUrl::FullyDecoded), QStringLiteral("DL1ABC/P"));
    EXPECT_EQ(request.Form().queryItemValue(QStringLiteral("timestamp"), QUrl::FullyDecoded), QStringLiteral("2024-03-14T03:13:14.572Z"));
    ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Shared() == 1; }, PATIENCE_MS));
    // The state text gives the shared count, then the waiting count.
    EXPECT_EQ(sharer->StateText(), QStringLiteral("shared 1, 0 waiting"));
}

// A server that fails three times: every frame arrives, in order, after waits of 1, 2 and 4 s.
TEST_F(SidsSharerTest, FailuresAreTriedAgainWithGrowingWaitsAndNothingIsLostOrReordered)
{
    // The first three tries get 500; the fourth is accepted.
    server.Answer({500, 500, 500});
    const auto sharer = start();
    for (int n = 1; n <= 3; ++n)
        sharer->Submit(frame(n), receivedAt(n));
    // Each wait doubles. The clock stops 1 ms short to prove no try is early, then the last
    // millisecond lets the try go.
    for (const qint64 wait : {1000, 2000, 4000}) {
        ASSERT_TRUE(runEventLoopUntil([&] { return sharer->IsWaitingToRetry(); }, PATIENCE_MS));
        EXPECT_TRUE(sharer->StateText().startsWith(QStringLiteral("not shared: the server answered 500"))) << sharer->StateText().toStdString();
        const std::size_t before = server.requests.size();
        clock.Advance(wait - 1);
        EXPECT_EQ(server.requests.size(), before) << "no try before its time";
        clock.Advance(1);
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Shared() == 3; }, PATIENCE_MS));
    // Frame 1 goes four times before frames 2 and 3 go even once, because only the oldest frame is
    // ever in flight and the order holds.
    EXPECT_EQ(framesSent(), (std::vector<int>{1, 1, 1, 1, 2, 3}));
    EXPECT_EQ(sharer->StateText(), QStringLiteral("shared 3, 0 waiting"));
}

TEST_F(SidsSharerTest, NoReplyWithinTenSecondsIsAFailureAndTriedAgain)
{
    server.Answer({0});
    const auto sharer = start();
    sharer->Submit(frame(1), receivedAt(1));
    ASSERT_TRUE(waitForRequests(1));
    // Once the clock passes the reply timeout, the held request counts as a failure.
    clock.Advance(SidsSharer::REPLY_TIMEOUT_MS);
    ASSERT_TRUE(runEventLoopUntil([&] { return sharer->StateText().contains(QStringLiteral("no reply within 10 s")); }, PATIENCE_MS))
        << sharer->StateText().toStdString();
    clock.Advance(SidsSharer::FIRST_RETRY_MS);
    ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Shared() == 1; }, PATIENCE_MS));
    // The timed-out try and the retry make two sends of frame 1.
    EXPECT_EQ(framesSent(), (std::vector<int>{1, 1}));
}

// Stopped with frames waiting and started again: they are sent first, and none twice once
// the server has taken it.
TEST_F(SidsSharerTest, FramesWaitingWhenTheProgramStopsAreSentWhenItStartsAgain)
{
    // Only the first request is held. When the first sharer ends, the frames it never got
    // acknowledged are still in the journal.
    server.Answer({0});
    {
        const auto sharer = start();
        sharer->Submit(frame(1), receivedAt(1));
        sharer->Submit(frame(2), receivedAt(2));
        ASSERT_TRUE(waitForRequests(1));
    }
    // Reopening the queue stands for a restart, and both unacknowledged frames must still be
    // there.
    openQueue();
    ASSERT_EQ(queue->Size(), 2);
    {
        const auto sharer = start();
        sharer->Submit(frame(3), receivedAt(3));
        ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Shared() == 3; }, PATIENCE_MS));
    }
    openQueue();
    EXPECT_EQ(queue->Size(), 0);
    // A sharer on the emptied queue sends nothing more. Frame 1 went twice because its first try
    // was never answered; frames 2 and 3 went once each.
    const auto sharer = start();
    EXPECT_EQ(framesSent(), (std::vector<int>{1, 1, 2, 3})) << "none twice";
}

TEST_F(SidsSharerTest, AFullQueueDropsTheOldestAndSaysSo)
{
    // Frame 1 stays in flight, so seven submits into a queue of five drop the two oldest.
    server.Answer({0});
    const auto sharer = start();
    QSignalSpy problems(sharer.get(), &SidsSharer::Problem);
    for (int n = 1; n <= 7; ++n)
        sharer->Submit(frame(n), receivedAt(n));
    EXPECT_EQ(sharer->Waiting(), 5);
    EXPECT_EQ(queue->Dropped(), 2);
    ASSERT_FALSE(problems.isEmpty());
    // back().front() is the first argument of the last Problem emitted.
    EXPECT_TRUE(problems.back().front().toString().contains(QStringLiteral("2 of the oldest frames were dropped")));
}

// The frame in flight makes way in a full queue; its late acknowledgement removes no other.
TEST_F(SidsSharerTest, AFrameDroppedWhileInFlightTakesNoOtherWithItWhenAcknowledged)
{
    // Frame 1 is held in flight. The five later frames fill the queue, so frame 1 is dropped, but
    // its request is still open.
    server.Answer({0});
    const auto sharer = start();
    sharer->Submit(frame(1), receivedAt(1));
    ASSERT_TRUE(waitForRequests(1));
    for (int n = 2; n <= 6; ++n)
        sharer->Submit(frame(n), receivedAt(n));
    ASSERT_EQ(queue->Dropped(), 1);
    // The late 201 for frame 1 must not remove frame 2, the oldest one now queued. All of frames 2
    // to 6 still go, each once.
    server.AnswerHeld(201);
    ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Waiting() == 0; }, PATIENCE_MS));
    EXPECT_EQ(framesSent(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// No redirect is followed, whatever the server names: the frame stays queued, is tried again
// at the same address after the usual wait, and the message names where the server points.
TEST_F(SidsSharerTest, ARedirectIsAFailureThatNamesTheNewAddress)
{
    // The redirect points at this second server, which must never be asked.
    StandInSidsServer elsewhere;
    const QByteArray location = elsewhere.Url().toEncoded();
    const auto sharer = start();
    int n = 0;
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        // The fields are: the status, extra header lines, the body, and whether the body never
        // ends.
        server.Answer(StandInSidsServer::Reply{status, "Location: " + location + "\r\n", {}, false});
        ++n;
        sharer->Submit(frame(n), receivedAt(n));
        ASSERT_TRUE(runEventLoopUntil([&] { return sharer->IsWaitingToRetry(); }, PATIENCE_MS));
        // The state names the status and the Location it points to, and counts the waiting frame.
        EXPECT_EQ(sharer->StateText(), QStringLiteral("not shared: the server answered %1 and points to %2; no redirect is "
                                                      "followed: check SIDS_URL; 1 waiting").arg(status).arg(QString::fromLatin1(location)));
        EXPECT_EQ(sharer->Shared(), n - 1);
        // After the first wait the frame is tried again at the same server. That try gets no
        // queued answer, so it is accepted.
        clock.Advance(SidsSharer::FIRST_RETRY_MS);
        ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Shared() == n; }, PATIENCE_MS));
    }
    EXPECT_TRUE(elsewhere.requests.empty());
    for (const auto& request : server.requests)
        EXPECT_EQ(request.method, "POST");
    // Every frame goes twice: once refused with a redirect, once accepted.
    EXPECT_EQ(framesSent(), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
}

// A 4xx other than 408 and 429 is the frame's fault: it moves to the rejected file and the
// next frame goes at once. The others are the link's: the frame waits and is tried again.
TEST_F(SidsSharerTest, AFrameTheServerRefusesMovesToTheRejectedFileAndTheNextGoes)
{
    const auto sharer = start();
    QSignalSpy problems(sharer.get(), &SidsSharer::Problem);
    int n = 0;
    int refused = 0;
    for (const int status : {400, 403, 404, 422, 408, 429, 500, 503}) {
        SCOPED_TRACE(status);
        // A 4xx other than 408 and 429 is permanent. 408, 429 and any 5xx are tried again.
        const bool permanent = status != 408 && status != 429 && status < 500;
        // The body holds a CR LF and a control byte, to show how the rejected file records it.
        server.Answer(StandInSidsServer::Reply{status, {}, "no such\r\nsatellite\x01!", false});
        ++n;
        sharer->Submit(frame(n), receivedAt(n));
        if (permanent) {
            ++refused;
            ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Waiting() == 0; }, PATIENCE_MS));
            EXPECT_FALSE(sharer->IsWaitingToRetry());
            EXPECT_TRUE(problems.back().front().toString().startsWith(QStringLiteral("the server refused the frame received")));
        } else {
            ASSERT_TRUE(runEventLoopUntil([&] { return sharer->IsWaitingToRetry(); }, PATIENCE_MS));
            EXPECT_EQ(sharer->Waiting(), 1);
            clock.Advance(SidsSharer::FIRST_RETRY_MS);
            ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Waiting() == 0; }, PATIENCE_MS));
        }
        EXPECT_EQ(sharer->Rejected(), refused);
    }
    // 400, 403, 404 and 422 are rejected; the other four are shared after one retry.
    EXPECT_EQ(sharer->StateText(), QStringLiteral("shared 4, 0 waiting, 4 rejected"));
    const QList<QByteArray> lines = contents(queue->RejectedPath()).split('\n');
    // Four rejected lines, plus the empty piece after the final newline.
    ASSERT_EQ(lines.size(), 5);
    // A rejected line holds the reception time in ISO form with milliseconds, the upper-case hex,
    // the status and the body. CR, LF and the control byte each become a space, so CR LF leaves
    // two spaces.
    EXPECT_EQ(lines[0], receivedAt(1).toString(Qt::ISODateWithMs).toLatin1() + ' ' + frame(1).toHex().toUpper()
                            + " 400 no such  satellite !");
    EXPECT_TRUE(lines[3].contains(" 422 "));
}

TEST_F(SidsSharerTest, TooManyRequestsWaitsAsRetryAfterSays)
{
    // The HTTP date is taken from the test clock, so it lies exactly 30 s ahead.
    const QDateTime inHalfAMinute = clock.NowUtc().addSecs(30);
    const struct {
        QByteArray retryAfter;
        qint64 waitMs;
    } cases[] = {
        {"7", 7000},
        {QLocale::c().toString(inHalfAMinute, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1(), 30000},
        {"soon", SidsSharer::FIRST_RETRY_MS},
    };
    const auto sharer = start();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retryAfter.toStdString());
        server.Answer(StandInSidsServer::Reply{429, "Retry-After: " + c.retryAfter + "\r\n", {}, false});
        ++n;
        sharer->Submit(frame(n), receivedAt(n));
        ASSERT_TRUE(runEventLoopUntil([&] { return sharer->IsWaitingToRetry(); }, PATIENCE_MS));
        const std::size_t tries = server.requests.size();
        // 1 ms short of the wait, no new request may have gone.
        clock.Advance(c.waitMs - 1);
        EXPECT_EQ(server.requests.size(), tries) << "no try before its time";
        clock.Advance(1);
        ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Shared() == n; }, PATIENCE_MS));
    }
}

// The status is what counts: a reply that never ends is given up once it grows past its
// bound, and its 2xx still acknowledges the frame.
TEST_F(SidsSharerTest, AReplyThatNeverEndsIsCutAndItsStatusCounts)
{
    const auto sharer = start();
    // The 200 status must acknowledge the frame even though its body never ends.
    server.Answer(StandInSidsServer::Reply{200, {}, {}, true});
    sharer->Submit(frame(1), receivedAt(1));
    ASSERT_TRUE(runEventLoopUntil([&] { return sharer->Shared() == 1; }, PATIENCE_MS)) << sharer->StateText().toStdString();
    server.Answer(StandInSidsServer::Reply{500, {}, {}, true});
    sharer->Submit(frame(2), receivedAt(2));
    ASSERT_TRUE(runEventLoopUntil([&] { return sharer->IsWaitingToRetry(); }, PATIENCE_MS));
    EXPECT_TRUE(sharer->StateText().startsWith(QStringLiteral("not shared: the server answered 500")));
    // The sharer stops reading a reply it has given up on, so the server sends far less than 64
    // MiB.
    EXPECT_LT(server.endlessBytes, 64 * 1024 * 1024) << "the rest of a reply given up is not read";
}

// The disk fills while the server acknowledges: every frame is still sent once, the counts
// are true, the state says that sharing is not durable, and the queue is written once there
// is room, with nothing to send again.
TEST_F(SidsSharerTest, AFullDiskNeitherLosesNorRepeatsAFrame)
{
    // A small disk that the test can fill. The test is skipped where one cannot be mounted.
    SmallDisk disk(256 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString journal = disk.FilePath(QStringLiteral("vornak-sids-queue"));
    // Each frame is 2100 bytes, more than a page, so it cannot fit the room a full disk leaves at
    // the end of the journal.
    const auto big = [](int n) { return QByteArray(2100, static_cast<char>(n)); };  // no entry fits a page's rest
    {
        ShareQueue full(journal);
        ASSERT_TRUE(full.Open(why)) << why.toStdString();
        SidsSharer sharer(station, full, clock);
        QSignalSpy problems(&sharer, &SidsSharer::Problem);
        // Frame 1 is held in flight while the disk fills.
        server.Answer({0});
        sharer.Submit(big(1), receivedAt(1));
        ASSERT_TRUE(waitForRequests(1));
        // Frames 2 and 3 arrive with no room, so the sharer says sharing is not durable and names
        // the write error.
        disk.Fill();
        sharer.Submit(big(2), receivedAt(2));
        sharer.Submit(big(3), receivedAt(3));
        ASSERT_FALSE(problems.isEmpty());
        EXPECT_TRUE(problems.back().front().toString().startsWith(QStringLiteral("sharing is not durable until the disk has room again: could not write")));
        EXPECT_TRUE(problems.back().front().toString().endsWith(QStringLiteral("No space left on device")));
        // Releasing frame 1 with 201 lets frames 2 and 3 go from memory, each once.
        server.AnswerHeld(201);
        ASSERT_TRUE(runEventLoopUntil([&] { return sharer.Shared() == 3; }, PATIENCE_MS));
        EXPECT_EQ(framesSent(), (std::vector<int>{1, 2, 3})) << "each frame once";
        EXPECT_EQ(sharer.StateText(), QStringLiteral("shared 3, 0 waiting; not durable until the disk has room"));

        disk.Free();
        // Once the disk has room, advancing the clock by the first retry wait is enough for the
        // sharer to write the queue and report that it is durable again.
        clock.Advance(SidsSharer::FIRST_RETRY_MS);
        EXPECT_EQ(sharer.StateText(), QStringLiteral("shared 3, 0 waiting"));
        EXPECT_EQ(problems.back().front().toString(), QStringLiteral("the share queue is on disk again: sharing is durable"));
    }
    // A reopened journal must hold nothing, so no acknowledged frame is sent again.
    ShareQueue after(journal);
    ASSERT_TRUE(after.Open(why)) << why.toStdString();
    EXPECT_EQ(after.Size(), 0) << "nothing to send again";
}

} // namespace
