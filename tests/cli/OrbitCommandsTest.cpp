/*
 * Runs the decoder in its own folder, whose conf.ini gives a station, a catalogue number, a token
 * and a SatNOGS DB address, and checks the orbit commands. Element sets are imported from a file
 * into the archive, placed onto JSON Lines records and archived receptions, used to list passes
 * from the archive or from a file, and fetched from the DB both alone and along with frames.
 * Expected positions come from the program's own Orbit class run on the same lines, so the tests
 * check how the commands are wired and what they print. Status 1 marks a failed run, 2 a refused
 * command line.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "archive/ArchiveTime.h"
#include "orbit/IssSet.h"
#include "orbit/Orbit.h"
#include "support/ArchiveQuery.h"
#include "support/Files.h"
#include "support/ProgramInFolder.h"
#include "support/ProgramRun.h"
#include "support/StandInSatnogsDb.h"

namespace {

// A set like the ISS's with its epoch on 2022-01-26 19:12 UTC, beside the sample pass's
// receptions from 19:00 on.
const std::string SET_LINES = IssLinesAt("22026.80000000");
const QString SAMPLE = QStringLiteral(VORNAK_SAMPLES "/2022-01-26_vornak.kss");
// The same station as conf.ini, with the altitude in kilometres: ALTITUDE=34 there is 0.034 here.
const Geodetic BERLIN{52.52, 13.40, 0.034};

// vornak-decode in a folder of its own: its conf.ini names a station in Berlin, the satellite
// and a stand-in SatNOGS DB.
class OrbitCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = ProgramInFolder(folder, VORNAK_DECODE);
        ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("conf.ini")),
                              "LATITUDE=52.52\r\nLONGITUDE=13.40\r\nALTITUDE=34\r\nCALLSIGN=DK0VOR\r\nNORAD_ID=99999\r\n"
                              "SATNOGS_TOKEN=t0ken\r\nSATNOGS_DB_URL=" + db.Url().toEncoded() + "\r\n"));
        // A name line, then the two lines of SET_LINES, so the file holds exactly one set.
        ASSERT_TRUE(writeFile(tle(), QByteArray::fromStdString("VORNAK\n" + SET_LINES)));
    }

    QString tle() const { return folder.filePath(QStringLiteral("vornak.tle")); }
    QString archive() const { return folder.filePath(QStringLiteral("archive.sqlite")); }
    ProgramRun run(const QStringList& arguments) { return RunProgram(program, arguments); }
    qint64 count(const QByteArray& sql) const { return queryNumber(archive(), sql); }

    QTemporaryDir folder;
    QString program;
    StandInSatnogsDb db;
};

// A file's sets are kept once each, those it cannot use named with their lines; a file with
// none to use changes nothing and fails.
TEST_F(OrbitCommands, AFilesSetsAreKeptInTheArchiveOnce)
{
    const QString mixed = folder.filePath(QStringLiteral("mixed.tle"));
    const std::string broken = ISS_LINES.substr(0, 68) + "0" + ISS_LINES.substr(69);
    // Six lines, three sets, and the middle one is damaged, so two sets can be used: SET_LINES and
    // ISS_LINES.
    ASSERT_TRUE(writeFile(mixed, QByteArray::fromStdString(SET_LINES + broken + ISS_LINES)));
    const ProgramRun kept = run({"--tle", mixed, "--archive", archive()});
    ASSERT_EQ(kept.status, 0) << kept.err.toStdString();
    EXPECT_TRUE(kept.err.contains(mixed + QStringLiteral(", line 3: checksum"))) << kept.err.toStdString();
    EXPECT_TRUE(kept.err.contains(QStringLiteral("2 element sets from %1: 2 new to the archive").arg(mixed))) << kept.err.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tle"), 2);
    // Each kept set records the path of its file as its source, and here that path is the same for
    // both.
    EXPECT_EQ(count("SELECT count(DISTINCT source) FROM tle WHERE source LIKE '%mixed.tle'"), 1);

    // Importing the same file again must add nothing, because each set is kept only once.
    const ProgramRun again = run({"--tle", mixed, "--archive", archive()});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("0 new to the archive"))) << again.err.toStdString();

    const QString none = folder.filePath(QStringLiteral("none.tle"));
    ASSERT_TRUE(writeFile(none, QByteArray::fromStdString(broken)));
    // A file whose only set is damaged fails with status 1 and leaves the two sets already kept as
    // they were.
    const ProgramRun refused = run({"--tle", none, "--archive", archive()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("no element set to use in ") + none)) << refused.err.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tle"), 2);
}

// JSON Lines records tell where the satellite was, as the station saw it; the table is the
// same with the sets as without.
TEST_F(OrbitCommands, JsonLinesTellWhereTheSatelliteWasAndTheTableStaysAsItWas)
{
    const ProgramRun lines = run({SAMPLE, "--tle", tle(), "--output-format", "jsonl"});
    ASSERT_EQ(lines.status, 0) << lines.err.toStdString();
    const Orbit orbit(ParseTle(SET_LINES).sets);
    int records = 0;
    for (const QByteArray& line : lines.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        const QJsonObject placed = record.value("orbit").toObject();
        // chopped(4) drops the last four characters of the record's time text before ArchiveTimeMs
        // parses it; a null result fails the line.
        const std::optional<qint64> utcMs = ArchiveTimeMs(record.value("time").toString().chopped(4).toLatin1());
        ASSERT_TRUE(utcMs) << line.toStdString();
        // The expected point uses the record's UTC milliseconds and BERLIN, the station in
        // conf.ini.
        const OrbitPoint expected = *orbit.PointAt(static_cast<double>(*utcMs), BERLIN);
        // Elevation may differ by up to 0.006 degrees, while sunlit must match exactly.
        EXPECT_NEAR(placed.value("elevation_deg").toDouble(), expected.look->elevationDeg, 0.006) << line.toStdString();
        EXPECT_EQ(placed.value("sunlit").toBool(), expected.sunlit);
        ++records;
    }
    EXPECT_EQ(records, 60);

    const ProgramRun plain = run({SAMPLE});
    const ProgramRun withSets = run({SAMPLE, "--tle", tle()});
    ASSERT_EQ(withSets.status, 0) << withSets.err.toStdString();
    // Sets change only the JSON Lines; the default table must be byte for byte the same as in a
    // run without --tle.
    EXPECT_EQ(withSets.out, plain.out);
}

// Receptions archived before any set are placed once the sets come, and again on asking;
// passes are listed from the archive's sets as from the file's.
TEST_F(OrbitCommands, TheArchivesSetsPlaceItsReceptionsAndListThePasses)
{
    // The archive is filled before any set is known, so all 60 receptions are left without a
    // position.
    ASSERT_EQ(run({SAMPLE, "--archive", archive(), "-o", folder.filePath(QStringLiteral("pass.csv"))}).status, 0);
    EXPECT_EQ(count("SELECT count(*) FROM reception WHERE latitude IS NULL"), 60);

    // Importing sets into an archive that already has receptions also places those receptions and
    // reports how many.
    const ProgramRun kept = run({"--tle", tle(), "--archive", archive()});
    ASSERT_EQ(kept.status, 0) << kept.err.toStdString();
    EXPECT_TRUE(kept.err.contains(QStringLiteral("60 receptions placed again"))) << kept.err.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM reception WHERE sunlit IS NOT NULL AND elevation_deg < 0"), 60)
        << "the sample pass was received far from Berlin's sky";

    // Clearing two columns by SQL gives --update-orbit something to redo; executeSql returns an
    // empty string on success.
    ASSERT_EQ(executeSql(archive(), "UPDATE reception SET latitude = NULL, elevation_deg = NULL"), QString());
    const ProgramRun updated = run({"--update-orbit", "--archive", archive()});
    ASSERT_EQ(updated.status, 0) << updated.err.toStdString();
    EXPECT_TRUE(updated.err.contains(QStringLiteral("60 receptions of"))) << updated.err.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM reception WHERE latitude IS NOT NULL AND elevation_deg IS NOT NULL"), 60);

    const QStringList days = {"--since", "2022-01-26", "--days", "2"};
    const ProgramRun fromFile = run(QStringList{"--passes", "--tle", tle()} + days);
    const ProgramRun fromArchive = run(QStringList{"--passes", "--archive", archive()} + days);
    ASSERT_EQ(fromArchive.status, 0) << fromArchive.err.toStdString();
    EXPECT_GT(fromArchive.out.count('\n'), 5);
    // The pass list must be identical whether the sets come from the file or from the archive they
    // were imported into.
    EXPECT_EQ(fromArchive.out, fromFile.out);

    // An archive path with no sets behind it is a failed run (status 1) and not a usage error.
    const ProgramRun empty = run({"--passes", "--archive", folder.filePath(QStringLiteral("empty.sqlite"))});
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("holds no element set"))) << empty.err.toStdString();
}

// The SatNOGS DB's sets come from the tle/ endpoint beside the telemetry one, with the token,
// on their own and after every fetch of frames; those it cannot use are named, and the
// fetch does not pass for whole. Frames fetched are placed as their observers saw them.
TEST_F(OrbitCommands, TheSatnogsDbsSetsComeWithEveryFetch)
{
    const std::string line1 = SET_LINES.substr(0, 69);
    const std::string line2 = SET_LINES.substr(70, 69);
    db.AnswerTles(db.Page(StandInSatnogsDb::TleBody({{"VORNAK", QString::fromStdString(line1), QString::fromStdString(line2)},
                                                     {"BROKEN", QString::fromStdString(line1), QString::fromStdString(line2.substr(0, 60))}})));
    const ProgramRun fetched = run({"--fetch-tle", "--archive", archive()});
    // Status 1 even though VORNAK is kept: a single unusable entry fails the fetch as a whole.
    EXPECT_EQ(fetched.status, 1) << fetched.err.toStdString();
    ASSERT_EQ(db.TleRequests().size(), 1u);
    // One request to /api/tle/, filtered by the catalogue number from conf.ini and authorised with
    // "Token " plus conf.ini's token.
    EXPECT_EQ(db.TleRequests()[0].Path(), QStringLiteral("/api/tle/"));
    EXPECT_EQ(db.TleRequests()[0].Query().queryItemValue(QStringLiteral("norad_cat_id")), QStringLiteral("99999"));
    EXPECT_EQ(db.TleRequests()[0].headers.value("authorization"), "Token t0ken");
    EXPECT_TRUE(fetched.err.contains(QStringLiteral("entry 2, line 3: has 60 characters, not 69"))) << fetched.err.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tle WHERE source = 'satnogs-db' AND name = 'VORNAK'"), 1);

    // Only frames 0 and 1 are given an observer whose text carries a locator after the dash.
    std::vector<StandInSatnogsDb::Entry> frames = SatnogsBeacons(0, 4);
    frames[0].observer = QStringLiteral("DL1ABC-JO62rm");
    frames[1].observer = QStringLiteral("OK1XYZ-JN79");
    db.AnswerPage(frames);
    const ProgramRun withFrames = run({"--fetch-satnogs", "--archive", archive()});
    ASSERT_EQ(withFrames.status, 0) << withFrames.err.toStdString();
    // The frame fetch also fetched the sets, making this the second request to the tle endpoint.
    EXPECT_EQ(db.TleRequests().size(), 2u);
    // Sunlit is set for all four frames and elevation only for the two with a located observer, as
    // the message on the next check says.
    EXPECT_EQ(count("SELECT count(*) FROM reception WHERE source = 'satnogs-db' AND sunlit IS NOT NULL"), 4);
    EXPECT_EQ(count("SELECT count(*) FROM reception WHERE source = 'satnogs-db' AND elevation_deg IS NOT NULL"), 2)
        << "only observers with a locator have a place";

    // Five failing answers are queued, one for each try; the fetch gives up after the fifth and
    // reports it.
    db.AnswerTles({500, {}, {}, false});
    db.AnswerTles({500, {}, {}, false});
    db.AnswerTles({500, {}, {}, false});
    db.AnswerTles({500, {}, {}, false});
    db.AnswerTles({500, {}, {}, false});
    const ProgramRun failing = run({"--fetch-tle", "--archive", archive()});
    EXPECT_EQ(failing.status, 1);
    EXPECT_TRUE(failing.err.contains(QStringLiteral("the fetch of element sets stopped: gave up after 5 tries"))) << failing.err.toStdString();
}

// Each mix of options is a usage error with status 2 and a message that names the rule it breaks.
TEST_F(OrbitCommands, OptionsThatDoNotGoTogetherAreRefused)
{
    const struct {
        QStringList arguments;
        const char* why;
    } cases[] = {
        {{"--fetch-tle"}, "--fetch-tle takes --archive TARGET"},
        {{"--fetch-tle", "--archive", "a.sqlite", "--tle", "v.tle"}, "--fetch-tle takes --archive TARGET"},
        {{"--update-orbit", "x.kss", "--archive", "a.sqlite"}, "--update-orbit takes --archive TARGET"},
        {{"--passes"}, "--passes takes --tle FILE or --archive TARGET"},
        {{"x.kss", "--days", "2"}, "--days goes with --passes"},
        {{"--sync-archive", "--archive", "a.sqlite", "--tle", "v.tle"}, "--tle cannot go with --sync-archive"},
        {{"--tle", "v.tle", "--archive", "a.sqlite", "--share"}, "keeps the sets and takes nothing else"},
    };
    for (const auto& c : cases) {
        const ProgramRun refused = run(c.arguments);
        EXPECT_EQ(refused.status, 2) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(refused.err.contains(QLatin1String(c.why))) << refused.err.toStdString();
    }
}

} // namespace
