#pragma once

#include <span>
#include <vector>

#include <QtGlobal>

#include "orbit/Eclipses.h"

// A run of pixel columns equally shaded: the share of their time the satellite spends in
// eclipse, in steps of 1/SHADE_STEPS. Zoomed in, an eclipse is a band of full shade; over a
// year, where each column holds hours, the shade follows how long the eclipses last.
struct ShadeRun {
    static constexpr int SHADE_STEPS = 8;
    int fromColumn = 0;
    int toColumn = 0;  // inclusive
    int shade = SHADE_STEPS;

    bool operator==(const ShadeRun&) const = default;
};

// The runs over the columns 0..columns-1 of a view [fromMs, toMs), from eclipses in order;
// columns without shadow are in none.
std::vector<ShadeRun> EclipseShadeInColumns(std::span<const Eclipse> eclipses, qint64 fromMs, qint64 toMs, int columns);
