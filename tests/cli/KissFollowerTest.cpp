/*
 * Drives KissFollower in-process against a loopback server with a ManualClock, so reconnection
 * waits are checked by moving time by hand instead of sleeping. The first test checks the doubling
 * wait between refused tries and its reset after a connection. The second cuts a private network
 * link and relies on TCP keep-alive probes to notice the vanished server.
 */
#include <gtest/gtest.h>

#include <QTextStream>

#include "cli/KissFollower.h"
#include "core/RecordPipeline.h"
#include "support/EventLoop.h"
#include "support/LoopbackKissServer.h"
#include "support/ManualClock.h"
#include "support/PrivateNetwork.h"
#include "support/RecordingSink.h"

namespace {

// The waits between tries, on a clock the test moves on: 1, 2, 4 ... s, never above 60 s,
// and 1 s again once a connection has come back.
TEST(KissFollower, WaitsLongerAfterEachFailedTryAndStartsAgainAfterAConnection)
{
    LoopbackKissServer server;
    const quint16 port = server.Port();
    // The port is kept, but nothing listens on it, so every try is refused.
    server.Close();

    RecordPipeline pipeline;
    RecordingSink sink;
    pipeline.AddSink(sink);
    QString told;
    QTextStream err(&told);
    ManualClock clock;
    KissFollower follower(pipeline, QStringLiteral("127.0.0.1"), port, {}, false, err, clock);
    follower.Start();

    // Each wait doubles the one before, starting from 1 s. 32000 doubled would be 64000, so from
    // there the cap holds the wait at 60000.
    const qint64 waits[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (const qint64 wait : waits) {
        // The try is refused; the next one is set up after `wait`.
        ASSERT_TRUE(runEventLoopUntil([&] { return clock.ActiveTimers() == 1; }, PATIENCE_MS)) << wait;
        EXPECT_EQ(follower.NextWaitMs(), std::min<qint64>(2 * wait, KissFollower::LONGEST_WAIT_MS));
        // One millisecond early the timer must still be pending. The last millisecond fires it and
        // starts the next try.
        clock.Advance(wait - 1);
        EXPECT_EQ(clock.ActiveTimers(), 1) << "no try before its time";
        clock.Advance(1);
        EXPECT_EQ(clock.ActiveTimers(), 0);
    }
    // After eight refused tries the ninth wait is scheduled, and its message names the 60 s cap.
    ASSERT_TRUE(runEventLoopUntil([&] { return clock.ActiveTimers() == 1; }, PATIENCE_MS));
    EXPECT_TRUE(told.contains(QStringLiteral("connecting again in 60 s")));

    ASSERT_TRUE(server.Listen(port));
    clock.Advance(60000);
    ASSERT_TRUE(server.Accept());
    // A successful connection resets the next wait to the first one.
    ASSERT_TRUE(runEventLoopUntil([&] { return follower.NextWaitMs() == KissFollower::FIRST_WAIT_MS; }, PATIENCE_MS));
    server.Send(kissBeacon(runBeacon(1)));
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.records.size() == 1; }, PATIENCE_MS));
}

// A server whose host vanishes says nothing: the probes find it gone, the drop is told and
// the server tried again, here with timings short enough for a test.
TEST(KissFollower, AServerThatVanishesIsToldAndTriedAgain)
{
    PrivateNetwork network;
    if (!network.Problem().isEmpty())
        GTEST_SKIP() << network.Problem().toStdString();
    const auto server = network.InServerNamespace([&] { return std::make_unique<LoopbackKissServer>(network.ServerAddress()); });
    ASSERT_TRUE(server->IsListening());

    RecordPipeline pipeline;
    RecordingSink sink;
    pipeline.AddSink(sink);
    QString told;
    QTextStream err(&told);
    ManualClock clock;
    KissFollower follower(pipeline, network.ServerAddress().toString(), server->Port(), {}, false, err, clock);
    // Keep-alive starts after 1 s idle and sends 2 probes 1 s apart, so a silent peer is found
    // gone within seconds.
    follower.Live().Client().SetKeepAliveTimings({.idleSeconds = 1, .intervalSeconds = 1, .probes = 2});
    follower.Start();
    ASSERT_TRUE(server->Accept());
    server->Send(kissBeacon(runBeacon(1)));
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.records.size() == 1; }, PATIENCE_MS));

    ASSERT_TRUE(network.CutLink());
    ASSERT_TRUE(runEventLoopUntil([&] { return told.contains(QStringLiteral(" ended: ")); }, PATIENCE_MS))
        << "the connection stays open for ever: " << told.toStdString();
    // The wait is 1 s because the connection had succeeded before it ended.
    EXPECT_TRUE(told.contains(QStringLiteral(" ended: Connection timed out; connecting again in 1 s"))) << told.toStdString();

    ASSERT_TRUE(network.RestoreLink());
    clock.Advance(1000);
    ASSERT_TRUE(server->Accept());
    // A second "connected to " shows a fresh connection, not the old one resumed.
    ASSERT_TRUE(runEventLoopUntil([&] { return told.count(QStringLiteral("connected to ")) == 2; }, PATIENCE_MS)) << told.toStdString();
    server->Send(kissBeacon(runBeacon(2)));
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.records.size() == 2; }, PATIENCE_MS));
}

} // namespace
