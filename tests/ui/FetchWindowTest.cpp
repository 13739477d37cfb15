/*
 * Drives the main window's SatNOGS DB fetch dialog against a StandInSatnogsDb that answers
 * telemetry pages and element sets. It then checks the dialog's state label, progress bar and
 * button, the requests the DB received, and the rows in the SQLite archive beside the window's
 * conf.ini. Each test queues its answers on db before calling FetchFromSatnogsDb. Results are read
 * by running the event loop until the state label shows a final prefix, so nothing is checked
 * while the fetch is still running.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "archive/ArchiveSink.h"
#include "archive/ArchiveWriter.h"
#include "satnogsdb/TelemetryPage.h"
#include "support/ArchiveQuery.h"
#include "orbit/IssSet.h"
#include "support/EventLoop.h"
#include "support/StandInSatnogsDb.h"
#include "ui/FetchDialog.h"
#include "WindowFixture.h"

namespace {

// The fetch must send this as "Token " plus the value in the authorization header. The
// refused-token test checks that no label of the dialog ever shows it.
const QByteArray TOKEN = "9d8e7f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c1d0e";

// The window with a conf.ini that fetches from the stand-in DB into the archive beside it.
class FetchWindow : public ::testing::Test {
protected:
    // Runs after db has been constructed, so the config can name db's URL. db is declared before
    // f, so it is destroyed after the window that talks to it.
    void SetUp() override
    {
        f = std::make_unique<WindowFixture>("NORAD_ID=99999\nSATNOGS_DB_URL=" + db.Url().toEncoded() + "\nSATNOGS_TOKEN=" + TOKEN + "\n");
    }

    // The fetch writes its archive into the fixture's folder. Tests read it back with queryNumber
    // once the fetch has ended.
    QString archive() const { return f->folder.filePath(QStringLiteral("vornak-archive.sqlite")); }
    // Looked up again on every call, so it can only be used after a test has set dialog.
    QLabel* state() const { return dialog->findChild<QLabel*>(QStringLiteral("fetchStateLabel")); }
    bool ends(const QString& start) const
    {
        // True as soon as the label starts with start, and false if PATIENCE_MS passes first.
        // Callers put the label's full text in the failure message.
        return runEventLoopUntil([&] { return state()->text().startsWith(start); }, PATIENCE_MS);
    }
    // The bar as shown: none, or how full.
    std::optional<int> bar() const
    {
        const auto* progress = dialog->findChild<QProgressBar*>();
        // isVisibleTo asks whether the bar would be shown within the dialog, which works even
        // while the dialog itself is not on screen.
        if (!progress->isVisibleTo(dialog))
            return std::nullopt;
        // Integer percent of the maximum: a value of 3 with a maximum of 4 gives 75. A zero
        // maximum, which is Qt's busy mode, reads as 0 instead of dividing by zero.
        return progress->maximum() > 0 ? 100 * progress->value() / progress->maximum() : 0;
    }

    StandInSatnogsDb db;
    std::unique_ptr<WindowFixture> f;
    // Set by each test from FetchFromSatnogsDb. state() and bar() dereference it without a check.
    FetchDialog* dialog = nullptr;
};

// Every page is fetched with the token, and its beacons are archived with their observers;
// then the element sets, which place them.
TEST_F(FetchWindow, TheDbsFramesComeIntoTheArchiveWithTheirObservers)
{
    // Together with the next page, SatnogsBeacons(1, 25) and (26, 5) give the 30 frames over 2
    // pages that the summary counts.
    db.AnswerPage(SatnogsBeacons(1, 25), 2);
    db.AnswerPage(SatnogsBeacons(26, 5, QStringLiteral("20")));
    const std::string lines = IssLinesAt("22026.80000000");
    // IssLinesAt returns both element-set lines in one string. substr(0, 69) and substr(70, 69)
    // take the two 69-character lines and skip the separator at index 69.
    db.AnswerTles(db.Page(StandInSatnogsDb::TleBody(
        {{QStringLiteral("VORNAK"), QString::fromStdString(lines.substr(0, 69)), QString::fromStdString(lines.substr(70, 69))}})));
    // The fetch starts at once and runs on the event loop, so every answer must already be queued.
    dialog = f->window->FetchFromSatnogsDb();
    ASSERT_TRUE(ends(QStringLiteral("Fetched:"))) << state()->text().toStdString();
    EXPECT_EQ(state()->text(),
              QStringLiteral("Fetched: 2 pages, 30 frames, 0 non-beacons left out. 1 element sets, 1 new; 30 receptions placed again."));
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM tle WHERE source = 'satnogs-db'"), 1);
    // Every one of the 30 receptions gets a sunlit value once the fetched element set places them.
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE sunlit IS NOT NULL"), 30);
    ASSERT_EQ(db.TleRequests().size(), 1u);
    // Element-set requests carry the token just as page requests do.
    EXPECT_EQ(db.TleRequests().front().headers.value("authorization"), "Token " + TOKEN);
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("fetchButton"))->text(), QStringLiteral("Close"));
    // Only a fetch that finished shows a full bar; a stopped one hides the bar instead.
    EXPECT_EQ(bar(), 100) << "done";
    ASSERT_EQ(db.Requests().size(), 2u);
    EXPECT_EQ(db.Requests().front().headers.value("authorization"), "Token " + TOKEN);
    // Polled instead of read once, so a count that is not yet complete when the label changes does
    // not fail the test.
    ASSERT_TRUE(runEventLoopUntil([&] { return queryNumber(archive(), "SELECT count(*) FROM reception WHERE source = 'satnogs-db'") == 30; },
                                  PATIENCE_MS));
    // Checks that the observer and receive time of a fetched frame reach its reception row.
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM reception WHERE station = 'DL26ABC' AND rx_text = '2022-01-26 20:26:00'"), 1);
}

// Receptions dated after the fetch began (a station whose clock was wrong) are passed over:
// the fetch continues an hour before the newest one that is not, and its summary says so.
TEST_F(FetchWindow, ReceptionsDatedAfterTheFetchBeganArePassedOverAndTold)
{
    // Archives 31 normal receptions plus two from station WR0NG dated far after any fetch, 33 rows
    // in all.
    std::vector<StandInSatnogsDb::Entry> fetchedBefore = SatnogsBeacons(0, 31);
    fetchedBefore.push_back({beaconBytes(makeBeacon({{40, 0xEE}})), QStringLiteral("9999-12-31T22:59:59Z"), QStringLiteral("WR0NG")});
    fetchedBefore.push_back({beaconBytes(makeBeacon({{40, 0xEF}})), QStringLiteral("2099-01-01T00:00:00Z"), QStringLiteral("WR0NG")});
    {
        // Writes through the same ArchiveSink path a fetch uses, so these rows count as earlier
        // SatNOGS DB receptions. The block ends before the window opens the archive.
        ArchiveWriter writer(ArchiveTargetNamed(archive()), archive());
        ArchiveSink sink(writer, ReceptionSource::SatnogsDb, SATNOGS_DB_ORIGIN, QString(), std::nullopt);
        RecordPipeline pipeline;
        pipeline.AddSink(sink);
        for (const FetchedFrame& frame : ParseTelemetryPage(StandInSatnogsDb::PageBody(fetchedBefore)).frames)
            pipeline.Frame(frame.bytes, frame.reception);
        // A count of 33 shows that none of the pre-archived frames was dropped.
        ASSERT_EQ(writer.Finish().archived, 33);
    }

    db.AnswerPage(SatnogsBeacons(31, 3));
    dialog = f->window->FetchFromSatnogsDb();
    ASSERT_TRUE(ends(QStringLiteral("Fetched:"))) << state()->text().toStdString();
    EXPECT_EQ(state()->text().toStdString(),
              "Fetched: 1 pages, 3 frames, 0 non-beacons left out. 2 archived SatNOGS DB receptions are dated after the fetch began; "
              "they were not taken as where the last fetch ended. 0 element sets.");
    // A single request shows the fetch resumed once, from the newest reception that is not in the
    // future.
    ASSERT_EQ(db.Requests().size(), 1u);
    // The start is one hour before the newest in-range reception. It is not set after the two
    // future ones.
    EXPECT_EQ(db.Requests().front().Query().queryItemValue(QStringLiteral("start")), QStringLiteral("2022-01-26T18:30:00Z"));
}

// A refused token stops the fetch with why, never showing the token; nothing is archived.
TEST_F(FetchWindow, ARefusedTokenIsTold)
{
    // The only answer queued is a 401 with a JSON detail, so the very first request fails.
    db.Answer({401, "Content-Type: application/json\r\n", R"({"detail":"Invalid token."})", false});
    dialog = f->window->FetchFromSatnogsDb();
    ASSERT_TRUE(ends(QStringLiteral("The fetch stopped: the SatNOGS DB refused the token"))) << state()->text().toStdString();
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QString::fromLatin1(TOKEN)));
    // A refused token stops the fetch before the archive file is even created.
    EXPECT_FALSE(QFile::exists(archive()));
    EXPECT_EQ(bar(), std::nullopt) << "no bar at 100% for a fetch that stopped";
}

// A fetch that cannot start says why, and shows no bar as if it had finished.
TEST_F(FetchWindow, AFetchThatCannotStartShowsNoFinishedBar)
{
    // Replaces the fixture with a conf.ini that lacks NORAD_ID. The new fixture is built before
    // the one from SetUp is released.
    f = std::make_unique<WindowFixture>("SATNOGS_DB_URL=" + db.Url().toEncoded() + "\nSATNOGS_TOKEN=" + TOKEN + "\n");
    dialog = f->window->FetchFromSatnogsDb();
    ASSERT_TRUE(ends(QStringLiteral("Cannot fetch from the SatNOGS DB: NORAD_ID is not set"))) << state()->text().toStdString();
    EXPECT_EQ(bar(), std::nullopt);
    // The missing setting is caught before any request reaches db.
    EXPECT_TRUE(db.Requests().empty());
}

} // namespace
