#include "orbit/EarthFrames.h"

#include <cmath>

#include "orbit/Angles.h"

namespace {

constexpr double WGS84_A = 6378.137;  // km
constexpr double WGS84_F = 1 / 298.257223563;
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
    const double t = (utcMs - J2000_MS) / MS_PER_CENTURY;
    const double seconds = -6.2e-6 * t * t * t + 0.093104 * t * t + (876600.0 * 3600 + 8640184.812866) * t + 67310.54841;
    // A sidereal second turns the Earth 1/240 of a degree.
    const double gmst = std::fmod(Radians(seconds / 240), TWO_PI);
    return gmst < 0 ? gmst + TWO_PI : gmst;
}

StateVector TemeToEcef(const StateVector& teme, double utcMs)
{
    const double gmst = GmstRadians(utcMs);
    const double c = std::cos(gmst);
    const double s = std::sin(gmst);
    const auto turned = [c, s](const Vec3& v) { return Vec3{c * v.x + s * v.y, -s * v.x + c * v.y, v.z}; };
    const Vec3 position = turned(teme.position);
    const Vec3 inertialVelocity = turned(teme.velocity);
    const Vec3 carried{-EARTH_TURN * position.y, EARTH_TURN * position.x, 0};
    return {position, inertialVelocity - carried};
}

Geodetic EcefToGeodetic(const Vec3& ecef)
{
    const double p = std::hypot(ecef.x, ecef.y);
    double latitude = std::atan2(ecef.z, p * (1 - WGS84_E2));
    double altitude = 0;
    for (int round = 0; round < 10; ++round) {
        const double sinLat = std::sin(latitude);
        const double n = primeVertical(sinLat);
        // Well behaved at the poles, where p / cos(latitude) is not.
        altitude = p * std::cos(latitude) + ecef.z * sinLat - WGS84_A * WGS84_A / n;
        const double next = std::atan2(ecef.z, p * (1 - WGS84_E2 * n / (n + altitude)));
        const bool settled = std::fabs(next - latitude) < 1e-14;
        latitude = next;
        if (settled)
            break;
    }
    return {Degrees(latitude), Degrees(std::atan2(ecef.y, ecef.x)), altitude};
}

Vec3 GeodeticToEcef(const Geodetic& place)
{
    const double latitude = Radians(place.latitudeDeg);
    const double longitude = Radians(place.longitudeDeg);
    const double n = primeVertical(std::sin(latitude));
    const double across = (n + place.altitudeKm) * std::cos(latitude);
    return {across * std::cos(longitude), across * std::sin(longitude), (n * (1 - WGS84_E2) + place.altitudeKm) * std::sin(latitude)};
}

LookAngles LookFrom(const Geodetic& station, const StateVector& satellite)
{
    const double latitude = Radians(station.latitudeDeg);
    const double longitude = Radians(station.longitudeDeg);
    const Vec3 east{-std::sin(longitude), std::cos(longitude), 0};
    const Vec3 north{-std::sin(latitude) * std::cos(longitude), -std::sin(latitude) * std::sin(longitude), std::cos(latitude)};
    const Vec3 up{std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude), std::sin(latitude)};
    const Vec3 toSatellite = satellite.position - GeodeticToEcef(station);
    const double e = Dot(toSatellite, east);
    const double n = Dot(toSatellite, north);
    const double range = Norm(toSatellite);
    const double azimuth = std::atan2(e, n);
    return {Degrees(std::atan2(Dot(toSatellite, up), std::hypot(e, n))), Degrees(azimuth < 0 ? azimuth + TWO_PI : azimuth), range,
            Dot(toSatellite, satellite.velocity) / range};
}
