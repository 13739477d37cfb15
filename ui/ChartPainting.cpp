/*
 * Paints bar series and a row axis through PlotMapping, which maps rows and values linearly into
 * the plot rectangle, with values growing upward. RowLabelRects gives the same label rectangles
 * that DrawRowAxis draws into, so a caller can measure labels before drawing them. Both drawing
 * functions save and restore the painter around their own pen, font and clip.
 */
#include "ui/ChartPainting.h"

#include <cmath>

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>

namespace {

// The bars of one row take half of its width, as Qt Charts' bars do.
constexpr qreal BAR_WIDTH = 0.5;

} // namespace

QPointF PlotMapping::At(qreal row, qreal value) const
{
    // With rows 0 to 10 over a plot 200 wide starting at x 50, row 5 lands at x 150.
    const qreal across = (row - rowMin) / (rowMax - rowMin);
    const qreal up = (value - valueMin) / (valueMax - valueMin);
    return {plot.left() + across * plot.width(), plot.bottom() - up * plot.height()};
}

qreal PlotMapping::RowAt(qreal x) const
{
    return rowMin + (x - plot.left()) / plot.width() * (rowMax - rowMin);
}

void DrawBars(QPainter& painter, const PlotMapping& mapping, const QList<BarsToDraw>& series, int first, int last)
{
    if (series.isEmpty())
        return;
    // The series share one half-row: two series get 0.25 each, so row 3 has bars from 2.75 to 3.0
    // and from 3.0 to 3.25.
    const qreal width = BAR_WIDTH / static_cast<qreal>(series.size());
    painter.save();
    // Clipping keeps bars that lie beyond the value range or past the edge rows inside the plot.
    painter.setClipRect(mapping.plot);
    QList<QRectF> bars;
    for (int i = 0; i < series.size(); ++i) {
        bars.clear();
        const QList<qreal>& values = *series[i].values;
        for (int row = first; row <= last && row < values.size(); ++row) {
            if (values[row] == 0 || !std::isfinite(values[row]))
                continue;
            const qreal left = row - BAR_WIDTH / 2 + i * width;
            // Each bar runs from the value down to zero; normalized makes a negative value give a
            // rectangle of positive height below zero.
            bars.append(QRectF(mapping.At(left, values[row]), mapping.At(left + width, 0)).normalized());
        }
        painter.setPen(series[i].pen);
        painter.setBrush(series[i].brush);
        painter.drawRects(bars.constData(), static_cast<int>(bars.size()));
    }
    painter.restore();
}

qreal RowLabelThickness(const QFontMetricsF& metrics)
{
    return metrics.ascent() + metrics.descent() + ROW_LABEL_GAP;
}

QList<QRectF> RowLabelRects(const PlotMapping& mapping, const QList<int>& rows, const QStringList& labels,
                            const QFontMetricsF& metrics)
{
    const qreal across = metrics.ascent() + metrics.descent();
    const qreal top = mapping.plot.bottom() + ROW_LABEL_OFFSET;
    QList<QRectF> rects;
    for (const int row : rows) {
        const qreal x = mapping.At(row, 0).x();
        // For an upright label, the rectangle is as wide as a line is high and as tall as the
        // text's advance.
        rects.append(QRectF(x - across / 2, top, across, metrics.horizontalAdvance(labels[row])));
    }
    return rects;
}

void DrawRowAxis(QPainter& painter, const PlotMapping& mapping, const QList<int>& ticks, const QList<int>& labelled,
                 const QStringList& labels, const QFont& font, const QColor& colour)
{
    const QFontMetricsF metrics(font);
    const qreal bottom = mapping.plot.bottom();
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    for (const int row : ticks + labelled) {
        const qreal x = mapping.At(row, 0).x();
        painter.drawLine(QLineF(x, bottom, x, bottom + ROW_TICK_LENGTH));
    }
    const QList<QRectF> rects = RowLabelRects(mapping, labelled, labels, metrics);
    for (qsizetype i = 0; i < labelled.size(); ++i) {
        const QRectF& rect = rects[i];
        painter.save();
        // Upright, reading upwards, ending at the top of its rectangle; drawn at a point: a
        // rectangle as wide as the text's advance would clip glyphs whose ink stands out of it.
        painter.translate(rect.left(), rect.top());
        painter.rotate(-90);
        // An x of minus the height starts the text at the rectangle's bottom, and a y of the
        // ascent moves the baseline right of the rectangle's left edge, so the glyphs lie inside
        // it.
        painter.drawText(QPointF(-rect.height(), metrics.ascent()), labels[labelled[i]]);
        painter.restore();
    }
    painter.restore();
}
