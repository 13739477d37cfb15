/*
 * Turns a Judgements into per-field lists of alarm intervals and one list of event instants, each
 * sorted by time. Queries over them use binary search. Set rebuilds everything; Of, Next, Previous
 * and HasAlarms only read. SpansInColumns maps one field's sorted list onto pixel columns.
 */
#include "ui/history/AlarmTimeline.h"

#include <algorithm>
#include <cmath>

namespace {

// Orders spans by start alone; it is used both for sorting and for the searches.
bool byStart(const AlarmSpan& a, const AlarmSpan& b)
{
    return a.fromMs < b.fromMs;
}

} // namespace

void AlarmTimeline::Set(const Judgements& judged)
{
    for (std::vector<AlarmSpan>& spans : spans_)
        spans.clear();
    events_.clear();
    for (const AlarmRow& alarm : judged.alarms) {
        // Alarms without a start, or with a field outside 0..FIELD_COUNT-1, are dropped. An alarm
        // without an end runs to STANDING.
        if (alarm.startMs && alarm.field >= 0 && alarm.field < FIELD_COUNT)
            spans_[static_cast<std::size_t>(alarm.field)].push_back({*alarm.startMs, alarm.endMs.value_or(AlarmSpan::STANDING), alarm.severity, alarm.field});
    }
    for (std::vector<AlarmSpan>& spans : spans_)
        std::sort(spans.begin(), spans.end(), byStart);
    for (const TelemetryEvent& event : judged.events) {
        // Events without a receive time cannot be placed on the axis and are skipped.
        if (event.at.rxMs)
            events_.push_back({*event.at.rxMs, event.kind});
    }
    std::sort(events_.begin(), events_.end(), [](const EventMark& a, const EventMark& b) { return a.atMs < b.atMs; });
}

const std::vector<AlarmSpan>& AlarmTimeline::Of(int field) const
{
    return field >= 0 && field < FIELD_COUNT ? spans_[static_cast<std::size_t>(field)] : none_;
}

std::optional<AlarmSpan> AlarmTimeline::Next(const QList<int>& fields, qint64 afterMs) const
{
    std::optional<AlarmSpan> next;
    for (const int field : fields) {
        const std::vector<AlarmSpan>& spans = Of(field);
        // upper_bound finds the first span starting strictly after afterMs. Across fields the
        // earliest start wins, and on equal starts the field listed first wins.
        const auto found = std::upper_bound(spans.begin(), spans.end(), AlarmSpan{afterMs}, byStart);
        if (found != spans.end() && (!next || found->fromMs < next->fromMs))
            next = *found;
    }
    return next;
}

std::optional<AlarmSpan> AlarmTimeline::Previous(const QList<int>& fields, qint64 beforeMs) const
{
    std::optional<AlarmSpan> previous;
    for (const int field : fields) {
        const std::vector<AlarmSpan>& spans = Of(field);
        // lower_bound gives the first start at or after beforeMs, so the span before it is the
        // last to start strictly before. Across fields the latest of these wins.
        const auto found = std::lower_bound(spans.begin(), spans.end(), AlarmSpan{beforeMs}, byStart);
        if (found != spans.begin() && (!previous || std::prev(found)->fromMs > previous->fromMs))
            previous = *std::prev(found);
    }
    return previous;
}

bool AlarmTimeline::HasAlarms(const QList<int>& fields) const
{
    return std::any_of(fields.begin(), fields.end(), [this](int field) { return !Of(field).empty(); });
}

std::vector<ColumnSpan> SpansInColumns(std::span<const AlarmSpan> spans, qint64 fromMs, qint64 toMs, int width, qint64 lastMs)
{
    std::vector<ColumnSpan> columns;
    if (width <= 0 || toMs <= fromMs)
        return columns;
    // For example, a view of 1000 ms on 100 columns gives 10 ms a column. An instant at fromMs+25
    // lies in column 2, and instants outside the view clamp to column 0 or width-1.
    const double msPerColumn = static_cast<double>(toMs - fromMs) / width;
    const auto columnOf = [&](qint64 ms) {
        return static_cast<int>(std::clamp(std::floor(static_cast<double>(ms - fromMs) / msPerColumn), 0.0, width - 1.0));
    };
    // A field's alarms follow one another: the first to end within the view is the first to draw.
    const auto first = std::partition_point(spans.begin(), spans.end(),
                                            [&](const AlarmSpan& span) { return std::min(span.toMs, lastMs) < fromMs; });
    // The loop stops at the first span starting at or after toMs, which the sort by start allows.
    for (auto span = first; span != spans.end() && span->fromMs < toMs; ++span) {
        const qint64 end = std::min(span->toMs, lastMs);
        // A span whose end, cut at lastMs, falls before the view or before its own start draws
        // nothing.
        if (end < fromMs || end < span->fromMs)
            continue;
        const ColumnSpan column{columnOf(span->fromMs), columnOf(end), span->severity};
        // Spans in the same or an adjacent column join into one run. For example, runs 3..5 and
        // 6..8 become 3..8 with the worse of the two severities.
        if (!columns.empty() && column.fromColumn <= columns.back().toColumn + 1) {
            ColumnSpan& last = columns.back();
            last.toColumn = std::max(last.toColumn, column.toColumn);
            last.severity = std::max(last.severity, column.severity);
        } else {
            columns.push_back(column);
        }
    }
    return columns;
}
