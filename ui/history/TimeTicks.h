#pragma once

#include <functional>
#include <vector>

#include <QString>

// A tick of the UTC time axis: its instant, its label and, where the label leaves the date
// out (steps under a day), the date at the first tick and wherever the date changes.
struct TimeTick {
    qint64 utcMs = 0;
    QString label;
    QString date;

    bool operator==(const TimeTick&) const = default;
};

// The ticks within [fromMs, toMs] at the finest step of a calendar's (1 s, 2 s, 5 s ... 1 h,
// 3 h ... 1 day, 7 days, 1 month, 3 months, 1 year, 2, 5 ... 10,000 years) whose labels,
// each centred on its tick and as wide as `textWidth` measures it, stand `spacing` apart on
// `widthPx` pixels; beyond, every k-th of the coarsest. Labels fit the step: "HH:mm:ss"
// under a minute, "HH:mm" under a day, "yyyy-MM-dd", "yyyy-MM", "yyyy".
std::vector<TimeTick> TimeTicks(qint64 fromMs, qint64 toMs, double widthPx,
                                const std::function<double(const QString&)>& textWidth, double spacing);
