#include <gtest/gtest.h>

#include "archive/SqliteArchive.h"
#include "orbit/IssSet.h"
#include "support/ArchiveQuery.h"
#include "support/EventLoop.h"
#include "ui/TleLoading.h"
#include "ui/WindowOrbit.h"
#include "WindowFixture.h"

namespace {

// A set like the ISS's with its epoch on 2022-01-26 19:12 UTC, beside the sample pass.
const std::string SET_LINES = IssLinesAt("22026.80000000");

QString archiveOf(const WindowFixture& f)
{
    return f.folder.filePath(QStringLiteral("vornak-archive.sqlite"));
}

// The archive's sets are the window's as soon as it has read them.
TEST(ArchiveOrbitWindow, TheArchivesSetsAreTheWindows)
{
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath(QStringLiteral("station.sqlite"));
    {
        SqliteArchive made(archive);
        QString why;
        qint64 added = 0;
        ASSERT_TRUE(made.Open(why) && made.AddTles(ParseTle(SET_LINES).sets, QStringLiteral("satnogs-db"), 0, added, why))
            << why.toStdString();
    }
    WindowFixture f("ARCHIVE=" + archive.toUtf8() + "\n");
    ASSERT_TRUE(runEventLoopUntil([&] { return f.window->KnownOrbit().Sets().size() == 1; }, PATIENCE_MS));
    EXPECT_EQ(f.window->KnownOrbit().Sets()[0].line1, SET_LINES.substr(0, 69));
}

// Sets the user loads are kept in the archive, which places what it archives from them, as
// the station of the settings saw it.
TEST(ArchiveOrbitWindow, LoadedSetsAreKeptInTheArchiveAndPlaceWhatItArchives)
{
    WindowFixture f("LATITUDE=52.52\nLONGITUDE=13.40\n");
    const QString tle = f.writeFile(QStringLiteral("vornak.tle"), QByteArray::fromStdString("VORNAK\n" + SET_LINES));
    f.window->TleLoad().Load(tle);
    ASSERT_TRUE(runEventLoopUntil([&] { return f.status().startsWith(QStringLiteral("The element sets of")); }, PATIENCE_MS));
    EXPECT_EQ(f.status(), QStringLiteral("The element sets of %1 are kept in the archive: 1 new, 0 receptions placed again.").arg(tle));
    EXPECT_EQ(queryNumber(archiveOf(f), "SELECT count(*) FROM tle WHERE name = 'VORNAK'"), 1);

    ASSERT_TRUE(f.importFiles({QStringLiteral(VORNAK_SAMPLES "/2022-01-26_vornak.kss")}, ImportFormat::ByName));
    ASSERT_TRUE(runEventLoopUntil([&] { return queryNumber(archiveOf(f), "SELECT count(*) FROM reception") == 60; }, PATIENCE_MS));
    EXPECT_EQ(queryNumber(archiveOf(f), "SELECT count(*) FROM reception WHERE sunlit IS NOT NULL AND elevation_deg IS NOT NULL"), 60);
}

} // namespace
