#pragma once

#include <QtGlobal>

// A label and a tick every D rows above 100 rows, D = rows / 50 rounded half to even
// (101 -> 2, 125 -> 2, 175 -> 4, 1000 -> 20); 0 means automatic (up to 100 rows).
int CategoryLabelStep(int rows);

// A value axis that ends on round numbers with about five ticks.
struct NiceScale {
    qreal low;
    qreal high;
    int ticks;
};

NiceScale NiceScaleFor(qreal low, qreal high);
