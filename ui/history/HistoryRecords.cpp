/*
 * Keeps the archive's frames in blocks of BLOCK frames, each block its own allocation, beside a
 * vector of their instants in ascending ms UTC; frame n sits at slot n % BLOCK of block n / BLOCK.
 * Add appends to both, and ReplaceFrom cuts at an instant and appends a re-read tail. Values keeps
 * one column of numbers per field and rebuilds it whole once its length no longer matches the
 * count. Nearest and ReplaceFrom binary-search the instants, so Add must be given them in order.
 */
#include "ui/history/HistoryRecords.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

// In huge pages where the system gives them on request: each 4 KB page of a block would
// otherwise cost a fault when first written, most of the time a million frames take.
HistoryRecords::BlockMemory HistoryRecords::newBlock()
{
    constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    // Rounded up to whole 2 MiB, as aligned_alloc wants a multiple of the alignment: a 5 MiB block
    // would take 6 MiB.
    constexpr std::size_t BYTES = (sizeof(Block) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* memory = std::aligned_alloc(HUGE_PAGE, BYTES);
    if (!memory)
        throw std::bad_alloc();
    madvise(memory, BYTES, MADV_HUGEPAGE);
    return BlockMemory(::new (memory) Block);
}

void HistoryRecords::FreeBlock::operator()(Block* block) const
{
    std::free(block);
}

void HistoryRecords::Add(const BeaconFrame& frame, qint64 utcMs)
{
    const std::size_t n = utcMs_.size();
    // The first frame of each run of BLOCK opens a block: n = 65,536 starts the second block at
    // slot 0.
    if (n % BLOCK == 0)
        blocks_.push_back(newBlock());
    (*blocks_.back())[n % BLOCK] = frame;
    utcMs_.push_back(utcMs);
}

void HistoryRecords::ReplaceFrom(qint64 fromMs, HistoryRecords&& tail)
{
    const auto kept = static_cast<std::size_t>(std::lower_bound(utcMs_.begin(), utcMs_.end(), fromMs) - utcMs_.begin());
    if (kept == 0) {
        utcMs_ = std::move(tail.utcMs_);
        blocks_ = std::move(tail.blocks_);
    } else {
        utcMs_.resize(kept);
        // Blocks past the kept records are freed; with kept = 70,000 two stay, and Add goes on at
        // slot 4,464 of the second.
        blocks_.resize((kept + BLOCK - 1) / BLOCK);
        for (std::size_t n = 0; n < tail.Count(); ++n)
            Add(tail.frame(n), tail.utcMs_[n]);
    }
    for (std::vector<double>& values : values_)
        values.clear();
}

std::span<const double> HistoryRecords::Values(int field) const
{
    std::vector<double>& values = values_.at(static_cast<std::size_t>(field));
    // Add leaves the columns alone, so a store that has grown rebuilds a column whole on its next
    // read.
    if (values.size() == utcMs_.size())
        return values;
    // A field's number depends on its one byte: 256 numbers, looked up per frame.
    const std::size_t byte = static_cast<std::size_t>(BeaconFormat::FIELDS[static_cast<std::size_t>(field)].byte - 1);
    std::array<double, 256> numbers{};
    TelemetryRecord probe;
    for (int b = 0; b < 256; ++b) {
        probe.frame[byte] = static_cast<std::uint8_t>(b);
        numbers[static_cast<std::size_t>(b)] = FieldValue(field, probe);
    }
    values.resize(utcMs_.size());
    for (std::size_t n = 0; n < values.size(); ++n)
        values[n] = numbers[frame(n)[byte]];
    return values;
}

TelemetryRecord HistoryRecords::Record(std::size_t n) const
{
    const qint64 utcMs = utcMs_.at(n);
    TelemetryRecord record;
    record.frame = frame(n);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    record.reception = Reception(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz 'UTC'")), utcMs);
    return record;
}

std::optional<std::size_t> HistoryRecords::Nearest(qint64 utcMs, qint64 fromMs, qint64 toMs) const
{
    const auto begin = std::lower_bound(utcMs_.begin(), utcMs_.end(), fromMs);
    const auto end = std::lower_bound(begin, utcMs_.end(), toMs);
    if (begin == end)
        return std::nullopt;
    auto after = std::lower_bound(begin, end, utcMs);
    // Ties, and an instant past the last record, go to the earlier record: with records at 1,000
    // and 3,000, asking for 2,000 gives 1,000.
    if (after == end || (after != begin && utcMs - *(after - 1) <= *after - utcMs))
        --after;
    return static_cast<std::size_t>(after - utcMs_.begin());
}
