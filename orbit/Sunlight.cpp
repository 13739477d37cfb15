/*
 * Gives the Sun's geocentric place for a UTC time by the almanac's low-precision series, and from
 * such a position tells whether a satellite is outside the Earth's umbra cone and how far the Sun
 * stands off an orbit's plane.
 */
#include "orbit/Sunlight.h"

#include <cmath>

#include "orbit/Angles.h"

namespace {

constexpr double EARTH_RADIUS = 6378.137;  // km
constexpr double SUN_RADIUS = 696000;      // km
constexpr double AU = 149597870.7;         // km
constexpr double J2000_MS = 946728000000;  // 2000-01-01 12:00, JD 2451545.0
constexpr double MS_PER_DAY = 86400000;

} // namespace

SunPlace SunAt(double utcMs)
{
    // Days since J2000 noon, fractional, and negative before it; every series below is linear in
    // it.
    const double n = (utcMs - J2000_MS) / MS_PER_DAY;
    const double meanLongitude = 280.460 + 0.9856474 * n;
    const double g = Radians(357.528 + 0.9856003 * n);
    const double longitude = Radians(meanLongitude + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g));
    const double obliquity = Radians(23.439 - 0.0000004 * n);
    const double distance = (1.00014 - 0.01671 * std::cos(g) - 0.00014 * std::cos(2 * g)) * AU;
    // A unit vector: the ecliptic longitude turned about x by the obliquity, so asin of its z is
    // the declination.
    const Vec3 direction{std::cos(longitude), std::cos(obliquity) * std::sin(longitude), std::sin(obliquity) * std::sin(longitude)};
    const double rightAscension = std::atan2(direction.y, direction.x);
    // atan2 gives -π to π; adding 2π to a negative keeps the right ascension from 0 to 360°.
    return {Degrees(rightAscension < 0 ? rightAscension + TWO_PI : rightAscension), Degrees(std::asin(direction.z)),
            distance * direction};
}

bool IsSunlit(const Vec3& satellite, const Vec3& sun)
{
    const double sunDistance = Norm(sun);
    const Vec3 awayFromSun = (-1 / sunDistance) * sun;
    const double behind = Dot(satellite, awayFromSun);
    // At or ahead of the plane through the Earth's centre that faces the Sun, a satellite is never
    // shadowed.
    if (behind <= 0)
        return true;
    // The umbra narrows to its apex where the lines touching both the Sun and the Earth meet.
    const double halfAngle = std::asin((SUN_RADIUS - EARTH_RADIUS) / sunDistance);
    // At 1 AU the half-angle is about 0.0046 rad and the apex about 1.38 million km behind the
    // Earth's centre; at behind 0 the cone's radius very nearly equals the Earth's radius.
    const double apex = EARTH_RADIUS / std::sin(halfAngle);
    if (behind >= apex)
        return true;
    const double offAxis = Norm(satellite - behind * awayFromSun);
    return offAxis > (apex - behind) * std::tan(halfAngle);
}

double BetaAngleDeg(const StateVector& satellite, const Vec3& sun)
{
    const Vec3 momentum = Cross(satellite.position, satellite.velocity);
    return Degrees(std::asin(Dot(momentum, sun) / (Norm(momentum) * Norm(sun))));
}
