#include <gtest/gtest.h>

#include <csignal>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/ArchiveQuery.h"
#include "support/EventLoop.h"
#include "support/Fixtures.h"
#include "support/ProgramInFolder.h"
#include "support/ProgramRun.h"
#include "support/RunBeacons.h"

namespace {

const QString SAMPLE_LOG = QStringLiteral(VORNAK_SAMPLES "/2022-01-26_vornak.kss");
const QString SAMPLE_EXPORT = QStringLiteral(VORNAK_SAMPLES "/satnogs-export.csv");

// vornak-decode in a folder of its own, where its own archive lies.
class ArchiveCommand : public ::testing::Test {
protected:
    void SetUp() override { program = ProgramInFolder(folder, VORNAK_DECODE); }

    using Run = ProgramRun;

    Run run(const QStringList& arguments) { return RunProgram(program, arguments); }

    QString archive() const { return folder.filePath(QStringLiteral("archive.sqlite")); }

    // A SatNOGS export of `count` distinct beacons.
    QString bigExport(int count) const
    {
        QByteArray lines;
        for (int n = 1; n <= count; ++n)
            lines += QByteArray("2022-01-26 19:00:00|") + beaconHex(runBeacon(n)) + "\r\n";
        const QString path = folder.filePath(QStringLiteral("big.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size());
        return path;
    }

    QTemporaryDir folder;
    QString program;
};

// An archive filled from files whose frames all differ and whose times rise gives back,
// byte for byte, what decoding the files gives, as the table and as JSON Lines, to standard
// output or to the device -o names.
TEST_F(ArchiveCommand, WhatGoesInComesBackAsDecodingTheFilesGivesIt)
{
    const Run decoded = run({"--archive", archive(), SAMPLE_LOG, SAMPLE_EXPORT});
    ASSERT_EQ(decoded.status, 0) << decoded.err.toStdString();
    EXPECT_TRUE(decoded.err.contains(QStringLiteral("archived 134 records into %1 (134 frames new to it)").arg(archive())))
        << decoded.err.toStdString();
    EXPECT_EQ(run({"--from-archive", archive()}).out, decoded.out);
    EXPECT_EQ(run({"--from-archive", archive(), "-o", "/dev/stdout"}).out, decoded.out);
    EXPECT_EQ(run({"--from-archive", archive(), "--output-format", "jsonl"}).out,
              run({"--output-format", "jsonl", SAMPLE_LOG, SAMPLE_EXPORT}).out);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE source = 'satnogs-export' AND origin = '"
                                         + SAMPLE_EXPORT.toUtf8() + "'"), 74);
}

TEST_F(ArchiveCommand, TheSameFileTwiceAddsNothing)
{
    ASSERT_EQ(run({"--archive", archive(), SAMPLE_LOG}).status, 0);
    const Run again = run({"--archive", archive(), SAMPLE_LOG});
    ASSERT_EQ(again.status, 0);
    EXPECT_TRUE(again.err.contains(QLatin1String("archived 60 records into"))) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QLatin1String("(0 frames new to it)"))) << again.err.toStdString();
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM telemetry"), 60);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception"), 60);
}

// --since is inclusive and --until exclusive, in UTC unless the time says otherwise.
TEST_F(ArchiveCommand, ARangeOfReceptionTimesIsRead)
{
    ASSERT_EQ(run({"--archive", archive(), SAMPLE_LOG}).status, 0);
    const auto times = [&](const QStringList& range) {
        QStringList first;
        for (const QByteArray& line : run(QStringList{"--from-archive", archive()} + range).out.split('\n').mid(1))
            if (!line.isEmpty())
                first << QString::fromLatin1(line.split(';').front());
        return first;
    };
    EXPECT_EQ(times({"--since", "2022-01-26 19:29", "--until", "2022-01-26T20:00Z"}),
              QStringList({"2022-01-26 19:29:00.614 UTC", "2022-01-26 19:29:30.187 UTC"}));
    EXPECT_EQ(times({"--since", "2022-01-26T20:29:30.187+01:00"}), QStringList({"2022-01-26 19:29:30.187 UTC"}));
    EXPECT_EQ(times({"--until", "2022-01-26 19:00:30.353"}), QStringList({"2022-01-26 19:00:00.180 UTC"}));
    EXPECT_EQ(times({"--since", "2022-01-27"}), QStringList());
}

TEST_F(ArchiveCommand, ArchiveOptionsThatDoNotGoTogetherAreUsageErrors)
{
    const QStringList cases[] = {
        {"--since", "2022-01-26", SAMPLE_LOG},
        {"--from-archive", archive(), SAMPLE_LOG},
        {"--from-archive", archive(), "--since", "yesterday"},
        {"--from-archive", archive(), "--since", "2022-01-27", "--until", "2022-01-26"},
        {"--sync-archive"},
        {"--sync-archive", "--archive", archive(), SAMPLE_LOG},
    };
    for (const QStringList& arguments : cases) {
        const Run usage = run(arguments);
        EXPECT_EQ(usage.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(usage.err.contains(QLatin1String("Usage:"))) << usage.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(archive()));

    const Run missing = run({"--from-archive", archive()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("cannot read the archive %1: there is no such file").arg(archive())))
        << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(archive())) << "reading makes no archive";
}

// A team archive that cannot be reached is not waited for: the run says how many records
// wait in the program's own archive, for which team archive and why, and ends with status 3;
// a later --sync-archive says it still cannot copy them (status 3). A SQLite target has
// nothing to copy.
TEST_F(ArchiveCommand, RecordsForAnUnreachableTeamArchiveWaitAndSyncSaysSo)
{
    const QString team = QStringLiteral("postgresql://127.0.0.1:1/team?connect_timeout=2");
    const Run decoded = run({"--archive", team, SAMPLE_LOG});
    EXPECT_EQ(decoded.status, 3) << decoded.err.toStdString();
    EXPECT_EQ(decoded.out, run({SAMPLE_LOG}).out) << "the decoding is whole all the same";
    const QString local = folder.filePath(QStringLiteral("vornak-archive.sqlite"));
    EXPECT_TRUE(decoded.err.contains(QStringLiteral("60 records wait in %1 for the team archive %2 (it cannot be reached: ").arg(local, team)))
        << decoded.err.toStdString();
    EXPECT_EQ(queryNumber(local, "SELECT count(*) FROM team_outbox"), 60);

    const Run sync = run({"--sync-archive", "--archive", team});
    EXPECT_EQ(sync.status, 3) << sync.err.toStdString();
    EXPECT_TRUE(sync.err.contains(QStringLiteral("copied 0 records to postgresql://127.0.0.1:1/team"))) << sync.err.toStdString();
    EXPECT_TRUE(sync.err.contains(QLatin1String("cannot be reached"))) << sync.err.toStdString();

    const Run file = run({"--sync-archive", "--archive", archive()});
    EXPECT_EQ(file.status, 0);
    EXPECT_FALSE(QFile::exists(archive()));
}

// An archive that refuses every write (here a text file) stops the run at once, whatever
// its length, with status 1 and the reason; the file stays as it was.
TEST_F(ArchiveCommand, AnArchiveThatRefusesStopsTheRunWithItsReason)
{
    const QString input = bigExport(120000);
    {
        QFile notes(archive());
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("a station's notes\n");
    }
    const Run refused = run({"--archive", archive(), "-o", folder.filePath(QStringLiteral("out.csv")), input});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("could not archive into %1: ").arg(archive()))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QLatin1String("cannot be read as a SQLite archive"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QRegularExpression(QStringLiteral("[1-9][0-9]* records could not be archived: \\S"))))
        << refused.err.toStdString();
    QFile notes(archive());
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("a station's notes\n"));
}

// A decoder killed in the middle of its archive leaves every batch it committed, whole, and
// the archive opens and takes more.
TEST_F(ArchiveCommand, AKillInTheMiddleOfABatchLeavesEveryCommittedOne)
{
    const QString input = bigExport(60000);
    QProcess decoder;
    decoder.setStandardOutputFile(QProcess::nullDevice());
    decoder.start(program, {"--archive", archive(), input});
    ASSERT_TRUE(decoder.waitForStarted());
    ASSERT_TRUE(runEventLoopUntil([&] { return queryNumber(archive(), "SELECT count(*) FROM telemetry") > 0; }, PATIENCE_MS));
    ::kill(static_cast<pid_t>(decoder.processId()), SIGKILL);
    ASSERT_TRUE(decoder.waitForFinished(PATIENCE_MS));

    const qint64 frames = queryNumber(archive(), "SELECT count(*) FROM telemetry");
    EXPECT_GT(frames, 0);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception"), frames) << "whole batches only";
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
    const Run more = run({"--archive", archive(), SAMPLE_LOG});
    EXPECT_EQ(more.status, 0) << more.err.toStdString();
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM telemetry"), frames + 60);
}

// Two decoders archiving overlapping files into one file at once: every frame once, every
// reception kept.
TEST_F(ArchiveCommand, TwoDecodersAtOnceKeepEveryFrameOnceAndEveryReception)
{
    const auto writeRun = [&](const QString& name, int first, int last) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(runKissLog(first, last));
        return file.fileName();
    };
    const QString a = writeRun(QStringLiteral("a.kss"), 1, 12000);
    const QString b = writeRun(QStringLiteral("b.kss"), 8001, 20000);
    QProcess first;
    QProcess second;
    for (auto [process, input] : {std::pair{&first, a}, std::pair{&second, b}}) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(program, {"--archive", archive(), input});
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return first.state() == QProcess::NotRunning && second.state() == QProcess::NotRunning; },
                                  4 * PATIENCE_MS));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM telemetry"), 20000);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception"), 24000);
}

} // namespace
