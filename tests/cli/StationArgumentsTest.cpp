#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/DecodeArguments.h"
#include "cli/StationArguments.h"
#include "config/ProgramPlaces.h"

namespace {

struct StationCase {
    const char* name;
    const char* settings;  // the station's settings file
    const char* connect;   // the server it follows; empty: the settings cannot run a station
    const char* archive;   // the archive it keeps; "@" the program's own file
    const char* error;     // the start of the error, where it cannot run
};

// --station FILE, with the settings file written, as vornak-decode reads the arguments it
// stands for.
class StationSettings : public ::testing::TestWithParam<StationCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(station);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().settings);
    }

    QTemporaryDir folder;
    ProgramPlaces places = ProgramPlaces::Beside(folder.path());
    QString station = folder.filePath(QStringLiteral("station.ini"));
};

TEST_P(StationSettings, StandForTheServerTheArchiveAndTheSettingsFile)
{
    const StationCase& row = GetParam();
    const StationArguments expanded =
        ExpandStationArguments({"--station", station, "--daily-log", folder.path()}, places);
    if (*row.connect == '\0') {
        EXPECT_TRUE(expanded.error.startsWith(QString::fromUtf8(row.error).arg(station))) << expanded.error.toStdString();
        return;
    }
    ASSERT_EQ(expanded.error, QString());
    const DecodeArguments parsed = ParseDecodeArguments(expanded.arguments);
    ASSERT_EQ(parsed.error, QString()) << expanded.arguments.join(u' ').toStdString();
    EXPECT_EQ(parsed.action, DecodeArguments::Action::Connect);
    EXPECT_EQ(QStringLiteral("%1:%2").arg(parsed.host).arg(parsed.port), QString::fromUtf8(row.connect));
    EXPECT_EQ(parsed.configPath, station) << "sharing and the station as the file says";
    EXPECT_EQ(parsed.dailyLogFolder, folder.path());
    const QString archive = QString::fromUtf8(row.archive);
    EXPECT_EQ(parsed.archive, archive == u"@" ? QDir(folder.path()).filePath(QStringLiteral("vornak-archive.sqlite")) : archive);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StationSettings,
    ::testing::Values(
        StationCase{"ServerAndDefaultArchive", "# a station\nTCP_SERVER=localhost\nTCP_PORT=8001\n", "localhost:8001", "@", ""},
        StationCase{"ArchiveYes", "tcp_server = tnc.local\r\ntcp_port = 8100\r\nARCHIVE=yes\r\n", "tnc.local:8100", "@", ""},
        StationCase{"NoArchive", "TCP_SERVER=localhost\nTCP_PORT=8001\nARCHIVE=NO\n", "localhost:8001", "", ""},
        StationCase{"TeamArchive", "TCP_SERVER=localhost\nTCP_PORT=8001\nARCHIVE=postgresql://vornak@db.example.org/vornak\n",
                    "localhost:8001", "postgresql://vornak@db.example.org/vornak", ""},
        StationCase{"AnotherSqliteFile", "TCP_SERVER=localhost\nTCP_PORT=8001\nARCHIVE=/srv/vornak/station.sqlite\n",
                    "localhost:8001", "/srv/vornak/station.sqlite", ""},
        StationCase{"Ipv6Server", "TCP_SERVER=::1\nTCP_PORT=8001\n", "::1:8001", "@", ""},
        StationCase{"NoServer", "TCP_PORT=8001\n", "", "", "%1 names no KISS server"},
        StationCase{"NoPort", "TCP_SERVER=localhost\n", "", "", "%1 names no KISS server"},
        StationCase{"PortOutOfRange", "TCP_SERVER=localhost\nTCP_PORT=70000\n", "", "", "%1 names no KISS server"},
        StationCase{"ServerCommentedOut", "#TCP_SERVER=localhost\nTCP_PORT=8001\n", "", "", "%1 names no KISS server"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StationArguments, ArgumentsWithoutAStationAreLeftAsGiven)
{
    const QStringList arguments{"--connect", "localhost:8001", "--config", "station.ini"};
    const StationArguments expanded = ExpandStationArguments(arguments, ProgramPlaces::Beside(QStringLiteral("/nowhere")));
    EXPECT_EQ(expanded.arguments, arguments);
    EXPECT_EQ(expanded.error, QString());
}

TEST(StationArguments, AStationFileThatCannotBeReadIsNamed)
{
    const QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("station.ini"));
    const StationArguments expanded = ExpandStationArguments({"--station", missing}, ProgramPlaces::Beside(folder.path()));
    EXPECT_EQ(expanded.error, QStringLiteral("cannot read the station's settings ") + missing);
    EXPECT_EQ(ExpandStationArguments({"--station"}, ProgramPlaces::Beside(folder.path())).error,
              QStringLiteral("--station needs a value"));
}

// The settings file the package installs runs a station as it comes: the local TNC, the
// default archive, no sharing.
TEST(StationArguments, TheInstalledSettingsFollowTheLocalTncAndArchive)
{
    const QTemporaryDir folder;
    const QString installed = QStringLiteral(VORNAK_PACKAGING "/station.ini");
    const StationArguments expanded = ExpandStationArguments({"--station", installed}, ProgramPlaces::Beside(folder.path()));
    ASSERT_EQ(expanded.error, QString());
    const DecodeArguments parsed = ParseDecodeArguments(expanded.arguments);
    EXPECT_EQ(parsed.host, QStringLiteral("localhost"));
    EXPECT_EQ(parsed.port, 8001);
    EXPECT_EQ(parsed.archive, QDir(folder.path()).filePath(QStringLiteral("vornak-archive.sqlite")));
    EXPECT_FALSE(parsed.share);
}

} // namespace
