/*
 * Turns a satellite's TEME state into Earth-fixed coordinates through Greenwich mean sidereal
 * time. It converts between Earth-fixed and WGS84 geodetic positions and gives a station's look
 * angles. Distances are in km, velocities in km/s, outside angles in degrees, and times in ms
 * since the Unix epoch. LookFrom expects the Earth-fixed state that TemeToEcef gives.
 */
#include "orbit/EarthFrames.h"

#include <cmath>

#include "orbit/Angles.h"

namespace {

constexpr double WGS84_A = 6378.137;  // km
constexpr double WGS84_F = 1 / 298.257223563;
// The first eccentricity squared, from the flattening.
constexpr double WGS84_E2 = WGS84_F * (2 - WGS84_F);
constexpr double EARTH_TURN = 7.292115146706979e-5;  // rad/s, against the stars
constexpr double J2000_MS = 946728000000;            // 2000-01-01 12:00, JD 2451545.0
constexpr double MS_PER_CENTURY = 36525 * 86400000.0;

// The radius of curvature in the prime vertical.
double primeVertical(double sinLatitude)
{
    return WGS84_A / std::sqrt(1 - WGS84_E2 * sinLatitude * sinLatitude);
}

} // namespace

double GmstRadians(double utcMs)
{
    // Julian centuries of 36525 days since J2000, so t is 0 at that noon.
    const double t = (utcMs - J2000_MS) / MS_PER_CENTURY;
    // Seconds of sidereal time. At t = 0 only 67310.54841 is left, which is 280.46 degrees after
    // the division by 240 below.
    const double seconds = -6.2e-6 * t * t * t + 0.093104 * t * t + (876600.0 * 3600 + 8640184.812866) * t + 67310.54841;
    // A sidereal second turns the Earth 1/240 of a degree.
    const double gmst = std::fmod(Radians(seconds / 240), TWO_PI);
    // fmod keeps the sign, so a negative angle is brought into [0, 2π).
    return gmst < 0 ? gmst + TWO_PI : gmst;
}

StateVector TemeToEcef(const StateVector& teme, double utcMs)
{
    const double gmst = GmstRadians(utcMs);
    const double c = std::cos(gmst);
    const double s = std::sin(gmst);
    // Turns the axes by gmst about z, the axis both frames share.
    const auto turned = [c, s](const Vec3& v) { return Vec3{c * v.x + s * v.y, -s * v.x + c * v.y, v.z}; };
    const Vec3 position = turned(teme.position);
    const Vec3 inertialVelocity = turned(teme.velocity);
    // The velocity that the Earth's turning gives a fixed point there, ω × r with ω along z.
    // Taking it off leaves the velocity relative to the ground.
    const Vec3 carried{-EARTH_TURN * position.y, EARTH_TURN * position.x, 0};
    return {position, inertialVelocity - carried};
}

// Heikkinen's closed form (1982), its letters but P, here bigP: no iteration, exact to rounding
// everywhere but near the Earth's centre, and about twice as fast as iterating on the latitude.
Geodetic EcefToGeodetic(const Vec3& ecef)
{
    constexpr double B = WGS84_A * (1 - WGS84_F);
    constexpr double E4 = WGS84_E2 * WGS84_E2;
    constexpr double SECOND_E2 = WGS84_E2 / (1 - WGS84_E2);
    const double p2 = ecef.x * ecef.x + ecef.y * ecef.y;
    const double p = std::sqrt(p2);
    const double z2 = ecef.z * ecef.z;
    const double f = 54 * B * B * z2;
    const double g = p2 + (1 - WGS84_E2) * z2 - WGS84_E2 * (WGS84_A * WGS84_A - B * B);
    const double c = E4 * f * p2 / (g * g * g);
    const double s = std::cbrt(1 + c + std::sqrt(c * c + 2 * c));
    const double k = s + 1 + 1 / s;
    const double bigP = f / (3 * k * k * g * g);
    const double q = std::sqrt(1 + 2 * E4 * bigP);
    const double r0 = -bigP * WGS84_E2 * p / (1 + q) +
        std::sqrt(WGS84_A * WGS84_A / 2 * (1 + 1 / q) - bigP * (1 - WGS84_E2) * z2 / (q * (1 + q)) - bigP * p2 / 2);
    const double along = p - WGS84_E2 * r0;
    const double u = std::sqrt(along * along + z2);
    const double v = std::sqrt(along * along + (1 - WGS84_E2) * z2);
    const double z0 = B * B * ecef.z / (WGS84_A * v);
    // Gives the latitude, a longitude within -180 to 180 degrees, and the height above the
    // ellipsoid in km.
    return {Degrees(std::atan2(ecef.z + SECOND_E2 * z0, p)), Degrees(std::atan2(ecef.y, ecef.x)), u * (1 - B * B / (WGS84_A * v))};
}

Vec3 GeodeticToEcef(const Geodetic& place)
{
    const double latitude = Radians(place.latitudeDeg);
    const double longitude = Radians(place.longitudeDeg);
    const double n = primeVertical(std::sin(latitude));
    const double across = (n + place.altitudeKm) * std::cos(latitude);
    // On the equator at longitude 0 and height 0, n is a and the point is (6378.137, 0, 0).
    return {across * std::cos(longitude), across * std::sin(longitude), (n * (1 - WGS84_E2) + place.altitudeKm) * std::sin(latitude)};
}

LookAngles LookFrom(const Geodetic& station, const StateVector& satellite)
{
    const double latitude = Radians(station.latitudeDeg);
    const double longitude = Radians(station.longitudeDeg);
    // The station's east, north and up unit vectors in Earth-fixed axes, with up along the
    // geodetic normal.
    const Vec3 east{-std::sin(longitude), std::cos(longitude), 0};
    const Vec3 north{-std::sin(latitude) * std::cos(longitude), -std::sin(latitude) * std::sin(longitude), std::cos(latitude)};
    const Vec3 up{std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude), std::sin(latitude)};
    const Vec3 toSatellite = satellite.position - GeodeticToEcef(station);
    const double e = Dot(toSatellite, east);
    const double n = Dot(toSatellite, north);
    const double range = Norm(toSatellite);
    // Azimuth runs from north toward east: e = 1, n = 0 gives 90. e = -1 gives -90, which is
    // brought to 270.
    const double azimuth = std::atan2(e, n);
    // Elevation is the angle above the station's horizontal plane. The range rate is the velocity
    // along the line of sight, positive while the satellite draws away.
    return {Degrees(std::atan2(Dot(toSatellite, up), std::hypot(e, n))), Degrees(azimuth < 0 ? azimuth + TWO_PI : azimuth), range,
            Dot(toSatellite, satellite.velocity) / range};
}
