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
    Step{600, true, "yyyy"},              Step{1200, true, "yyyy"},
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

} // namespace

std::vector<TimeTick> TimeTicks(qint64 fromMs, qint64 toMs, double widthPx,
                                const std::function<double(const QString&)>& textWidth, double spacing)
{
    if (toMs <= fromMs || widthPx <= 0)
        return {};
    const double pxPerMs = widthPx / static_cast<double>(toMs - fromMs);
    for (const Step& step : STEPS) {
        const QString format = QLatin1String(step.format);
        const double room = textWidth(utc(0).toString(format)) + spacing;
        const double shortest = static_cast<double>(step.months ? 28 * DAY * step.length : step.length);
        if (shortest * pxPerMs < room && &step != &STEPS.back())
            continue;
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
    return {};
}
