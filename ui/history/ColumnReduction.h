#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <QtGlobal>

// A point the chart draws: a record of the series, and whether a line reaches it from the
// point before (false where the line starts anew after a gap).
struct ReducedPoint {
    qint64 utcMs = 0;
    double value = 0;
    std::size_t record = 0;  // its index in the series
    bool joined = false;

    bool operator==(const ReducedPoint&) const = default;
};

// The points that draw a series (instants in order) over [fromMs, toMs) on `columns` pixel
// columns: per column the records of its minimum and of its maximum (the first of equal
// ones), in time order, one where both are the same record; so any number of records
// draws as at most two points a column and no spike is lost. A value that is NaN (not known)
// is passed over. A column without records between two points whose instants lie more than
// `gapMs` apart is a gap: no line crosses it.
std::vector<ReducedPoint> ReduceToColumns(std::span<const qint64> utcMs, std::span<const double> values, qint64 fromMs,
                                          qint64 toMs, int columns, qint64 gapMs);
