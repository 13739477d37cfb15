#include "ui/history/HistoryRanges.h"

#include <algorithm>

namespace {

constexpr qint64 DAY_MS = 24LL * 3600 * 1000;

} // namespace

TimeSpan SpanOfRange(HistoryRange range, qint64 nowMs, std::span<const qint64> times, TimeSpan between)
{
    switch (range) {
    case HistoryRange::Between: return between;
    case HistoryRange::Week: return {nowMs - 7 * DAY_MS, nowMs};
    case HistoryRange::Month: return {nowMs - 30 * DAY_MS, nowMs};
    case HistoryRange::Day: break;
    case HistoryRange::All:
        if (!times.empty())
            return {times.front(), std::max(nowMs, times.back() + 1)};
        break;
    case HistoryRange::LastPass:
        if (times.empty())
            break;
        std::size_t first = times.size() - 1;
        while (first > 0 && times[first] - times[first - 1] <= RECEPTION_GAP_MS)
            --first;
        const qint64 margin = (times.back() - times[first]) / 20 + 1000;
        return {times[first] - margin, times.back() + margin};
    }
    return {nowMs - DAY_MS, nowMs};
}

bool RangeFollowsNow(HistoryRange range)
{
    return range != HistoryRange::Between;
}
