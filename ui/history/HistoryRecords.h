#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/TelemetryRecord.h"

// The archive's frames as the history window holds them: every frame at its first
// reception's instant (ms UTC), in order of time. A field's numbers are worked out from the
// frames when first asked for, so choosing another field reads nothing again.
class HistoryRecords {
public:
    void Add(const BeaconFrame& frame, qint64 utcMs);
    // The records from `fromMs` on replaced by `tail`, the archive read again from there.
    void ReplaceFrom(qint64 fromMs, HistoryRecords&& tail);

    std::size_t Count() const { return utcMs_.size(); }
    std::span<const qint64> Times() const { return utcMs_; }
    std::span<const double> Values(int field) const;
    // Record n with its reception time as "yyyy-MM-dd HH:mm:ss.zzz UTC".
    TelemetryRecord Record(std::size_t n) const;
    // The record whose instant is nearest `utcMs` within [fromMs, toMs); none without one.
    std::optional<std::size_t> Nearest(qint64 utcMs, qint64 fromMs, qint64 toMs) const;

private:
    // Frames are kept in blocks that never move, so that a million of them taken one by one
    // are written once and never copied as the store grows.
    static constexpr std::size_t BLOCK = std::size_t{1} << 16;
    using Block = std::array<BeaconFrame, BLOCK>;
    struct FreeBlock {
        void operator()(Block* block) const;
    };
    using BlockMemory = std::unique_ptr<Block, FreeBlock>;
    static BlockMemory newBlock();
    const BeaconFrame& frame(std::size_t n) const { return (*blocks_[n / BLOCK])[n % BLOCK]; }

    std::vector<qint64> utcMs_;
    std::vector<BlockMemory> blocks_;
    mutable std::array<std::vector<double>, FIELD_COUNT> values_;
};
