#include "ui/ChartScale.h"

#include <cmath>

namespace {

// Up to this many rows the category axis places its labels by itself.
constexpr int AUTOMATIC_ROWS = 100;
// Above that, about this many labels across the axis.
constexpr int LABELS_ACROSS = 50;

qreal niceNumber(qreal x, bool round)
{
    const qreal power = std::pow(10.0, std::floor(std::log10(x)));
    const qreal fraction = x / power;
    qreal nice = 10;
    if (round)
        nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    else
        nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

} // namespace

int CategoryLabelStep(int rows)
{
    if (rows <= AUTOMATIC_ROWS)
        return 0;
    const int whole = rows / LABELS_ACROSS;
    const int rest = rows % LABELS_ACROSS;
    const bool up = 2 * rest > LABELS_ACROSS || (2 * rest == LABELS_ACROSS && whole % 2 == 1);
    return up ? whole + 1 : whole;
}

// Worked out here rather than by QValueAxis::applyNiceNumbers, so that the axis range is
// set once per chart: every change of it lays the axis out again.
NiceScale NiceScaleFor(qreal low, qreal high)
{
    if (low == high) {
        low -= 1;
        high += 1;
    }
    const qreal step = niceNumber(niceNumber(high - low, false) / 4, true);
    const qreal niceLow = std::floor(low / step) * step;
    const qreal niceHigh = std::ceil(high / step) * step;
    return {niceLow, niceHigh, static_cast<int>(std::lround((niceHigh - niceLow) / step)) + 1};
}
