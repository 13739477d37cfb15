#pragma once

#include <array>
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
    std::vector<qint64> utcMs_;
    std::vector<BeaconFrame> frames_;
    mutable std::array<std::vector<double>, FIELD_COUNT> values_;
};
