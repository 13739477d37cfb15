#include <cmath>

#include <gtest/gtest.h>

#include "orbit/Angles.h"
#include "orbit/EarthFrames.h"
#include "orbit/UtcMs.h"

namespace {

constexpr double EARTH_TURN = 7.292115146706979e-5;  // rad/s

void expectNear(const Vec3& actual, const Vec3& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Vallado's example 3-5, and the value at J2000.0 that defines the model's constant term.
TEST(OrbitEarthFrames, GivesGreenwichMeanSiderealTime)
{
    EXPECT_NEAR(Degrees(GmstRadians(UtcMs(1992, 8, 20, 12, 14))), 152.578787886, 1e-6);
    EXPECT_NEAR(Degrees(GmstRadians(UtcMs(2000, 1, 1, 12, 0))), 280.46061837, 1e-6);
    // A mean solar day turns the Earth a little over once: 0.9856° more.
    const double day = Degrees(GmstRadians(UtcMs(2024, 3, 2, 0, 0)) - GmstRadians(UtcMs(2024, 3, 1, 0, 0)));
    EXPECT_NEAR(day < 0 ? day + 360 : day, 0.98565, 1e-4);
}

// An object that keeps its place over the Earth has an Earth-fixed velocity of zero, and
// a station sees its range hold still.
TEST(OrbitEarthFrames, TurnsTemeByGmstAndCarriesTheVelocityWithTheEarth)
{
    const double when = UtcMs(2024, 6, 1, 7, 30);
    const double gmst = GmstRadians(when);
    const Vec3 fixed{30000, 20000, 15000};
    const Vec3 teme{fixed.x * std::cos(gmst) - fixed.y * std::sin(gmst), fixed.x * std::sin(gmst) + fixed.y * std::cos(gmst), fixed.z};
    const Vec3 turning{-EARTH_TURN * teme.y, EARTH_TURN * teme.x, 0};
    const StateVector ecef = TemeToEcef({teme, turning}, when);
    expectNear(ecef.position, fixed, 1e-9);
    expectNear(ecef.velocity, {0, 0, 0}, 1e-12);
    EXPECT_NEAR(LookFrom({52, 13, 0.1}, ecef).rangeRateKmS, 0, 1e-12);

    // At rest among the stars, it moves westward under the turning Earth.
    const StateVector still = TemeToEcef({teme, {0, 0, 0}}, when);
    EXPECT_NEAR(Norm(still.velocity), EARTH_TURN * std::hypot(fixed.x, fixed.y), 1e-12);
    EXPECT_LT(Dot(Cross({0, 0, 1}, fixed), still.velocity), 0);
}

TEST(OrbitEarthFrames, PlacesKnownPointsOnTheEllipsoid)
{
    const struct {
        Geodetic place;
        Vec3 ecef;
    } cases[] = {
        {{0, 0, 0}, {6378.137, 0, 0}},
        {{0, 90, 0}, {0, 6378.137, 0}},
        {{0, 180, 1}, {-6379.137, 0, 0}},
        {{90, 0, 0}, {0, 0, 6356.752314245}},
        {{-90, 0, 10}, {0, 0, -6366.752314245}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.place.latitudeDeg) + ", " + std::to_string(c.place.longitudeDeg));
        expectNear(GeodeticToEcef(c.place), c.ecef, 1e-8);
    }
}

TEST(OrbitEarthFrames, ComesBackToTheSamePlace)
{
    const Geodetic places[] = {
        {0, 0, 0}, {52.52, 13.405, 0.034}, {-33.92, 18.42, 1.2}, {89.999, 45, 500}, {-89.5, -120, 0},
        {45, -75, 420}, {10, 179.9, -0.4}, {-0.001, -179.999, 35786}, {67.85, 20.22, 0.327},
    };
    for (const Geodetic& place : places) {
        SCOPED_TRACE(std::to_string(place.latitudeDeg) + ", " + std::to_string(place.longitudeDeg));
        const Geodetic back = EcefToGeodetic(GeodeticToEcef(place));
        EXPECT_NEAR(back.latitudeDeg, place.latitudeDeg, 1e-10);
        EXPECT_NEAR(back.longitudeDeg, place.longitudeDeg, 1e-10);
        EXPECT_NEAR(back.altitudeKm, place.altitudeKm, 1e-8);
    }
}

TEST(OrbitEarthFrames, SeesASatelliteStraightOverhead)
{
    const Geodetic station{40, -75, 0.1};
    const LookAngles look = LookFrom(station, {GeodeticToEcef({40, -75, 500.1}), {0, 0, 0}});
    EXPECT_NEAR(look.elevationDeg, 90, 1e-9);
    EXPECT_NEAR(look.rangeKm, 500, 1e-9);
}

// On the equator at longitude 0, up is +x, east +y and north +z.
TEST(OrbitEarthFrames, MeasuresAzimuthFromNorthClockwise)
{
    const Vec3 station{6378.137, 0, 0};
    const struct {
        Vec3 offset;
        double azimuth;
        double elevation;
    } cases[] = {
        {{300, 0, 1000}, 0, 16.69924423},  {{300, 1000, 1000}, 45, 11.97672581}, {{300, 1000, 0}, 90, 16.69924423},
        {{300, 0, -1000}, 180, 16.69924423}, {{300, -1000, 0}, 270, 16.69924423}, {{-300, -1000, 1000}, 315, -11.97672581},
    };
    for (const auto& c : cases) {
        const LookAngles look = LookFrom({0, 0, 0}, {station + c.offset, {0, 0, 0}});
        EXPECT_NEAR(look.azimuthDeg, c.azimuth, 1e-9) << c.azimuth;
        EXPECT_NEAR(look.elevationDeg, c.elevation, 1e-8) << c.azimuth;
        EXPECT_NEAR(look.rangeKm, Norm(c.offset), 1e-9) << c.azimuth;
    }
    // From the North Pole every way is south; from 45°N a place due east lies a little north of east.
    EXPECT_NEAR(LookFrom({90, 0, 0}, {GeodeticToEcef({80, 0, 500}), {0, 0, 0}}).azimuthDeg, 180, 1e-6);
    EXPECT_NEAR(LookFrom({45, 0, 0}, {GeodeticToEcef({50, 0, 500}), {0, 0, 0}}).azimuthDeg, 0, 1e-6);
    const double east = LookFrom({45, 0, 0}, {GeodeticToEcef({45, 5, 500}), {0, 0, 0}}).azimuthDeg;
    EXPECT_GT(east, 85);
    EXPECT_LT(east, 90);
}

TEST(OrbitEarthFrames, GivesTheRangeRateItsSign)
{
    const Vec3 above{6378.137 + 500, 0, 300};
    const struct {
        Vec3 velocity;
        double rangeRate;
    } cases[] = {
        {{1, 0, 0}, 500 / std::hypot(500, 300)},    // climbing away
        {{-1, 0, 0}, -500 / std::hypot(500, 300)},  // falling towards the station
        {{0, 0, -7.5}, -7.5 * 300 / std::hypot(500, 300)},  // heading south, towards the station's side
        {{0, 7.5, 0}, 0},  // crossing the line of sight
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LookFrom({0, 0, 0}, {above, c.velocity}).rangeRateKmS, c.rangeRate, 1e-12) << c.rangeRate;
}

} // namespace
