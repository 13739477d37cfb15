#include <gtest/gtest.h>

#include <future>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "archive/ArchiveStateText.h"
#include "archive/ArchiveTime.h"
#include "archive/ArchiveWriter.h"
#include "archive/PostgresFixture.h"
#include "archive/SqliteArchive.h"
#include "orbit/IssSet.h"
#include "support/ArchiveQuery.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "support/RunBeacons.h"

namespace {

const qint64 T0 = QDateTime(QDate(2022, 1, 26), QTime(19, 0), Qt::UTC).toMSecsSinceEpoch();

ArchiveEntry entry(int n)
{
    return {runBeacon(n), Reception(QString::fromLatin1(ArchiveTimeText(T0 + 1000 * n)), T0 + 1000 * n), QStringLiteral("DL1ABC"),
            ReceptionSource::Live, QStringLiteral("localhost:8001"), {}, std::nullopt};
}

int archivedFrames(const QString& file)
{
    return static_cast<int>(queryNumber(file, "SELECT count(*) FROM telemetry"));
}

// A team archive that answers nothing: no server listens on port 1 of this machine.
const ArchiveTarget UNREACHABLE{ArchiveTarget::Kind::Postgres,
                                QStringLiteral("postgresql://vornak:secret@127.0.0.1:1/team?connect_timeout=2")};

class ArchiveWriterTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return folder.filePath(name); }
    QString archive() const { return file(QStringLiteral("vornak-archive.sqlite")); }

    // Moves the clock on a second at a time until the writer's state holds `done`.
    template <typename Done>
    bool advanceUntil(ArchiveWriter& writer, Done done)
    {
        return waitUntil([&] {
            if (done(writer.State()))
                return true;
            clock.Advance(1000);
            return false;
        });
    }

    // The archive made with record 1 in it, then locked by `other`; a writer on the clock
    // handed records 2 to `last` while it is.
    std::unique_ptr<ArchiveWriter> writerOfLockedArchive(SqliteLockHolder& other, int last)
    {
        {
            ArchiveWriter made({ArchiveTarget::Kind::Sqlite, archive()}, file(QStringLiteral("local.sqlite")));
            made.Add(entry(1));
            EXPECT_EQ(made.Finish().archived, 1);
        }
        EXPECT_TRUE(other.Hold());
        auto writer = std::make_unique<ArchiveWriter>(ArchiveTarget{ArchiveTarget::Kind::Sqlite, archive()},
                                                      file(QStringLiteral("local.sqlite")), clock);
        for (int n = 2; n <= last; ++n)
            EXPECT_TRUE(writer->AddWaiting(entry(n)));
        return writer;
    }

    QTemporaryDir folder;
    ManualClock clock;
};

TEST_F(ArchiveWriterTest, RecordsGoInBatchesAndTheFileIsMadeOnlyForTheFirst)
{
    {
        ArchiveWriter idle({ArchiveTarget::Kind::Sqlite, archive()}, file(QStringLiteral("local.sqlite")));
        EXPECT_EQ(idle.Finish(), ArchiveState());
    }
    EXPECT_FALSE(QFile::exists(archive())) << "nothing to keep, nothing made";

    ArchiveWriter writer({ArchiveTarget::Kind::Sqlite, archive()}, file(QStringLiteral("local.sqlite")));
    QSignalSpy grew(&writer, &ArchiveWriter::Grew);
    for (int n = 1; n <= ArchiveWriter::BATCH + 7; ++n)
        n % 2 ? writer.Add(entry(n)) : writer.AddWaiting(entry(n));
    const ArchiveState end = writer.Finish();
    EXPECT_EQ(end.archived, ArchiveWriter::BATCH + 7);
    EXPECT_EQ(end.newFrames, ArchiveWriter::BATCH + 7);
    EXPECT_EQ(end.notArchived, 0);
    EXPECT_EQ(ArchiveStateText(writer, end), QStringLiteral("archived 5,007"));
    EXPECT_EQ(archivedFrames(archive()), ArchiveWriter::BATCH + 7);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("local.sqlite"))));
    ASSERT_TRUE(runEventLoopUntil([&] { return !grew.isEmpty(); }, PATIENCE_MS));
    TimeRange span;
    for (const QList<QVariant>& told : grew)
        span = Joined(span, told.front().value<TimeRange>());
    EXPECT_EQ(span.sinceMs, T0 + 1000);
    EXPECT_EQ(span.untilMs, T0 + 1000 * (ArchiveWriter::BATCH + 7) + 1);
}

// A file that is no archive is refused at once: the writer gives up on it, with why, and
// turns away a producer waiting for room instead of keeping it waiting; the file stays as
// it was.
// Receptions are placed from the archive's element sets, read when it opens and again when
// another connection has added some; the look angles from the station it is told.
TEST_F(ArchiveWriterTest, ReceptionsArePlacedFromTheArchivesElementSets)
{
    const qint64 epochMs = IssSet().epochMs;
    const auto near = [&](int n) {
        ArchiveEntry placed = entry(n);
        placed.reception = Reception(QString::fromLatin1(ArchiveTimeText(epochMs + 60000 * n)), epochMs + 60000 * n);
        return placed;
    };
    ArchiveWriter writer({ArchiveTarget::Kind::Sqlite, archive()}, file(QStringLiteral("local.sqlite")));
    writer.SetOwnStation(Geodetic{52.52, 13.46, 0});
    writer.Add(near(1));
    EXPECT_EQ(writer.Finish().archived, 1);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE latitude IS NULL"), 1) << "no set is known yet";

    SqliteArchive other(archive());
    QString why;
    qint64 added = 0;
    ASSERT_TRUE(other.Open(why) && other.AddTles(std::vector{IssSet()}, QStringLiteral("vornak.tle"), epochMs, added, why))
        << why.toStdString();
    writer.ReloadTles();
    writer.Add(near(2));
    EXPECT_EQ(writer.Finish().archived, 2);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE latitude IS NOT NULL AND elevation_deg IS NOT NULL"), 1);

    ArchiveWriter reopened({ArchiveTarget::Kind::Sqlite, archive()}, file(QStringLiteral("local.sqlite")));
    reopened.Add(near(3));
    EXPECT_EQ(reopened.Finish().archived, 1);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE latitude IS NOT NULL AND elevation_deg IS NULL"), 1)
        << "a writer reads the sets as it opens the archive; without a station it has no look angles";
}

// Sets handed to the writer are kept after the records handed over before them, which they
// place again; those handed over after are placed from them. A lot it cannot keep is told.
TEST_F(ArchiveWriterTest, ElementSetsAreKeptInTurnWithTheRecords)
{
    const qint64 epochMs = IssSet().epochMs;
    ArchiveWriter writer({ArchiveTarget::Kind::Sqlite, archive()}, file(QStringLiteral("local.sqlite")));
    writer.SetOwnStation(Geodetic{52.52, 13.46, 0});
    QSignalSpy kept(&writer, &ArchiveWriter::TlesKept);
    for (int n = 1; n <= 40; ++n) {
        ArchiveEntry record = entry(n);
        record.reception = Reception(QString::fromLatin1(ArchiveTimeText(epochMs + 60000 * n)), epochMs + 60000 * n);
        writer.Add(std::move(record));
        if (n == 20)
            writer.KeepTles({IssSet()}, QStringLiteral("satnogs-db"));
    }
    EXPECT_EQ(writer.Finish().archived, 40);
    ASSERT_TRUE(kept.size() == 1 || kept.wait(PATIENCE_MS));
    EXPECT_EQ(kept.at(0).at(0).toString(), QStringLiteral("satnogs-db"));
    EXPECT_EQ(kept.at(0).at(1).toLongLong(), 1);
    EXPECT_GE(kept.at(0).at(2).toLongLong(), 20) << "the records handed over before are placed again";
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE elevation_deg IS NOT NULL"), 40);

    QSignalSpy notKept(&writer, &ArchiveWriter::TlesNotKept);
    ASSERT_EQ(executeSql(archive(), "DROP TABLE tle"), QString());
    writer.KeepTles({IssSet()}, QStringLiteral("vornak.tle"));
    ASSERT_TRUE(notKept.size() == 1 || notKept.wait(PATIENCE_MS));
    EXPECT_EQ(notKept.at(0).at(0).toString(), QStringLiteral("vornak.tle"));
    EXPECT_TRUE(notKept.at(0).at(1).toString().contains(QStringLiteral("tle"))) << notKept.at(0).at(1).toString().toStdString();
}

TEST_F(ArchiveWriterTest, AnArchiveThatRefusesIsGivenUpAtOnceAndItsProducersTurnedAway)
{
    {
        QFile text(archive());
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a database, but a station's notes\n");
    }
    ArchiveWriter writer({ArchiveTarget::Kind::Sqlite, archive()}, file(QStringLiteral("local.sqlite")), clock);
    // More than the queue's room: a producer that the writer kept waiting would never end.
    auto producer = std::async(std::launch::async, [&] {
        int taken = 0;
        for (int n = 1; n <= static_cast<int>(ArchiveWriter::QUEUE_ROOM) + 10; ++n)
            taken += writer.AddWaiting(entry(n)) ? 1 : 0;
        return taken;
    });
    ASSERT_EQ(producer.wait_for(std::chrono::milliseconds(PATIENCE_MS)), std::future_status::ready);
    const int taken = producer.get();
    const ArchiveState end = writer.Finish();
    EXPECT_EQ(end.writing, ArchiveState::Writing::GaveUp);
    EXPECT_TRUE(end.writingProblem.contains(QLatin1String("cannot be read as a SQLite archive"))) << end.writingProblem.toStdString();
    EXPECT_EQ(end.archived, 0);
    EXPECT_EQ(end.notArchived, static_cast<qint64>(ArchiveWriter::QUEUE_ROOM) + 10) << "every record counted, " << taken << " taken";
    EXPECT_EQ(end.notArchivedProblem, end.writingProblem);
    EXPECT_EQ(ArchiveTroubles(writer, end),
              QStringList{QStringLiteral("could not archive into %1: %2; given up").arg(archive(), end.writingProblem)});
    QFile text(archive());
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("not a database, but a station's notes\n"));
}

// Another program's lock is waited for (10 s a try, on the writer's clock) and the batch
// tried again after 1 s, 2 ...: once the lock is released, every record is written and the
// trouble is gone.
TEST_F(ArchiveWriterTest, RecordsThatFailedWhileTheArchiveWasLockedAreWrittenOnceItIsReleased)
{
    SqliteLockHolder other(archive());
    const auto locked = writerOfLockedArchive(other, 300);
    ArchiveWriter& writer = *locked;
    ASSERT_TRUE(advanceUntil(writer, [](const ArchiveState& s) { return s.writing == ArchiveState::Writing::Retrying; }));
    const ArchiveState waiting = writer.State();
    EXPECT_TRUE(waiting.writingProblem.contains(QLatin1String("another program holds its lock"))) << waiting.writingProblem.toStdString();
    other.Release();
    ASSERT_TRUE(advanceUntil(writer, [](const ArchiveState& s) { return s.writing == ArchiveState::Writing::Fine && s.archived == 299; }));
    const ArchiveState end = writer.Finish();
    EXPECT_EQ(end.notArchived, 0);
    EXPECT_TRUE(end.writingProblem.isEmpty());
    EXPECT_EQ(archivedFrames(archive()), 300);
}

// A lock held beyond a minute is given up with its reason, never an empty one: the writer
// stops waiting, what it holds is counted as not archived, and producers are turned away.
TEST_F(ArchiveWriterTest, ALockHeldBeyondAMinuteIsGivenUpWithItsReason)
{
    SqliteLockHolder other(archive());
    const auto locked = writerOfLockedArchive(other, 151);
    ArchiveWriter& writer = *locked;
    ASSERT_TRUE(advanceUntil(writer, [](const ArchiveState& s) { return s.writing == ArchiveState::Writing::GaveUp; }));
    EXPECT_FALSE(writer.AddWaiting(entry(152))) << "turned away";
    const ArchiveState end = writer.Finish();
    EXPECT_EQ(end.notArchived, 151);
    EXPECT_TRUE(end.notArchivedProblem.contains(QLatin1String("database is locked"))) << end.notArchivedProblem.toStdString();
    other.Release();
    EXPECT_EQ(archivedFrames(archive()), 1) << "nothing was written behind the count's back";
}

// Closing does not wait for a lock: the call waiting ends at once, and what could not be
// written is counted with why.
TEST_F(ArchiveWriterTest, CloseEndsAWaitForALockAtOnce)
{
    SqliteLockHolder other(archive());
    // The clock stands still: only a stop ends the wait for the lock.
    const auto locked = writerOfLockedArchive(other, 41);
    ArchiveWriter& writer = *locked;
    auto closed = std::async(std::launch::async, [&] { return writer.Close(); });
    ASSERT_EQ(closed.wait_for(std::chrono::milliseconds(PATIENCE_MS)), std::future_status::ready);
    const ArchiveState end = closed.get();
    EXPECT_EQ(end.notArchived, 40);
    EXPECT_TRUE(end.notArchivedProblem.contains(QLatin1String("database is locked"))) << end.notArchivedProblem.toStdString();
}

// A team archive that cannot be reached is not waited for: the records are kept in the
// station's own archive for it, and the password never shows.
TEST_F(ArchiveWriterTest, RecordsForAnUnreachableTeamArchiveWaitInTheLocalOne)
{
    ArchiveWriter writer(UNREACHABLE, archive());
    for (int n = 1; n <= 3; ++n)
        writer.Add(entry(n));
    const ArchiveState end = writer.Finish();
    EXPECT_EQ(end.archived, 3);
    EXPECT_EQ(end.waitingForTeam, 3);
    EXPECT_EQ(end.team, ArchiveState::Team::Away);
    const QString text = ArchiveStateText(writer, end);
    EXPECT_TRUE(text.startsWith(QStringLiteral("archived 3; 3 waiting for the team archive; the team archive "
                                               "postgresql://vornak@127.0.0.1:1/team?connect_timeout=2 cannot be reached: ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("records wait in ") + archive())) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("secret")));
    EXPECT_EQ(archivedFrames(archive()), 3);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM team_outbox"), 3);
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
    ASSERT_TRUE(waitUntil([&] { return writer.State().waitingForTeam == 1000; }));
    EXPECT_EQ(writer.State().archived, 2000);
    EXPECT_EQ(writer.State().team, ArchiveState::Team::Away);

    ASSERT_TRUE(server.Start()) << server.Problem().toStdString();
    writer.SyncNow();
    ASSERT_TRUE(waitUntil([&] { return writer.State().waitingForTeam == 0; }));
    for (int n = 2001; n <= 2100; ++n)
        writer.Add(entry(n));
    const ArchiveState end = writer.Finish();
    EXPECT_EQ(ArchiveStateText(writer, end), QStringLiteral("archived 2,100"));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT frame) FROM telemetry")), "2100 2100");
    EXPECT_EQ(receptions(), "2100");
    EXPECT_EQ(archivedFrames(local), 1000) << "the station's own archive kept what came while the server was away";
}

// While the team archive is away, its outbox is copied every minute on the writer's clock,
// without anyone asking; records kept under another spelling of its URI go too.
TEST_F(TeamArchiveWriterTest, TheOutboxIsCopiedEveryMinuteWhateverNameItsRecordsWereKeptUnder)
{
    QTemporaryDir station;
    ManualClock clock;
    const QString local = station.filePath(QStringLiteral("vornak-archive.sqlite"));
    {
        SqliteArchive outbox(local);
        QString why;
        ASSERT_TRUE(outbox.Open(why) && outbox.KeepForTeam(QStringLiteral("postgresql://vornak@127.0.0.1:55432/team"),
                                                           std::vector{entry(1), entry(2)}, why)) << why.toStdString();
    }
    ASSERT_TRUE(server.Stop());
    ArchiveWriter writer({ArchiveTarget::Kind::Postgres, uri()}, local, clock);
    for (int n = 3; n <= 5; ++n)
        writer.Add(entry(n));
    ASSERT_TRUE(waitUntil([&] { return writer.State().waitingForTeam == 5; }));
    ASSERT_TRUE(server.Start()) << server.Problem().toStdString();
    QSignalSpy grew(&writer, &ArchiveWriter::Grew);
    clock.Advance(ArchiveWriter::TEAM_RETRY_MS);
    ASSERT_TRUE(waitUntil([&] { return writer.State().waitingForTeam == 0; }));
    EXPECT_EQ(writer.State().team, ArchiveState::Team::Reached);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM reception")), "5");
    ASSERT_TRUE(runEventLoopUntil([&] { return !grew.isEmpty(); }, PATIENCE_MS));
    const TimeRange copied = grew.back().front().value<TimeRange>();
    EXPECT_EQ(copied.sinceMs, T0 + 1000);
    EXPECT_EQ(copied.untilMs, T0 + 5001);
}

// A team archive that refuses the records (here a role that may not make the tables) is
// not taken for one that is away: it is told as refusing them, with the server's reason, and
// the records wait in the outbox.
TEST_F(TeamArchiveWriterTest, ARefusingTeamArchiveIsToldAsSuchAndItsRecordsWait)
{
    PostgresSession admin(server.Uri(QStringLiteral("postgres")));
    ASSERT_TRUE(admin.Run(QStringLiteral("CREATE ROLE visitor LOGIN")));
    ASSERT_TRUE(server.CreateDatabase(QStringLiteral("team")));
    QTemporaryDir station;
    const QString local = station.filePath(QStringLiteral("vornak-archive.sqlite"));
    ArchiveWriter writer({ArchiveTarget::Kind::Postgres, server.Uri(QStringLiteral("team"), QStringLiteral("visitor"))}, local);
    for (int n = 1; n <= 20; ++n)
        writer.Add(entry(n));
    const ArchiveState end = writer.Finish();
    EXPECT_EQ(end.team, ArchiveState::Team::Refused);
    EXPECT_TRUE(end.teamProblem.contains(QLatin1String("permission denied for schema public"))) << end.teamProblem.toStdString();
    EXPECT_EQ(end.waitingForTeam, 20);
    EXPECT_EQ(end.writing, ArchiveState::Writing::Fine) << "the station's own file took them";
    EXPECT_TRUE(ArchiveTroubles(writer, end).front().contains(QLatin1String("refuses them"))) << ArchiveTroubles(writer, end).front().toStdString();
}

} // namespace
