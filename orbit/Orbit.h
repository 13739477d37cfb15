#pragma once

#include <optional>
#include <vector>

#include "orbit/EarthFrames.h"
#include "orbit/Sgp4.h"

// Where the satellite is at one instant, and how a station sees it.
struct OrbitPoint {
    Geodetic subSatellite;  // the point under it, and its height above WGS-84
    bool sunlit = false;
    double betaAngleDeg = 0;
    std::optional<LookAngles> look;  // from the station asked about; none without one
};

// The satellite's orbit as its element sets tell it: each instant is propagated from the set
// whose epoch lies nearest, since a set's accuracy falls off either side of its epoch.
class Orbit {
public:
    // Sets SGP4 refuses before any propagation are left out.
    explicit Orbit(const std::vector<TleSet>& sets);

    // The TEME state at `utcMs`; none without a usable set or where SGP4 faults.
    std::optional<StateVector> TemeAt(double utcMs) const;

    std::optional<OrbitPoint> PointAt(double utcMs, const std::optional<Geodetic>& station = std::nullopt) const;

    // The look angles alone, as pass searches want them many times over.
    std::optional<LookAngles> LookAt(const Geodetic& station, double utcMs) const;

private:
    struct Propagator {
        double epochMs = 0;
        Sgp4 model;
    };

    const Propagator* nearest(double utcMs) const;

    std::vector<Propagator> propagators_;  // by epoch
};
