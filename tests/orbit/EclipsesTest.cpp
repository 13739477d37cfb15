#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "orbit/Eclipses.h"
#include "orbit/IssSet.h"
#include "orbit/UtcMs.h"

namespace {

constexpr double HOUR_MS = 3600000;
constexpr double SAMPLE_MS = 1000;

// A dawn-dusk sun-synchronous orbit at about 700 km, its epoch at the June solstice of 2024:
// its beta angle near -75° keeps it out of the shadow then.
TleSet dawnDuskSet()
{
    return ParseTle("1 99902U 24001B   24173.00000000  .00000100  00000-0  10000-4 0  9999\n"
                    "2 99902  98.1000   0.0000 0001000  90.0000 270.0000 14.57000000010006\n")
        .sets.at(0);
}

bool inAny(const std::vector<Eclipse>& eclipses, double utcMs)
{
    return std::any_of(eclipses.begin(), eclipses.end(), [utcMs](const Eclipse& e) { return utcMs >= e.startMs && utcMs < e.endMs; });
}

// Within a boundary's accuracy of an eclipse's start or end that is no end of the range.
bool nearBoundary(const std::vector<Eclipse>& eclipses, double utcMs)
{
    return std::any_of(eclipses.begin(), eclipses.end(), [utcMs](const Eclipse& e) {
        return std::abs(utcMs - e.startMs) <= ECLIPSE_BOUNDARY_MS || std::abs(utcMs - e.endMs) <= ECLIPSE_BOUNDARY_MS;
    });
}

// Every second of the range lies in an eclipse exactly when the orbit's own sunlight says it is
// in shadow, but within a boundary's accuracy of where that changes; the eclipses are in order,
// apart, and within the range.
TEST(OrbitEclipses, AgreeWithTheSunlightSampledEachSecond)
{
    const struct {
        const char* name;
        TleSet set;
        double fromMs;
        double hours;
        int eclipsesAtLeast;
        int eclipsesAtMost;
    } cases[] = {
        {"ISS a day from its epoch", IssSet(), IssSet().epochMs, 24, 15, 17},
        {"ISS from a quarter orbit after its epoch", IssSet(), IssSet().epochMs + 23 * 60000.0, 6, 3, 5},
        {"dawn-dusk orbit at the June solstice", dawnDuskSet(), UtcMs(2024, 6, 21, 0, 0), 12, 0, 0},
    };
    for (const auto& c : cases) {
        const Orbit orbit({c.set});
        const double toMs = c.fromMs + c.hours * HOUR_MS;
        const std::vector<Eclipse> eclipses = EclipsesBetween(orbit, c.fromMs, toMs);
        EXPECT_GE(static_cast<int>(eclipses.size()), c.eclipsesAtLeast) << c.name;
        EXPECT_LE(static_cast<int>(eclipses.size()), c.eclipsesAtMost) << c.name;
        for (std::size_t n = 0; n < eclipses.size(); ++n) {
            EXPECT_GE(eclipses[n].startMs, c.fromMs) << c.name;
            EXPECT_LE(eclipses[n].endMs, toMs) << c.name;
            EXPECT_LT(eclipses[n].startMs, eclipses[n].endMs) << c.name;
            if (n > 0) {
                EXPECT_GT(eclipses[n].startMs, eclipses[n - 1].endMs) << c.name;
            }
        }
        int disagreements = 0;
        for (double t = c.fromMs; t < toMs; t += SAMPLE_MS) {
            const bool shadow = !orbit.PointAt(t)->sunlit;
            if (shadow != inAny(eclipses, t) && !nearBoundary(eclipses, t))
                ++disagreements;
        }
        EXPECT_EQ(disagreements, 0) << c.name;
    }
}

// The ISS's eclipses last between a fifth and nearly half of its orbit of 93 minutes.
TEST(OrbitEclipses, LastAsLongAsALowOrbitsNight)
{
    const TleSet set = IssSet();
    const std::vector<Eclipse> eclipses = EclipsesBetween(Orbit({set}), set.epochMs, set.epochMs + 12 * HOUR_MS);
    ASSERT_GE(eclipses.size(), 3u);
    for (std::size_t n = 1; n + 1 < eclipses.size(); ++n) {
        const double minutes = (eclipses[n].endMs - eclipses[n].startMs) / 60000;
        EXPECT_GT(minutes, 20) << n;
        EXPECT_LT(minutes, 40) << n;
    }
}

// A range that begins or ends in shadow keeps the eclipse, cut at its edge.
TEST(OrbitEclipses, CutAnEclipseAtTheRangesEnds)
{
    const TleSet set = IssSet();
    const Orbit orbit({set});
    const std::vector<Eclipse> whole = EclipsesBetween(orbit, set.epochMs, set.epochMs + 6 * HOUR_MS);
    ASSERT_GE(whole.size(), 3u);
    const Eclipse& second = whole[1];
    const double middle = (second.startMs + second.endMs) / 2;

    const std::vector<Eclipse> fromMiddle = EclipsesBetween(orbit, middle, second.endMs + HOUR_MS);
    ASSERT_FALSE(fromMiddle.empty());
    EXPECT_EQ(fromMiddle.front().startMs, middle);
    EXPECT_NEAR(fromMiddle.front().endMs, second.endMs, ECLIPSE_BOUNDARY_MS);

    const std::vector<Eclipse> toMiddle = EclipsesBetween(orbit, second.startMs - HOUR_MS, middle);
    ASSERT_FALSE(toMiddle.empty());
    EXPECT_NEAR(toMiddle.back().startMs, second.startMs, ECLIPSE_BOUNDARY_MS);
    EXPECT_EQ(toMiddle.back().endMs, middle);

    const std::vector<Eclipse> within = EclipsesBetween(orbit, middle - 1000, middle + 1000);
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within[0].startMs, middle - 1000);
    EXPECT_EQ(within[0].endMs, middle + 1000);
}

// Without a usable set, and over an empty or reversed range, there is no eclipse.
TEST(OrbitEclipses, NoneWithoutAnOrbitOrARange)
{
    const TleSet set = IssSet();
    EXPECT_TRUE(EclipsesBetween(Orbit({}), set.epochMs, set.epochMs + 6 * HOUR_MS).empty());
    EXPECT_TRUE(EclipsesBetween(Orbit({set}), set.epochMs, set.epochMs).empty());
    EXPECT_TRUE(EclipsesBetween(Orbit({set}), set.epochMs + HOUR_MS, set.epochMs).empty());
}

} // namespace
