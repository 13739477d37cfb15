#include "ui/history/HistoryRanges.h"

#include <algorithm>

namespace {

constexpr qint64 DAY_MS = 24LL * 3600 * 1000;
constexpr qint64 SHORTEST_MARGIN_MS = 30 * 1000;

// A twentieth of a span on either side, at least half a minute: a record alone stands in
// the middle of a minute.
qint64 marginOf(qint64 fromMs, qint64 toMs)
{
    return std::max((toMs - fromMs) / 20, SHORTEST_MARGIN_MS);
}

} // namespace

TimeSpan SpanOfRange(HistoryRange range, qint64 nowMs, std::span<const qint64> times, TimeSpan between)
{
    switch (range) {
    case HistoryRange::Between: return between;
    case HistoryRange::Week: return {nowMs - 7 * DAY_MS, nowMs};
    case HistoryRange::Month: return {nowMs - 30 * DAY_MS, nowMs};
    case HistoryRange::Day: break;
    case HistoryRange::All:
        if (times.empty())
            break;
        return {times.front() - marginOf(times.front(), times.back()), times.back() + marginOf(times.front(), times.back())};
    case HistoryRange::LastPass:
        if (times.empty())
            break;
        std::size_t first = times.size() - 1;
        while (first > 0 && times[first] - times[first - 1] <= RECEPTION_GAP_MS)
            --first;
        const qint64 margin = marginOf(times[first], times.back());
        // A pass that may still go on runs to now.
        const bool going = nowMs >= times.back() && nowMs - times.back() <= RECEPTION_GAP_MS;
        return {times[first] - margin, going ? std::max(nowMs, times.back() + margin) : times.back() + margin};
    }
    return {nowMs - DAY_MS, nowMs};
}

bool RangeFollowsNow(HistoryRange range)
{
    return range != HistoryRange::Between;
}
