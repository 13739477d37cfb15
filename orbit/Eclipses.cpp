/*
 * Finds the satellite's umbra intervals by sampling the shadow every ECLIPSE_STEP_MS and bisecting
 * each change found between two samples. inShadow propagates the TEME state and tests it against
 * the Sun's position. boundary narrows one change to within ECLIPSE_BOUNDARY_MS. EclipsesBetween
 * walks the steps, opening an eclipse where the shadow begins and closing it where the shadow
 * ends.
 */
#include "orbit/Eclipses.h"

#include <algorithm>

#include "orbit/Sunlight.h"

namespace {

bool inShadow(const Orbit& orbit, double utcMs)
{
    const std::optional<StateVector> teme = orbit.TemeAt(utcMs);
    return teme && !IsSunlit(teme->position, SunAt(utcMs).positionKm);
}

// Where the shadow changes between `beforeMs` (in shadow or not as `shadowBefore` says) and
// `afterMs` (the other way): the later side's first instant, to within ECLIPSE_BOUNDARY_MS.
double boundary(const Orbit& orbit, double beforeMs, double afterMs, bool shadowBefore)
{
    while (afterMs - beforeMs > ECLIPSE_BOUNDARY_MS) {
        const double middle = (beforeMs + afterMs) / 2;
        (inShadow(orbit, middle) == shadowBefore ? beforeMs : afterMs) = middle;
    }
    return afterMs;
}

} // namespace

std::vector<Eclipse> EclipsesBetween(const Orbit& orbit, double fromMs, double toMs)
{
    std::vector<Eclipse> eclipses;
    if (!(toMs > fromMs))
        return eclipses;
    bool shadow = inShadow(orbit, fromMs);
    double startMs = fromMs;
    for (double beforeMs = fromMs; beforeMs < toMs;) {
        const double afterMs = std::min(beforeMs + ECLIPSE_STEP_MS, toMs);
        if (const bool now = inShadow(orbit, afterMs); now != shadow) {
            // From a 30000 ms step, five halvings (15000, 7500, 3750, 1875, 937.5 ms) bring the
            // interval under ECLIPSE_BOUNDARY_MS.
            const double changeMs = boundary(orbit, beforeMs, afterMs, shadow);
            if (shadow)
                eclipses.push_back({startMs, changeMs});
            startMs = changeMs;
            shadow = now;
        }
        beforeMs = afterMs;
    }
    if (shadow && toMs > startMs)
        eclipses.push_back({startMs, toMs});
    return eclipses;
}
