/*
 * Tests live KISS reception over a real TCP connection to a local QTcpServer. The fixture sends
 * bytes from the accepted peer socket and spins the event loop until records reach a
 * RecordingSink. A ManualClock fixes arrival stamps, so record times, capture-log entries and the
 * CaptureLog Written messages can be compared exactly. The cases cover split and merged writes,
 * text and foreign frames between beacons, oversized runs, escaping, rereading the log, peer
 * close, restart, and configuration errors. The last test calls HandleFrame directly to check the
 * reception it leaves carried for later imports.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "core/FieldTexts.h"
#include "core/RecordPipeline.h"
#include "sources/CaptureLog.h"
#include "sources/KissFileImport.h"
#include "sources/KissFormat.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
#include "support/EventLoop.h"
#include "support/Beacons.h"
#include "support/ManualClock.h"
#include "support/RecordingSink.h"
#include "support/KissBeacons.h"

namespace {

// Puts n in frame byte 37 and fixed values in bytes 30 to 33. Going by the expectations below, the
// battery text is 3 + 0.05 × n: n = 1 gives 3.05, n = 20 gives 4 and n = 100 gives 8.
Beacon numbered(int n)
{
    return makeBeacon({{37, static_cast<std::uint8_t>(n)}, {30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10}});
}

// A KISS server on 127.0.0.1 and a live reception connected to it, whose records go to the
// daily capture log and are kept.
class LiveReceptionTest : public ::testing::Test {
protected:
    // Sinks are added before Start so that no record is missed. The test then waits for the server
    // to accept and for the client to report Connected before any bytes are sent.
    void SetUp() override
    {
        pipeline.AddSink(log);
        pipeline.AddSink(sink);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        client.SetServer(QStringLiteral("127.0.0.1"), server.serverPort());
        QString why;
        ASSERT_TRUE(live.Start(why)) << why.toStdString();
        ASSERT_TRUE(server.waitForNewConnection(PATIENCE_MS));
        peer = server.nextPendingConnection();
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return client.State() == KissTcpClient::Connected; }, PATIENCE_MS));
    }

    // Flushing pushes each call out as its own write, so the tests control where the stream is
    // cut.
    void send(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
    }

    // qWaitFor keeps processing events while it polls, which lets the socket reads run.
    bool waitForRecords(int count)
    {
        return QTest::qWaitFor([&] { return sink.records.size() >= std::size_t(count); }, PATIENCE_MS);
    }

    // n counts from 1, and field 1 is rendered with the point locale.
    QString battery(int n) const { return FieldTexts(pointLocale()).Text(1, sink.records.at(n - 1)).toString(); }

    // Returns empty unless exactly one daily log exists, so a second file or a missing file fails
    // the size checks.
    QByteArray dailyLog() const
    {
        const QStringList logs = QDir(folder.path()).entryList({QStringLiteral("*_vornak.kss")});
        if (logs.size() != 1)
            return {};
        QFile file(QDir(folder.path()).filePath(logs.front()));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QTemporaryDir folder;
    QTcpServer server;
    RecordPipeline pipeline;
    CaptureLog log{folder.path()};
    QSignalSpy logged{&log, &CaptureLog::Written};
    RecordingSink sink;
    KissTcpClient client;
    ManualClock clock;
    // The manual clock makes every arrival stamp 2022-01-26 19:39:39.123 until a test advances it.
    LiveReception live{pipeline, client, pointLocale(), clock};
    QSignalSpy arrived{&live, &LiveReception::BeaconsArrived};
    QTcpSocket* peer = nullptr;
};

// A beacon is stamped with its arrival, keeps its bytes as they came, and is logged.
TEST_F(LiveReceptionTest, OneFramePerWriteIsDecodedAndLogged)
{
    const QByteArray block = kissBeacon(numbered(100));
    // 61 bytes are the 58-byte beacon plus the opening FEND, the command byte and the closing
    // FEND, since numbered(100) needs no escaping.
    ASSERT_EQ(block.size(), 61);
    send(block);
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(battery(1), QStringLiteral("8"));
    EXPECT_EQ(arrived.size(), 1);

    const TelemetryRecord& record = sink.records[0];
    EXPECT_EQ(record.frame, numbered(100));
    EXPECT_EQ(record.reception.text, QStringLiteral("2022-01-26 19:39:39.123"));
    EXPECT_EQ(record.reception.utcMs, clock.NowUtc().toMSecsSinceEpoch());
    EXPECT_EQ(record.asReceived, block);
    const QByteArray log = dailyLog();
    // The log entry starts with FEND, 0x09, the 27-character stamp ending in " UTC" and FEND,
    // which is 30 bytes. The received block follows unchanged.
    ASSERT_EQ(log.size(), 30 + 61);
    EXPECT_EQ(log.left(29), QByteArray("\xC0\x09" "2022-01-26 19:39:39.123 UTC"));
    EXPECT_EQ(log.at(29), '\xC0');
    EXPECT_EQ(log.mid(30), block);
    const QString logPath = QDir(folder.path()).filePath(QStringLiteral("2022-01-26_vornak.kss"));
    ASSERT_EQ(logged.size(), 1);
    // The count in the message is the size of the block as received, escapes included.
    EXPECT_EQ(logged.front().front().toString(), QStringLiteral("61 bytes has been added to ") + logPath);
}

TEST_F(LiveReceptionTest, StreamCutsDoNotLoseFrames)
{
    QByteArray stream;
    for (int n = 1; n <= 3; ++n)
        stream += kissBeacon(numbered(n));
    // Two frames in one write, then the third split in the middle of its bytes.
    send(stream.left(122 + 20));
    ASSERT_TRUE(waitForRecords(2));
    ASSERT_TRUE(QTest::qWaitFor([this] { return live.PendingBytes() == 19; }, PATIENCE_MS)) << live.PendingBytes();
    send(stream.mid(122 + 20));
    ASSERT_TRUE(waitForRecords(3));
    EXPECT_EQ(sink.records.size(), 3u);
    EXPECT_EQ(battery(1), QStringLiteral("3.05"));
    EXPECT_EQ(battery(3), QStringLiteral("3.15"));
}

// Only a read that brings a beacon tells that beacons arrived.
TEST_F(LiveReceptionTest, BeaconsArrivedOnlyWhenAReadBringsABeacon)
{
    const QByteArray beacon = kissBeacon(numbered(1));
    // The first of the 58 bytes is the command byte, which leaves 57 data bytes, one short of a
    // beacon. beacon.left(30) then leaves 29 bytes pending.
    send(KissFrame(QByteArray(58, 'y')) + beacon.left(30));  // 57 bytes after the command byte: no beacon
    ASSERT_TRUE(QTest::qWaitFor([this] { return live.PendingBytes() == 29; }, PATIENCE_MS)) << live.PendingBytes();
    EXPECT_EQ(arrived.size(), 0);
    EXPECT_TRUE(sink.records.empty());

    send(beacon.mid(30));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(arrived.size(), 1);
}

TEST_F(LiveReceptionTest, SharedFendTextAndTimestampsBetweenFramesAreHarmless)
{
    const QByteArray a = kissBeacon(numbered(10));
    const QByteArray b = kissBeacon(numbered(20));
    // Dropping a's closing FEND lets b's opening FEND end a, so both frames share one FEND.
    QByteArray stream = "cmd:\r\n" + a.chopped(1);  // text before the first FEND; shared FEND next
    stream += b;
    stream += "KISS ON\r\n";                           // plain text between frames
    stream += KissFrame("\x09" "2022-01-26 19:39:39.123 UTC");  // another decoder's timestamp
    stream += kissBeacon(numbered(30));
    // Advancing the clock before the send shows that records take the arrival time and not the
    // timestamp frame in the stream.
    clock.Advance(1000);
    send(stream);
    ASSERT_TRUE(waitForRecords(3));
    EXPECT_EQ(sink.records.size(), 3u);
    EXPECT_EQ(battery(1), QStringLiteral("3.5"));
    EXPECT_EQ(battery(2), QStringLiteral("4"));
    EXPECT_EQ(sink.records[2].reception.text, QStringLiteral("2022-01-26 19:39:40.123")) << "stamped on arrival";
}

TEST_F(LiveReceptionTest, GarbageAndAnOversizedRunAreDropped)
{
    // The run of MAX_FRAME_LENGTH + 10 bytes is given up at the limit. The 58-byte frame that
    // follows is a command byte plus 57 bytes and is dropped, so only beacon 40 (battery 5) is
    // logged.
    send(QByteArray(1, '\xC0') + QByteArray(LiveReception::MAX_FRAME_LENGTH + 10, 'x'));
    send(QByteArray(1, '\xC0') + QByteArray(58, 'y') + '\xC0');  // 58 bytes: not a beacon
    send(kissBeacon(numbered(40)));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(battery(1), QStringLiteral("5"));
    EXPECT_EQ(dailyLog().size(), 30 + 61);
}

TEST_F(LiveReceptionTest, EscapedBytesCountOnceAndAreLoggedAsReceived)
{
    // Bytes 37 and 38 are FEND and FESC, and each is sent as two bytes, which gives 63. The
    // battery of 12.6 is 3 + 0.05 × 192, so the escapes are undone before decoding, while the log
    // and asReceived keep the escaped bytes.
    const Beacon beacon = makeBeacon({{37, 0xC0}, {38, 0xDB}});
    const QByteArray block = kissBeacon(beacon);
    ASSERT_EQ(block.size(), 63);
    send(block);
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(battery(1), QStringLiteral("12.6"));
    EXPECT_EQ(dailyLog().mid(30), block);
    EXPECT_EQ(sink.records[0].asReceived, block);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.front().front().toString().startsWith(QStringLiteral("63 bytes ")));
}

TEST_F(LiveReceptionTest, TheDailyLogReadsBackIntoTheSameRecords)
{
    for (int n = 1; n <= 5; ++n)
        send(kissBeacon(numbered(50 + n)));
    ASSERT_TRUE(waitForRecords(5));

    // The log's stamps carry " UTC", so the reimported text gains that suffix while the instant
    // stays the same.
    RecordPipeline reread;
    RecordingSink again;
    reread.AddSink(again);
    ImportKissBytes(dailyLog(), reread, pointLocale());
    ASSERT_EQ(again.records.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(again.records[i].frame, sink.records[i].frame);
        EXPECT_EQ(again.records[i].reception.text, sink.records[i].reception.text + QStringLiteral(" UTC"));
        EXPECT_EQ(again.records[i].reception.Utc(), sink.records[i].reception.Utc());
    }
}

TEST_F(LiveReceptionTest, APeerThatClosesLeavesItsState)
{
    send(kissBeacon(numbered(1)).left(30));  // closes in the middle of a frame
    peer->disconnectFromHost();
    // Half of a frame and then a close from the peer leave the client in PeerClosing with no
    // record, and Stop moves it to Closed.
    ASSERT_TRUE(QTest::qWaitFor([this] { return client.State() == KissTcpClient::PeerClosing; }, PATIENCE_MS));
    EXPECT_TRUE(sink.records.empty());
    live.Stop();
    EXPECT_EQ(client.State(), KissTcpClient::Closed);
}

TEST_F(LiveReceptionTest, StartingAgainBeginsWithAnEmptyReceiveBuffer)
{
    send(kissBeacon(numbered(1)).left(30));
    ASSERT_TRUE(QTest::qWaitFor([this] { return live.PendingBytes() == 29; }, PATIENCE_MS)) << live.PendingBytes();
    // Stop then Start must drop the 29 pending bytes. Otherwise the tail of beacon 2 sent on the
    // new connection would complete the old frame.
    live.Stop();
    QString why;
    ASSERT_TRUE(live.Start(why));
    ASSERT_TRUE(server.waitForNewConnection(PATIENCE_MS));
    peer = server.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client.State() == KissTcpClient::Connected; }, PATIENCE_MS));
    send(kissBeacon(numbered(2)).mid(30));  // would complete the old half frame
    send(kissBeacon(numbered(3)));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(battery(1), QStringLiteral("3.15"));
}

TEST(LiveReception, ARefusedConnectionIsAnError)
{
    // Listening and then closing yields a local port that nothing is listening on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    RecordPipeline pipeline;
    KissTcpClient client;
    LiveReception live(pipeline, client, pointLocale());
    client.SetServer(QStringLiteral("127.0.0.1"), closedPort);
    QString why;
    // Start still succeeds, because the refusal only arrives later, asynchronously, as the Error
    // state.
    ASSERT_TRUE(live.Start(why));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.State() == KissTcpClient::Error; }, PATIENCE_MS));
}

TEST(LiveReception, NoServerOrPortConfiguredIsAnErrorThatSaysWhich)
{
    // Each case leaves the server, the port or both unset. When both are missing, the reason names
    // TCP_SERVER.
    const struct {
        QString server;
        std::optional<quint16> port;
        const char* names;
    } cases[] = {
        {{}, std::nullopt, "TCP_SERVER"},
        {{}, 8001, "TCP_SERVER"},
        {QStringLiteral("localhost"), std::nullopt, "TCP_PORT"},
    };
    for (const auto& c : cases) {
        RecordPipeline pipeline;
        KissTcpClient client;
        LiveReception live(pipeline, client, pointLocale());
        client.SetServer(c.server, c.port);
        QString why;
        // Missing settings fail Start at once, with the client put into the Error state.
        EXPECT_FALSE(live.Start(why)) << c.names;
        EXPECT_EQ(client.State(), KissTcpClient::Error) << c.names;
        EXPECT_TRUE(why.contains(QLatin1String(c.names))) << why.toStdString();
    }
}

// The frames that follow a live one carry the stamp its capture-log entry has, " UTC" and
// all, whether or not the log took it: a file read next starts with that reception.
TEST(LiveReception, WhatFollowsALiveFrameCarriesItsLoggedStamp)
{
    RecordPipeline pipeline;
    RecordingSink sink;
    pipeline.AddSink(sink);
    KissTcpClient client;
    ManualClock clock;
    LiveReception live(pipeline, client, pointLocale(), clock);
    // HandleFrame takes an unescaped frame: command byte 0 followed by the 58 beacon bytes.
    ASSERT_TRUE(live.HandleFrame(QByteArray(1, '\0') + beaconBytes(numbered(1))));
    EXPECT_EQ(pipeline.Carried().text, QStringLiteral("2022-01-26 19:39:39.123 UTC"));
    EXPECT_EQ(pipeline.Carried().utcMs, clock.NowUtc().toMSecsSinceEpoch());

    // A beacon imported without a timestamp entry of its own takes the carried reception, " UTC"
    // included.
    ImportKissBytes(kissBeacon(numbered(2)), pipeline, pointLocale());
    ASSERT_EQ(sink.records.size(), 2u);
    EXPECT_EQ(sink.records[0].reception.text, QStringLiteral("2022-01-26 19:39:39.123"));
    EXPECT_EQ(sink.records[1].reception.text, QStringLiteral("2022-01-26 19:39:39.123 UTC"));
}

} // namespace
