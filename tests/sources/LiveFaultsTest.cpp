/*
 * Runs a live KISS reception against a loopback server that sends one good beacon, then ten
 * megabytes with no frame end, then a second beacon. A zero-interval timer samples two values on
 * each event-loop pass: the bytes the reception holds for an open frame, and the bytes still
 * unread in the client's socket. The test checks that both stay within their limits. It also
 * checks that only the two beacons reach the sink and the daily capture log, and that the log
 * reads back to the same two on-board clock times through a second pipeline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "core/RecordPipeline.h"
#include "sources/CaptureLog.h"
#include "sources/KissFileImport.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/LoopbackKissServer.h"
#include "support/RecordingSink.h"

namespace {

// The on-board clock times of the records the daily log at `path` reads back into.
std::vector<QString> obcTimesReadBack(const QString& path)
{
    // A pipeline of its own, so the reread records go only to this sink and not into the test's.
    RecordPipeline reread;
    RecordingSink records;
    reread.AddSink(records);
    ImportKissFile(path, reread, pointLocale());
    std::vector<QString> times;
    for (const TelemetryRecord& record : records.records)
        times.push_back(ObcTimeText(record, pointLocale()));
    return times;
}

// A server gone wrong: ten megabytes without a single FEND after a good frame. The open
// frame is given up at its limit, unread bytes wait in the system rather than in memory,
// and the next good frame decodes.
TEST(LiveFaults, TenMegabytesWithoutAFrameEndAreDroppedInBoundedMemory)
{
    // A fixed seed makes the junk the same on every run.
    std::mt19937 random(20240611);
    QByteArray junk(10 * 1024 * 1024, Qt::Uninitialized);
    for (char& byte : junk) {
        // The modulo gives 0 to 254, and every value from 0xC0 up is shifted by one. For example,
        // 0xC0 becomes 0xC1 and 254 becomes 255, so 0xC0 is never produced.
        const auto value = static_cast<unsigned>(random() % 255);
        byte = static_cast<char>(value < 0xC0 ? value : value + 1);  // anything but FEND
    }
    ASSERT_FALSE(junk.contains(Kiss::FEND));

    QTemporaryDir folder;
    RecordPipeline pipeline;
    CaptureLog log(folder.path());
    RecordingSink sink;
    pipeline.AddSink(log);
    pipeline.AddSink(sink);
    KissTcpClient client;
    LiveReception live(pipeline, client, pointLocale());
    LoopbackKissServer server;
    client.SetServer(QStringLiteral("127.0.0.1"), server.Port());
    QString why;
    ASSERT_TRUE(live.Start(why)) << why.toStdString();
    ASSERT_TRUE(server.Accept());
    // The limit is two minutes, since ten megabytes pass through the loopback before the second
    // beacon.
    const auto waitForRecords = [&](std::size_t count) {
        return runEventLoopUntil([&] { return sink.records.size() >= count; }, 120000);
    };

    server.Send(kissBeacon(runBeacon(1)));
    ASSERT_TRUE(waitForRecords(1));
    qsizetype mostPending = 0;
    qint64 mostUnread = 0;
    QTimer sampler;
    // An interval of 0 fires whenever the event loop is idle, so the maxima are sampled between
    // reads.
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        mostPending = std::max(mostPending, live.PendingBytes());
        mostUnread = std::max(mostUnread, client.Socket().bytesAvailable());
    });
    sampler.start();
    server.Send(junk);
    server.Send(kissBeacon(runBeacon(2)));
    ASSERT_TRUE(waitForRecords(2));
    sampler.stop();

    EXPECT_LE(mostPending, LiveReception::MAX_FRAME_LENGTH);
    EXPECT_LE(mostUnread, KissTcpClient::READ_BUFFER_SIZE);
    ASSERT_EQ(sink.records.size(), 2u);
    EXPECT_EQ(sink.records[0].frame, runBeacon(1));
    EXPECT_EQ(sink.records[1].frame, runBeacon(2));
    const QStringList logs = QDir(folder.path()).entryList({QStringLiteral("*_vornak.kss")});
    ASSERT_EQ(logs.size(), 1);
    const QString logPath = QDir(folder.path()).filePath(logs.front());
    // Each log entry is a 30-byte timestamp frame followed by the 61-byte beacon block, so two
    // beacons give 182 bytes.
    EXPECT_EQ(contents(logPath).size(), 2 * (30 + 61)) << "an entry for each beacon, none for the junk";
    EXPECT_EQ(obcTimesReadBack(logPath), (std::vector<QString>{runObcTime(1), runObcTime(2)}));
}

} // namespace
