#pragma once

#include <optional>

#include "orbit/Passes.h"
#include "ui/history/HistoryRanges.h"

// How far back the last pass is looked for: a low orbit passes over any station it can reach
// several times in that.
constexpr qint64 LAST_PASS_SEARCH_MS = 2 * 24 * 3600 * 1000LL;

// The last pass over `station` to begin before now, as the orbit has it, from its AOS to its
// LOS with a twentieth of its length on either side; one under way runs to now. None without
// a pass in LAST_PASS_SEARCH_MS.
std::optional<TimeSpan> SpanOfLastPass(const Orbit& orbit, const Geodetic& station, double minElevationDeg, qint64 nowMs);
