/*
 * Checks how ContinueFromArchive sets the start of a SatNOGS DB fetch from what an archive holds,
 * and what DatedLaterNote says of the count of receptions it passed over. Each case writes its
 * receptions into a new SQLite archive in a temporary folder. It then plans from the fixed instant
 * NOW and compares the start, the end and the note.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "archive/ArchiveTime.h"
#include "archive/SqliteArchive.h"
#include "satnogsdb/FetchPlan.h"
#include "support/RunBeacons.h"

namespace {

// The texts are dereferenced unchecked, so they must parse; FAR_FUTURE stands for a station clock
// set far ahead.
const qint64 NOW = *TimeArgumentMs(QStringLiteral("2025-03-01T06:00:00Z"));
const qint64 HOUR = 3600 * 1000;
const qint64 FAR_FUTURE = *TimeArgumentMs(QStringLiteral("9999-12-31T22:59:59Z"));

// Beacon n, received at rxMs by station DL<n>ABC, a SatNOGS DB reception by default; its time text
// is made from rxMs, so the two agree.
ArchiveEntry receptionAt(int n, qint64 rxMs, ReceptionSource source = ReceptionSource::SatnogsDb)
{
    return {runBeacon(n), Reception(QString::fromLatin1(ArchiveTimeText(rxMs)), rxMs), QStringLiteral("DL%1ABC").arg(n), source,
            QStringLiteral("satnogs-db"), {}, std::nullopt};
}

// A fetch without a start continues an hour before the newest SatNOGS DB reception that is
// not dated after the fetch began; those dated later (a station whose clock was wrong) are
// counted and passed over, whatever their number. A start given is kept as it is.
TEST(FetchPlan, ContinuesFromTheNewestReceptionNotDatedAfterTheFetchBegan)
{
    // Traced for "one at the very start": NOW is not after NOW, so it is the newest taken and the
    // start becomes NOW - HOUR. A later Live reception is neither taken nor counted, so its note
    // stays empty.
    const struct {
        const char* name;
        std::vector<ArchiveEntry> archived;
        std::optional<qint64> givenSinceMs;
        std::optional<qint64> sinceMs;
        const char* note;
    } cases[] = {
        {"an empty archive", {}, std::nullopt, std::nullopt, ""},
        {"one at the very start", {receptionAt(1, NOW - 2 * HOUR), receptionAt(2, NOW)}, std::nullopt, NOW - HOUR, ""},
        {"one far in the future", {receptionAt(1, NOW - 2 * HOUR), receptionAt(2, FAR_FUTURE)}, std::nullopt, NOW - 3 * HOUR,
         "1 archived SatNOGS DB reception is dated after the fetch began; it was not taken as where the last fetch ended"},
        {"only later ones", {receptionAt(1, NOW + 1), receptionAt(2, FAR_FUTURE)}, std::nullopt, std::nullopt,
         "2 archived SatNOGS DB receptions are dated after the fetch began; they were not taken as where the last fetch ended"},
        {"a later one of another source", {receptionAt(1, NOW - 2 * HOUR), receptionAt(2, NOW + HOUR, ReceptionSource::Live)},
         std::nullopt, NOW - 3 * HOUR, ""},
        {"a start given", {receptionAt(1, NOW - 2 * HOUR), receptionAt(2, FAR_FUTURE)}, NOW - 30 * 24 * HOUR, NOW - 30 * 24 * HOUR, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        SqliteArchive archive(folder.filePath(QStringLiteral("archive.sqlite")));
        QString why;
        ArchiveWrite added;
        ASSERT_TRUE(archive.Open(why) && archive.Write(c.archived, added, why)) << why.toStdString();
        // The end goes in unset and must come out unset: only the start is planned.
        TimeRange range{c.givenSinceMs, std::nullopt};
        qint64 datedLater = -1;
        ASSERT_TRUE(ContinueFromArchive(archive, NOW, range, datedLater, why)) << why.toStdString();
        EXPECT_EQ(range.sinceMs, c.sinceMs);
        EXPECT_EQ(range.untilMs, std::nullopt);
        EXPECT_EQ(DatedLaterNote(datedLater).toStdString(), c.note);
    }
}

} // namespace
