#pragma once

#include "orbit/Vec3.h"

// Where the Sun is, seen from the Earth's centre.
struct SunPlace {
    double rightAscensionDeg = 0;  // from 0 to 360
    double declinationDeg = 0;
    Vec3 positionKm;  // on the equator and equinox of the date, as TEME near enough for shadows
};

// By the Astronomical Almanac's low-precision formulas: within 0.01° from 1950 to 2050.
SunPlace SunAt(double utcMs);

// Whether a satellite is outside the Earth's umbra: the cone of shadow behind a spherical
// Earth of WGS-84's equatorial radius; the penumbra counts as sunlit. Both positions are
// geocentric, in one frame.
bool IsSunlit(const Vec3& satelliteKm, const Vec3& sunKm);

// The angle between the orbit's plane and the direction of the Sun, from -90° to 90°:
// positive on the side the orbit's angular momentum points to.
double BetaAngleDeg(const StateVector& satellite, const Vec3& sunKm);
