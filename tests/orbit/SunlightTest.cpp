/*
 * Checks SunAt's place of the Sun at 2024's equinoxes, solstices, perihelion and aphelion. It
 * checks IsSunlit at points in and out of the Earth's umbra, and BetaAngleDeg for Sun directions
 * set around one orbit plane.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "orbit/Angles.h"
#include "orbit/Sunlight.h"
#include "orbit/UtcMs.h"

namespace {

// The astronomical unit in km, so Norm(positionKm) / AU is a distance in AU.
constexpr double AU = 149597870.7;

// The instants of 2024's equinoxes and solstices, and the Sun's place at each.
TEST(OrbitSunlight, PutsTheSunOnTheEquatorAtEquinoxesAndTheTropicsAtSolstices)
{
    const struct {
        const char* moment;
        double utcMs;
        double rightAscension;
        double declination;
    } cases[] = {
        {"March equinox", UtcMs(2024, 3, 20, 3, 6), 0, 0},
        {"June solstice", UtcMs(2024, 6, 20, 20, 51), 90, 23.44},
        {"September equinox", UtcMs(2024, 9, 22, 12, 44), 180, 0},
        {"December solstice", UtcMs(2024, 12, 21, 9, 21), 270, -23.44},
    };
    for (const auto& c : cases) {
        const SunPlace sun = SunAt(c.utcMs);
        // std::remainder folds the difference into -180..180, so a right ascension of 359.99°
        // counts as 0.01° off the March equinox's 0°.
        const double fromExpected = std::remainder(sun.rightAscensionDeg - c.rightAscension, 360);
        EXPECT_NEAR(fromExpected, 0, 0.02) << c.moment;
        EXPECT_GE(sun.rightAscensionDeg, 0) << c.moment;
        EXPECT_LT(sun.rightAscensionDeg, 360) << c.moment;
        EXPECT_NEAR(sun.declinationDeg, c.declination, 0.01) << c.moment;
        const double distanceAu = Norm(sun.positionKm) / AU;
        // Perihelion and aphelion keep the distance between about 0.983 and 1.017 AU all year.
        EXPECT_GT(distanceAu, 0.983) << c.moment;
        EXPECT_LT(distanceAu, 1.017) << c.moment;
        // The declination must match the direction of positionKm: its sine is z over the distance.
        EXPECT_NEAR(Degrees(std::asin(sun.positionKm.z / Norm(sun.positionKm))), sun.declinationDeg, 1e-9) << c.moment;
    }
    // Nearest in early January, farthest in early July.
    EXPECT_NEAR(Norm(SunAt(UtcMs(2024, 1, 3, 0, 39)).positionKm) / AU, 0.98331, 1e-4);
    EXPECT_NEAR(Norm(SunAt(UtcMs(2024, 7, 5, 5, 6)).positionKm) / AU, 1.01673, 1e-4);
}

// With the Sun along +x: the umbra is a cone behind the Earth, ending some 1.38 million km away.
TEST(OrbitSunlight, IsSunlitOutsideTheEarthsUmbra)
{
    const Vec3 sun{AU, 0, 0};
    const struct {
        const char* where;
        Vec3 satellite;
        bool sunlit;
    } cases[] = {
        {"on the Sun's side", {7000, 0, 0}, true},
        {"over the terminator", {0, 7000, 0}, true},
        {"straight behind the Earth", {-7000, 0, 0}, false},
        {"behind, within the Earth's radius of the axis", {-7000, 0, 6300}, false},
        {"behind, beyond the Earth's radius of the axis", {-7000, 0, 6450}, true},
        {"far behind, near the axis", {-1000000, 1000, 0}, false},
        {"far behind, where the cone has narrowed", {-1000000, 3000, 0}, true},
        {"past the umbra's end", {-1500000, 0, 0}, true},
    };
    // The satellite's position comes first, then the Sun's, both in km from the Earth's centre.
    for (const auto& c : cases)
        EXPECT_EQ(IsSunlit(c.satellite, sun), c.sunlit) << c.where;
}

// An orbit in the x-y plane, its angular momentum along +z.
TEST(OrbitSunlight, GivesTheBetaAngleBetweenTheOrbitPlaneAndTheSun)
{
    // r × v = (7000, 0, 0) × (0, 7.5, 0) = (0, 0, 52500). A Sun along +z is therefore 90° from the
    // plane, and one along (1, 0, 1) is 45°.
    const StateVector satellite{{7000, 0, 0}, {0, 7.5, 0}};
    const struct {
        const char* sun;
        Vec3 direction;
        double beta;
    } cases[] = {
        {"facing the plane", {0, 0, AU}, 90},
        {"facing it from below", {0, 0, -AU}, -90},
        {"in the plane", {AU, 0, 0}, 0},
        {"in the plane, ahead", {0, -AU, 0}, 0},
        {"45° above", {AU, 0, AU}, 45},
        {"30° below", {0, AU * std::cos(Radians(30)), -AU * std::sin(Radians(30))}, -30},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BetaAngleDeg(satellite, c.direction), c.beta, 1e-9) << c.sun;
}

} // namespace
