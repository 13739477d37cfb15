#pragma once

#include <vector>

#include "orbit/Orbit.h"

// A time the satellite spends in the Earth's umbra, [startMs, endMs) in ms since 1970 UTC.
struct Eclipse {
    double startMs = 0;
    double endMs = 0;
};

// The sunlight is sampled this often; an eclipse shorter than a step may go unseen, which in
// low Earth orbit happens only in the few orbits where eclipses begin or end for the season.
constexpr double ECLIPSE_STEP_MS = 30000;
// Each boundary is found to within this.
constexpr double ECLIPSE_BOUNDARY_MS = 1000;

// The eclipses between `fromMs` and `toMs`, in order; one under way at either end is cut there.
// An instant without a usable element set, or where SGP4 faults, counts as sunlit.
std::vector<Eclipse> EclipsesBetween(const Orbit& orbit, double fromMs, double toMs);
