#pragma once

#include <string>

#include "orbit/Tle.h"
#include "orbit/Vec3.h"

// Why SGP4 gives no state, numbered as the revised model's error codes where it has one.
enum class Sgp4Fault {
    None = 0,
    Eccentricity = 1,     // the mean eccentricity has left [-0.001, 1)
    MeanMotion = 2,       // the mean motion is not above 0
    SemiLatusRectum = 4,  // the semi-latus rectum has become negative
    Decayed = 6,          // the satellite is below the Earth's surface
    DeepSpace = 100,      // a period of 225 minutes or more needs SDP4's deep-space terms
};

// "decayed: below the Earth's surface", ...; empty for None.
std::string Sgp4FaultText(Sgp4Fault fault);

struct Sgp4State {
    StateVector teme;  // km and km/s in the true equator, mean equinox frame of the epoch
    Sgp4Fault fault = Sgp4Fault::None;
};

// The near-Earth SGP4 model as revised by Vallado et al. (2006, "Revisiting Spacetrack
// Report #3"), with the WGS-72 constants NORAD fits its element sets with. For a perigee
// below 220 km it keeps to the model's simplified drag.
class Sgp4 {
public:
    explicit Sgp4(const TleSet& set);

    // A fault the set has before any propagation (DeepSpace, Eccentricity); None when it has none.
    Sgp4Fault InitFault() const;

    // The state `minutes` after the set's epoch (before it where negative). With a fault the
    // state is zero, but for Decayed, where it is the model's own.
    Sgp4State Propagate(double minutes) const;

private:
    Sgp4Fault initFault_ = Sgp4Fault::None;
    bool simplified_ = false;
    // The epoch's mean elements, angles in radians and the mean motion in radians a minute
    // after recovering it from the Kozai form the set gives.
    double inclination_ = 0;
    double raan_ = 0;
    double eccentricity_ = 0;
    double argumentOfPerigee_ = 0;
    double meanAnomaly_ = 0;
    double meanMotion_ = 0;
    double bstar_ = 0;
    // Secular rates and drag coefficients the model works out once.
    double meanAnomalyDot_ = 0;
    double argumentOfPerigeeDot_ = 0;
    double raanDot_ = 0;
    double raanDrag_ = 0;
    double cc1_ = 0;
    double cc4_ = 0;
    double cc5_ = 0;
    double d2_ = 0;
    double d3_ = 0;
    double d4_ = 0;
    double t2cof_ = 0;
    double t3cof_ = 0;
    double t4cof_ = 0;
    double t5cof_ = 0;
    double eta_ = 0;
    double omgcof_ = 0;
    double xmcof_ = 0;
    double delmo_ = 0;
    double sinMeanAnomaly_ = 0;
    // Long- and short-period terms.
    double xlcof_ = 0;
    double aycof_ = 0;
    double con41_ = 0;
    double x1mth2_ = 0;
    double x7thm1_ = 0;
};
