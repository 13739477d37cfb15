#include "ui/ChartPainting.h"

#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>

namespace {

// The bars of one row take half of its width, as Qt Charts' bars do.
constexpr qreal BAR_WIDTH = 0.5;

} // namespace

QPointF PlotMapping::At(qreal row, qreal value) const
{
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
    const qreal width = BAR_WIDTH / static_cast<qreal>(series.size());
    painter.save();
    painter.setClipRect(mapping.plot);
    QList<QRectF> bars;
    for (int i = 0; i < series.size(); ++i) {
        bars.clear();
        const QList<qreal>& values = *series[i].values;
        for (int row = first; row <= last && row < values.size(); ++row) {
            if (values[row] == 0 || !std::isfinite(values[row]))
                continue;
            const qreal left = row - BAR_WIDTH / 2 + i * width;
            bars.append(QRectF(mapping.At(left, values[row]), mapping.At(left + width, 0)).normalized());
        }
        painter.setPen(series[i].pen);
        painter.setBrush(series[i].brush);
        painter.drawRects(bars.constData(), static_cast<int>(bars.size()));
    }
    painter.restore();
}

void DrawRowAxis(QPainter& painter, const PlotMapping& mapping, const QList<int>& rows,
                 const QStringList& labels, const QFont& font, const QColor& colour)
{
    const QFontMetricsF metrics(font);
    // Upright digits need their cap height across.
    const qreal across = metrics.capHeight() + 2;
    const qreal bottom = mapping.plot.bottom();
    // The baseline that centres the upright text on its tick.
    const qreal middle = (metrics.ascent() - metrics.descent()) / 2;
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    qreal lastLabelX = -std::numeric_limits<qreal>::max();
    for (const int row : rows) {
        const qreal x = mapping.At(row, 0).x();
        painter.drawLine(QLineF(x, bottom, x, bottom + ROW_TICK_LENGTH));
        if (x - lastLabelX < across)
            continue;
        lastLabelX = x;
        const QString& text = labels[row];
        painter.save();
        painter.translate(x, bottom + ROW_LABEL_OFFSET);
        painter.rotate(-90);
        // Drawn at a point: a rectangle as wide as the text's advance would clip glyphs
        // whose ink stands out of it.
        painter.drawText(QPointF(-metrics.horizontalAdvance(text), middle), text);
        painter.restore();
    }
    painter.restore();
}
