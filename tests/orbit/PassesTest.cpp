#include <algorithm>

#include <gtest/gtest.h>

#include "orbit/IssSet.h"
#include "orbit/Passes.h"

namespace {

constexpr double MINUTE_MS = 60000;
constexpr double DAY_MS = 1440 * MINUTE_MS;
// Crossings are bisected to within 1 ms from brackets that differ with the search's start.
constexpr double CROSSING_MS = 2;
constexpr double TCA_MS = 200;

const Geodetic BERLIN{52.52, 13.40, 0.034};

struct Day {
    Orbit orbit{{IssSet()}};
    double startMs = IssSet().epochMs;
    std::vector<Pass> passes = PassesOver(orbit, BERLIN, startMs, startMs + 2 * DAY_MS);
};

const Day& day()
{
    static const Day made;
    return made;
}

void expectSamePass(const Pass& actual, const Pass& expected)
{
    EXPECT_NEAR(actual.aosMs, expected.aosMs, CROSSING_MS);
    EXPECT_NEAR(actual.losMs, expected.losMs, CROSSING_MS);
    EXPECT_NEAR(actual.tcaMs, expected.tcaMs, TCA_MS);
    EXPECT_NEAR(actual.maxElevationDeg, expected.maxElevationDeg, 1e-4);
    EXPECT_EQ(actual.underWayAtStart, expected.underWayAtStart);
    EXPECT_EQ(actual.goingOnAtEnd, expected.goingOnAtEnd);
}

// A pass whose first part falls before the search begins, or whose last falls after it ends,
// is cut there and says so; the part in the search is as the whole pass has it.
TEST(OrbitPasses, CutsAPassAtTheSearchsEnds)
{
    ASSERT_GE(day().passes.size(), 2u);
    const Pass& whole = day().passes[1];
    ASSERT_FALSE(whole.underWayAtStart || whole.goingOnAtEnd);
    const double middle = (whole.aosMs + whole.losMs) / 2;
    const std::optional<LookAngles> atMiddle = day().orbit.LookAt(BERLIN, middle);
    ASSERT_TRUE(atMiddle);

    const struct {
        const char* part;
        double fromMs;
        double toMs;
        bool cutAtStart;
    } cases[] = {
        {"from the middle", middle, whole.losMs + 10 * MINUTE_MS, true},
        {"up to the middle", whole.aosMs - 10 * MINUTE_MS, middle, false},
    };
    double top = 0;
    for (const auto& c : cases) {
        const std::vector<Pass> found = PassesOver(day().orbit, BERLIN, c.fromMs, c.toMs);
        ASSERT_EQ(found.size(), 1u) << c.part;
        const Pass& part = found.front();
        EXPECT_EQ(part.underWayAtStart, c.cutAtStart) << c.part;
        EXPECT_EQ(part.goingOnAtEnd, !c.cutAtStart) << c.part;
        EXPECT_EQ(c.cutAtStart ? part.aosMs : part.losMs, middle) << c.part;
        EXPECT_EQ(c.cutAtStart ? part.aosAzimuthDeg : part.losAzimuthDeg, atMiddle->azimuthDeg) << c.part;
        EXPECT_NEAR(c.cutAtStart ? part.losMs : part.aosMs, c.cutAtStart ? whole.losMs : whole.aosMs, CROSSING_MS) << c.part;
        EXPECT_LE(part.maxElevationDeg, whole.maxElevationDeg + 1e-6) << c.part;
        top = std::max(top, part.maxElevationDeg);
    }
    // The higher of the two parts holds the whole pass's top.
    EXPECT_NEAR(top, whole.maxElevationDeg, 1e-4);
}

// A pass that clears the minimum elevation for seconds only, between two of the coarse steps
// (30 s apart, here 15 s either side of its top) that are both below it.
TEST(OrbitPasses, FindsAPassThatClearsTheMinimumBetweenTwoSteps)
{
    const double HALF_STEP_MS = 15000;
    for (const Pass& pass : day().passes) {
        if (pass.underWayAtStart || pass.goingOnAtEnd)
            continue;
        const double besideTop = std::max(day().orbit.LookAt(BERLIN, pass.tcaMs - HALF_STEP_MS)->elevationDeg,
                                          day().orbit.LookAt(BERLIN, pass.tcaMs + HALF_STEP_MS)->elevationDeg);
        const double minimum = (pass.maxElevationDeg + besideTop) / 2;
        const double from = pass.tcaMs - HALF_STEP_MS - 20 * 2 * HALF_STEP_MS;
        const std::vector<Pass> found = PassesOver(day().orbit, BERLIN, from, pass.tcaMs + 20 * MINUTE_MS, minimum);
        ASSERT_EQ(found.size(), 1u) << "the pass up to " << pass.maxElevationDeg << "°";
        EXPECT_NEAR(found[0].tcaMs, pass.tcaMs, TCA_MS);
        EXPECT_GE(found[0].maxElevationDeg, minimum);
        EXPECT_GT(found[0].aosMs, pass.tcaMs - HALF_STEP_MS);
        EXPECT_LT(found[0].aosMs, found[0].tcaMs);
        EXPECT_GT(found[0].losMs, found[0].tcaMs);
        EXPECT_LT(found[0].losMs, pass.tcaMs + HALF_STEP_MS);
    }
}

// From every few minutes of a day, the next pass is the first of the day's to begin later, whole.
TEST(OrbitPasses, GivesTheNextPassToBegin)
{
    for (double after = day().startMs; after < day().startMs + DAY_MS; after += 7 * MINUTE_MS) {
        const auto expected = std::find_if(day().passes.begin(), day().passes.end(), [after](const Pass& pass) {
            return !pass.underWayAtStart && pass.aosMs > after;
        });
        ASSERT_NE(expected, day().passes.end());
        const std::optional<Pass> next = NextPass(day().orbit, BERLIN, after);
        ASSERT_TRUE(next) << (after - day().startMs) / MINUTE_MS << " minutes";
        SCOPED_TRACE(std::to_string((after - day().startMs) / MINUTE_MS) + " minutes");
        expectSamePass(*next, *expected);
    }
}

TEST(OrbitPasses, FindsNoneWhereTheSatelliteNeverRises)
{
    const struct {
        const char* why;
        std::vector<TleSet> sets;
        Geodetic station;
        double minElevationDeg;
    } cases[] = {
        {"a pole, beyond the orbit's reach", {IssSet()}, {90, 0, 0}, 0},
        {"a minimum above any pass", {IssSet()}, BERLIN, 90.5},
        {"no element sets", {}, BERLIN, 0},
    };
    for (const auto& c : cases) {
        const Orbit orbit(c.sets);
        EXPECT_TRUE(PassesOver(orbit, c.station, day().startMs, day().startMs + DAY_MS, c.minElevationDeg).empty()) << c.why;
        EXPECT_FALSE(NextPass(orbit, c.station, day().startMs, c.minElevationDeg, DAY_MS)) << c.why;
    }
}

} // namespace
