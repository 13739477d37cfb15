/*
 * Shades pixel columns by how much of each one the eclipses cover, measured in fractional columns
 * and rounded to SHADE_STEPS levels. Neighbouring columns of equal shade merge into runs.
 */
#include "ui/history/EclipseColumns.h"

#include <algorithm>
#include <cmath>

std::vector<ShadeRun> EclipseShadeInColumns(std::span<const Eclipse> eclipses, qint64 fromMs, qint64 toMs, int columns)
{
    std::vector<ShadeRun> runs;
    if (columns <= 0 || toMs <= fromMs)
        return runs;
    const double from = static_cast<double>(fromMs);
    const double to = static_cast<double>(toMs);
    const double perColumn = (to - from) / columns;
    std::vector<double> shadow(static_cast<std::size_t>(columns));
    // The first eclipse ending after fromMs, with the eclipses taken to be in time order; the loop
    // stops at the first eclipse starting at or after toMs.
    auto eclipse = std::upper_bound(eclipses.begin(), eclipses.end(), from, [](double ms, const Eclipse& e) { return ms < e.endMs; });
    for (; eclipse != eclipses.end() && eclipse->startMs < to; ++eclipse) {
        // For example, 10 columns over 0..1000 ms and an eclipse at 150..320 give x0 1.5 and x1
        // 3.2. Column 1 then gets 0.5, column 2 gets 1 and column 3 gets 0.2.
        const double x0 = (std::max(eclipse->startMs, from) - from) / perColumn;
        const double x1 = (std::min(eclipse->endMs, to) - from) / perColumn;
        const int last = std::min(static_cast<int>(std::ceil(x1)), columns) - 1;
        for (int c = static_cast<int>(x0); c <= last; ++c)
            shadow[static_cast<std::size_t>(c)] += std::min(x1, c + 1.0) - std::max(x0, static_cast<double>(c));
    }
    for (int c = 0; c < columns; ++c) {
        // Overlapping eclipses can add up to more than one column; the clamp keeps shade within
        // 0..SHADE_STEPS.
        const int shade = std::clamp(static_cast<int>(std::lround(shadow[static_cast<std::size_t>(c)] * ShadeRun::SHADE_STEPS)), 0,
                                     ShadeRun::SHADE_STEPS);
        if (shade == 0)
            continue;
        if (!runs.empty() && runs.back().toColumn == c - 1 && runs.back().shade == shade)
            runs.back().toColumn = c;
        else
            runs.push_back({c, c, shade});
    }
    return runs;
}
