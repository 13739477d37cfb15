#pragma once

#include <optional>
#include <vector>

#include "orbit/Orbit.h"

// A time the satellite stands at or above a station's minimum elevation. Instants are ms
// since 1970 UTC: AOS and LOS within a millisecond, the TCA within 0.1 s.
struct Pass {
    double aosMs = 0;  // acquisition of signal: it rises to the minimum elevation
    double tcaMs = 0;  // time of closest approach: its greatest elevation
    double losMs = 0;  // loss of signal: it sinks below the minimum again
    double maxElevationDeg = 0;
    double aosAzimuthDeg = 0;
    double losAzimuthDeg = 0;
    bool underWayAtStart = false;  // it was up when the search began, which stands as its AOS
    bool goingOnAtEnd = false;     // it was still up when the search ended, which stands as its LOS
};

// The passes over `station` from `fromMs` to `toMs`, in order. An instant without a usable
// element set, or where SGP4 faults, counts as the satellite being down.
std::vector<Pass> PassesOver(const Orbit& orbit, const Geodetic& station, double fromMs, double toMs,
                             double minElevationDeg = 0);

constexpr double NEXT_PASS_WITHIN_MS = 7 * 86400000.0;

// The first pass to begin after `afterMs` (one under way then is not it), if it begins
// within `withinMs`; it is followed to its LOS however late that is.
std::optional<Pass> NextPass(const Orbit& orbit, const Geodetic& station, double afterMs, double minElevationDeg = 0,
                             double withinMs = NEXT_PASS_WITHIN_MS);
