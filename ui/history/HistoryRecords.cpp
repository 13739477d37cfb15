#include "ui/history/HistoryRecords.h"

#include <algorithm>

void HistoryRecords::Add(const BeaconFrame& frame, qint64 utcMs)
{
    utcMs_.push_back(utcMs);
    frames_.push_back(frame);
}

void HistoryRecords::ReplaceFrom(qint64 fromMs, HistoryRecords&& tail)
{
    const auto kept = static_cast<std::size_t>(std::lower_bound(utcMs_.begin(), utcMs_.end(), fromMs) - utcMs_.begin());
    if (kept == 0) {
        utcMs_ = std::move(tail.utcMs_);
        frames_ = std::move(tail.frames_);
    } else {
        utcMs_.resize(kept);
        utcMs_.insert(utcMs_.end(), tail.utcMs_.begin(), tail.utcMs_.end());
        frames_.resize(kept);
        frames_.insert(frames_.end(), tail.frames_.begin(), tail.frames_.end());
    }
    for (std::vector<double>& values : values_)
        values.clear();
}

std::span<const double> HistoryRecords::Values(int field) const
{
    std::vector<double>& values = values_.at(static_cast<std::size_t>(field));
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
    values.resize(frames_.size());
    std::transform(frames_.begin(), frames_.end(), values.begin(), [&](const BeaconFrame& frame) { return numbers[frame[byte]]; });
    return values;
}

TelemetryRecord HistoryRecords::Record(std::size_t n) const
{
    TelemetryRecord record;
    record.frame = frames_.at(n);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs_.at(n), Qt::UTC);
    record.reception = Reception(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz 'UTC'")), utcMs_[n]);
    return record;
}

std::optional<std::size_t> HistoryRecords::Nearest(qint64 utcMs, qint64 fromMs, qint64 toMs) const
{
    const auto begin = std::lower_bound(utcMs_.begin(), utcMs_.end(), fromMs);
    const auto end = std::lower_bound(begin, utcMs_.end(), toMs);
    if (begin == end)
        return std::nullopt;
    auto after = std::lower_bound(begin, end, utcMs);
    if (after == end || (after != begin && utcMs - *(after - 1) <= *after - utcMs))
        --after;
    return static_cast<std::size_t>(after - utcMs_.begin());
}
