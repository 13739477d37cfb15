#include <cmath>

#include <gtest/gtest.h>

#include "orbit/Angles.h"
#include "orbit/IssSet.h"
#include "orbit/Orbit.h"
#include "orbit/Sunlight.h"

namespace {

constexpr double DAY_MS = 86400000;

TleSet movedBy(TleSet set, double ms)
{
    set.epochMs += ms;
    return set;
}

// Its perigee at 203 km: by nine days after its epoch SGP4 finds the orbit run down.
TleSet lowSet()
{
    return ParseTle("1 99901U 24001A   24200.75000000  .00120000  12345-4  95000-3 0  9994\n"
                    "2 99901  51.6400  10.0000 0005000  90.0000 270.0000 16.25000000 12344\n")
        .sets.at(0);
}

TleSet unusableSet()
{
    TleSet set = IssSet();
    set.eccentricity = 1;
    return set;
}

// Each instant is propagated from the set whose epoch lies nearest, the later one at halfway;
// with none usable there is no value.
TEST(OrbitOrbit, PropagatesFromTheSetNearestInTime)
{
    const TleSet early = IssSet();
    const TleSet late = movedBy(IssSet(), 10 * DAY_MS);
    const double epoch = early.epochMs;
    const struct {
        const char* when;
        std::vector<TleSet> sets;
        double utcMs;
        const TleSet* from;
    } cases[] = {
        {"before both epochs", {early, late}, epoch - DAY_MS, &early},
        {"nearer the first", {early, late}, epoch + 4.9 * DAY_MS, &early},
        {"halfway", {early, late}, epoch + 5 * DAY_MS, &late},
        {"nearer the second", {late, early}, epoch + 5.1 * DAY_MS, &late},
        {"after both epochs", {late, early}, epoch + 30 * DAY_MS, &late},
        {"beside a set SGP4 refuses", {unusableSet(), early}, epoch, &early},
        {"no sets", {}, epoch, nullptr},
        {"only a set SGP4 refuses", {unusableSet()}, epoch, nullptr},
        {"the orbit run down", {lowSet()}, lowSet().epochMs + 20 * DAY_MS, nullptr},
    };
    for (const auto& c : cases) {
        const Orbit orbit(c.sets);
        const std::optional<StateVector> state = orbit.TemeAt(c.utcMs);
        const std::optional<OrbitPoint> point = orbit.PointAt(c.utcMs, Geodetic{52.52, 13.4, 0.034});
        ASSERT_EQ(state.has_value(), c.from != nullptr) << c.when;
        EXPECT_EQ(point.has_value(), c.from != nullptr) << c.when;
        if (!c.from)
            continue;
        const Vec3 expected = Sgp4(*c.from).Propagate((c.utcMs - c.from->epochMs) / 60000).teme.position;
        EXPECT_EQ(state->position.x, expected.x) << c.when;
        EXPECT_EQ(state->position.y, expected.y) << c.when;
        EXPECT_EQ(state->position.z, expected.z) << c.when;
    }
}

// A station right under the satellite sees it overhead, as far off as it is high.
TEST(OrbitOrbit, PutsTheStationUnderTheSatelliteStraightBelowIt)
{
    const Orbit orbit({IssSet()});
    const double epoch = IssSet().epochMs;
    for (double minutes = 0; minutes < 1440; minutes += 97) {
        const double when = epoch + minutes * 60000;
        const std::optional<OrbitPoint> point = orbit.PointAt(when);
        ASSERT_TRUE(point) << minutes;
        EXPECT_FALSE(point->look) << minutes;
        EXPECT_GE(point->subSatellite.longitudeDeg, -180) << minutes;
        EXPECT_LE(point->subSatellite.longitudeDeg, 180) << minutes;
        EXPECT_LE(std::fabs(point->subSatellite.latitudeDeg), 52) << minutes;
        EXPECT_NEAR(point->subSatellite.altitudeKm, 420, 25) << minutes;
        const Geodetic below{point->subSatellite.latitudeDeg, point->subSatellite.longitudeDeg, 0};
        const std::optional<OrbitPoint> seen = orbit.PointAt(when, below);
        ASSERT_TRUE(seen && seen->look) << minutes;
        EXPECT_GT(seen->look->elevationDeg, 89.999) << minutes;
        EXPECT_NEAR(seen->look->rangeKm, point->subSatellite.altitudeKm, 1e-6) << minutes;
        EXPECT_NEAR(seen->look->rangeRateKmS, 0, 0.05) << minutes;
    }
}

// The satellite is sunlit while the Sun stands above the horizon of the point under it, and in
// the Earth's shadow once the Sun has sunk further below that horizon than the dip of the
// satellite's own horizon (about 20° at 420 km).
TEST(OrbitOrbit, IsSunlitWhereThePointUnderItSeesTheSun)
{
    const Orbit orbit({IssSet()});
    const double epoch = IssSet().epochMs;
    for (double minutes = 0; minutes < 1440; minutes += 1) {
        const double when = epoch + minutes * 60000;
        const OrbitPoint point = orbit.PointAt(when).value();
        const Geodetic below{point.subSatellite.latitudeDeg, point.subSatellite.longitudeDeg, 0};
        const double sunElevation = LookFrom(below, TemeToEcef({SunAt(when).positionKm, {}}, when)).elevationDeg;
        if (sunElevation > 0 || sunElevation < -22) {
            EXPECT_EQ(point.sunlit, sunElevation > 0) << minutes << " minutes, the Sun at " << sunElevation << "°";
        }
    }
}

// At the epoch the orbit's plane is the set's: its pole points to right ascension RAAN - 90°
// and declination 90° - inclination. The osculating plane differs from the mean one a little.
TEST(OrbitOrbit, GivesTheBetaAngleOfTheOrbitsPlane)
{
    const TleSet set = IssSet();
    const double when = set.epochMs;
    const double i = Radians(set.inclinationDeg);
    const double raan = Radians(set.raanDeg);
    const Vec3 pole{std::sin(i) * std::sin(raan), -std::sin(i) * std::cos(raan), std::cos(i)};
    const Vec3 sun = SunAt(when).positionKm;
    const double expected = Degrees(std::asin(Dot(pole, sun) / Norm(sun)));
    EXPECT_NEAR(Orbit({set}).PointAt(when).value().betaAngleDeg, expected, 0.1);
}

} // namespace
