#pragma once

#include <optional>

#include <QString>

#include "orbit/Passes.h"

// The passes over a station as seen at one instant: the one under way, if any, and the next
// to begin (within NEXT_PASS_WITHIN_MS).
struct PassOutlook {
    std::optional<Pass> now;
    std::optional<Pass> next;
};

// Tens of milliseconds: a week of the orbit is searched.
PassOutlook PassOutlookAt(const Orbit& orbit, const Geodetic& station, double minElevationDeg, double nowMs);

// "Next pass 14:05 UTC, max 63°, in 42 min" (or "in 3 h 12 min"), "Pass now, max 63°, until
// 14:17 UTC", or that none comes within a week: instants to the nearest minute, the highest
// elevation to the nearest degree.
QString PassOutlookText(const PassOutlook& outlook, double nowMs);
