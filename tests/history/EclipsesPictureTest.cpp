// The history window with the battery over five orbits and the eclipses shaded under it; the
// picture stays in test-artifacts/ of the build folder (docs/history-eclipses.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "orbit/IssSet.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "ui/WindowLook.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryOrbit.h"
#include "ui/history/HistoryWindow.h"
#include "history/HistoryArchive.h"

namespace {

constexpr qint64 MINUTE_MS = 60000;

// A beacon a minute for eight hours from the set's epoch, as stations around the world hear
// them: the battery charges in sunlight and drains in eclipse, and warms and cools with it.
std::vector<ArchiveEntry> orbitsOfBeacons(const Orbit& orbit, qint64 fromMs)
{
    std::vector<ArchiveEntry> entries;
    double volts = 96;
    double temp = 100;
    for (int n = 0; n < 480; ++n) {
        const qint64 ms = fromMs + n * MINUTE_MS;
        const bool sunlit = orbit.PointAt(static_cast<double>(ms))->sunlit;
        volts += ((sunlit ? 124.0 : 70.0) - volts) / 25;
        temp += ((sunlit ? 130.0 : 80.0) - temp) / 12;
        ArchiveEntry entry;
        const auto clock = static_cast<quint32>(ms / 1000);
        entry.frame = makeBeacon({{30, static_cast<std::uint8_t>(clock >> 24)}, {31, static_cast<std::uint8_t>(clock >> 16)},
                                  {32, static_cast<std::uint8_t>(clock >> 8)}, {33, static_cast<std::uint8_t>(clock)},
                                  {36, 2}, {37, static_cast<std::uint8_t>(volts)}, {42, static_cast<std::uint8_t>(temp)}});
        entry.reception = Reception(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate), ms);
        entries.push_back(entry);
    }
    return entries;
}

TEST(EclipsesPicture, BatteryAndTemperatureFollowTheEclipsesShadedBeneath)
{
    const TleSet set = IssSet();
    const auto epochMs = static_cast<qint64>(set.epochMs);
    auto orbit = std::make_shared<const Orbit>(std::vector<TleSet>{set});
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("archive.sqlite"));
    ASSERT_TRUE(archive(file, orbitsOfBeacons(*orbit, epochMs)));
    ManualClock clock(QDateTime::fromMSecsSinceEpoch(epochMs + 9 * 60 * MINUTE_MS, Qt::UTC));
    HistoryWindow window(ArchiveTargetNamed(file), nullptr, 1, pointLocale(), clock);
    window.SetOrbit(OrbitContext{orbit, std::nullopt}, 0);
    window.ChooseFields({1, 6});
    window.resize(1100, 640);
    window.show();
    ASSERT_TRUE(runEventLoopUntil([&] { return !window.IsReading() && window.Records().Count() == 480u && !window.ShownOrbit().IsWorking(); },
                                  PATIENCE_MS));

    const QImage shot = window.grab().toImage();
    const HistoryChart& chart = window.Chart();
    ASSERT_EQ(chart.DrawnEclipses().size(), 2u);
    EXPECT_GE(chart.DrawnEclipses()[0].size(), 5u) << "five eclipses in eight hours";
    // The shade shows in the picture: at the middle of the first lane's first full band.
    const ShadeRun& band = chart.DrawnEclipses()[0].front();
    const QPoint inBand = chart.mapTo(&window, QPoint(static_cast<int>(chart.PlotArea().left()) + (band.fromColumn + band.toColumn) / 2,
                                                      static_cast<int>(chart.PlotArea().top()) + 30));
    EXPECT_NE(shot.pixelColor(inBand), chart.palette().color(QPalette::Base)) << "the band is painted";
    QDir().mkpath(QStringLiteral(VORNAK_ARTIFACTS));
    EXPECT_TRUE(shot.save(QStringLiteral(VORNAK_ARTIFACTS "/history-eclipses.png")));
}

} // namespace
