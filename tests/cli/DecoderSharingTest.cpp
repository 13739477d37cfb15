#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "cli/DecodeArguments.h"
#include "cli/DecoderSharing.h"
#include "config/ProgramPlaces.h"
#include "support/ManualClock.h"

namespace {

// Sharing of a --connect --share run, with the settings and queue of a folder of its own.
class DecoderSharingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        arguments.action = DecodeArguments::Action::Connect;
        arguments.share = true;
    }

    void writeConfig(const QByteArray& url) const
    {
        QFile conf(places.settingsFile);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("SIDS_URL=" + url + "\nCALLSIGN=DL1ABC\nLATITUDE=52.52\nLONGITUDE=13.405\nNORAD_ID=99999\n");
    }

    QTemporaryDir folder;
    ProgramPlaces places = ProgramPlaces::Beside(folder.path());
    DecodeArguments arguments;
    ManualClock clock;
};

// Two runs on one queue: the second cannot share, says so and why at once, and again every
// minute for as long as it runs.
TEST_F(DecoderSharingTest, ARunThatCannotShareSaysWhyEveryMinute)
{
    writeConfig("https://db.example.org/api/telemetry/");
    QString firstTold;
    QTextStream firstErr(&firstTold);
    const std::unique_ptr<DecoderSharing> first = DecoderSharing::Start(arguments, places, firstErr, clock);
    ASSERT_TRUE(first && first->IsRunning()) << firstTold.toStdString();

    QString told;
    QTextStream err(&told);
    const std::unique_ptr<DecoderSharing> second = DecoderSharing::Start(arguments, places, err, clock);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->IsRunning());
    const QString start = QStringLiteral("vornak-decode: sharing does not start: ");
    ASSERT_TRUE(told.startsWith(start)) << told.toStdString();
    const QString why = told.mid(start.size()).trimmed();
    EXPECT_TRUE(why.contains(QStringLiteral("in use"))) << why.toStdString();

    const QString reminder = QStringLiteral("vornak-decode: not sharing: ") + why + u'\n';
    clock.Advance(DecoderSharing::REPORT_INTERVAL_MS - 1);
    EXPECT_EQ(told.count(reminder), 0);
    clock.Advance(1);
    EXPECT_EQ(told.count(reminder), 1) << told.toStdString();
    clock.Advance(10 * DecoderSharing::REPORT_INTERVAL_MS);
    EXPECT_EQ(told.count(reminder), 11) << told.toStdString();
}

// A plain-http address sends the callsign and position in clear: said once, when sharing starts.
TEST_F(DecoderSharingTest, APlainHttpAddressIsNamedOnceAtTheStart)
{
    const struct {
        QByteArray url;
        qsizetype warnings;
    } cases[] = {
        {"http://db.example.org/api/telemetry/", 1},
        {"https://db.example.org/api/telemetry/", 0},
    };
    for (const auto& c : cases) {
        writeConfig(c.url);
        QString told;
        QTextStream err(&told);
        const std::unique_ptr<DecoderSharing> sharing = DecoderSharing::Start(arguments, places, err, clock);
        ASSERT_TRUE(sharing && sharing->IsRunning()) << told.toStdString();
        clock.Advance(3 * DecoderSharing::REPORT_INTERVAL_MS);
        EXPECT_EQ(told.count(QStringLiteral("plain http")), c.warnings) << c.url.toStdString() << ": " << told.toStdString();
    }
}

} // namespace
