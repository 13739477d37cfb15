#pragma once

#include "orbit/Vec3.h"

// A place on WGS-84, the ellipsoid of GPS and maps.
struct Geodetic {
    double latitudeDeg = 0;
    double longitudeDeg = 0;  // east positive, from -180 to 180
    double altitudeKm = 0;    // above the ellipsoid
};

// Greenwich mean sidereal time by the IAU 1982 model, in radians from 0 to 2π, at `utcMs`
// since 1970: UTC stands in for UT1, within 0.9 s of it.
double GmstRadians(double utcMs);

// TEME to Earth-fixed (ECEF) at `utcMs`: a turn by GMST about the pole, without polar motion.
// The velocity becomes the one seen from the turning Earth.
StateVector TemeToEcef(const StateVector& teme, double utcMs);

Geodetic EcefToGeodetic(const Vec3& ecefKm);
Vec3 GeodeticToEcef(const Geodetic& place);

// A satellite as a station sees it.
struct LookAngles {
    double elevationDeg = 0;  // geometric, above the station's horizon: no refraction
    double azimuthDeg = 0;    // from north, clockwise, from 0 to 360
    double rangeKm = 0;
    double rangeRateKmS = 0;  // positive while the satellite draws away
};

LookAngles LookFrom(const Geodetic& station, const StateVector& satelliteEcef);
