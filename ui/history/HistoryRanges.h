#pragma once

#include <span>

#include <QtGlobal>

// The ranges the history window offers.
enum class HistoryRange { LastPass, Day, Week, Month, All, Between };

// Receptions further apart than this belong to different passes.
constexpr qint64 RECEPTION_GAP_MS = 30 * 60 * 1000;

struct TimeSpan {
    qint64 fromMs = 0;
    qint64 toMs = 0;
};

// The span a choice shows, given now and the records' instants (in order): the last 24 hours,
// 7 or 30 days up to now; everything from the first record to the last; the last pass, the
// newest receptions without a gap of RECEPTION_GAP_MS, running to now while it may still go
// on; the records with a twentieth of their span on either side, at least half a minute;
// `between` as it is. Without records, the last 24 hours stand for the last pass and for
// everything.
TimeSpan SpanOfRange(HistoryRange range, qint64 nowMs, std::span<const qint64> times, TimeSpan between);

// Whether the span of a choice ends at now, so that live receptions come into it.
bool RangeFollowsNow(HistoryRange range);
