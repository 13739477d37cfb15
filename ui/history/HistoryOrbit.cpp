#include "ui/history/HistoryOrbit.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Eclipses are worked out a day at a time, so that a job asked to stop ends within one.
constexpr double ECLIPSE_CHUNK_MS = 86400000;
// Values are handed over this many records at a time: a job stopped by new records (each
// second while the archive grows) loses at most this much work.
constexpr std::size_t VALUES_CHUNK = 20000;

// The eclipses over [fromMs, toMs), one cut at a chunk's end joined to its rest; none when stopped.
std::optional<std::vector<Eclipse>> eclipsesBetween(const Orbit& orbit, double fromMs, double toMs, const std::stop_token& stop)
{
    std::vector<Eclipse> eclipses;
    for (double start = fromMs; start < toMs; start += ECLIPSE_CHUNK_MS) {
        if (stop.stop_requested())
            return std::nullopt;
        for (const Eclipse& eclipse : EclipsesBetween(orbit, start, std::min(start + ECLIPSE_CHUNK_MS, toMs))) {
            if (!eclipses.empty() && eclipses.back().endMs == eclipse.startMs)
                eclipses.back().endMs = eclipse.endMs;
            else
                eclipses.push_back(eclipse);
        }
    }
    return eclipses;
}

} // namespace

HistoryOrbit::HistoryOrbit(QObject* parent) : QObject(parent), eclipseThread_(this), valuesThread_(this) {}

void HistoryOrbit::SetContext(const OrbitContext& context)
{
    context_ = context;
    eclipsesOf_.reset();
    eclipses_.clear();
    for (std::vector<double>& values : values_)
        values.clear();
    workOutEclipses();
    workOutValues();
}

// A range that follows now moves on with each read: a margin of a twentieth on either side
// spares working its eclipses out again each time.
void HistoryOrbit::SetRange(TimeSpan range)
{
    range_ = range;
    if (!eclipsesOf_ || range.fromMs < eclipsesOf_->fromMs || range.toMs > eclipsesOf_->toMs)
        workOutEclipses();
}

void HistoryOrbit::SetTimes(std::span<const qint64> times, qint64 fromMs)
{
    const auto kept = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), fromMs) - times.begin());
    times_.assign(times.begin(), times.end());
    for (std::vector<double>& values : values_)
        values.resize(std::min(values.size(), kept));
    workOutValues();
}

// A new job stops the one running: only the newest one's work arrives.
void HistoryOrbit::workOutEclipses()
{
    if (!context_.orbit) {
        eclipseThread_.RequestStop();
        eclipsesWorking_ = false;
        return;
    }
    const qint64 margin = (range_.toMs - range_.fromMs) / 20;
    const TimeSpan span{range_.fromMs - margin, range_.toMs + margin};
    eclipsesWorking_ = true;
    eclipseThread_.Start([this, orbit = context_.orbit, span](const std::stop_token& stop) {
        auto eclipses = std::make_shared<std::optional<std::vector<Eclipse>>>(
            eclipsesBetween(*orbit, static_cast<double>(span.fromMs), static_cast<double>(span.toMs), stop));
        if (!*eclipses)
            return;
        eclipseThread_.Tell(stop, [this, eclipses, span] {
            eclipses_ = std::move(**eclipses);
            eclipsesOf_ = span;
            eclipsesWorking_ = false;
            emit Ready();
        });
    });
}

void HistoryOrbit::workOutValues()
{
    const std::size_t done = values_[0].size();
    if (!context_.orbit || done == times_.size()) {
        valuesThread_.RequestStop();
        valuesWorking_ = false;
        return;
    }
    valuesWorking_ = true;
    auto times = std::make_shared<const std::vector<qint64>>(times_.begin() + static_cast<std::ptrdiff_t>(done), times_.end());
    valuesThread_.Start([this, context = context_, times](const std::stop_token& stop) {
        for (std::size_t first = 0; first < times->size(); first += VALUES_CHUNK) {
            auto chunk = std::make_shared<Values>();
            const std::size_t end = std::min(first + VALUES_CHUNK, times->size());
            for (std::size_t n = first; n < end; ++n) {
                if (stop.stop_requested())
                    return;
                const std::optional<OrbitPoint> point = context.orbit->PointAt(static_cast<double>((*times)[n]), context.ownStation);
                for (std::size_t field = 0; field < chunk->size(); ++field)
                    (*chunk)[field].push_back(point ? OrbitFieldValue(static_cast<OrbitField>(field), *point)
                                                    : std::numeric_limits<double>::quiet_NaN());
            }
            const bool last = end == times->size();
            valuesThread_.Tell(stop, [this, chunk, last] {
                for (std::size_t field = 0; field < values_.size(); ++field)
                    values_[field].insert(values_[field].end(), (*chunk)[field].begin(), (*chunk)[field].end());
                if (last) {
                    valuesWorking_ = false;
                    emit Ready();
                }
            });
        }
    });
}
