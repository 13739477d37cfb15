#include "ui/ChartScale.h"

#include <algorithm>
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

QList<int> TickRows(int first, int last, int tickStep)
{
    const int step = std::max(tickStep, 1);
    QList<int> rows;
    for (int row = (std::max(first, 0) + step - 1) / step * step; row <= last; row += step)
        rows.append(row);
    return rows;
}

QList<int> LabelledRows(int first, int last, int tickStep, qreal pxPerRow, qreal thickness)
{
    const QList<int> ticks = TickRows(first, last, tickStep);
    if (ticks.isEmpty())
        return {};
    const qreal tickGap = std::max(tickStep, 1) * pxPerRow;
    const qsizetype every = tickGap > 0 ? std::max<qsizetype>(1, static_cast<qsizetype>(std::ceil(thickness / tickGap - 1e-9)))
                                        : ticks.size();
    QList<int> rows;
    for (qsizetype i = 0; i < ticks.size(); i += every)
        rows.append(ticks[i]);
    if (rows.constLast() != last) {
        if ((last - rows.constLast()) * pxPerRow >= thickness)
            rows.append(last);
        else if (rows.size() > 1)
            rows.last() = last;
    }
    return rows;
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
