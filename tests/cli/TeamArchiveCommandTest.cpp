#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "support/ArchiveQuery.h"
#include "support/EventLoop.h"
#include "support/ProgramInFolder.h"
#include "support/ThrowawayPostgres.h"

namespace {

const QString SAMPLE_LOG = QStringLiteral(VORNAK_SAMPLES "/2022-01-26_vornak.kss");

// vornak-decode in a folder of its own, and a team database "team" on a server of the
// test's own, where the role "visitor" may log in but not make tables.
class TeamArchiveCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.Problem().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for this test: " << server.Problem().toStdString();
        program = ProgramInFolder(folder, VORNAK_DECODE);
        ASSERT_TRUE(server.CreateDatabase(QStringLiteral("team")));
        PostgresSession admin(server.Uri(QStringLiteral("postgres")));
        ASSERT_TRUE(admin.Run(QStringLiteral("CREATE ROLE visitor LOGIN")));
    }

    struct Run {
        int status = -1;
        QString err;
    };

    Run run(const QStringList& arguments)
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted());
        EXPECT_TRUE(runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, PATIENCE_MS));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardError())};
    }

    QString local() const { return folder.filePath(QStringLiteral("vornak-archive.sqlite")); }

    ThrowawayPostgres server;
    QTemporaryDir folder;
    QString program;
};

// A team archive that refuses the records is not a success: the run says so with the
// server's reason and ends with status 1, the records waiting in the program's own archive.
// They belong to the station: --sync-archive with another spelling of the same database (and
// a role that may make the tables) copies every one of them.
TEST_F(TeamArchiveCommand, RecordsARefusingTeamArchiveLeftWaitingGoToAnySpellingOfIt)
{
    const QString refusing = server.Uri(QStringLiteral("team"), QStringLiteral("visitor"));
    const Run decoded = run({"--archive", refusing, SAMPLE_LOG});
    EXPECT_EQ(decoded.status, 1) << decoded.err.toStdString();
    EXPECT_TRUE(decoded.err.contains(QStringLiteral("60 records wait in %1 for the team archive %2 (it refuses them: ").arg(local(), refusing)))
        << decoded.err.toStdString();
    EXPECT_TRUE(decoded.err.contains(QLatin1String("permission denied for schema public"))) << decoded.err.toStdString();
    EXPECT_EQ(queryNumber(local(), "SELECT count(*) FROM team_outbox"), 60);

    const Run stillRefused = run({"--sync-archive", "--archive", refusing});
    EXPECT_EQ(stillRefused.status, 1) << stillRefused.err.toStdString();
    EXPECT_TRUE(stillRefused.err.contains(QStringLiteral("60 records wait for the team archive %1, which refuses them: ").arg(refusing)))
        << stillRefused.err.toStdString();

    const QString sameDatabase = QStringLiteral("postgresql:///team?host=%1&user=postgres").arg(server.SocketFolder());
    const Run synced = run({"--sync-archive", "--archive", sameDatabase});
    EXPECT_EQ(synced.status, 0) << synced.err.toStdString();
    EXPECT_TRUE(synced.err.contains(QStringLiteral("copied 60 records to %1; 0 wait in %2").arg(sameDatabase, local())))
        << synced.err.toStdString();
    EXPECT_EQ(queryNumber(local(), "SELECT count(*) FROM team_outbox"), 0);
    PostgresSession team(sameDatabase);
    EXPECT_EQ(team.Value(QStringLiteral("SELECT count(*) FROM reception")).toStdString(), "60");
}

} // namespace
