#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "sources/KissFileImport.h"
#include "sources/KissFormat.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
#include "support/EventLoop.h"
#include "support/Beacons.h"
#include "support/ManualClock.h"
#include "support/RecordingHost.h"
#include "support/KissBeacons.h"

namespace {

Beacon numbered(int n)
{
    return makeBeacon({{37, static_cast<std::uint8_t>(n)}, {30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10}});
}

// A KISS server on 127.0.0.1 and a live reception connected to it.
class LiveReceptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        client.SetServer(QStringLiteral("127.0.0.1"), server.serverPort());
        ASSERT_TRUE(live.Start());
        ASSERT_TRUE(server.waitForNewConnection(PATIENCE_MS));
        peer = server.nextPendingConnection();
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return client.State() == KissTcpClient::Connected; }, PATIENCE_MS));
    }

    void send(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
    }

    bool waitForRecords(int count)
    {
        return QTest::qWaitFor([&] { return telemetry.Store.RecordCount() >= count; }, PATIENCE_MS);
    }

    QString battery(int n) const { return telemetry.Store.Record(n).Values[1].toString(); }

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
    Telemetry telemetry{pointLocale()};
    RecordingHost host;
    KissTcpClient client;
    ManualClock clock;
    LiveReception live{telemetry, host, client, folder.path(), clock};
    QTcpSocket* peer = nullptr;
};

TEST_F(LiveReceptionTest, OneFramePerWriteIsDecodedAndLogged)
{
    const QByteArray block = kissBeacon(numbered(100));
    ASSERT_EQ(block.size(), 61);
    send(block);
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(battery(1), QStringLiteral("8"));
    EXPECT_EQ(host.reselectFieldCount, 1);

    const QString rx = telemetry.Store.Record(1).RxTime;
    EXPECT_EQ(rx, QStringLiteral("2022-01-26 19:39:39.123"));
    const QByteArray log = dailyLog();
    ASSERT_EQ(log.size(), 30 + 61);
    EXPECT_EQ(log.left(29), QByteArray("\xC0\x09" "2022-01-26 19:39:39.123 UTC"));
    EXPECT_EQ(log.at(29), '\xC0');
    EXPECT_EQ(log.mid(30), block);
    EXPECT_EQ(telemetry.RxTimeText, QStringLiteral("2022-01-26 19:39:39.123 UTC"));
    const QString logPath = QDir(folder.path()).filePath(QStringLiteral("2022-01-26_vornak.kss"));
    EXPECT_EQ(host.statuses, (QStringList{QStringLiteral("Frames are logged to ") + logPath,
                                          QStringLiteral("61 bytes has been added to ") + logPath}));
    EXPECT_EQ(host.log.size(), 2);
    EXPECT_EQ(host.log.front(), QStringLiteral(" | len:  | 059"));
    EXPECT_EQ(host.log.back(), rx + QStringLiteral(" | ") + QString::fromLatin1(beaconHex(numbered(100))));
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
    EXPECT_EQ(telemetry.Store.RecordCount(), 3);
    EXPECT_EQ(battery(1), QStringLiteral("3.05"));
    EXPECT_EQ(battery(3), QStringLiteral("3.15"));
}

// Within one redraw interval, however the frames are spread over reads, the chart is
// redrawn at once for the first and once more when the interval has passed.
TEST_F(LiveReceptionTest, AFloodRedrawsSeldomButEndsWithTheNewestRecordShown)
{
    for (int n = 1; n <= 30; ++n) {
        send(kissBeacon(numbered(n)));
        ASSERT_TRUE(waitForRecords(n));
        clock.Advance(1);
    }
    EXPECT_EQ(host.reselectFieldCount, 1);
    const qsizetype firstRedraw = host.calls.indexOf(QStringLiteral("ReselectField"));
    EXPECT_GT(firstRedraw, host.calls.indexOf(QStringLiteral("RecordDecoded(1)")));
    EXPECT_LT(firstRedraw, host.calls.indexOf(QStringLiteral("RecordDecoded(2)")));

    clock.Advance(LiveReception::MIN_REFRESH_INTERVAL_MS - 30);
    EXPECT_EQ(host.reselectFieldCount, 2);
    EXPECT_EQ(host.calls.back(), QStringLiteral("ReselectField"));
    EXPECT_EQ(clock.ActiveTimers(), 0);

    // A frame after a quiet interval is shown at once.
    clock.Advance(LiveReception::MIN_REFRESH_INTERVAL_MS);
    send(kissBeacon(numbered(31)));
    ASSERT_TRUE(waitForRecords(31));
    EXPECT_EQ(host.reselectFieldCount, 3);
    EXPECT_EQ(host.calls.back(), QStringLiteral("ReselectField"));
}

TEST_F(LiveReceptionTest, UntickingShowsARedrawThatWasStillPending)
{
    send(kissBeacon(numbered(1)));
    ASSERT_TRUE(waitForRecords(1));
    send(kissBeacon(numbered(2)));
    ASSERT_TRUE(waitForRecords(2));
    ASSERT_EQ(host.reselectFieldCount, 1);
    live.Stop();
    EXPECT_EQ(host.reselectFieldCount, 2);
    EXPECT_EQ(clock.ActiveTimers(), 0);
}

TEST_F(LiveReceptionTest, SharedFendTextAndTimestampsBetweenFramesAreHarmless)
{
    const QByteArray a = kissBeacon(numbered(10));
    const QByteArray b = kissBeacon(numbered(20));
    QByteArray stream = "cmd:\r\n" + a.chopped(1);  // text before the first FEND; shared FEND next
    stream += b;
    stream += "KISS ON\r\n";                           // plain text between frames
    stream += KissFrame("\x09" "2022-01-26 19:39:39.123 UTC");  // another decoder's timestamp
    stream += kissBeacon(numbered(30));
    send(stream);
    ASSERT_TRUE(waitForRecords(3));
    EXPECT_EQ(telemetry.Store.RecordCount(), 3);
    EXPECT_EQ(battery(1), QStringLiteral("3.5"));
    EXPECT_EQ(battery(2), QStringLiteral("4"));
}

TEST_F(LiveReceptionTest, GarbageAndAnOversizedRunAreDropped)
{
    send(QByteArray(1, '\xC0') + QByteArray(LiveReception::MAX_FRAME_LENGTH + 10, 'x'));
    send(QByteArray(1, '\xC0') + QByteArray(58, 'y') + '\xC0');  // 58 bytes: not a beacon
    send(kissBeacon(numbered(40)));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(telemetry.Store.RecordCount(), 1);
    EXPECT_EQ(battery(1), QStringLiteral("5"));
    EXPECT_EQ(dailyLog().size(), 30 + 61);
}

TEST_F(LiveReceptionTest, EscapedBytesCountOnceAndAreLoggedAsReceived)
{
    const Beacon beacon = makeBeacon({{37, 0xC0}, {38, 0xDB}});
    const QByteArray block = kissBeacon(beacon);
    ASSERT_EQ(block.size(), 63);
    send(block);
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(battery(1), QStringLiteral("12.6"));
    EXPECT_EQ(dailyLog().mid(30), block);
    EXPECT_TRUE(host.statuses.back().startsWith(QStringLiteral("63 bytes")));
}

TEST_F(LiveReceptionTest, TheDailyLogReadsBackIntoTheSameRecords)
{
    for (int n = 1; n <= 5; ++n)
        send(kissBeacon(numbered(50 + n)));
    ASSERT_TRUE(waitForRecords(5));

    Telemetry reread(pointLocale());
    RecordingHost rereadHost;
    ImportKissBytes(dailyLog(), reread, rereadHost);
    ASSERT_EQ(reread.Store.RecordCount(), 5);
    for (int n = 1; n <= 5; ++n) {
        const TlmRecord& live = telemetry.Store.Record(n);
        const TlmRecord& again = reread.Store.Record(n);
        EXPECT_EQ(again.Values, live.Values);
        EXPECT_EQ(again.ObcTime, live.ObcTime);
        EXPECT_TRUE(again.RxTime.endsWith(QStringLiteral(" UTC")));
        EXPECT_EQ(again.RxTime.left(16), live.RxTime.left(16));
    }
}

TEST_F(LiveReceptionTest, APeerThatClosesLeavesItsState)
{
    send(kissBeacon(numbered(1)).left(30));  // closes in the middle of a frame
    peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client.State() == KissTcpClient::PeerClosing; }, PATIENCE_MS));
    EXPECT_EQ(telemetry.Store.RecordCount(), 0);
    live.Stop();
    EXPECT_EQ(client.State(), KissTcpClient::Closed);
}

TEST_F(LiveReceptionTest, StartingAgainBeginsWithAnEmptyReceiveBuffer)
{
    send(kissBeacon(numbered(1)).left(30));
    ASSERT_TRUE(QTest::qWaitFor([this] { return live.PendingBytes() == 29; }, PATIENCE_MS)) << live.PendingBytes();
    live.Stop();
    ASSERT_TRUE(live.Start());
    ASSERT_TRUE(server.waitForNewConnection(PATIENCE_MS));
    peer = server.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([this] { return client.State() == KissTcpClient::Connected; }, PATIENCE_MS));
    send(kissBeacon(numbered(2)).mid(30));  // would complete the old half frame
    send(kissBeacon(numbered(3)));
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(telemetry.Store.RecordCount(), 1);
    EXPECT_EQ(battery(1), QStringLiteral("3.15"));
}

TEST(LiveReception, ARefusedConnectionIsAnError)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    Telemetry telemetry(pointLocale());
    RecordingHost host;
    KissTcpClient client;
    QTemporaryDir folder;
    LiveReception live(telemetry, host, client, folder.path());
    client.SetServer(QStringLiteral("127.0.0.1"), closedPort);
    ASSERT_TRUE(live.Start());
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.State() == KissTcpClient::Error; }, PATIENCE_MS));
}

TEST(LiveReception, NoServerConfiguredIsAnErrorWithAMessage)
{
    Telemetry telemetry(pointLocale());
    RecordingHost host;
    KissTcpClient client;
    QTemporaryDir folder;
    LiveReception live(telemetry, host, client, folder.path());
    EXPECT_FALSE(live.Start());
    EXPECT_EQ(client.State(), KissTcpClient::Error);
    ASSERT_EQ(host.statuses.size(), 1);
    EXPECT_TRUE(host.statuses.front().contains(QStringLiteral("TCP_SERVER")));
}

// A folder no one can make: its parent is a plain file.
QString unmakeableFolder(const QTemporaryDir& dir)
{
    QFile plain(dir.filePath(QStringLiteral("plain")));
    EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
    return plain.fileName() + QStringLiteral("/logs");
}

// The stamp taken for the log is the reception time that later frames and files carry,
// whether or not the log could be written.
TEST(LiveReception, AnUnwritableDailyLogStillSetsTheReceptionTime)
{
    Telemetry telemetry(pointLocale());
    RecordingHost host;
    KissTcpClient client;
    ManualClock clock;
    const QTemporaryDir dir;
    LiveReception live(telemetry, host, client, unmakeableFolder(dir), clock);
    ASSERT_TRUE(live.HandleFrame(QByteArray(1, '\0') + beaconBytes(numbered(1))));
    EXPECT_EQ(telemetry.RxTimeText, QStringLiteral("2022-01-26 19:39:39.123 UTC"));
}

TEST(LiveReception, AnUnwritableDailyLogIsReportedAsAFailure)
{
    Telemetry telemetry(pointLocale());
    RecordingHost host;
    KissTcpClient client;
    const QTemporaryDir dir;
    const QString folder = unmakeableFolder(dir);
    LiveReception live(telemetry, host, client, folder);
    EXPECT_TRUE(live.HandleFrame(QByteArray(1, '\0') + beaconBytes(numbered(1))));
    ASSERT_EQ(host.statuses.size(), 1);
    EXPECT_TRUE(host.statuses.front().startsWith(QStringLiteral("could not write ") + folder + u'/'));
    EXPECT_FALSE(host.statuses.front().contains(QStringLiteral("has been added")));
    EXPECT_EQ(telemetry.Store.RecordCount(), 1);
}

} // namespace
