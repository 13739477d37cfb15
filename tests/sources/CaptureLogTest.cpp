#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/RecordPipeline.h"
#include "sources/CaptureLog.h"
#include "sources/KissFileImport.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
#include "sources/SatnogsImport.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "support/RecordingSink.h"
#include "support/RunBeacons.h"

namespace {

// Live frames as the client hands them, on a clock the test sets, into a pipeline that
// logs them and then keeps them.
class CaptureLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void logTo(const QString& folder)
    {
        log = std::make_unique<CaptureLog>(folder);
        written = std::make_unique<QSignalSpy>(log.get(), &CaptureLog::Written);
        failed = std::make_unique<QSignalSpy>(log.get(), &CaptureLog::Failed);
        pipeline.AddSink(*log);
        pipeline.AddSink(kept);
    }

    // One frame between FENDs as it came over the link.
    bool receive(const QByteArray& raw) { return live.HandleFrame(raw); }

    QString lastWritten() const { return written->isEmpty() ? QString() : written->back().front().toString(); }
    QString lastFailed() const { return failed->isEmpty() ? QString() : failed->back().front().toString(); }

    // The records the log at `path` reads back into.
    static std::vector<BeaconFrame> readBack(const QString& path)
    {
        RecordPipeline again;
        RecordingSink records;
        again.AddSink(records);
        EXPECT_EQ(ImportKissFile(path, again, pointLocale()), QString());
        std::vector<BeaconFrame> frames;
        for (const TelemetryRecord& record : records.records)
            frames.push_back(record.frame);
        return frames;
    }

    QTemporaryDir dir;
    ManualClock clock;
    RecordPipeline pipeline;
    KissTcpClient client;
    LiveReception live{pipeline, client, pointLocale(), clock};
    std::unique_ptr<CaptureLog> log;
    std::unique_ptr<QSignalSpy> written;
    std::unique_ptr<QSignalSpy> failed;
    RecordingSink kept;
};

// "\xC0" 00 <beacon> "\xC0" without its FENDs, as the deframer hands it over.
QByteArray raw(const Beacon& beacon)
{
    return kissBeacon(beacon).sliced(1).chopped(1);
}

// "could not write <folder>/<yyyy-MM-dd>_vornak.kss: <reason>"
bool saysTheLogWasNotWritten(const QString& status, const QString& folder)
{
    static const QString pattern = QStringLiteral("^could not write %1/\\d{4}-\\d\\d-\\d\\d_vornak\\.kss: .+$");
    return QRegularExpression(pattern.arg(QRegularExpression::escape(folder))).match(status).hasMatch();
}

// Each entry is a timestamp frame of the reception time and " UTC", then the frame exactly
// as it came, escapes kept, in the log of the reception's UTC date; the folder is made
// when missing.
TEST_F(CaptureLogTest, EachEntryIsTheStampThenTheFrameAsItCame)
{
    const QString folder = dir.filePath(QStringLiteral("not/yet/there"));
    logTo(folder);
    const Beacon escaped = makeBeacon({{37, 0xC0}, {38, 0xDB}});

    ASSERT_TRUE(receive(raw(runBeacon(1))));
    clock.Advance(5);
    ASSERT_TRUE(receive(raw(escaped)));
    clock.Advance((4 * 60 + 21) * 60 * 1000);  // past midnight UTC
    ASSERT_TRUE(receive(raw(runBeacon(2))));

    const QString day = QDir(folder).filePath(QStringLiteral("2022-01-26_vornak.kss"));
    const QString nextDay = QDir(folder).filePath(QStringLiteral("2022-01-27_vornak.kss"));
    EXPECT_EQ(contents(day), QByteArray("\xC0\x09" "2022-01-26 19:39:39.123 UTC\xC0") + kissBeacon(runBeacon(1))
                                 + QByteArray("\xC0\x09" "2022-01-26 19:39:39.128 UTC\xC0") + kissBeacon(escaped));
    EXPECT_EQ(contents(nextDay), QByteArray("\xC0\x09" "2022-01-27 00:00:39.128 UTC\xC0") + kissBeacon(runBeacon(2)));
    ASSERT_EQ(written->size(), 3);
    EXPECT_EQ(written->at(0).front().toString(), QStringLiteral("61 bytes has been added to ") + day);
    EXPECT_EQ(written->at(1).front().toString(), QStringLiteral("63 bytes has been added to ") + day);
    EXPECT_EQ(lastWritten(), QStringLiteral("61 bytes has been added to ") + nextDay);
    EXPECT_TRUE(failed->isEmpty());
    EXPECT_EQ(readBack(day), (std::vector<BeaconFrame>{runBeacon(1), escaped}));
}

// Only live frames are logged: a file's frames have been recorded already.
TEST_F(CaptureLogTest, FramesFromFilesAreNotLogged)
{
    logTo(dir.path());
    ImportKissBytes(runKissLog(1, 2), pipeline, pointLocale());
    ImportSatnogsBytes(runSatnogsExport(3, 4), pipeline);

    EXPECT_EQ(kept.records.size(), 4u);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(written->isEmpty());
    EXPECT_TRUE(failed->isEmpty());
}

TEST_F(CaptureLogTest, AFolderThatTakesNoLogLosesTheEntryNotTheRecord)
{
    const struct {
        const char* name;
        QString folder;
    } cases[] = {
        {"the folder is a regular file", dir.filePath(QStringLiteral("program"))},
        {"the folder is under a regular file", dir.filePath(QStringLiteral("program/logs"))},
        {"the log's name is taken by a folder", dir.filePath(QStringLiteral("logs"))},
    };
    QFile plain(cases[0].folder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir().mkpath(QDir(cases[2].folder).filePath(QStringLiteral("2022-01-26_vornak.kss"))));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kept.records.clear();
        logTo(c.folder);
        EXPECT_TRUE(receive(raw(runBeacon(1))));
        EXPECT_EQ(kept.records.size(), 1u);
        EXPECT_TRUE(written->isEmpty());
        ASSERT_EQ(failed->size(), 1);
        EXPECT_TRUE(saysTheLogWasNotWritten(lastFailed(), c.folder)) << lastFailed().toStdString();
        pipeline.RemoveSink(*log);
        pipeline.RemoveSink(kept);
    }
}

// A disk that fills in the middle of an entry: no torn entry stays, the failure is told,
// and the log goes on once there is room.
TEST_F(CaptureLogTest, AFullDiskLosesTheNewEntryAndKeepsTheEarlierOnes)
{
    logTo(dir.path());
    ASSERT_TRUE(receive(raw(runBeacon(1))));
    const QString path = log->PathAt(clock.NowUtc());
    const QByteArray earlier = contents(path);
    ASSERT_EQ(earlier.size(), 30 + 61);

    {
        FileSizeLimit full(static_cast<rlim_t>(earlier.size() + 40));  // room for the next stamp, not its frame
        if (!full.IsActive())
            GTEST_SKIP() << "no file-size limit could be set";
        EXPECT_TRUE(receive(raw(runBeacon(2))));
    }
    EXPECT_EQ(kept.records.size(), 2u);
    ASSERT_EQ(failed->size(), 1);
    EXPECT_TRUE(saysTheLogWasNotWritten(lastFailed(), dir.path())) << lastFailed().toStdString();
    EXPECT_TRUE(lastFailed().endsWith(QStringLiteral("File too large"))) << lastFailed().toStdString();
    EXPECT_EQ(written->size(), 1);
    EXPECT_EQ(contents(path), earlier) << "no torn entry stays behind";

    EXPECT_TRUE(receive(raw(runBeacon(3))));
    EXPECT_EQ(lastWritten(), QStringLiteral("61 bytes has been added to ") + path);
    EXPECT_EQ(readBack(path), (std::vector<BeaconFrame>{runBeacon(1), runBeacon(3)}));
}

} // namespace
