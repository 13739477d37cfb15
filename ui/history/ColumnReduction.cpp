/*
 * Reduces a time-sorted series to at most two points per pixel column, the minimum and the
 * maximum. It walks the records once, from the first at or after fromMs up to the first at or
 * after toMs.
 */
#include "ui/history/ColumnReduction.h"

#include <algorithm>
#include <cmath>

std::vector<ReducedPoint> ReduceToColumns(std::span<const qint64> utcMs, std::span<const double> values, qint64 fromMs,
                                          qint64 toMs, int columns, qint64 gapMs)
{
    std::vector<ReducedPoint> points;
    if (columns <= 0 || toMs <= fromMs)
        return points;
    const auto first = static_cast<std::size_t>(std::lower_bound(utcMs.begin(), utcMs.end(), fromMs) - utcMs.begin());
    const auto end = static_cast<std::size_t>(std::lower_bound(utcMs.begin(), utcMs.end(), toMs) - utcMs.begin());
    // Spans of years on thousands of columns: the products stay far below 2^63. One division
    // per column, not per record: a record lies in column c while it comes before the next
    // column's first instant.
    const qint64 span = toMs - fromMs;
    // For example, with fromMs 0, toMs 1000 and 3 columns, 500 ms lies in column 500*3/1000 = 1.
    // columnEnd(1) is (2000+2)/3 = 667, the first instant of column 2, since 666*3/1000 is 1 and
    // 667*3/1000 is 2.
    const auto columnOf = [&](qint64 ms) { return (ms - fromMs) * columns / span; };
    const auto columnEnd = [&](qint64 column) { return fromMs + ((column + 1) * span + columns - 1) / columns; };
    qint64 lastColumn = -1;
    const auto add = [&](std::size_t record, qint64 column) {
        ReducedPoint point{utcMs[record], values[record], record, !points.empty()};
        // A point after a skipped column still joins the line when it lies within gapMs of the
        // point before; only a skipped column together with a long break starts the line anew.
        if (point.joined && column > lastColumn + 1 && point.utcMs - points.back().utcMs > gapMs)
            point.joined = false;
        points.push_back(point);
        lastColumn = column;
    };
    std::size_t n = first;
    while (n < end) {
        // NaN values are skipped and never start a column of their own.
        if (std::isnan(values[n])) {
            ++n;
            continue;
        }
        const qint64 column = columnOf(utcMs[n]);
        const qint64 before = columnEnd(column);
        std::size_t low = n;
        std::size_t high = n;
        // Inside a column a NaN compares false both ways, so it never becomes low or high.
        for (++n; n < end && utcMs[n] < before; ++n) {
            if (values[n] < values[low])
                low = n;
            if (values[n] > values[high])
                high = n;
        }
        // The earlier of min and max is added first to keep time order; the second is added only
        // when they are different records.
        add(std::min(low, high), column);
        if (low != high)
            add(std::max(low, high), column);
    }
    return points;
}
