/*
 * Keeps a satellite's usable propagators sorted by epoch and answers each instant from the
 * propagator whose epoch is nearest to it. TemeAt is the common path: nearest picks the
 * propagator, Sgp4 propagates over the minutes since that epoch, and any fault yields none.
 * PointAt and LookAt turn that TEME state into Earth-fixed coordinates. PointAt also adds the
 * sub-satellite point, the sunlight and the beta angle.
 */
#include "orbit/Orbit.h"

#include <algorithm>

#include "orbit/Sunlight.h"

namespace {

constexpr double MS_PER_MINUTE = 60000;

} // namespace

Orbit::Orbit(const std::vector<TleSet>& sets)
{
    for (const TleSet& set : sets) {
        Propagator propagator{set.epochMs, Sgp4(set)};
        if (propagator.model.InitFault() == Sgp4Fault::None)
            propagators_.push_back(std::move(propagator));
    }
    // A stable sort keeps sets with equal epochs in their input order, and lower_bound in nearest
    // then lands on the first of them.
    std::stable_sort(propagators_.begin(), propagators_.end(),
                     [](const Propagator& a, const Propagator& b) { return a.epochMs < b.epochMs; });
}

const Orbit::Propagator* Orbit::nearest(double utcMs) const
{
    if (propagators_.empty())
        return nullptr;
    const auto later = std::lower_bound(propagators_.begin(), propagators_.end(), utcMs,
                                        [](const Propagator& p, double instant) { return p.epochMs < instant; });
    if (later == propagators_.begin())
        return &*later;
    // Example with epochs at 0 h and 10 h: at 5 h both distances are 5 h, so the later set wins;
    // at 4 h the earlier set is used. Past 10 h, later is end and the last set is used.
    const auto earlier = std::prev(later);
    // Halfway between two epochs the later set wins: it knows of more tracking.
    return later != propagators_.end() && later->epochMs - utcMs <= utcMs - earlier->epochMs ? &*later : &*earlier;
}

std::optional<StateVector> Orbit::TemeAt(double utcMs) const
{
    const Propagator* propagator = nearest(utcMs);
    if (!propagator)
        return std::nullopt;
    // Minutes since the set's epoch, negative for instants before it.
    const Sgp4State state = propagator->model.Propagate((utcMs - propagator->epochMs) / MS_PER_MINUTE);
    if (state.fault != Sgp4Fault::None)
        return std::nullopt;
    return state.teme;
}

std::optional<OrbitPoint> Orbit::PointAt(double utcMs, const std::optional<Geodetic>& station) const
{
    const std::optional<StateVector> teme = TemeAt(utcMs);
    if (!teme)
        return std::nullopt;
    const StateVector ecef = TemeToEcef(*teme, utcMs);
    const Vec3 sun = SunAt(utcMs).positionKm;
    OrbitPoint point{EcefToGeodetic(ecef.position), IsSunlit(teme->position, sun), BetaAngleDeg(*teme, sun), std::nullopt};
    if (station)
        point.look = LookFrom(*station, ecef);
    return point;
}

std::optional<LookAngles> Orbit::LookAt(const Geodetic& station, double utcMs) const
{
    const std::optional<StateVector> teme = TemeAt(utcMs);
    if (!teme)
        return std::nullopt;
    return LookFrom(station, TemeToEcef(*teme, utcMs));
}
