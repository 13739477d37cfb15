#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QRectF>

#include "limits/FieldLimits.h"

class QPainter;

// A span of a field's values beyond a limit: from `low` to `high` (either end open), the
// severity of the limit, and where the limit itself stands (none for a word's span).
struct LimitBand {
    std::optional<double> low;
    std::optional<double> high;
    Severity severity = Severity::Yellow;
    std::optional<double> limit;
};

// The spans a field's limits mark, for a chart of its values: below red_low red, between
// red_low and yellow_low yellow, likewise above the high limits; for a field shown as
// words, each red or yellow word's value give or take a half. None while the limits are
// disabled.
std::vector<LimitBand> LimitBands(int field, const FieldLimits& limits);

// Light bands over the plot where values are beyond a limit, and a dashed line at each
// limit; `y` gives a value's height on the plot. What lies outside the plot is left out.
void DrawLimitBands(QPainter& painter, const QRectF& plot, const std::function<qreal(double value)>& y,
                    const std::vector<LimitBand>& bands);
