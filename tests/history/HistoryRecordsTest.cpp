#include <gtest/gtest.h>

#include <algorithm>

#include "ui/history/HistoryRecords.h"

namespace {

constexpr qint64 STEP_MS = 10;

// Record n of a reading: its frame's bytes tell n and which reading it came from.
BeaconFrame frameOf(std::size_t n, int reading)
{
    BeaconFrame frame;
    for (std::size_t b = 0; b < frame.size(); ++b)
        frame[b] = static_cast<std::uint8_t>(n * 7 + b + static_cast<std::size_t>(reading) * 101);
    return frame;
}

HistoryRecords readingOf(std::size_t first, std::size_t count, int reading)
{
    HistoryRecords records;
    for (std::size_t n = first; n < first + count; ++n)
        records.Add(frameOf(n, reading), static_cast<qint64>(n) * STEP_MS);
    return records;
}

// Frames are held in blocks of 65,536: the records read again from an instant on replace
// those from there, wherever the cut falls among the blocks, and every record keeps its
// frame, its instant and its numbers.
TEST(HistoryRecords, RecordsReadAgainReplaceThoseFromTheirFirstInstant)
{
    constexpr std::size_t COUNT = 150000;
    constexpr std::size_t BLOCK = 65536;
    const int field = 1;
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, BLOCK - 1, BLOCK, BLOCK + 1, 2 * BLOCK, COUNT - 1, COUNT}) {
        SCOPED_TRACE(cut);
        HistoryRecords records = readingOf(0, COUNT, 1);
        ASSERT_EQ(records.Values(field).size(), COUNT);
        // Read again from record `cut` on: other frames at the same instants, then five new ones.
        records.ReplaceFrom(static_cast<qint64>(cut) * STEP_MS, readingOf(cut, COUNT - cut + 5, 2));

        ASSERT_EQ(records.Count(), COUNT + 5);
        const std::span<const double> values = records.Values(field);
        ASSERT_EQ(values.size(), COUNT + 5);
        for (const std::size_t n : {std::size_t{0}, cut ? cut - 1 : 0, cut, BLOCK - 1, BLOCK, 2 * BLOCK + 3, COUNT + 4}) {
            if (n >= COUNT + 5)
                continue;
            const TelemetryRecord record = records.Record(n);
            EXPECT_EQ(record.frame, frameOf(n, n < cut ? 1 : 2)) << n;
            EXPECT_EQ(records.Times()[n], static_cast<qint64>(n) * STEP_MS) << n;
            EXPECT_EQ(values[n], FieldValue(field, record)) << n;
        }
        EXPECT_TRUE(std::is_sorted(records.Times().begin(), records.Times().end()));
    }
}

} // namespace
