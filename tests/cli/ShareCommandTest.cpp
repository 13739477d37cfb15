#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/EventLoop.h"
#include "support/Fixtures.h"
#include "support/LoopbackKissServer.h"
#include "support/ProgramInFolder.h"
#include "support/StandInSidsServer.h"

namespace {

// vornak-decode in a folder of its own, so that its conf.ini and share queue are the test's.
class ShareCommand : public ::testing::Test {
protected:
    void SetUp() override { program = ProgramInFolder(folder, VORNAK_DECODE); }

    void writeConfig(const QByteArray& extra = {}) const { writeConfigTo(folder.filePath(QStringLiteral("conf.ini")), extra); }

    void writeConfigTo(const QString& path, const QByteArray& extra = {}) const
    {
        QFile conf(path);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("SIDS_URL=" + sids.Url().toEncoded() + "\nCALLSIGN=DL1ABC\nLATITUDE=52.52\nLONGITUDE=13.405\nNORAD_ID=99999\n" + extra);
    }

    // Runs the program to its end while the stand-in server keeps answering.
    int run(const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted());
        EXPECT_TRUE(runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, PATIENCE_MS));
        messages = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QStringList timestampsSent() const
    {
        QStringList times;
        for (const auto& request : sids.requests)
            times << request.Form().queryItemValue(QStringLiteral("timestamp"), QUrl::FullyDecoded);
        return times;
    }

    QTemporaryDir folder;
    QString program;
    StandInSidsServer sids;
    QByteArray messages;
};

// decode-pass.kss: a beacon before any timestamp frame, then beacons stamped 19:39:39.123
// (a text stamp) and 19:40:09.005 (a numeric one).
TEST_F(ShareCommand, RecordedBeaconsAreSharedWithTheTimesTheFilesGive)
{
    writeConfig();
    EXPECT_EQ(run({"--share", fixture("decode-pass.kss")}), 0) << messages.toStdString();
    EXPECT_EQ(timestampsSent(), (QStringList{"2022-01-26T19:39:39.123Z", "2022-01-26T19:40:09.005Z"}));
    EXPECT_TRUE(messages.contains("1 frames without a reception time were not shared")) << messages.toStdString();
    EXPECT_TRUE(messages.contains("shared 2, 0 waiting")) << messages.toStdString();
}

// A server that does not answer within --wait: status 3, the frames kept for the next run,
// which sends them first and each once.
TEST_F(ShareCommand, FramesLeftAfterTheWaitAreKeptForTheNextRun)
{
    writeConfig();
    sids.Answer({0});
    EXPECT_EQ(run({"--share", "--wait", "1", fixture("decode-pass.kss")}), 3) << messages.toStdString();
    EXPECT_TRUE(messages.contains("2 waiting")) << messages.toStdString();

    const std::size_t before = sids.requests.size();
    EXPECT_EQ(run({"--share", fixture("decode-export.csv")}), 0) << messages.toStdString();
    const QStringList sent = timestampsSent().mid(static_cast<qsizetype>(before));
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.mid(0, 2), (QStringList{"2022-01-26T19:39:39.123Z", "2022-01-26T19:40:09.005Z"}));
    EXPECT_EQ(sent.count(QStringLiteral("2022-01-26T19:39:39.123Z")), 1) << "none twice";
}

// --wait takes up to a year; more is refused before anything is read or sent.
TEST_F(ShareCommand, WaitTakesUpToAYear)
{
    writeConfig();
    const QString empty = folder.filePath(QStringLiteral("empty.kss"));
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const struct {
        const char* seconds;
        int status;
    } cases[] = {{"31536000", 0}, {"31536001", 2}, {"2147484", 0}, {"99999999999", 2}, {"-1", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(run({"--share", "--wait", c.seconds, empty}), c.status) << c.seconds << ": " << messages.toStdString();
        EXPECT_EQ(messages.contains("not a valid value for --wait: " + QByteArray(c.seconds) + " (0 to 31536000 seconds: 365 days)"),
                  c.status == 2) << messages.toStdString();
    }
}

// A wait longer than a timer can count (about 24.8 days) is still a wait: the run ends when
// the server has taken every frame, not at once.
TEST_F(ShareCommand, AWaitOfMonthsLastsUntilTheServerHasTakenTheFrames)
{
    writeConfig();
    sids.Answer({0});
    QProcess process;
    process.start(program, {"--share", "--wait", "7776000", fixture("decode-pass.kss")});
    ASSERT_TRUE(runEventLoopUntil([&] { return !sids.requests.empty() || process.state() == QProcess::NotRunning; }, PATIENCE_MS));
    ASSERT_EQ(sids.requests.size(), 1u) << process.readAllStandardError().toStdString();
    sids.AnswerHeld(201);
    ASSERT_TRUE(runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, PATIENCE_MS));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(timestampsSent(), (QStringList{"2022-01-26T19:39:39.123Z", "2022-01-26T19:40:09.005Z"}));
}

TEST_F(ShareCommand, SharingWithoutItsSettingsDoesNotStart)
{
    QFile conf(folder.filePath(QStringLiteral("conf.ini")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("CALLSIGN=DL1ABC\nLATITUDE=52.52\nLONGITUDE=13.405\n");
    conf.close();
    EXPECT_EQ(run({"--share", fixture("decode-pass.kss")}), 1);
    EXPECT_TRUE(messages.contains("sharing does not start: NORAD_ID")) << messages.toStdString();
    EXPECT_TRUE(sids.requests.empty());
}

// Following a KISS server: beacons are shared with --share, or with SHARE=YES in --config,
// and not otherwise.
TEST_F(ShareCommand, LiveBeaconsAreSharedOnlyWhenSharingIsOn)
{
    const struct {
        QStringList arguments;
        QByteArray configExtra;
        std::size_t shared;
    } cases[] = {
        {{"--share"}, {}, 1},
        {{"--config", "sharing.ini"}, "SHARE=YES\n", 1},
        {{}, {}, 0},
    };
    for (const auto& c : cases) {
        // A program folder per case: a frame whose answer a stopped run never read stays in
        // its share queue and would be sent again by the next run.
        QTemporaryDir caseFolder;
        const QString caseProgram = ProgramInFolder(caseFolder, VORNAK_DECODE);
        writeConfigTo(caseFolder.filePath(QStringLiteral("conf.ini")));
        writeConfigTo(caseFolder.filePath(QStringLiteral("sharing.ini")), c.configExtra);
        LoopbackKissServer kiss;
        sids.requests.clear();
        QProcess process;
        process.setWorkingDirectory(caseFolder.path());
        process.start(caseProgram, QStringList{"--connect", QStringLiteral("127.0.0.1:%1").arg(kiss.Port())} + c.arguments);
        ASSERT_TRUE(kiss.Accept());
        kiss.Send(kissBeacon(runBeacon(1)));
        QByteArray table;
        ASSERT_TRUE(runEventLoopUntil([&] { return (table += process.readAllStandardOutput()).count('\n') == 2; }, PATIENCE_MS))
            << "the header and the record";
        if (c.shared > 0) {
            ASSERT_TRUE(runEventLoopUntil([&] { return sids.requests.size() == c.shared; }, PATIENCE_MS));
            EXPECT_EQ(sids.requests.front().Form().queryItemValue(QStringLiteral("frame")).toLatin1(), beaconHex(runBeacon(1)));
        }
        process.terminate();
        ASSERT_TRUE(runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, PATIENCE_MS));
        EXPECT_EQ(sids.requests.size(), c.shared) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.readAllStandardError().contains("waiting"), c.shared > 0) << "the sharing state at the end, when sharing";
    }
}

} // namespace
