#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ArchiveQuery.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/KissBeacons.h"
#include "support/LoopbackKissServer.h"
#include "support/ProgramInFolder.h"
#include "support/ProgramRun.h"

namespace {

// A pass whose battery sags twice below 6.6 V: received a minute apart from 04:10 UTC on,
// the on-board clock counting seconds from its epoch.
const std::vector<double> SAGGING = {7.2, 6.5, 6.4, 7.0, 7.1, 6.3, 7.2, 7.2};

Beacon beaconAt(int n, double volts)
{
    return makeBeacon({{37, static_cast<std::uint8_t>(std::lround(volts * 20 - 60))}, {33, static_cast<std::uint8_t>(n)}});
}

// vornak-decode in a folder of its own, with a SatNOGS export of the sagging pass.
class LimitsCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = ProgramInFolder(folder, VORNAK_DECODE);
        // Newest first, as SatNOGS exports them.
        QByteArray lines;
        for (std::size_t n = 0; n < SAGGING.size(); ++n)
            lines.prepend(QStringLiteral("2025-03-01 04:%1:30|").arg(10 + n).toUtf8() + beaconHex(beaconAt(static_cast<int>(n), SAGGING[n])) + "\r\n");
        writeFile(pass(), lines);
        writeFile(limits(), "# the team's limits\n[battery_volt]\nred_low=6.6\n");
    }

    using Run = ProgramRun;

    Run run(const QStringList& arguments) { return RunProgram(program, arguments); }

    QString pass() const { return folder.filePath(QStringLiteral("pass.csv")); }
    QString limits() const { return folder.filePath(QStringLiteral("team-limits.ini")); }
    QString archive() const { return folder.filePath(QStringLiteral("archive.sqlite")); }

    QTemporaryDir folder;
    QString program;
};

const QByteArray SAGGING_ALARMS =
    "{\"kind\":\"alarm\",\"state\":\"start\",\"field\":\"battery_volt\",\"severity\":\"red\",\"value\":6.5,\"limit\":\"red_low\","
    "\"threshold\":6.6,\"rx_time\":\"2025-03-01T04:11:30Z\",\"obc_time\":\"2000-01-01T00:00:01Z\"}\n"
    "{\"kind\":\"alarm\",\"state\":\"end\",\"field\":\"battery_volt\",\"severity\":\"red\",\"value\":6.4,\"limit\":\"red_low\","
    "\"threshold\":6.6,\"rx_time\":\"2025-03-01T04:13:30Z\",\"obc_time\":\"2000-01-01T00:00:03Z\",\"start_time\":\"2025-03-01T04:11:30Z\"}\n"
    "{\"kind\":\"alarm\",\"state\":\"start\",\"field\":\"battery_volt\",\"severity\":\"red\",\"value\":6.3,\"limit\":\"red_low\","
    "\"threshold\":6.6,\"rx_time\":\"2025-03-01T04:15:30Z\",\"obc_time\":\"2000-01-01T00:00:05Z\"}\n"
    "{\"kind\":\"alarm\",\"state\":\"end\",\"field\":\"battery_volt\",\"severity\":\"red\",\"value\":6.3,\"limit\":\"red_low\","
    "\"threshold\":6.6,\"rx_time\":\"2025-03-01T04:16:30Z\",\"obc_time\":\"2000-01-01T00:00:06Z\",\"start_time\":\"2025-03-01T04:15:30Z\"}\n";

// Every time the battery went below the limit, as lines on standard error or in a file, and
// in the archive's table; the decoded output stays as it was without limits.
TEST_F(LimitsCommand, EverySagIsToldAndArchived)
{
    const Run plain = run({pass()});
    ASSERT_EQ(plain.status, 0);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("vornak-limits.ini")))) << "a run asked for no judgement makes no file";

    const Run judged = run({"--limits", limits(), "--alarms", "-", "--archive", archive(), pass()});
    ASSERT_EQ(judged.status, 0) << judged.err.toStdString();
    EXPECT_EQ(judged.out, plain.out);
    EXPECT_TRUE(judged.err.toUtf8().contains(SAGGING_ALARMS)) << judged.err.toStdString();
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM alarm WHERE column_name = 'battery_volt' AND severity = 'red' "
                                     "AND end_time IS NOT NULL"), 2);
    EXPECT_EQ(queryNumber(archive(), "SELECT round(min(worst_value) * 10) FROM alarm"), 63);

    const QString alarms = folder.filePath(QStringLiteral("alarms.jsonl"));
    ASSERT_EQ(run({"--limits", limits(), "--alarms", alarms, pass()}).status, 0);
    QFile written(alarms);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), SAGGING_ALARMS);
}

// Alarm lines that cannot be written fail the run, named, even where they wait to be written
// until the end.
TEST_F(LimitsCommand, AlarmLinesThatCannotBeWrittenFailTheRun)
{
    const Run full = run({"--limits", limits(), "--alarms", "/dev/full", "-o", folder.filePath("out.csv"), pass()});
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("cannot write /dev/full: "))) << full.err.toStdString();
}

// Status 4 tells a monitoring script that a red alarm started; a yellow one does not.
TEST_F(LimitsCommand, FailOnAlarmEndsWithFourOnlyForRed)
{
    EXPECT_EQ(run({"--limits", limits(), "--fail-on-alarm", pass()}).status, 4);
    writeFile(limits(), "[battery_volt]\nyellow_low=6.6\n");
    EXPECT_EQ(run({"--limits", limits(), "--fail-on-alarm", pass()}).status, 0);
    writeFile(limits(), "[battery_volt]\nred_low=6.6\n[operation_mode]\nred=SAFE\n");
    EXPECT_EQ(run({"--limits", limits(), "--fail-on-alarm", "-o", folder.filePath("out.csv"), pass()}).status, 4)
        << "the battery's alarm counts even where the mode never was SAFE";
}

// A line of the file that cannot be used is named; the rest applies.
TEST_F(LimitsCommand, ABadLineIsNamedAndTheRestApplies)
{
    writeFile(limits(), "[battery_volt]\nred_low=six\nyellow_low=6.45\n[no_such_field]\nred_low=1\n");
    const Run run = this->run({"--limits", limits(), "--alarms", "-", pass()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("team-limits.ini, line 2:"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("team-limits.ini, line 4:"))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QStringLiteral("\"state\":\"start\"")), 2) << "6.4 and 6.3 are below 6.45";
}

// After the limits change, --recheck-limits judges the archive again and replaces its alarms.
TEST_F(LimitsCommand, RecheckingReplacesTheAlarmsAfterALimitChanged)
{
    ASSERT_EQ(run({"--limits", limits(), "--archive", archive(), pass()}).status, 0);
    ASSERT_EQ(queryNumber(archive(), "SELECT count(*) FROM alarm"), 2);
    writeFile(limits(), "[battery_volt]\nred_low=6.35\n");
    const Run recheck = run({"--recheck-limits", "--archive", archive(), "--limits", limits()});
    ASSERT_EQ(recheck.status, 0) << recheck.err.toStdString();
    EXPECT_TRUE(recheck.err.contains(QStringLiteral("judged 8 records of %1: 1 alarms (1 red), 0 events").arg(archive())))
        << recheck.err.toStdString();
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM alarm"), 1);
    EXPECT_EQ(queryNumber(archive(), "SELECT round(worst_value * 10) FROM alarm"), 63);

    const Run none = run({"--recheck-limits", "--archive", folder.filePath(QStringLiteral("none.sqlite"))});
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("none.sqlite"))));
}

// Following a server, each alarm is told as its frame arrives.
TEST_F(LimitsCommand, FollowingAServerTellsAnAlarmAsItsFrameArrives)
{
    LoopbackKissServer server;
    ASSERT_TRUE(server.IsListening());
    const QString alarms = folder.filePath(QStringLiteral("live-alarms.jsonl"));
    QProcess decoder;
    decoder.start(program, {"--connect", QStringLiteral("127.0.0.1:%1").arg(server.Port()), "--limits", limits(), "--alarms", alarms});
    ASSERT_TRUE(decoder.waitForStarted());
    ASSERT_TRUE(server.Accept());
    const auto alarmText = [&] {
        QFile file(alarms);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    server.Send(kissBeacon(beaconAt(1, 7.2)) + kissBeacon(beaconAt(2, 6.5)));
    EXPECT_TRUE(runEventLoopUntil([&] { return alarmText().contains("\"state\":\"start\""); }, PATIENCE_MS));
    EXPECT_FALSE(alarmText().contains("\"state\":\"end\""));
    server.Send(kissBeacon(beaconAt(3, 7.0)));
    EXPECT_TRUE(runEventLoopUntil([&] { return alarmText().contains("\"state\":\"end\""); }, PATIENCE_MS));
    decoder.terminate();
    EXPECT_TRUE(decoder.waitForFinished(PATIENCE_MS));
}

} // namespace
