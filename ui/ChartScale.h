#pragma once

#include <QtGlobal>

#include <QList>

// A label and a tick every D rows above 100 rows, D = rows / 50 rounded half to even
// (101 -> 2, 125 -> 2, 175 -> 4, 1000 -> 20); 0 means automatic (up to 100 rows).
int CategoryLabelStep(int rows);

// The rows among first..last that get a tick: every `tickStep`-th row (every row for 0),
// counted from row 0.
QList<int> TickRows(int first, int last, int tickStep);

// The rows among first..last whose labels are drawn, each `thickness` pixels across where
// rows stand `pxPerRow` apart: every k-th tick's from the first, k the smallest that keeps
// them that far apart; and the last row's, where it stands that far from the label before
// it, or else in that label's place (never in the first's).
QList<int> LabelledRows(int first, int last, int tickStep, qreal pxPerRow, qreal thickness);

// A value axis that ends on round numbers with about five ticks.
struct NiceScale {
    qreal low;
    qreal high;
    int ticks;
};

NiceScale NiceScaleFor(qreal low, qreal high);
