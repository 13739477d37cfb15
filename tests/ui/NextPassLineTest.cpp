/*
 * Checks the pass outlook text built from a PassOutlook and a clock time, and the window's
 * next-pass status label as a manual clock moves. The first test runs PassOutlookText over a table
 * of outlooks and instants. The second builds its own Orbit from the same element set the window
 * is given, works out the expected line with NextPass, PassOutlookAt and PassOutlookText at each
 * clock step, and turns the event loop until the label matches. The last shows the label stays
 * empty when conf.ini names no station.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "orbit/IssSet.h"
#include "support/ManualClock.h"
#include "ui/PassOutlook.h"
#include "ui/WindowOrbit.h"
#include "WindowFixture.h"

namespace {

// One minute in milliseconds, for times counted from AT_1405 and for clock advances.
constexpr double MINUTE_MS = 60000;
// The MIN_ELEVATION of 10 here is the same 10 passed to NextPass and PassOutlookAt below, so the
// window and the expected text use one threshold.
const QByteArray BERLIN = "LATITUDE=52.52\r\nLONGITUDE=13.40\r\nALTITUDE=34\r\nMIN_ELEVATION=10\r\n";
// The same place as BERLIN, with its ALTITUDE of 34 given as 0.034.
const Geodetic BERLIN_PLACE{52.52, 13.40, 0.034};

// 2024-03-01 14:05 UTC.
constexpr double AT_1405 = 1709301900000.0;

// TCA is put midway between AOS and LOS; for AOS 14:05 and LOS 14:17 that is 14:11.
Pass passAt(double aosMs, double losMs, double maxDeg)
{
    Pass pass;
    pass.aosMs = aosMs;
    pass.tcaMs = (aosMs + losMs) / 2;
    pass.losMs = losMs;
    pass.maxElevationDeg = maxDeg;
    return pass;
}

TEST(PassOutlookText, NamesTheNextPassOrTheOneUnderWay)
{
    // A twelve-minute pass from 14:05 to 14:17 whose 62.6 degrees are shown rounded as 63°.
    const Pass next = passAt(AT_1405, AT_1405 + 12 * MINUTE_MS, 62.6);
    const struct {
        const char* name;
        PassOutlook outlook;
        double nowMs;
        QString expected;
    } cases[] = {
        {"within the hour", {std::nullopt, next}, AT_1405 - 42 * MINUTE_MS, "Next pass 14:05 UTC, max 63\u00b0, in 42 min"},
        {"minutes rounded", {std::nullopt, next}, AT_1405 - 41.6 * MINUTE_MS, "Next pass 14:05 UTC, max 63\u00b0, in 42 min"},
        {"an hour or more", {std::nullopt, next}, AT_1405 - 192 * MINUTE_MS, "Next pass 14:05 UTC, max 63\u00b0, in 3 h 12 min"},
        {"exactly an hour", {std::nullopt, next}, AT_1405 - 60 * MINUTE_MS, "Next pass 14:05 UTC, max 63\u00b0, in 1 h 0 min"},
        {"under way", {next, passAt(AT_1405 + 95 * MINUTE_MS, AT_1405 + 105 * MINUTE_MS, 20)}, AT_1405 + 5 * MINUTE_MS,
         "Pass now, max 63\u00b0, until 14:17 UTC"},
        {"none within a week", {}, AT_1405, "No pass within 7 days"},
    };
    // The cases show the countdown rounded to whole minutes (41.6 gives 42), hours split off from
    // 60 minutes on, and a pass under way told by its LOS (14:05 plus 12 minutes gives 14:17)
    // rather than by the pass after it.
    for (const auto& c : cases)
        EXPECT_EQ(PassOutlookText(c.outlook, c.nowMs), c.expected) << c.name;
}

QString passLine(const WindowFixture& f)
{
    return f.child<QLabel>(QStringLiteral("nextPassLabel"))->text();
}

// The status bar names the next pass over the station of conf.ini above its MIN_ELEVATION,
// as the orbit has it at the window's clock; a minute later it is told again; during the pass
// it says so. Nothing without a station or without element sets.
TEST(NextPassLine, FollowsTheWindowsClock)
{
    // The window gets this same set later, so both sides reckon from identical elements.
    const TleSet set = IssSet();
    const Orbit orbit({set});
    // Five minutes after a pass ended, and the pass after that.
    const std::optional<Pass> earlier = NextPass(orbit, BERLIN_PLACE, set.epochMs, 10);
    ASSERT_TRUE(earlier);
    // Five minutes past a pass's LOS the clock lies between passes, so the line must start with
    // "Next pass".
    const double startMs = earlier->losMs + 5 * MINUTE_MS;
    const std::optional<Pass> first = NextPass(orbit, BERLIN_PLACE, startMs, 10);
    ASSERT_TRUE(first);
    ManualClock clock(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(startMs), Qt::UTC));
    WindowFixture f(BERLIN, pointLocale(), clock);
    // The station is set but no element set is known yet.
    EXPECT_TRUE(passLine(f).isEmpty()) << "no set yet";

    f.window->KnownOrbit().Add({set});
    // Recomputed on each call from the clock's current time, so it follows every Advance.
    const auto expected = [&] {
        const double now = static_cast<double>(clock.NowUtc().toMSecsSinceEpoch());
        return PassOutlookText(PassOutlookAt(orbit, BERLIN_PLACE, 10, now), now);
    };
    const QString before = expected();
    EXPECT_TRUE(before.startsWith(QStringLiteral("Next pass "))) << before.toStdString();
    // The label may change only once the event loop turns, hence the wait instead of a direct
    // comparison.
    EXPECT_TRUE(runEventLoopUntil([&] { return passLine(f) == before; }, PATIENCE_MS)) << passLine(f).toStdString();

    clock.Advance(static_cast<qint64>(MINUTE_MS));
    const QString minuteLater = expected();
    EXPECT_NE(minuteLater, before) << "a minute closer";
    EXPECT_TRUE(runEventLoopUntil([&] { return passLine(f) == minuteLater; }, PATIENCE_MS)) << passLine(f).toStdString();

    const auto toTca = static_cast<qint64>(first->tcaMs) - clock.NowUtc().toMSecsSinceEpoch();
    // Jumping to the TCA of the first pass puts the clock inside it, so the line turns to "Pass
    // now".
    clock.Advance(toTca);
    EXPECT_TRUE(runEventLoopUntil([&] { return passLine(f).startsWith(QStringLiteral("Pass now, max ")); }, PATIENCE_MS))
        << passLine(f).toStdString();
    EXPECT_EQ(passLine(f), expected());
}

TEST(NextPassLine, IsEmptyWithoutAStation)
{
    ManualClock clock(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(IssSet().epochMs), Qt::UTC));
    // An empty conf.ini gives no station; neither a known set nor a minute passing fills the
    // label.
    WindowFixture f({}, pointLocale(), clock);
    f.window->KnownOrbit().Add({IssSet()});
    clock.Advance(static_cast<qint64>(MINUTE_MS));
    EXPECT_TRUE(passLine(f).isEmpty());
}

} // namespace
