/*
 * Propagates one element set with the near-Earth SGP4 model. The constructor converts the angles
 * to radians and checks the eccentricity and the mean motion. It then recovers the Brouwer mean
 * motion, refuses periods of 225 minutes or more, and stores the drag and secular coefficients in
 * members. Propagate is const and reads only those members, so a fault found at construction comes
 * back from every call. Propagate takes minutes from the epoch and returns a TEME position in km
 * and a velocity in km/s, or a fault where the elements leave their range.
 */
#include "orbit/Sgp4.h"

#include <algorithm>
#include <cmath>

#include "orbit/Angles.h"

namespace {

// WGS-72, as NORAD's element sets are fitted with.
constexpr double MU = 398600.8;            // km³/s²
constexpr double EARTH_RADIUS = 6378.135;  // km
constexpr double J2 = 0.001082616;
constexpr double J3 = -0.00000253881;
constexpr double J4 = -0.00000165597;
constexpr double J3_OVER_J2 = J3 / J2;
// The model's unit of time is 1/XKE minutes: √(Earth radius³ / µ), in minutes.
const double XKE = 60 / std::sqrt(EARTH_RADIUS * EARTH_RADIUS * EARTH_RADIUS / MU);
constexpr double TWO_THIRDS = 2.0 / 3.0;
constexpr double MINUTES_PER_DAY = 1440;
constexpr double DEEP_SPACE_MINUTES = 225;

} // namespace

// An empty string stands for None, and it is also returned for any value the switch does not list.
std::string Sgp4FaultText(Sgp4Fault fault)
{
    switch (fault) {
    case Sgp4Fault::None:
        return {};
    case Sgp4Fault::Eccentricity:
        return "the mean eccentricity is out of range";
    case Sgp4Fault::MeanMotion:
        return "the mean motion is not above 0";
    case Sgp4Fault::SemiLatusRectum:
        return "the semi-latus rectum is negative";
    case Sgp4Fault::Decayed:
        return "decayed: below the Earth's surface";
    case Sgp4Fault::DeepSpace:
        return "a deep-space orbit (a period of 225 minutes or more)";
    }
    return {};
}

// Each fault check returns early and leaves the later coefficients uncomputed; Propagate tests
// initFault_ first, so those coefficients are never read.
Sgp4::Sgp4(const TleSet& set)
    : inclination_(Radians(set.inclinationDeg))
    , raan_(Radians(set.raanDeg))
    , eccentricity_(set.eccentricity)
    , argumentOfPerigee_(Radians(set.argumentOfPerigeeDeg))
    , meanAnomaly_(Radians(set.meanAnomalyDeg))
    , bstar_(set.bstar)
{
    // Revolutions per day to radians per minute: 15 rev/day gives 15 × 2π / 1440 ≈ 0.0654 rad/min.
    const double kozaiMeanMotion = set.meanMotionRevPerDay / (MINUTES_PER_DAY / TWO_PI);
    // The eccentricity must lie in [0, 1): beta = √(1 − e²) is a divisor below and would be zero
    // at e = 1.
    if (eccentricity_ < 0 || eccentricity_ >= 1) {
        initFault_ = Sgp4Fault::Eccentricity;
        return;
    }
    if (kozaiMeanMotion <= 0) {
        initFault_ = Sgp4Fault::MeanMotion;
        return;
    }
    const double e = eccentricity_;
    const double beta2 = 1 - e * e;
    const double beta = std::sqrt(beta2);
    const double cosi = std::cos(inclination_);
    const double sini = std::sin(inclination_);
    const double cosi2 = cosi * cosi;

    // The set's mean motion is Kozai's; the model wants Brouwer's, recovered by way of the
    // semi-major axis and the J2 term.
    const double ak = std::pow(XKE / kozaiMeanMotion, TWO_THIRDS);
    // Two passes: del from ak gives a corrected semi-major axis adel, del is then recomputed from
    // adel, and the Kozai motion is divided by 1 + del.
    const double d1 = 0.75 * J2 * (3 * cosi2 - 1) / (beta * beta2);
    double del = d1 / (ak * ak);
    const double adel = ak * (1 - del * del - del * (1.0 / 3.0 + 134 * del * del / 81));
    del = d1 / (adel * adel);
    meanMotion_ = kozaiMeanMotion / (1 + del);
    // The period in minutes is 2π/n, so the 225-minute limit refuses any mean motion below 1440 /
    // 225 = 6.4 rev/day.
    if (TWO_PI / meanMotion_ >= DEEP_SPACE_MINUTES) {
        initFault_ = Sgp4Fault::DeepSpace;
        return;
    }
    const double n = meanMotion_;
    // The semi-major axis in Earth radii follows from the mean motion in the model's units; po is
    // the semi-latus rectum a(1 − e²).
    const double ao = std::pow(XKE / n, TWO_THIRDS);  // Earth radii
    const double po = ao * beta2;
    const double con42 = 1 - 5 * cosi2;
    con41_ = -con42 - cosi2 - cosi2;
    x1mth2_ = 1 - cosi2;
    x7thm1_ = 7 * cosi2 - 1;

    // The atmosphere's density: its parameter s and (q0 - s)^4 follow the perigee down
    // below 156 km.
    const double perigee = ao * (1 - e);
    // The perigee height above the Earth's radius: a perigee radius of 1.03 Earth radii gives 0.03
    // × 6378.135 ≈ 191 km, which sets simplified_.
    const double perigeeKm = (perigee - 1) * EARTH_RADIUS;
    // Below 220 km Propagate skips the higher-order drag terms: d2_–d4_, t3cof_–t5cof_ and the
    // omgcof_/xmcof_ corrections.
    simplified_ = perigeeKm < 220;
    double sKm = 78;
    // Above 156 km, sKm stays at 78. From 98 to 156 km it is the perigee minus 78, so a 120 km
    // perigee gives 42. Below 98 km it is 20. qoms24 then uses 120 − sKm.
    if (perigeeKm < 156)
        sKm = perigeeKm < 98 ? 20 : perigeeKm - 78;
    const double s = sKm / EARTH_RADIUS + 1;
    const double qoms24 = std::pow((120 - sKm) / EARTH_RADIUS, 4);

    const double pinvsq = 1 / (po * po);
    // Here s is a radius from the centre in Earth radii, so ao − s is the distance from the
    // semi-major axis to the density parameter.
    const double tsi = 1 / (ao - s);
    eta_ = ao * e * tsi;
    const double etasq = eta_ * eta_;
    const double eeta = e * eta_;
    // The absolute value keeps the base of the 3.5 power below non-negative.
    const double psisq = std::fabs(1 - etasq);
    const double coef = qoms24 * std::pow(tsi, 4);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * n *
        (ao * (1 + 1.5 * etasq + eeta * (4 + etasq)) + 0.375 * J2 * tsi / psisq * con41_ * (8 + 3 * etasq * (8 + etasq)));
    cc1_ = bstar_ * cc2;
    // cc3 divides by e, so near-circular orbits with e at or below 1e-4 get zero instead.
    const double cc3 = e > 1.0e-4 ? -2 * coef * tsi * J3_OVER_J2 * n * sini / e : 0;
    cc4_ = 2 * n * coef1 * ao * beta2 *
        (eta_ * (2 + 0.5 * etasq) + e * (0.5 + 2 * etasq) -
         J2 * tsi / (ao * psisq) *
             (-3 * con41_ * (1 - 2 * eeta + etasq * (1.5 - 0.5 * eeta)) +
              0.75 * x1mth2_ * (2 * etasq - eeta * (1 + etasq)) * std::cos(2 * argumentOfPerigee_)));
    cc5_ = 2 * coef1 * ao * beta2 * (1 + 2.75 * (etasq + eeta) + eeta * etasq);

    // Secular rates from J2 and J4.
    const double cosi4 = cosi2 * cosi2;
    const double temp1 = 1.5 * J2 * pinvsq * n;
    const double temp2 = 0.5 * temp1 * J2 * pinvsq;
    const double temp3 = -0.46875 * J4 * pinvsq * pinvsq * n;
    meanAnomalyDot_ = n + 0.5 * temp1 * beta * con41_ + 0.0625 * temp2 * beta * (13 - 78 * cosi2 + 137 * cosi4);
    argumentOfPerigeeDot_ =
        -0.5 * temp1 * con42 + 0.0625 * temp2 * (7 - 114 * cosi2 + 395 * cosi4) + temp3 * (3 - 36 * cosi2 + 49 * cosi4);
    const double xhdot1 = -temp1 * cosi;
    raanDot_ = xhdot1 + (0.5 * temp2 * (4 - 19 * cosi2) + 2 * temp3 * (3 - 7 * cosi2)) * cosi;
    raanDrag_ = 3.5 * beta2 * xhdot1 * cc1_;
    omgcof_ = bstar_ * cc3 * std::cos(argumentOfPerigee_);
    // The same guard as cc3: eeta = e·eta is zero for a circular orbit.
    xmcof_ = e > 1.0e-4 ? -TWO_THIRDS * coef * bstar_ / eeta : 0;
    t2cof_ = 1.5 * cc1_;
    // 1 + cos i vanishes for a retrograde equatorial orbit: the model divides by 1.5e-12 there.
    const double onePlusCos = std::fabs(cosi + 1) > 1.5e-12 ? 1 + cosi : 1.5e-12;
    xlcof_ = -0.25 * J3_OVER_J2 * sini * (3 + 5 * cosi) / onePlusCos;
    aycof_ = -0.5 * J3_OVER_J2 * sini;
    // The epoch values of (1 + eta cos M)³ and sin M are stored so that Propagate's delm and cc5
    // terms are zero at t = 0.
    delmo_ = std::pow(1 + eta_ * std::cos(meanAnomaly_), 3);
    sinMeanAnomaly_ = std::sin(meanAnomaly_);

    // Only the full model uses these coefficients, and Propagate reads them only when simplified_
    // is false.
    if (!simplified_) {
        const double cc1sq = cc1_ * cc1_;
        d2_ = 4 * ao * tsi * cc1sq;
        const double temp = d2_ * tsi * cc1_ / 3;
        d3_ = (17 * ao + s) * temp;
        d4_ = 0.5 * temp * ao * tsi * (221 * ao + 31 * s) * cc1_;
        t3cof_ = d2_ + 2 * cc1sq;
        t4cof_ = 0.25 * (3 * d3_ + cc1_ * (12 * d2_ + 10 * cc1sq));
        t5cof_ = 0.2 * (3 * d4_ + 12 * cc1_ * d3_ + 6 * d2_ * d2_ + 15 * cc1sq * (2 * d2_ + cc1sq));
    }
}

Sgp4Fault Sgp4::InitFault() const
{
    return initFault_;
}

// t is in minutes from the set's epoch, which is what Orbit::TemeAt passes.
Sgp4State Sgp4::Propagate(double t) const
{
    if (initFault_ != Sgp4Fault::None)
        return {{}, initFault_};

    // Secular gravity and drag.
    const double xmdf = meanAnomaly_ + meanAnomalyDot_ * t;
    const double argpdf = argumentOfPerigee_ + argumentOfPerigeeDot_ * t;
    const double t2 = t * t;
    double raan = raan_ + raanDot_ * t + raanDrag_ * t2;
    double argp = argpdf;
    double m = xmdf;
    // At t = 0, tempa is 1 and tempe and templ are 0, so drag changes nothing at the epoch. Over
    // time, tempa shrinks the semi-major axis through its square, tempe lowers the eccentricity
    // and templ advances the mean anomaly.
    double tempa = 1 - cc1_ * t;
    double tempe = bstar_ * cc4_ * t;
    double templ = t2cof_ * t2;
    if (!simplified_) {
        const double delomg = omgcof_ * t;
        const double delm = xmcof_ * (std::pow(1 + eta_ * std::cos(xmdf), 3) - delmo_);
        m = xmdf + delomg + delm;
        argp = argpdf - (delomg + delm);
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
        tempe = tempe + bstar_ * cc5_ * (std::sin(m) - sinMeanAnomaly_);
        templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
    }
    // The semi-major axis after drag, and n, its mean motion in rad/min, which the short-period
    // rate terms use below.
    const double a = std::pow(XKE / meanMotion_, TWO_THIRDS) * tempa * tempa;
    const double n = XKE / std::pow(a, 1.5);
    double e = eccentricity_ - tempe;
    // Drag can push e out of range. A value down to −0.001 is tolerated and then raised to 1e-6 on
    // the next line.
    if (e >= 1 || e < -0.001)
        return {{}, Sgp4Fault::Eccentricity};
    e = std::max(e, 1.0e-6);
    m += meanMotion_ * templ;
    // The mean anomaly is rebuilt from the reduced mean longitude, so it stays consistent with
    // raan and argp after each is taken modulo 2π; fmod keeps the sign, so negative angles stay
    // negative.
    double meanLongitude = m + argp + raan;
    raan = std::fmod(raan, TWO_PI);
    argp = std::fmod(argp, TWO_PI);
    meanLongitude = std::fmod(meanLongitude, TWO_PI);
    m = std::fmod(meanLongitude - argp - raan, TWO_PI);

    // Long-period periodics from J3.
    const double axnl = e * std::cos(argp);
    // The reciprocal of the semi-latus rectum, which scales the J3 terms aycof_ and xlcof_.
    double temp = 1 / (a * (1 - e * e));
    const double aynl = e * std::sin(argp) + temp * aycof_;
    const double xl = m + argp + raan + temp * xlcof_ * axnl;

    // Kepler's equation for the eccentric longitude, in steps of at most 0.95 radians.
    const double u = std::fmod(xl - raan, TWO_PI);
    double eo1 = u;
    double step = 9999.9;
    double sineo1 = 0;
    double coseo1 = 0;
    // Newton's method from u itself: at most 10 rounds, stopping once a step falls below 1e-12
    // rad.
    for (int round = 1; std::fabs(step) >= 1.0e-12 && round <= 10; ++round) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        step = (u - aynl * coseo1 + axnl * sineo1 - eo1) / (1 - coseo1 * axnl - sineo1 * aynl);
        // The clamp stops a single step from jumping far where the denominator is small, as it can
        // be for eccentric orbits.
        step = std::clamp(step, -0.95, 0.95);
        eo1 += step;
    }

    // Short-period periodics from J2.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = a * (1 - el2);
    // pl turns negative once the J3-adjusted eccentricity vector's length squared, el2, exceeds 1.
    if (pl < 0)
        return {{}, Sgp4Fault::SemiLatusRectum};
    const double rl = a * (1 - ecose);
    const double rdotl = std::sqrt(a) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1 - el2);
    temp = esine / (1 + betal);
    const double sinu = a / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = a / rl * (coseo1 - axnl + aynl * temp);
    // atan2 gives the argument of latitude in its right quadrant from the two scaled components.
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1 - 2 * sinu * sinu;
    temp = 1 / pl;
    const double temp1 = 0.5 * J2 * temp;
    const double temp2 = temp1 * temp;
    const double cosi = std::cos(inclination_);
    const double sini = std::sin(inclination_);
    // The radius in Earth radii after the short-period J2 correction; the Decayed check below
    // compares it with 1.
    const double mrt = rl * (1 - 1.5 * temp2 * betal * con41_) + 0.5 * temp1 * x1mth2_ * cos2u;
    su = su - 0.25 * temp2 * x7thm1_ * sin2u;
    const double xnode = raan + 1.5 * temp2 * cosi * sin2u;
    const double xinc = inclination_ + 1.5 * temp2 * cosi * sini * cos2u;
    // The radial and transverse rates. Dividing n, in rad/min, by XKE puts it in the model's time
    // unit, the same unit that rdotl and rvdotl use.
    const double mvt = rdotl - n * temp1 * x1mth2_ * sin2u / XKE;
    const double rvdot = rvdotl + n * temp1 * (x1mth2_ * cos2u + 1.5 * con41_) / XKE;

    // The orbit's frame: towards the satellite, and along its motion.
    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sinInc = std::sin(xinc);
    const double cosInc = std::cos(xinc);
    const double xmx = -snod * cosInc;
    const double xmy = cnod * cosInc;
    // Unit vectors built from the corrected node, inclination and argument of latitude: toward
    // points radially out, and along lies in the orbit plane, perpendicular to it.
    const Vec3 toward{xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sinInc * sinsu};
    const Vec3 along{xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sinInc * cossu};
    // One Earth radius per model time unit is EARTH_RADIUS × XKE / 60 km/s, about 7.9 km/s.
    const double kmPerSecond = EARTH_RADIUS * XKE / 60;
    Sgp4State state;
    state.teme.position = (mrt * EARTH_RADIUS) * toward;
    state.teme.velocity = kmPerSecond * (mvt * toward + rvdot * along);
    // The state is still filled in when the radius is below one Earth radius; Orbit::TemeAt
    // discards it because the fault is set.
    if (mrt < 1)
        state.fault = Sgp4Fault::Decayed;
    return state;
}
