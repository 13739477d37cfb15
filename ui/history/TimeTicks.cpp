#include "ui/history/TimeTicks.h"

#include <array>

#include <QDateTime>

namespace {

constexpr qint64 SECOND = 1000;
constexpr qint64 MINUTE = 60 * SECOND;
constexpr qint64 HOUR = 60 * MINUTE;
constexpr qint64 DAY = 24 * HOUR;

// A step: a number of milliseconds, or of months where `months` is set.
struct Step {
    qint64 length;
    bool months;
    const char* format;
};

constexpr std::array STEPS{
    Step{SECOND, false, "HH:mm:ss"},     Step{2 * SECOND, false, "HH:mm:ss"}, Step{5 * SECOND, false, "HH:mm:ss"},
    Step{10 * SECOND, false, "HH:mm:ss"}, Step{15 * SECOND, false, "HH:mm:ss"}, Step{30 * SECOND, false, "HH:mm:ss"},
    Step{MINUTE, false, "HH:mm"},         Step{2 * MINUTE, false, "HH:mm"},     Step{5 * MINUTE, false, "HH:mm"},
    Step{10 * MINUTE, false, "HH:mm"},    Step{15 * MINUTE, false, "HH:mm"},    Step{30 * MINUTE, false, "HH:mm"},
    Step{HOUR, false, "HH:mm"},           Step{2 * HOUR, false, "HH:mm"},       Step{3 * HOUR, false, "HH:mm"},
    Step{6 * HOUR, false, "HH:mm"},       Step{12 * HOUR, false, "HH:mm"},      Step{DAY, false, "yyyy-MM-dd"},
    Step{2 * DAY, false, "yyyy-MM-dd"},   Step{7 * DAY, false, "yyyy-MM-dd"},   Step{14 * DAY, false, "yyyy-MM-dd"},
    Step{1, true, "yyyy-MM"},             Step{2, true, "yyyy-MM"},             Step{3, true, "yyyy-MM"},
    Step{6, true, "yyyy-MM"},             Step{12, true, "yyyy"},               Step{24, true, "yyyy"},
    Step{60, true, "yyyy"},               Step{120, true, "yyyy"},              Step{300, true, "yyyy"},
    Step{600, true, "yyyy"},              Step{1200, true, "yyyy"},             Step{2400, true, "yyyy"},
    Step{6000, true, "yyyy"},             Step{12000, true, "yyyy"},            Step{24000, true, "yyyy"},
    Step{60000, true, "yyyy"},            Step{120000, true, "yyyy"},
};

QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 floorTo(qint64 ms, qint64 step)
{
    const qint64 rest = ms % step;
    return rest < 0 ? ms - rest - step : ms - rest;
}

// The instants of a step's ticks within [fromMs, toMs]: multiples of its length since 1970
// (days begin at midnight UTC, weeks on Monday), or the first days of every n-th month.
std::vector<qint64> instants(const Step& step, qint64 fromMs, qint64 toMs)
{
    std::vector<qint64> found;
    if (!step.months) {
        const qint64 monday = step.length % (7 * DAY) == 0 ? 4 * DAY : 0;  // 1970-01-01 was a Thursday
        for (qint64 ms = floorTo(fromMs - monday, step.length) + monday; ms <= toMs; ms += step.length) {
            if (ms >= fromMs)
                found.push_back(ms);
        }
        return found;
    }
    const QDate start = utc(fromMs).date();
    const qint64 firstMonth = floorTo(start.year() * 12LL + start.month() - 1, step.length);
    for (qint64 month = firstMonth;; month += step.length) {
        const qint64 ms = QDateTime(QDate(static_cast<int>(month / 12), static_cast<int>(month % 12) + 1, 1), QTime(0, 0),
                                    Qt::UTC).toMSecsSinceEpoch();
        if (ms > toMs)
            break;
        if (ms >= fromMs)
            found.push_back(ms);
    }
    return found;
}

std::vector<TimeTick> ticksOf(const Step& step, qint64 fromMs, qint64 toMs)
{
    const QString format = QLatin1String(step.format);
    std::vector<TimeTick> ticks;
    QDate lastDate;
    for (const qint64 ms : instants(step, fromMs, toMs)) {
        const QDateTime at = utc(ms);
        TimeTick tick{ms, at.toString(format), {}};
        if (step.length < DAY && !step.months && at.date() != lastDate)
            tick.date = at.date().toString(Qt::ISODate);
        lastDate = at.date();
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

// Whether every k-th of the labels, each centred on its tick, stands `spacing` clear of the next.
bool fits(const std::vector<TimeTick>& ticks, std::size_t every, double pxPerMs,
          const std::function<double(const QString&)>& textWidth, double spacing)
{
    for (std::size_t n = every; n < ticks.size(); n += every) {
        const double apart = static_cast<double>(ticks[n].utcMs - ticks[n - every].utcMs) * pxPerMs;
        if (apart < (textWidth(ticks[n].label) + textWidth(ticks[n - every].label)) / 2 + spacing)
            return false;
    }
    return true;
}

} // namespace

std::vector<TimeTick> TimeTicks(qint64 fromMs, qint64 toMs, double widthPx,
                                const std::function<double(const QString&)>& textWidth, double spacing)
{
    if (toMs <= fromMs || widthPx <= 0)
        return {};
    const double pxPerMs = widthPx / static_cast<double>(toMs - fromMs);
    for (const Step& step : STEPS) {
        // A step whose ticks stand closer than a pixel, or than the shortest of its labels
        // is wide, cannot fit: its ticks are not even made.
        const double shortest = static_cast<double>(step.months ? 28 * DAY * step.length : step.length);
        if (shortest * pxPerMs < std::max(1.0, textWidth(utc(0).toString(QLatin1String(step.format)))))
            continue;
        std::vector<TimeTick> ticks = ticksOf(step, fromMs, toMs);
        if (fits(ticks, 1, pxPerMs, textWidth, spacing))
            return ticks;
    }
    // Beyond ten thousand years to the label: every k-th of the coarsest step's.
    std::vector<TimeTick> ticks = ticksOf(STEPS.back(), fromMs, toMs);
    std::size_t every = 1;
    while (!fits(ticks, every, pxPerMs, textWidth, spacing))
        ++every;
    std::vector<TimeTick> kept;
    for (std::size_t n = 0; n < ticks.size(); n += every)
        kept.push_back(ticks[n]);
    return kept;
}
