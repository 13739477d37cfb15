#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "archive/ArchiveTime.h"
#include "archive/PostgresFixture.h"
#include "archive/ArchiveWriter.h"
#include "archive/SqliteArchive.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/RunBeacons.h"

namespace {

const qint64 T0 = QDateTime(QDate(2022, 1, 26), QTime(19, 0), Qt::UTC).toMSecsSinceEpoch();

ArchiveEntry entry(int n)
{
    return {runBeacon(n), Reception(QString::fromLatin1(ArchiveTimeText(T0 + 1000 * n)), T0 + 1000 * n), QStringLiteral("DL1ABC"),
            ReceptionSource::Live, QStringLiteral("localhost:8001")};
}

int archivedFrames(const QString& file)
{
    SqliteArchive archive(file);
    QString why;
    int frames = 0;
    EXPECT_TRUE(archive.Open(why) && archive.ReadFirstReceptions({}, [&](const TelemetryRecord&) { ++frames; }, why))
        << why.toStdString();
    return frames;
}

// A team archive that answers nothing: no server listens on port 1 of this machine.
const ArchiveTarget UNREACHABLE{ArchiveTarget::Kind::Postgres,
                                QStringLiteral("postgresql://vornak:secret@127.0.0.1:1/team?connect_timeout=2")};

class ArchiveWriterTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

TEST_F(ArchiveWriterTest, RecordsGoInBatchesAndTheFileIsMadeOnlyForTheFirst)
{
    const QString archive = file(QStringLiteral("vornak-archive.sqlite"));
    {
        ArchiveWriter idle({ArchiveTarget::Kind::Sqlite, archive}, file(QStringLiteral("local.sqlite")));
        EXPECT_TRUE(idle.Finish().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(archive)) << "nothing to keep, nothing made";

    ArchiveWriter writer({ArchiveTarget::Kind::Sqlite, archive}, file(QStringLiteral("local.sqlite")));
    for (int n = 1; n <= ArchiveWriter::BATCH + 7; ++n)
        n % 2 ? writer.Add(entry(n)) : writer.AddWaiting(entry(n));
    EXPECT_TRUE(writer.Finish().isEmpty());
    EXPECT_EQ(writer.Archived(), ArchiveWriter::BATCH + 7);
    EXPECT_EQ(writer.NewFrames(), ArchiveWriter::BATCH + 7);
    EXPECT_EQ(writer.StateText(), QStringLiteral("archived 5,007"));
    EXPECT_EQ(archivedFrames(archive), ArchiveWriter::BATCH + 7);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("local.sqlite"))));
}

// An archive that cannot be used says so with its name and reason; what could not be
// written is counted at the end, and the file stays as it was.
TEST_F(ArchiveWriterTest, AnArchiveThatCannotBeUsedIsToldAndLeftAsItIs)
{
    const QString archive = file(QStringLiteral("notes.sqlite"));
    {
        QFile text(archive);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a database, but a station's notes\n");
    }
    ArchiveWriter writer({ArchiveTarget::Kind::Sqlite, archive}, file(QStringLiteral("local.sqlite")));
    QSignalSpy problems(&writer, &ArchiveWriter::Problem);
    writer.Add(entry(1));
    ASSERT_TRUE(runEventLoopUntil([&] { return !problems.isEmpty(); }, PATIENCE_MS));
    EXPECT_TRUE(problems.front().front().toString().startsWith(QStringLiteral("could not archive into %1: ").arg(archive)));
    EXPECT_EQ(writer.Finish(), QStringLiteral("1 records could not be archived: ") + writer.LastProblem());
    QFile text(archive);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("not a database, but a station's notes\n"));
}

// A team archive that cannot be reached is not waited for: the records are kept in the
// station's own archive for it, and the password never shows.
TEST_F(ArchiveWriterTest, RecordsForAnUnreachableTeamArchiveWaitInTheLocalOne)
{
    const QString local = file(QStringLiteral("vornak-archive.sqlite"));
    ArchiveWriter writer(UNREACHABLE, local);
    QSignalSpy problems(&writer, &ArchiveWriter::Problem);
    for (int n = 1; n <= 3; ++n)
        writer.Add(entry(n));
    EXPECT_TRUE(writer.Finish().isEmpty());
    EXPECT_EQ(writer.Archived(), 3);
    EXPECT_EQ(writer.WaitingForTeam(), 3);
    EXPECT_TRUE(writer.StateText().startsWith(QStringLiteral("archived 3; 3 waiting for the team archive"))) << writer.StateText().toStdString();
    ASSERT_TRUE(runEventLoopUntil([&] { return !problems.isEmpty(); }, PATIENCE_MS));
    const QString told = problems.front().front().toString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("the team archive postgresql://vornak@127.0.0.1:1/team"))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("records wait in ") + local)) << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("secret")));
    EXPECT_FALSE(writer.StateText().contains(QLatin1String("secret")));
    EXPECT_EQ(archivedFrames(local), 3);

    SqliteArchive kept(local);
    QString why;
    qint64 waiting = 0;
    ASSERT_TRUE(kept.Open(why) && kept.CountWaiting(writer.Name(), waiting, why)) << why.toStdString();
    EXPECT_EQ(waiting, 3);
}

// A team archive stopped in the middle of a run and started again: what came while it was
// away waits in the station's own archive and is copied over once, so every record arrives
// once and nothing waits afterwards.
using TeamArchiveWriterTest = PostgresTest;

TEST_F(TeamArchiveWriterTest, AServerStoppedAndStartedAgainGetsEveryRecordOnce)
{
    QTemporaryDir station;
    const QString local = station.filePath(QStringLiteral("vornak-archive.sqlite"));
    ArchiveWriter writer({ArchiveTarget::Kind::Postgres, uri()}, local);
    const auto receptions = [&] { return rows(QStringLiteral("SELECT count(*) FROM reception")); };
    for (int n = 1; n <= 1000; ++n)
        writer.Add(entry(n));
    ASSERT_TRUE(waitUntil([&] { return receptions() == "1000"; })) << receptions();

    ASSERT_TRUE(server.Stop());
    for (int n = 1001; n <= 2000; ++n)
        writer.Add(entry(n));
    ASSERT_TRUE(waitUntil([&] { return writer.WaitingForTeam() == 1000; })) << writer.StateText().toStdString();
    EXPECT_EQ(writer.Archived(), 2000);

    ASSERT_TRUE(server.Start()) << server.Problem().toStdString();
    writer.SyncNow();
    ASSERT_TRUE(waitUntil([&] { return writer.WaitingForTeam() == 0; })) << writer.StateText().toStdString();
    for (int n = 2001; n <= 2100; ++n)
        writer.Add(entry(n));
    EXPECT_TRUE(writer.Finish().isEmpty());
    EXPECT_EQ(writer.StateText(), QStringLiteral("archived 2,100"));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT frame) FROM telemetry")), "2100 2100");
    EXPECT_EQ(receptions(), "2100");
    EXPECT_EQ(archivedFrames(local), 1000) << "the station's own archive kept what came while the server was away";
}

} // namespace
