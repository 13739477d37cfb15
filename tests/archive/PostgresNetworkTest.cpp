#include <future>

#include <QTemporaryDir>

#include "archive/ArchiveWriter.h"
#include "archive/PostgresFixture.h"
#include "support/ArchiveQuery.h"
#include "support/PrivateNetwork.h"

namespace {

// A team archive on a host of its own, across a private network whose link the test takes
// down: packets then vanish without a reset, as when the host loses power.
class PostgresNetworkTest : public PostgresTest {
protected:
    void SetUp() override
    {
        if (!network.Problem().isEmpty())
            GTEST_SKIP() << network.Problem().toStdString();
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server.Stop());
        ASSERT_TRUE(server.ListenOn(network.ServerAddress().toString()));
        ASSERT_TRUE(network.InServerNamespace([this] { return server.Start(); })) << server.Problem().toStdString();
    }

    // The archive over the network, with `options` after the URI's "?".
    QString networkUri(const QString& options = {}) const
    {
        return QStringLiteral("postgresql://postgres@%1/archive%2")
            .arg(network.ServerAddress().toString(), options.isEmpty() ? QString() : u'?' + options);
    }

    std::vector<ArchiveEntry> frames(int first, int count) const
    {
        std::vector<ArchiveEntry> batch;
        for (int n = first; n < first + count; ++n)
            batch.push_back(entryOf(numberedFrame(n), QStringLiteral("DL1ABC"), T0_MS + n * 1000));
        return batch;
    }

    // A writer for the archive over the network, with `options` in its URI, that has written
    // `count` frames there.
    std::unique_ptr<ArchiveWriter> writerThatWrote(int count, const QString& options = {})
    {
        auto writer = std::make_unique<ArchiveWriter>(ArchiveTarget{ArchiveTarget::Kind::Postgres, networkUri(options)}, outbox());
        for (const ArchiveEntry& entry : frames(1, count))
            writer->Add(entry);
        EXPECT_TRUE(waitUntil([&] { return rows(QStringLiteral("SELECT count(*) FROM reception")) == std::to_string(count); }));
        return writer;
    }

    QString outbox() const { return station.filePath(QStringLiteral("vornak-archive.sqlite")); }

    PrivateNetwork network;
    QTemporaryDir station;
};

// A server whose host vanished in the middle of a batch is noticed by the connection's time
// limits (here shortened by the URI, which the program's defaults give way to), and its
// records wait in the outbox until it is back.
TEST_F(PostgresNetworkTest, AServerWhoseHostVanishedIsNoticedAndItsRecordsWait)
{
    const auto wrote = writerThatWrote(100, QStringLiteral("keepalives_idle=1&keepalives_interval=1&keepalives_count=2&tcp_user_timeout=2000"));
    ArchiveWriter& writer = *wrote;
    ASSERT_TRUE(network.CutLink());
    for (const ArchiveEntry& entry : frames(101, 100))
        writer.Add(entry);
    ASSERT_TRUE(waitUntil([&] { return writer.State().waitingForTeam == 100; }, 4 * PATIENCE_MS));
    const ArchiveState away = writer.State();
    EXPECT_EQ(away.team, ArchiveState::Team::Away) << away.teamProblem.toStdString();
    ASSERT_TRUE(network.RestoreLink());
    writer.SyncNow();
    ASSERT_TRUE(waitUntil([&] { return writer.State().waitingForTeam == 0; }, 4 * PATIENCE_MS)) << writer.State().teamProblem.toStdString();
    EXPECT_EQ(writer.Finish().notArchived, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT telemetry_id) FROM reception")), "200 200");
}

// A stop ends a call that waits on a vanished host at once, with the program's own time
// limits, which would wait minutes: connecting, and writing a batch.
TEST_F(PostgresNetworkTest, AStopEndsACallWaitingOnAVanishedHostAtOnce)
{
    for (const bool connectFirst : {false, true}) {
        SCOPED_TRACE(connectFirst ? "writing" : "connecting");
        ASSERT_TRUE(network.RestoreLink());
        std::stop_source stop;
        PostgresArchive archive(networkUri(QStringLiteral("connect_timeout=600")), {stop.get_token(), {}, nullptr});
        QString why;
        if (connectFirst) {
            ASSERT_TRUE(archive.Open(why)) << why.toStdString();
        }
        ASSERT_TRUE(network.CutLink());
        auto call = std::async(std::launch::async, [&] {
            ArchiveWrite added;
            return connectFirst ? archive.Write(frames(1, 2000), added, why) : archive.Open(why);
        });
        stop.request_stop();
        ASSERT_EQ(call.wait_for(std::chrono::milliseconds(PATIENCE_MS)), std::future_status::ready);
        EXPECT_FALSE(call.get());
        EXPECT_FALSE(archive.Refused()) << why.toStdString();
    }
}

// Closing the writer while the team archive's host has vanished does not wait for it: what
// waits is kept in the outbox, to be copied at the next start.
TEST_F(PostgresNetworkTest, ClosingTheWriterNeverWaitsOnAVanishedHost)
{
    const auto wrote = writerThatWrote(10);
    ArchiveWriter& writer = *wrote;
    ASSERT_TRUE(network.CutLink());
    for (const ArchiveEntry& entry : frames(11, 3000))
        writer.Add(entry);
    auto closed = std::async(std::launch::async, [&] { return writer.Close(); });
    ASSERT_EQ(closed.wait_for(std::chrono::milliseconds(PATIENCE_MS)), std::future_status::ready);
    const ArchiveState end = closed.get();
    EXPECT_EQ(end.notArchived, 0) << end.notArchivedProblem.toStdString();
    EXPECT_EQ(queryNumber(outbox(), "SELECT count(*) FROM team_outbox"), 3000);
}

} // namespace
