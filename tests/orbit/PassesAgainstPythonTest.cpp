/*
 * Compares the passes PassesOver finds in a day of the ISS set with passes read off python3-sgp4's
 * TEME positions, one each second. Both are seen through this project's TemeToEcef and LookFrom
 * from the same station. sampledPasses walks the oracle's seconds once: it opens a pass when the
 * elevation reaches the minimum, moves its end and top on while it stays there, and closes it at
 * the crossing. The test asks for the same number of passes with the same times, elevations,
 * azimuths and cut flags within the tolerances, and prints the largest differences it met.
 */
#include <algorithm>
#include <cmath>
#include <iostream>

#include <gtest/gtest.h>

#include "orbit/IssSet.h"
#include "orbit/Passes.h"
#include "orbit/PythonSgp4States.h"

namespace {

constexpr double DAY_MS = 86400000;
constexpr double SECOND_MS = 1000;
// Both sides find the crossings to within milliseconds: the oracle between its seconds.
constexpr double CROSSING_MS = 100;

// The passes the oracle's states show, a second apart: AOS and LOS where the elevation,
// straight between two seconds, crosses the minimum; TCA the highest second.
std::vector<Pass> sampledPasses(const PythonSgp4States& states, double epochMs, const Geodetic& station, double minElevationDeg)
{
    std::vector<Pass> passes;
    double before = 0;
    LookAngles lookBefore;
    for (const PythonSgp4Step& step : states.steps) {
        EXPECT_EQ(step.error, 0) << step.minutes;
        const double when = epochMs + step.minutes * 60000;
        const LookAngles look = LookFrom(station, TemeToEcef(step.teme, when));
        const bool first = &step == &states.steps.front();
        const bool wasUp = !first && lookBefore.elevationDeg >= minElevationDeg;
        const bool up = look.elevationDeg >= minElevationDeg;
        // The crossing of the minimum, taken straight between two seconds: elevations of -1° then
        // 3° with a minimum of 0° put it a quarter of the way on. The first step has no second
        // before it, so a pass already up there starts at that step.
        const double crossing =
            first ? when : before + (when - before) * (minElevationDeg - lookBefore.elevationDeg) / (look.elevationDeg - lookBefore.elevationDeg);
        if (up && !wasUp)
            passes.push_back({crossing, when, when, look.elevationDeg, look.azimuthDeg, look.azimuthDeg, first, false});
        // wasUp can only be true once a pass has been opened, so passes.back() is the pass ending
        // here. Its LOS azimuth is taken at the last second above the minimum, not at the
        // interpolated crossing.
        if (!up && wasUp) {
            passes.back().losMs = crossing;
            passes.back().losAzimuthDeg = lookBefore.azimuthDeg;
        }
        // While the satellite is up, the pass's end moves to this second. A pass still up at the
        // last step therefore keeps that step as its LOS and is marked as going on at the end.
        if (up) {
            Pass& pass = passes.back();
            pass.losMs = when;
            pass.losAzimuthDeg = look.azimuthDeg;
            pass.goingOnAtEnd = &step == &states.steps.back();
            if (look.elevationDeg > pass.maxElevationDeg) {
                pass.maxElevationDeg = look.elevationDeg;
                pass.tcaMs = when;
            }
        }
        before = when;
        lookBefore = look;
    }
    return passes;
}

// A day's passes over two stations, from the project's SGP4, against those python3-sgp4's
// positions show.
TEST(OrbitPassesAgainstPython, FindsTheDaysPassesWithin1Second)
{
    const TleSet set = IssSet();
    const std::vector<PythonSgp4States> oracle =
        ReadPythonSgp4States(PythonSgp4(ISS_LINES + "0 1440 0.016666666666666666\n", "--positions"));
    ASSERT_EQ(oracle.size(), 1u);
    ASSERT_EQ(oracle.front().steps.size(), 86401u);
    const Orbit orbit({set});
    const struct {
        const char* station;
        Geodetic place;
        double minElevationDeg;
    } cases[] = {
        {"Berlin", {52.52, 13.40, 0.034}, 0},
        {"Berlin", {52.52, 13.40, 0.034}, 10},
        {"Sydney", {-33.9, 151.2, 0.050}, 0},
        {"Sydney", {-33.9, 151.2, 0.050}, 5},
    };
    double largestCrossingMs = 0;
    double largestTcaMs = 0;
    double largestElevationDeg = 0;
    std::size_t passes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.station) + " above " + std::to_string(c.minElevationDeg) + "°");
        const std::vector<Pass> expected = sampledPasses(oracle.front(), set.epochMs, c.place, c.minElevationDeg);
        const std::vector<Pass> found = PassesOver(orbit, c.place, set.epochMs, set.epochMs + DAY_MS, c.minElevationDeg);
        EXPECT_FALSE(expected.empty());
        ASSERT_EQ(found.size(), expected.size());
        passes += found.size();
        for (std::size_t k = 0; k < found.size(); ++k) {
            SCOPED_TRACE("pass " + std::to_string(k));
            const Pass& f = found[k];
            const Pass& e = expected[k];
            EXPECT_NEAR(f.aosMs, e.aosMs, CROSSING_MS);
            EXPECT_NEAR(f.losMs, e.losMs, CROSSING_MS);
            // The oracle's TCA is a whole second, so it can lie up to a second from the found one.
            EXPECT_NEAR(f.tcaMs, e.tcaMs, SECOND_MS);
            EXPECT_NEAR(f.maxElevationDeg, e.maxElevationDeg, 0.1);
            EXPECT_NEAR(f.aosAzimuthDeg, e.aosAzimuthDeg, 0.5);
            EXPECT_NEAR(f.losAzimuthDeg, e.losAzimuthDeg, 0.5);
            EXPECT_EQ(f.underWayAtStart, e.underWayAtStart);
            EXPECT_EQ(f.goingOnAtEnd, e.goingOnAtEnd);
            largestCrossingMs = std::max({largestCrossingMs, std::fabs(f.aosMs - e.aosMs), std::fabs(f.losMs - e.losMs)});
            largestTcaMs = std::max(largestTcaMs, std::fabs(f.tcaMs - e.tcaMs));
            largestElevationDeg = std::max(largestElevationDeg, std::fabs(f.maxElevationDeg - e.maxElevationDeg));
        }
    }
    std::cout << passes << " passes against python3-sgp4's seconds: AOS and LOS within " << largestCrossingMs << " ms, TCA within "
              << largestTcaMs << " ms, maximum elevation within " << largestElevationDeg << "°\n";
}

} // namespace
