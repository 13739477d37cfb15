#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "sources/DailyLog.h"
#include "sources/KissFileImport.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
#include "support/EventLoop.h"
#include "support/FileSizeLimit.h"
#include "support/LoopbackKissServer.h"
#include "support/ManualClock.h"
#include "support/RecordingHost.h"

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A frame as the deframer hands it over: the command byte and the beacon, no FENDs.
QByteArray rawBeacon(int n)
{
    const Beacon beacon = runBeacon(n);
    return QByteArray(1, '\0') + beaconBytes(beacon);
}

// The records the daily log at `path` reads back into.
std::vector<QString> obcTimesReadBack(const QString& path)
{
    Telemetry reread(pointLocale());
    RecordingHost host;
    ImportKissFile(path, reread, host);
    std::vector<QString> times;
    for (int n = 1; n <= reread.Store.RecordCount(); ++n)
        times.push_back(reread.Store.Record(n).ObcTime);
    return times;
}

// "could not write <folder>/<yyyy-MM-dd>_vornak.kss: <reason>"
bool saysTheLogWasNotWritten(const QString& status, const QString& folder)
{
    static const QString pattern = QStringLiteral("^could not write %1/\\d{4}-\\d\\d-\\d\\d_vornak\\.kss: .+$");
    return QRegularExpression(pattern.arg(QRegularExpression::escape(folder))).match(status).hasMatch();
}

// A server gone wrong: ten megabytes without a single FEND after a good frame. The open
// frame is given up at its limit, unread bytes wait in the system rather than in memory,
// and the next good frame decodes.
TEST(LiveFaults, TenMegabytesWithoutAFrameEndAreDroppedInBoundedMemory)
{
    std::mt19937 random(20240611);
    QByteArray junk(10 * 1024 * 1024, Qt::Uninitialized);
    for (char& byte : junk) {
        const auto value = static_cast<unsigned>(random() % 255);
        byte = static_cast<char>(value < 0xC0 ? value : value + 1);  // anything but FEND
    }
    ASSERT_FALSE(junk.contains(Kiss::FEND));

    QTemporaryDir folder;
    Telemetry telemetry(pointLocale());
    RecordingHost host;
    KissTcpClient client;
    LiveReception live(telemetry, host, client, folder.path());
    LoopbackKissServer server;
    client.SetServer(QStringLiteral("127.0.0.1"), server.Port());
    ASSERT_TRUE(live.Start());
    ASSERT_TRUE(server.Accept());
    const auto waitForRecords = [&](int count) {
        return runEventLoopUntil([&] { return telemetry.Store.RecordCount() >= count; }, 120000);
    };

    server.Send(kissBeacon(runBeacon(1)));
    ASSERT_TRUE(waitForRecords(1));
    qsizetype mostPending = 0;
    qint64 mostUnread = 0;
    QTimer sampler;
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
    EXPECT_EQ(telemetry.Store.RecordCount(), 2);
    EXPECT_EQ(host.log.size(), 4) << "two lines for each of the two beacons, none for the junk";
    const QStringList logs = QDir(folder.path()).entryList({QStringLiteral("*_vornak.kss")});
    ASSERT_EQ(logs.size(), 1);
    const QString log = QDir(folder.path()).filePath(logs.front());
    EXPECT_EQ(fileBytes(log).size(), 2 * (30 + 61));
    EXPECT_EQ(obcTimesReadBack(log),
              (std::vector<QString>{telemetry.Store.Record(1).ObcTime, telemetry.Store.Record(2).ObcTime}));
    EXPECT_NE(telemetry.Store.Record(1).ObcTime, telemetry.Store.Record(2).ObcTime);
}

struct UnwritableFolder {
    const char* name;
    // Makes the fault in `dir`; returns the folder the daily log is to go to.
    QString (*make)(const QTemporaryDir& dir);
};

QString folderIsARegularFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("program"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

// The day's log, for the test clock's date.
QString logNameTakenByAFolder(const QTemporaryDir& dir)
{
    EXPECT_TRUE(QDir().mkpath(DailyLogPath(dir.path(), ManualClock().NowUtc().toString(QStringLiteral("yyyy-MM-dd")))));
    return dir.path();
}

TEST(LiveDailyLogFaults, AProgramFolderThatTakesNoLogLosesTheEntryNotTheRecord)
{
    const UnwritableFolder cases[] = {
        {"the folder is a regular file", folderIsARegularFile},
        {"the log's name is taken by a folder", logNameTakenByAFolder},
    };
    for (const UnwritableFolder& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString logFolder = c.make(dir);
        Telemetry telemetry(pointLocale());
        RecordingHost host;
        KissTcpClient client;
        ManualClock clock;
        LiveReception live(telemetry, host, client, logFolder, clock);

        EXPECT_TRUE(live.HandleFrame(rawBeacon(1)));
        EXPECT_EQ(telemetry.Store.RecordCount(), 1);
        EXPECT_EQ(host.decoded, std::vector<int>{1});
        ASSERT_EQ(host.statuses.size(), 1);
        EXPECT_TRUE(saysTheLogWasNotWritten(host.statuses.front(), logFolder)) << host.statuses.front().toStdString();
    }
}

TEST(LiveDailyLogFaults, AFullDiskLosesTheNewEntryAndKeepsTheEarlierOnes)
{
    QTemporaryDir dir;
    Telemetry telemetry(pointLocale());
    RecordingHost host;
    KissTcpClient client;
    ManualClock clock;
    LiveReception live(telemetry, host, client, dir.path(), clock);
    ASSERT_TRUE(live.HandleFrame(rawBeacon(1)));
    const QStringList logs = QDir(dir.path()).entryList({QStringLiteral("*_vornak.kss")});
    ASSERT_EQ(logs.size(), 1);
    const QString log = QDir(dir.path()).filePath(logs.front());
    const QByteArray earlier = fileBytes(log);
    ASSERT_EQ(earlier.size(), 30 + 61);

    {
        FileSizeLimit full(earlier.size() + 40);  // room for the next timestamp frame, not its block
        ASSERT_TRUE(full.IsActive());
        EXPECT_TRUE(live.HandleFrame(rawBeacon(2)));
    }
    EXPECT_EQ(telemetry.Store.RecordCount(), 2);
    EXPECT_TRUE(saysTheLogWasNotWritten(host.statuses.back(), dir.path())) << host.statuses.back().toStdString();
    EXPECT_EQ(fileBytes(log), earlier) << "no torn entry stays behind";

    // With room again, the log goes on and reads back without the lost entry.
    EXPECT_TRUE(live.HandleFrame(rawBeacon(3)));
    EXPECT_TRUE(host.statuses.back().endsWith(QStringLiteral(" bytes has been added to ") + log));
    EXPECT_EQ(obcTimesReadBack(log),
              (std::vector<QString>{telemetry.Store.Record(1).ObcTime, telemetry.Store.Record(3).ObcTime}));
}

} // namespace
