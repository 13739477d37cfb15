/*
 * Turns the latest pass PassesOver finds in the two days before now into a time span for the
 * chart.
 */
#include "ui/history/LastPassSpan.h"

#include <cmath>

std::optional<TimeSpan> SpanOfLastPass(const Orbit& orbit, const Geodetic& station, double minElevationDeg, qint64 nowMs)
{
    const std::vector<Pass> passes = PassesOver(orbit, station, static_cast<double>(nowMs - LAST_PASS_SEARCH_MS),
                                                static_cast<double>(nowMs), minElevationDeg);
    if (passes.empty())
        return std::nullopt;
    const Pass& last = passes.back();
    const auto aos = static_cast<qint64>(std::floor(last.aosMs));
    const auto los = static_cast<qint64>(std::ceil(last.losMs));
    // Floor and ceil round the pass out to whole milliseconds; a 600000 ms pass gets 30000 ms
    // margins.
    const qint64 margin = (los - aos) / 20;
    return TimeSpan{aos - margin, last.goingOnAtEnd ? nowMs : los + margin};
}
