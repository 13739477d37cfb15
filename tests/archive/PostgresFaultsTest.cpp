/*
 * Runs PostgresArchive against a throwaway PostgreSQL server through the ways it can fail: logins
 * and options the server or libpq refuses, passwords from the environment, a server that is
 * stopped or never answers, a connection lost during a batch or while idle, server notices, and
 * databases it must not touch. Each test gets its own server and empty "archive" database from the
 * fixture, whose open, write and rows helpers report failures as test expectations. Refused() is
 * checked wherever a failure happens: true only where retrying cannot help, false where the server
 * may come back.
 */
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QTemporaryDir>

#include "archive/ArchiveSchema.h"
#include "archive/PostgresFixture.h"
#include "support/ScopedEnvironment.h"

namespace {

using PostgresFaultsTest = PostgresTest;

// Frames first to first+count-1, all from one station, frame n received n seconds after T0_MS; for
// example framesFrom(0, 100, "A") gives frames 0 to 99 at T0_MS to T0_MS + 99 s, and a count of
// zero gives an empty batch.
std::vector<ArchiveEntry> framesFrom(int first, int count, const QString& station)
{
    std::vector<ArchiveEntry> batch;
    for (int n = first; n < first + count; ++n)
        batch.push_back(entryOf(numberedFrame(n), station, T0_MS + n * 1000));
    return batch;
}

// A refusal says why, is told as one that will not cure itself, and the archive's name
// shows no password: a login or a database refused, a role that may not make the tables, a
// URI or option libpq will not take.
TEST_F(PostgresFaultsTest, ARefusalSaysWhyAndIsNotTakenForAnAbsence)
{
    // A role with a known password, so that wrong and missing passwords can be tried against it.
    ASSERT_TRUE(server.AddPasswordRole(QStringLiteral("station"), QStringLiteral("right"))) << server.ServerLog().toStdString();
    PostgresSession admin(server.Uri(QStringLiteral("postgres")));
    // A role that may log in but, as the visitor case expects, may not create tables in schema
    // public.
    ASSERT_TRUE(admin.Run(QStringLiteral("CREATE ROLE visitor LOGIN")));
    // PGPASSWORD gets no value and PGPASSFILE names a file that does not exist, so the "no
    // password supplied" case gets no password from the environment.
    const ScopedEnvironment noPassword({{"PGPASSWORD", QString()}, {"PGPASSFILE", QStringLiteral("/nonexistent/pgpass")}});
    const QString socket = server.SocketFolder();
    const struct {
        QString uri;
        const char* reason;
    } cases[] = {
        {server.Uri(QStringLiteral("station"), QStringLiteral("station:wrong")), "password authentication failed for user \"station\""},
        {server.Uri(QStringLiteral("station"), QStringLiteral("station")), "no password supplied"},
        {server.Uri(QStringLiteral("archive"), QStringLiteral("nobody")), "role \"nobody\" does not exist"},
        {server.Uri(QStringLiteral("nothing")), "database \"nothing\" does not exist"},
        {server.Uri(QStringLiteral("archive"), QStringLiteral("visitor")), "permission denied for schema public"},
        {server.Uri(QStringLiteral("archive")) + QStringLiteral("&sslmode=bogus"), "invalid sslmode value: \"bogus\""},
        {QStringLiteral("postgresql://127.0.0.1:99999/archive"), "invalid port number: \"99999\""},
        {server.Uri(QStringLiteral("archive")) + QStringLiteral("&colour=blue"), "invalid URI query parameter: \"colour\""},
    };
    // Every case must fail to open, give the expected reason, count as refused, and keep the wrong
    // password out of Name().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        PostgresArchive archive(c.uri);
        QString why;
        EXPECT_FALSE(archive.Open(why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        EXPECT_TRUE(archive.Refused()) << why.toStdString();
        EXPECT_FALSE(archive.Name().contains(QStringLiteral("wrong"))) << archive.Name().toStdString();
        // The reason carries the server's message, without the SQLSTATE code or the LOCATION
        // field.
        EXPECT_FALSE(why.contains(QLatin1String("28P01")) || why.contains(QLatin1String("LOCATION"))) << why.toStdString();
    }
}

// The password comes from PGPASSWORD or a password file, as libpq reads them.
TEST_F(PostgresFaultsTest, ThePasswordComesFromPgpasswordOrThePasswordFile)
{
    ASSERT_TRUE(server.AddPasswordRole(QStringLiteral("station"), QStringLiteral("right"))) << server.ServerLog().toStdString();
    QTemporaryDir home;
    const QString passwordFile = home.filePath(QStringLiteral("pgpass"));
    QFile file(passwordFile);
    // One pgpass line matching any host, port and database for user station.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("*:*:*:station:right\n") > 0);
    file.close();
    // libpq ignores a password file that group or others can read, so it must be owner-only.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const struct {
        const char* what;
        QString password;
        QString passwordFile;
    } cases[] = {
        {"PGPASSWORD", QStringLiteral("right"), home.filePath(QStringLiteral("none"))},
        {"password file", QString(), passwordFile},
    };
    // Each case gives only one source: the first points PGPASSFILE at a file that does not exist,
    // and the second leaves PGPASSWORD without a value.
    for (const auto& c : cases) {
        const ScopedEnvironment environment({{"PGPASSWORD", c.password}, {"PGPASSFILE", c.passwordFile}});
        PostgresArchive archive(server.Uri(QStringLiteral("station"), QStringLiteral("station")));
        QString why;
        EXPECT_TRUE(archive.Open(why)) << c.what << ": " << why.toStdString();
    }
}

TEST_F(PostgresFaultsTest, AStoppedServerSaysWhy)
{
    // Opened before the stop, so the calls below meet a server that went away, not one that was
    // never there.
    const auto archive = open();
    ASSERT_TRUE(server.Stop());
    const struct {
        const char* what;
        // Open, write and read run through the same checks below.
        std::function<bool(Archive&, QString&)> use;
    } cases[] = {
        {"open", [](Archive& a, QString& why) { return a.Open(why); }},
        {"write", [](Archive& a, QString& why) {
             ArchiveWrite added;
             return a.Write(framesFrom(0, 1, QStringLiteral("A")), added, why);
         }},
        {"read", [](Archive& a, QString& why) { return a.ReadFirstReceptions({}, [](const TelemetryRecord&) {}, why); }},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(c.use(*archive, why)) << c.what;
        // The reason starts "cannot connect (" and names the socket folder and the system error
        // for a socket file that is gone.
        EXPECT_TRUE(why.startsWith(QStringLiteral("cannot connect ("))) << c.what << ": " << why.toStdString();
        EXPECT_TRUE(why.contains(server.SocketFolder())) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("No such file or directory"))) << why.toStdString();
        EXPECT_FALSE(archive->Refused()) << c.what << ": a server away may come back";
    }
    // Names under .invalid never resolve, so the lookup fails without reaching any network.
    PostgresArchive unknownHost(QStringLiteral("postgresql://vornak@nowhere.invalid/team"));
    QString why;
    EXPECT_FALSE(unknownHost.Open(why));
    EXPECT_FALSE(unknownHost.Refused()) << "a host that cannot be looked up now may be later: " << why.toStdString();
}

// A server that takes the connection and never answers is given up after 10 s, where the
// URI sets no connect_timeout.
TEST(PostgresArchiveTimeout, AServerThatNeverAnswersIsGivenUp)
{
    // A socket that listens but never accepts or answers: the kernel completes the TCP handshake,
    // so libpq connects and then waits for a reply.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    // bind was given port zero, so the kernel chose a free port; getsockname reads it back for the
    // URI.
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);

    PostgresArchive archive(QStringLiteral("postgresql://station@127.0.0.1:%1/archive").arg(ntohs(address.sin_port)));
    QString why;
    // Open runs on another thread so the test can bound its wait; givenUp is true only if Open
    // returned within PATIENCE_MS.
    auto opened = std::async(std::launch::async, [&] { return archive.Open(why); });
    const bool givenUp = opened.wait_for(std::chrono::milliseconds(PATIENCE_MS)) == std::future_status::ready;
    // Closing the socket ends a connection that waits on.
    ::close(silent);
    EXPECT_TRUE(givenUp);
    EXPECT_FALSE(opened.get());
    // The URI sets no connect_timeout, so the program's own 10 s limit ends the wait.
    EXPECT_TRUE(why.contains(QStringLiteral("no answer within 10 s"))) << why.toStdString();
    EXPECT_FALSE(archive.Refused());
}

// A batch whose connection is lost while it is written fails whole: the server ends the
// session while the batch waits for a lock the test holds, after its frames went in. The
// batch written again once the server is back is archived whole.
TEST_F(PostgresFaultsTest, ABatchWhoseConnectionIsLostLeavesNothingOfItself)
{
    // The connection is lost in two ways: the server ends the writer's backend and keeps running,
    // or the whole server stops.
    const struct {
        const char* what;
        bool stopServer;
    } cases[] = {{"session ended", false}, {"server stopped", true}};
    const auto archive = open();
    // 100 frames archived first, so each batch can also carry new receptions of frames already
    // archived.
    write(*archive, framesFrom(0, 100, QStringLiteral("A")));
    int first = 100;
    for (const auto& c : cases) {
        // New frames, and new receptions of archived ones.
        std::vector<ArchiveEntry> batch = framesFrom(first, 3000, QStringLiteral("A"));
        // The station name is the case's text, so these 100 receptions are new in each round: 3000
        // new frames plus 100 receptions give 3100 receptions.
        const std::vector<ArchiveEntry> heardAgain = framesFrom(0, 100, QString::fromLatin1(c.what));
        batch.insert(batch.end(), heardAgain.begin(), heardAgain.end());
        // The rounds use frames 100 to 3099 and then 3100 to 6099, so every frame is new in its
        // own round.
        first += 3000;
        // Counts taken before the attempt; after the failure they must be unchanged.
        const std::string frames = rows(QStringLiteral("SELECT count(*) FROM telemetry"));
        const std::string receptions = rows(QStringLiteral("SELECT count(*) FROM reception"));

        PostgresSession locker(uri());
        // SHARE mode conflicts with the ROW EXCLUSIVE lock an INSERT takes, so the batch blocks at
        // its reception insert while its telemetry rows are already written.
        ASSERT_TRUE(locker.Run(QStringLiteral("BEGIN; LOCK TABLE reception IN SHARE MODE"))) << locker.Error().toStdString();
        QString why;
        ArchiveWrite added;
        auto written = std::async(std::launch::async, [&] { return archive->Write(batch, added, why); });
        PostgresSession observer(uri());
        QString writer;
        // Polls until the writer's INSERT INTO reception is waiting on the lock, which proves its
        // frames went in first; the pid found is the one terminated below.
        ASSERT_TRUE(waitUntil([&] {
            writer = observer.Value(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                                   "AND query LIKE 'INSERT INTO reception%'"));
            return !writer.isEmpty();
        })) << c.what;
        if (c.stopServer)
            ASSERT_TRUE(server.Stop());
        else
            ASSERT_EQ(observer.Value(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(writer)).toStdString(), "t");

        // The same termination message is expected whether the backend was ended or the server was
        // stopped.
        EXPECT_FALSE(written.get()) << c.what;
        EXPECT_TRUE(why.startsWith(QStringLiteral("cannot write the batch ("))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("terminating connection due to administrator command"))) << why.toStdString();
        // The counts in added stay at zero when the batch fails.
        EXPECT_EQ(added.newFrames, 0);
        EXPECT_EQ(added.newReceptions, 0);
        if (c.stopServer)
            ASSERT_TRUE(server.Start());
        else
            locker.Run(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM telemetry")), frames) << c.what;
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM reception")), receptions) << c.what;

        // Writing the same batch again counts all 3000 frames and 3100 receptions as new, so the
        // failed attempt left none of them behind.
        added = write(*archive, batch);
        EXPECT_EQ(added.newFrames, 3000) << c.what;
        EXPECT_EQ(added.newReceptions, 3100) << c.what;
    }
}

// A connection lost while idle is made again by the next write, which goes through.
TEST_F(PostgresFaultsTest, AConnectionLostWhileIdleIsMadeAgain)
{
    const auto archive = open();
    write(*archive, framesFrom(0, 10, QStringLiteral("A")));

    PostgresSession admin(uri());
    // Ends the archive's session, found by its application_name; exactly one is expected, so the
    // archive holds one connection.
    ASSERT_EQ(admin.Value(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                         "WHERE application_name = 'vornak'")).toStdString(), "1");
    // The next write notices the dead connection and connects again.
    EXPECT_EQ(write(*archive, framesFrom(10, 10, QStringLiteral("A"))).newFrames, 10);

    // After a full restart of the server the archive reconnects as well.
    ASSERT_TRUE(server.Stop());
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(write(*archive, framesFrom(20, 10, QStringLiteral("A"))).newFrames, 10);
    // 10 frames before each loss and 10 after each: 30.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM telemetry")), "30");
}

// What the server says beside its answers (a warning, a notice) goes where the archive is
// told, never straight to standard error.
TEST_F(PostgresFaultsTest, TheServersNoticesGoWhereTheArchiveIsTold)
{
    // Opening creates the tables, so the trigger below can be put on telemetry.
    open();
    PostgresSession admin(uri());
    // A statement-level trigger raises one warning for each INSERT on telemetry; in RAISE, %%
    // gives a single literal %.
    ASSERT_TRUE(admin.Run(QStringLiteral("CREATE FUNCTION warn() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                         "RAISE WARNING 'the team disk is 95%% full'; RETURN NULL; END $$; "
                                         "CREATE TRIGGER warn AFTER INSERT ON telemetry FOR EACH STATEMENT EXECUTE FUNCTION warn()")))
        << admin.Error().toStdString();
    QStringList notices;
    // The second option receives each notice, so the test can collect them in a list.
    PostgresArchive archive(uri(), {{}, [&](const QString& notice) { notices << notice; }, nullptr});
    QString why;
    ASSERT_TRUE(archive.Open(why)) << why.toStdString();
    write(archive, framesFrom(0, 3, QStringLiteral("A")));
    // Exactly one notice, with the severity prefix libpq puts before the message.
    EXPECT_EQ(notices, QStringList{QStringLiteral("WARNING:  the team disk is 95% full")});
}

// A database this program cannot use is refused and left as it is: one made by a newer
// version, and one that holds another program's tables.
TEST_F(PostgresFaultsTest, ADatabaseItCannotUseIsRefusedAndLeftAsItIs)
{
    {
        // The scope closes the archive before its schema version is changed under it.
        const auto archive = open();
        write(*archive, framesFrom(0, 5, QStringLiteral("A")));
    }
    PostgresSession admin(uri());
    // A schema version one above what this program knows.
    ASSERT_TRUE(admin.Run(QStringLiteral("UPDATE vornak_archive SET schema_version = %1").arg(ARCHIVE_SCHEMA_VERSION + 1)));
    // A database holding a table this program never made.
    ASSERT_TRUE(server.CreateDatabase(QStringLiteral("other")));
    PostgresSession other(server.Uri(QStringLiteral("other")));
    ASSERT_TRUE(other.Run(QStringLiteral("CREATE TABLE stations (call TEXT)")));

    const struct {
        QString uri;
        QString reason;
        std::string tables;
    } cases[] = {
        {uri(), QStringLiteral("it was made by a newer version of this program (archive schema %1; this one knows up to %2)")
                    .arg(ARCHIVE_SCHEMA_VERSION + 1).arg(ARCHIVE_SCHEMA_VERSION),
         "alarm event reception team_alarm_outbox team_event_outbox team_outbox telemetry tle vornak_archive"},
        {server.Uri(QStringLiteral("other")), QStringLiteral("it holds another program's tables; it is not used and left as it is"),
         "stations"},
    };
    // Each case is refused with its reason, and its public tables are listed to show none were
    // added or dropped.
    for (const auto& c : cases) {
        PostgresArchive archive(c.uri);
        QString why;
        EXPECT_FALSE(archive.Open(why));
        EXPECT_TRUE(why.startsWith(c.reason)) << why.toStdString();
        EXPECT_TRUE(archive.Refused());
        PostgresSession look(c.uri);
        EXPECT_EQ(look.Value(QStringLiteral("SELECT string_agg(tablename, ' ' ORDER BY tablename) FROM pg_tables "
                                            "WHERE schemaname = 'public'")).toStdString(), c.tables);
    }
    // The newer version and the 5 archived frames are still there after the refusal.
    EXPECT_EQ(admin.Value(QStringLiteral("SELECT schema_version || ' ' || (SELECT count(*) FROM telemetry) FROM vornak_archive"))
                  .toStdString(),
              std::to_string(ARCHIVE_SCHEMA_VERSION + 1) + " 5");
}

} // namespace
