#include "ui/history/HistoryRecords.h"

#include <algorithm>

void HistoryRecords::Add(const BeaconFrame& frame, qint64 utcMs)
{
    utcMs_.push_back(utcMs);
    for (std::size_t b = 0; b < frame.size(); ++b)
        bytes_[b].push_back(frame[b]);
}

void HistoryRecords::ReplaceFrom(qint64 fromMs, const HistoryRecords& tail)
{
    const auto kept = std::lower_bound(utcMs_.begin(), utcMs_.end(), fromMs) - utcMs_.begin();
    utcMs_.resize(static_cast<std::size_t>(kept));
    utcMs_.insert(utcMs_.end(), tail.utcMs_.begin(), tail.utcMs_.end());
    for (std::size_t b = 0; b < bytes_.size(); ++b) {
        bytes_[b].resize(static_cast<std::size_t>(kept));
        bytes_[b].insert(bytes_[b].end(), tail.bytes_[b].begin(), tail.bytes_[b].end());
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
    const std::vector<std::uint8_t>& column = bytes_[byte];
    values.resize(column.size());
    std::transform(column.begin(), column.end(), values.begin(), [&](std::uint8_t b) { return numbers[b]; });
    return values;
}

TelemetryRecord HistoryRecords::Record(std::size_t n) const
{
    TelemetryRecord record;
    for (std::size_t b = 0; b < bytes_.size(); ++b)
        record.frame[b] = bytes_[b].at(n);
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
