/*
 * Tests ReduceToColumns, which thins time-stamped values to at most a minimum and a maximum per
 * pixel column of a view. Each ReducedPoint names its source record and whether a line joins it to
 * the point before. A table of cases pins the rules for single records, flat columns, records
 * outside the view, gaps and empty views. A second test checks a million noisy records against its
 * own column-by-column reckoning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ui/history/ColumnReduction.h"

namespace {

// Keeps only the record index and the join flag, so a case's expectation is a short list compared
// with ==.
struct Drawn {
    std::size_t record;
    bool joined;
    bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> drawn(const std::vector<ReducedPoint>& points)
{
    std::vector<Drawn> out;
    for (const ReducedPoint& point : points)
        out.push_back({point.record, point.joined});
    return out;
}

// One scenario: times and values side by side, the view from..to with its end excluded, the column
// count, the gap in ms and the expected points.
struct Case {
    const char* name;
    std::vector<qint64> times;
    std::vector<double> values;
    qint64 from;
    qint64 to;
    int columns;
    qint64 gap;
    std::vector<Drawn> expected;
};

TEST(ColumnReduction, DrawsTheExtremesOfEveryColumnAndBreaksLinesAtGaps)
{
    // In the second case all five records share one column. The maximum 9 is record 1 and the
    // minimum 1 is record 3, drawn in time order, and the first point is never joined. In the gap
    // cases, ten columns of 1 ms leave empty columns between the records at 1 and 9 ms. A gap of 5
    // ms breaks the line, since 8 ms separate them; 100 ms keeps it.
    const std::vector<Case> cases{
        {"one record a column is drawn as it is", {0, 10, 20}, {1, 2, 3}, 0, 30, 3, 100, {{0, false}, {1, true}, {2, true}}},
        {"a column's minimum and maximum in time order, the rest left out",
         {0, 1, 2, 3, 4}, {5, 9, 5, 1, 5}, 0, 10, 1, 100, {{1, false}, {3, true}}},
        {"a column of equal values draws one point", {0, 1, 2}, {4, 4, 4}, 0, 3, 1, 100, {{0, false}}},
        {"records outside the view are left out", {-5, 0, 5, 10}, {1, 2, 3, 4}, 0, 10, 2, 100, {{1, false}, {2, true}}},
        {"an empty column between records further apart than the gap breaks the line",
         {0, 1, 9}, {1, 2, 3}, 0, 10, 10, 5, {{0, false}, {1, true}, {2, false}}},
        {"an empty column between records closer than the gap keeps the line",
         {0, 1, 9}, {1, 2, 3}, 0, 10, 10, 100, {{0, false}, {1, true}, {2, true}}},
        {"records far apart in neighbouring columns stay joined: no empty column lies between",
         {0, 9}, {1, 2}, 0, 10, 2, 1, {{0, false}, {1, true}}},
        {"no columns, no points", {0, 1}, {1, 2}, 0, 10, 0, 100, {}},
        {"an empty view, no points", {0, 1}, {1, 2}, 5, 5, 10, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawn(ReduceToColumns(c.times, c.values, c.from, c.to, c.columns, c.gap)), c.expected);
    }
}

// A million records of noise with spikes: every column's minimum and maximum are drawn, and
// nothing else, whatever the column width.
TEST(ColumnReduction, KeepsEverySpikeOfAMillionRecords)
{
    constexpr std::size_t COUNT = 1000000;
    // A fixed seed keeps the records the same on every run.
    std::mt19937 random(21);
    std::uniform_real_distribution<double> noise(-1, 1);
    std::vector<qint64> times(COUNT);
    std::vector<double> values(COUNT);
    for (std::size_t n = 0; n < COUNT; ++n) {
        // Record n lies in [n s, n s + 1 s), so times rise strictly and the last stays below the
        // view's end of 10^9 ms.
        times[n] = static_cast<qint64>(n) * 1000 + static_cast<qint64>(random() % 1000);
        values[n] = noise(random);
    }
    const std::vector<std::size_t> spikes{17, 333333, 500000, 999999};
    // ±1000 lies far beyond the noise of ±1, so each spike is its column's extreme.
    for (std::size_t spike : spikes)
        values[spike] = spike % 2 ? 1000.0 : -1000.0;  // each in a column of its own

    // Seven columns hold about 143,000 records each; 2560 hold about 390.
    for (const int columns : {7, 1000, 2560}) {
        SCOPED_TRACE(columns);
        const qint64 from = 0;
        const qint64 to = static_cast<qint64>(COUNT) * 1000;
        // A gap of 1,000,000 ms far exceeds the spacing between records, which is under 2 s, so no
        // line is broken.
        const std::vector<ReducedPoint> points = ReduceToColumns(times, values, from, to, columns, 1000000);
        // At most two points per column.
        EXPECT_LE(points.size(), static_cast<std::size_t>(2 * columns));
        std::vector<std::size_t> got;
        for (const ReducedPoint& point : points)
            got.push_back(point.record);
        for (std::size_t spike : spikes)
            EXPECT_NE(std::find(got.begin(), got.end(), spike), got.end()) << "spike " << spike << " lost";
        // Worked out record by record: per column the first minimum and the first maximum.
        std::vector<std::size_t> expected;
        std::size_t n = 0;
        while (n < COUNT) {
            // A time's column is its offset scaled by the column count and truncated. With 7
            // columns, record 500000 at about 5e8 ms lands in column 3. The products stay below
            // 2.6e12, well within qint64.
            const qint64 column = (times[n] - from) * columns / (to - from);
            std::size_t low = n, high = n;
            for (; n < COUNT && (times[n] - from) * columns / (to - from) == column; ++n) {
                // Strict comparisons keep the first record of a tied extreme.
                low = values[n] < values[low] ? n : low;
                high = values[n] > values[high] ? n : high;
            }
            // The two extremes go in time order. A column whose minimum and maximum are the same
            // record yields one point.
            expected.push_back(std::min(low, high));
            if (low != high)
                expected.push_back(std::max(low, high));
        }
        EXPECT_EQ(got, expected);
    }
}

} // namespace
