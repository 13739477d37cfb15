/*
 * Runs vornak-decode with --fetch-satnogs against db, an in-process DB server that answers with
 * the pages each test queues, and checks the archive it fills, the requests it sent and its
 * messages on standard error. The fixture sets up the program to run from a temporary folder whose
 * conf.ini names db's URL and a token. run starts the program with SATNOGS_DB_TOKEN cleared or
 * set, spins the event loop until it exits and fails the test if either token shows in standard
 * error. Answers must be queued before each run, and Requests collects the requests of every run,
 * so later checks count past earlier runs.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ArchiveQuery.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/ProgramInFolder.h"
#include "support/StandInSatnogsDb.h"

namespace {

// Two different tokens, so a test can tell which one was sent and run can check that neither
// appears in a message.
const QString CONF_TOKEN = QStringLiteral("c0nf1gt0ken5ecret");
const QString ENV_TOKEN = QStringLiteral("env1r0nmentt0ken5ecret");

// vornak-decode in a folder of its own, with a conf.ini that points at the stand-in DB.
class FetchCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = ProgramInFolder(folder, VORNAK_DECODE);
        // Each test starts with db's URL and the conf.ini token. Tests may rewrite conf.ini later.
        writeConfig("SATNOGS_DB_URL=" + db.Url().toEncoded() + "\nSATNOGS_TOKEN=" + CONF_TOKEN.toUtf8() + "\n");
    }

    // Rewrites conf.ini whole: the fixed callsign and NORAD ID lines plus the given SatNOGS lines.
    // A later call thus drops earlier SatNOGS settings, such as the token.
    void writeConfig(const QByteArray& satnogs) const
    {
        QFile conf(folder.filePath(QStringLiteral("conf.ini")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("CALLSIGN=DK0VOR\nNORAD_ID=99999\n" + satnogs);
    }

    struct Run {
        // -1 stays when the program did not exit normally, for example after a crash.
        int status = -1;
        QString err;
    };

    // Runs the program to its end while the stand-in answers; `token` in SATNOGS_DB_TOKEN.
    Run run(const QStringList& arguments, const QString& token = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A token from the test's own environment would override conf.ini, so it is removed and
        // set only when the test gives one.
        environment.remove(QStringLiteral("SATNOGS_DB_TOKEN"));
        if (!token.isEmpty())
            environment.insert(QStringLiteral("SATNOGS_DB_TOKEN"), token);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted());
        // Spins the event loop instead of blocking, so db, which runs in this process, can answer
        // the program's requests.
        EXPECT_TRUE(runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, PATIENCE_MS));
        const Run done{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                       QString::fromUtf8(process.readAllStandardError())};
        // Every run checks that neither token leaks into a message.
        EXPECT_FALSE(done.err.contains(CONF_TOKEN) || done.err.contains(ENV_TOKEN)) << done.err.toStdString();
        return done;
    }

    QString archive() const { return folder.filePath(QStringLiteral("archive.sqlite")); }
    QStringList fetch() const { return {"--fetch-satnogs", "--archive", archive()}; }
    // Value of a query item in a request db received, counting from 0 across all runs of the test.
    // It is empty when the item is absent.
    QString sent(std::size_t request, const char* item) const
    {
        return db.Requests().at(request).Query().queryItemValue(QString::fromLatin1(item));
    }

    QTemporaryDir folder;
    QString program;
    StandInSatnogsDb db;
};

// The first fetch asks for everything; the next continues exactly an hour before the newest
// reception it archived, and what it fetches again adds nothing.
TEST_F(FetchCommand, FetchesIntoTheArchiveAndContinuesAnHourBeforeTheNewest)
{
    // The second page: 20 beacons and one 20-byte frame of 0x01 bytes that is not a beacon.
    std::vector<StandInSatnogsDb::Entry> second = SatnogsBeacons(25, 20, QStringLiteral("20"));
    second.push_back({QByteArray(20, '\x01'), QStringLiteral("2022-01-26T20:59:00Z"), QStringLiteral("OK2XYZ")});
    // Two pages give 46 frames, 45 of them beacons, and those 45 are archived.
    db.AnswerPage(SatnogsBeacons(0, 25, QStringLiteral("19")), 2);
    db.AnswerPage(second, 0);
    const Run first = run(fetch());
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QLatin1String("fetched 2 pages from the SatNOGS DB: 46 frames, 1 non-beacons left out")))
        << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QStringLiteral("archived 45 records into %1 (45 frames new to it)").arg(archive())))
        << first.err.toStdString();
    // The archive is empty at first, so the first request sends neither start nor end.
    EXPECT_FALSE(db.Requests()[0].Query().hasQueryItem(QStringLiteral("start")));
    EXPECT_FALSE(db.Requests()[0].Query().hasQueryItem(QStringLiteral("end")));
    EXPECT_EQ(sent(0, "satellite"), QStringLiteral("99999"));
    EXPECT_EQ(db.Requests()[0].headers.value("authorization"), "Token " + CONF_TOKEN.toUtf8());
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE source = 'satnogs-db' AND origin = 'satnogs-db'"), 45);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE station = 'DL44ABC' AND rx_text = '2022-01-26 20:44:00'"), 1);

    db.AnswerPage(SatnogsBeacons(25, 20, QStringLiteral("20")), 0);
    const Run again = run(fetch() + QStringList{"--until", "2022-01-27T00:00:00Z"});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // Requests 0 and 1 were the first run's two pages. The newest archived reception is at
    // 20:44:00, so this fetch starts one hour earlier, at 19:44:00.
    EXPECT_EQ(sent(2, "start"), QStringLiteral("2022-01-26T19:44:00Z"));
    EXPECT_EQ(sent(2, "end"), QStringLiteral("2022-01-27T00:00:00Z"));
    EXPECT_TRUE(again.err.contains(QLatin1String("(0 frames new to it)"))) << again.err.toStdString();
    // Fetching the same 20 beacons again leaves the count at 45.
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception"), 45);

    // --since wins over the archive; 24:00 is the end of its day.
    const std::pair<const char*, const char*> since[] = {{"2022-01-20", "2022-01-20T00:00:00Z"},
                                                          {"2022-01-20 24:00", "2022-01-21T00:00:00Z"}};
    // Each run gets an empty page. The last request's start shows how --since was read: a bare
    // date is its midnight, and 24:00 is the next day's midnight.
    for (const auto& [given, start] : since) {
        db.AnswerPage({}, 0);
        ASSERT_EQ(run(fetch() + QStringList{"--since", given}).status, 0);
        EXPECT_EQ(db.Requests().back().Query().queryItemValue(QStringLiteral("start")), QLatin1String(start)) << given;
    }
}

// A frame dated far in the future (a station whose clock was wrong) stays archived but is
// not taken as where the last fetch ended: the next fetch continues an hour before the
// newest reception not dated after it began, gets what is new, and says what it passed over.
TEST_F(FetchCommand, AFutureDatedReceptionDoesNotStopTheNextFetch)
{
    std::vector<StandInSatnogsDb::Entry> first = SatnogsBeacons(0, 30, QStringLiteral("19"));
    // A beacon whose reception time lies far in the future.
    first.push_back({beaconBytes(makeBeacon({{40, 0xEE}})), QStringLiteral("9999-12-31T22:59:59Z"), QStringLiteral("WR0NG")});
    db.AnswerPage(first, 0);
    ASSERT_EQ(run(fetch()).status, 0);
    ASSERT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE rx_time = '9999-12-31 22:59:59.000'"), 1);

    db.AnswerPage(SatnogsBeacons(30, 5, QStringLiteral("20")), 0);
    const Run next = run(fetch());
    ASSERT_EQ(next.status, 0) << next.err.toStdString();
    // 18:29:00 is an hour before 19:29:00, the newest reception not dated after the fetch began,
    // so the 9999-12-31 reception is passed over.
    EXPECT_EQ(sent(1, "start"), QStringLiteral("2022-01-26T18:29:00Z"));
    EXPECT_TRUE(next.err.contains(QLatin1String("(5 frames new to it)"))) << next.err.toStdString();
    EXPECT_TRUE(next.err.contains(QLatin1String("vornak-decode: 1 archived SatNOGS DB reception is dated after the fetch began; "
                                                "it was not taken as where the last fetch ended\n")))
        << next.err.toStdString();
    // 30 + 1 from the first run and 5 new ones make 36.
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception"), 36) << "the future-dated reception stays";
}

// The environment's token wins over conf.ini's; neither shows in any message.
TEST_F(FetchCommand, TheEnvironmentsTokenWins)
{
    db.AnswerPage({}, 0);
    ASSERT_EQ(run(fetch(), ENV_TOKEN).status, 0);
    // The environment's token is sent, not the one from conf.ini.
    EXPECT_EQ(db.Requests()[0].headers.value("authorization"), "Token " + ENV_TOKEN.toUtf8());
}

// A fetch that stops or skips a page ends with 1 and keeps what came; arguments that do
// not go together are usage errors (2), and nothing is asked of the DB.
TEST_F(FetchCommand, ExitStatusesTellWhetherTheRangeCameWhole)
{
    const struct {
        const char* name;
        StandInSidsServer::Reply reply;
        const char* told;
    } stopping[] = {
        {"token refused", {401, {}, "{\"detail\":\"Invalid token.\"}", false}, "the fetch stopped: the SatNOGS DB refused the token"},
        {"redirect", {301, "Location: https://db.example.org/api/telemetry/\r\n", {}, false},
         "points to https://db.example.org/api/telemetry/; no redirect is followed"},
        {"broken page", {200, {}, "<html>Server Error</html>", false}, "page 2 (" },
        {"a page leading to itself", db.Page("[]", 2), "the fetch stopped: the SatNOGS DB's next page repeats an earlier one: "},
        {"unreadable Link header", {200, "Link: ?cursor=3; rel=next\r\n", "[]", false},
         "the fetch stopped: the SatNOGS DB's Link header cannot be read: ?cursor=3; rel=next"},
    };
    // Each case queues a page of five beacons, then the reply that stops the fetch. The archive
    // file and its five frames are the same in every case, so the count stays 5.
    for (const auto& c : stopping) {
        SCOPED_TRACE(c.name);
        db.AnswerPage(SatnogsBeacons(0, 5, QStringLiteral("19")), 2);
        db.Answer(c.reply);
        const Run stopped = run(fetch());
        EXPECT_EQ(stopped.status, 1);
        EXPECT_TRUE(stopped.err.contains(QLatin1String(c.told))) << stopped.err.toStdString();
        EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception"), 5) << "what came is kept";
    }

    // Requests so far. The runs below must add none.
    const std::size_t asked = db.Requests().size();
    // Plain http to another machine is refused with status 1 rather than used.
    writeConfig("SATNOGS_DB_URL=http://db.example.org/api/telemetry/\nSATNOGS_TOKEN=" + CONF_TOKEN.toUtf8() + "\n");
    const Run plain = run(fetch());
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(plain.err.contains(QLatin1String("http://db.example.org/api/telemetry/ is plain HTTP to another machine")))
        << plain.err.toStdString();
    // Without a token in conf.ini, and with the environment's removed by run, there is no token.
    writeConfig("SATNOGS_DB_URL=" + db.Url().toEncoded() + "\n");
    const Run tokenless = run(fetch());
    EXPECT_EQ(tokenless.status, 1);
    EXPECT_TRUE(tokenless.err.contains(QLatin1String("no SatNOGS DB token"))) << tokenless.err.toStdString();

    // In order: no --archive, an input file, --share, --since after --until, an unreadable
    // --since, 24:30 and a --until with a +14:30 offset.
    const QStringList usage[] = {
        {"--fetch-satnogs"},
        {"--fetch-satnogs", "--archive", archive(), folder.filePath(QStringLiteral("pass.kss"))},
        {"--fetch-satnogs", "--archive", archive(), "--share"},
        {"--fetch-satnogs", "--archive", archive(), "--since", "2022-01-27", "--until", "2022-01-26"},
        {"--fetch-satnogs", "--archive", archive(), "--since", "last week"},
        {"--fetch-satnogs", "--archive", archive(), "--since", "2022-01-26 24:30"},
        {"--fetch-satnogs", "--archive", archive(), "--until", "2022-01-26T10:00+14:30"},
    };
    for (const QStringList& arguments : usage) {
        const Run wrong = run(arguments);
        EXPECT_EQ(wrong.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(wrong.err.contains(QLatin1String("Usage:"))) << wrong.err.toStdString();
    }
    // No refused run, whether for plain http, a missing token or usage, reached db.
    EXPECT_EQ(db.Requests().size(), asked);
}

} // namespace
