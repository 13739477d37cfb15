#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QStringList>

class QPainter;

// Where rows (row r at x = r) and values land on the plot area, and back.
struct PlotMapping {
    QRectF plot;
    qreal rowMin = 0;
    qreal rowMax = 1;
    qreal valueMin = 0;
    qreal valueMax = 1;

    QPointF At(qreal row, qreal value) const;
    // The row position (fractions between rows) under a horizontal position.
    qreal RowAt(qreal x) const;
};

// One series' bars: its values by row, in its pen and brush.
struct BarsToDraw {
    const QList<qreal>* values;
    QPen pen;
    QColor brush;
};

// The bars of the rows first..last; the bars of a row stand side by side in the middle
// half of its width, as Qt Charts places them. Bars of zero are left out, as Qt Charts
// leaves them out.
void DrawBars(QPainter& painter, const PlotMapping& mapping, const QList<BarsToDraw>& series, int first, int last);

// Ticks below the plot area are this long, as Qt Charts draws its own; a row's label
// starts a little below its tick, clear of the bars' feet.
constexpr qreal ROW_TICK_LENGTH = 4;
constexpr qreal ROW_LABEL_OFFSET = ROW_TICK_LENGTH + 2;
// Upright labels stand at least this far apart beside their own height.
constexpr qreal ROW_LABEL_GAP = 3;

// What an upright label takes across the row axis, its gap to the next one included.
qreal RowLabelThickness(const QFontMetricsF& metrics);

// Where the upright labels of `rows` stand below the plot: centred on their rows, each
// ending at its tick.
QList<QRectF> RowLabelRects(const PlotMapping& mapping, const QList<int>& rows, const QStringList& labels,
                            const QFontMetricsF& metrics);

// Ticks below the plot at `ticks`, and the labels of `labelled` upright below them.
void DrawRowAxis(QPainter& painter, const PlotMapping& mapping, const QList<int>& ticks, const QList<int>& labelled,
                 const QStringList& labels, const QFont& font, const QColor& colour);
