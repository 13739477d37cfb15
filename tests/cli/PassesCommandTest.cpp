/*
 * Checks --passes output against PassesOver computed in-process for the same set, station and day.
 * It covers the semicolon table with CRLF line ends, JSON Lines filtered by a minimum elevation
 * taken from conf.ini, and the message and status for each unusable setting, set or option.
 * Expected times are rounded to whole seconds before formatting, so they compare as text with
 * cells given to the second.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/time/CivilTime.h"
#include "orbit/IssSet.h"
#include "orbit/Passes.h"
#include "support/Files.h"
#include "support/ProgramInFolder.h"
#include "support/ProgramRun.h"

namespace {

// The window for expected() starts here, and each --since argument names this same instant.
constexpr qint64 EPOCH_MS = 1709294400000;  // 2024-03-01 12:00 UTC, the set's epoch
const Geodetic BERLIN{52.52, 13.40, 0.034};

// vornak-decode in a folder of its own, its conf.ini naming a station in Berlin.
class PassesCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = ProgramInFolder(folder, VORNAK_DECODE);
        writeConf("LATITUDE=52.52\r\nLONGITUDE=13.40\r\nALTITUDE=34\r\n");
        ASSERT_TRUE(writeFile(tle(), QByteArray::fromStdString("VORNAK\n" + ISS_LINES)));
    }

    void writeConf(const QByteArray& text) { ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("conf.ini")), text)); }
    QString tle() const { return folder.filePath(QStringLiteral("vornak.tle")); }
    ProgramRun run(const QStringList& arguments) { return RunProgram(program, arguments); }

    // The passes the orbit's own arithmetic finds for the day from the epoch on.
    static std::vector<Pass> expected(double minElevationDeg)
    {
        // The window lasts 86400000 ms, one day; the runs pass no --days, so the program's default
        // must cover one day as well.
        return PassesOver(Orbit({IssSet()}), BERLIN, EPOCH_MS, EPOCH_MS + 86400000.0, minElevationDeg);
    }

    // Rounds to the nearest second, for example 1709294400600 ms gives 1709294401000; between is
    // the character between date and time, a space for the table and T for JSON.
    static QByteArray utc(double ms, char between) { return CivilUtcText(std::llround(ms / 1000) * 1000, between, true); }

    QTemporaryDir folder;
    QString program;
};

TEST_F(PassesCommand, ListsTheDaysPassesOverTheStationAsATable)
{
    const ProgramRun table = run({"--passes", "--tle", tle(), "--since", "2024-03-01 12:00"});
    ASSERT_EQ(table.status, 0) << table.err.toStdString();
    const std::vector<Pass> passes = expected(0);
    ASSERT_FALSE(passes.empty());
    const QList<QByteArray> lines = table.out.split('\n');
    // Splitting after the last CRLF leaves one empty piece, hence the +2.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(passes.size()) + 2) << "a header, the passes, an empty end";
    EXPECT_EQ(lines[0], "AOS (UTC);TCA (UTC);LOS (UTC);max elevation (deg);AOS azimuth (deg);LOS azimuth (deg)\r");
    for (std::size_t n = 0; n < passes.size(); ++n) {
        // chopped(1) removes the \r left by splitting on \n alone.
        const QList<QByteArray> cells = lines[static_cast<qsizetype>(n) + 1].chopped(1).split(';');
        ASSERT_EQ(cells.size(), 6);
        EXPECT_EQ(cells[0], utc(passes[n].aosMs, ' '));
        EXPECT_EQ(cells[1], utc(passes[n].tcaMs, ' '));
        EXPECT_EQ(cells[2], utc(passes[n].losMs, ' '));
        // Elevation and the AOS azimuth may differ by 0.05 degrees, about the precision of the
        // printed cells.
        EXPECT_NEAR(cells[3].toDouble(), passes[n].maxElevationDeg, 0.05);
        EXPECT_NEAR(cells[4].toDouble(), passes[n].aosAzimuthDeg, 0.05);
    }
}

TEST_F(PassesCommand, JsonLinesAndTheMinimumElevation)
{
    // MIN_ELEVATION comes from conf.ini only; the command line below gives no elevation.
    writeConf("LATITUDE=52.52\r\nLONGITUDE=13.40\r\nALTITUDE=34\r\nMIN_ELEVATION=10\r\n");
    const QString output = folder.filePath(QStringLiteral("passes.jsonl"));
    // The T and Z form of --since names the same instant as the table test's "2024-03-01 12:00".
    const ProgramRun json = run({"--passes", "--tle", tle(), "--since", "2024-03-01T12:00:00Z", "--output-format", "jsonl", "-o", output});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const std::vector<Pass> passes = expected(10);
    ASSERT_LT(passes.size(), expected(0).size()) << "some passes stay lower";
    const QList<QByteArray> lines = contents(output).split('\n');
    // JSON Lines end in a bare \n, so one trailing empty piece gives the +1.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(passes.size()) + 1);
    for (std::size_t n = 0; n < passes.size(); ++n) {
        const QJsonObject pass = QJsonDocument::fromJson(lines[static_cast<qsizetype>(n)]).object();
        EXPECT_EQ(pass.value(QStringLiteral("aos")).toString().toUtf8(), utc(passes[n].aosMs, 'T') + 'Z');
        EXPECT_EQ(pass.value(QStringLiteral("los")).toString().toUtf8(), utc(passes[n].losMs, 'T') + 'Z');
        EXPECT_GE(pass.value(QStringLiteral("max_elevation_deg")).toDouble(), 10);
        EXPECT_EQ(pass.value(QStringLiteral("under_way_at_start")).toBool(), passes[n].underWayAtStart);
    }
}

TEST_F(PassesCommand, WhatCannotBeUsedIsNamed)
{
    const QByteArray station = "LATITUDE=52.52\r\nLONGITUDE=13.40\r\n";
    const QByteArray iss = QByteArray::fromStdString(ISS_LINES);
    // Line 1 with its checksum digit wrong, then line 2, then the set whole.
    const QByteArray damagedFirst = iss.first(68) + (iss[68] == '0' ? "1\n" : "0\n") + iss.sliced(70) + iss;
    const struct {
        const char* what;
        QByteArray conf;
        QByteArray tle;
        QStringList arguments;  // after --passes
        int status;
        const char* said;
    } cases[]{
        {"no station", "", iss, {"--tle", "TLE"}, 1, "the station's LATITUDE and LONGITUDE (decimal degrees) are not set"},
        {"a latitude off the Earth", "LATITUDE=95\r\nLONGITUDE=13.4\r\n", iss, {"--tle", "TLE"}, 1, "LATITUDE and LONGITUDE"},
        {"an altitude in words", station + "ALTITUDE=high\r\n", iss, {"--tle", "TLE"}, 1, "ALTITUDE is not a number of metres: high"},
        {"a damaged set before a good one", station, damagedFirst, {"--tle", "TLE"}, 0, "vornak.tle, line 1: "},
        {"no set at all", station, "nothing here\n", {"--tle", "TLE"}, 1, "no element set to use in "},
        {"without --tle", station, iss, {}, 2, "--passes takes --tle FILE"},
        {"--days out of range", station, iss, {"--tle", "TLE", "--days", "400"}, 2, "not a valid value for --days: 400 (1 to 366)"},
    };
    // Every case rewrites both conf.ini and the TLE file, because all cases share one folder.
    for (const auto& c : cases) {
        writeConf(c.conf);
        ASSERT_TRUE(writeFile(tle(), c.tle));
        QStringList arguments{"--passes"};
        for (const QString& argument : c.arguments)
            arguments << (argument == QLatin1String("TLE") ? tle() : argument);
        const ProgramRun run = this->run(arguments);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.said))) << c.what << ": " << run.err.toStdString();
    }
    // --days without --passes is refused as a usage error before the file is read.
    const ProgramRun elsewhere = run({"--days", "2", "pass.kss"});
    EXPECT_EQ(elsewhere.status, 2);
    EXPECT_TRUE(elsewhere.err.contains(QLatin1String("--days goes with --passes"))) << elsewhere.err.toStdString();
}

} // namespace
