#include "ui/TelemetryChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QLegend>
#include <QLineF>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QValueAxis>
#include <QtMath>

namespace {

// Up to this many rows the category axis places its labels by itself.
constexpr int kAutomaticRows = 100;
// Above that, about this many labels across the axis.
constexpr int kLabelsAcross = 50;

constexpr qreal kBarPenWidth = 1.0;
// The old chart control drew lines with a pen of width 30, well thicker than its bar
// outlines; Qt Charts' own lines are 2 pixels wide.
constexpr qreal kLinePenWidth = 3.0;

// The bars of one row take half of its width, as Qt Charts' bars do.
constexpr qreal kBarWidth = 0.5;

// The widest row label, a time of day.
const QString kWidestLabel = QStringLiteral("00:00:00");
// Ticks below the plot area are this long, as Qt Charts draws its own.
constexpr qreal kTickLength = 4;

// The colours the chart theme gives its series in turn (five before they repeat), read
// from series it decorated.
QList<QColor> themeColours(QChart& chart)
{
    QList<QColor> colours;
    QList<QLineSeries*> probes;
    for (int i = 0; i < 5; ++i) {
        probes.append(new QLineSeries(&chart));
        chart.addSeries(probes.constLast());
        colours.append(probes.constLast()->color());
    }
    for (QLineSeries* probe : probes) {
        chart.removeSeries(probe);
        delete probe;
    }
    return colours;
}

// The value axis ends on round numbers with about five ticks. Worked out here rather than
// by QValueAxis::applyNiceNumbers, so that the axis range is set once per chart: every
// change of it lays the axis out again.
struct NiceScale {
    qreal low;
    qreal high;
    int ticks;
};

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

NiceScale niceScale(qreal low, qreal high)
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

} // namespace

int CategoryLabelStep(int rows)
{
    if (rows <= kAutomaticRows)
        return 0;
    const int whole = rows / kLabelsAcross;
    const int rest = rows % kLabelsAcross;
    const bool up = 2 * rest > kLabelsAcross || (2 * rest == kLabelsAcross && whole % 2 == 1);
    return up ? whole + 1 : whole;
}

TelemetryChart::TelemetryChart(QWidget* parent)
    : QChartView(parent), chart_(chart()), rowAxis_(new QValueAxis(chart_)),
      valueAxis_(new QValueAxis(chart_)), bars_(new QBarSeries(this))
{
    setToolTip(QStringLiteral("graphical value"));
    // Every chart changes the whole picture: one repaint costs less than collecting the
    // changed areas.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // Qt Charts shortens axis labels to "..." once they stand closer than their width, and
    // laying them out is slow: the row axis has just its two ends, and drawForeground draws
    // the row ticks and labels, upright, in room that an empty axis title keeps for them.
    rowAxis_->setTickCount(2);
    rowAxis_->setLabelsVisible(false);
    rowAxis_->setGridLineVisible(false);
    keepRoomForRowLabels();
    chart_->addAxis(rowAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    themeColours_ = themeColours(*chart_);
    showData();
}

void TelemetryChart::ShowRows(const QStringList& rowLabels, const QList<ChartSeries>& series)
{
    rowLabels_ = rowLabels;
    series_ = series;
    showData();
}

void TelemetryChart::SetKind(ChartKind kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    showData();
}

void TelemetryChart::showData()
{
    labelStep_ = CategoryLabelStep(RowCount());
    if (kind_ == ChartKind::Bars)
        showBars();
    else
        showLines();
    rowAxis_->setRange(-0.5, std::max(RowCount(), 1) - 0.5);
    showValueRange();
    // The bars and row labels are drawn over the scene, which need not have changed.
    viewport()->update();
}

QList<qreal> TelemetryChart::valuesOnShow(int index) const
{
    return series_[index].values.mid(0, RowCount());
}

QColor TelemetryChart::seriesColour(int index) const
{
    return series_[index].colour.value_or(themeColours_[index % themeColours_.size()]);
}

void TelemetryChart::attach(QAbstractSeries* series)
{
    chart_->addSeries(series);
    series->attachAxis(rowAxis_);
    series->attachAxis(valueAxis_);
}

void TelemetryChart::dropLines(qsizetype keep)
{
    while (lines_.size() > keep) {
        QLineSeries* line = lines_.takeLast();
        chart_->removeSeries(line);
        delete line;
    }
}

// Qt Charts' bar series makes, lays out and paints a scene item for every bar, several
// milliseconds for a thousand rows. The bars are drawn by drawForeground instead; the bar
// series holds no values and gives the legend its names and colours.
void TelemetryChart::showBars()
{
    dropLines(0);
    while (bars_->count() > series_.size())
        bars_->remove(bars_->barSets().constLast());
    while (bars_->count() < series_.size())
        bars_->append(new QBarSet(QString()));
    if (!bars_->chart())
        attach(bars_);

    const QList<QBarSet*> sets = bars_->barSets();
    for (int i = 0; i < sets.size(); ++i) {
        sets[i]->setLabel(series_[i].name);
        sets[i]->setBrush(seriesColour(i));
        sets[i]->setPen(QPen(seriesColour(i), kBarPenWidth));
    }
}

void TelemetryChart::showLines()
{
    if (bars_->chart()) {
        chart_->removeSeries(bars_);
        bars_->setParent(this);
    }
    dropLines(series_.size());
    while (lines_.size() < series_.size()) {
        auto* line = new QLineSeries(chart_);
        attach(line);
        lines_.append(line);
    }

    for (int i = 0; i < lines_.size(); ++i) {
        const QList<qreal> values = valuesOnShow(i);
        QList<QPointF> points;
        points.reserve(values.size());
        for (int row = 0; row < values.size(); ++row)
            points.append(QPointF(row, values[row]));
        QLineSeries* line = lines_[i];
        line->replace(points);
        line->setName(series_[i].name);
        line->setPen(QPen(seriesColour(i), kLinePenWidth));
    }
}

void TelemetryChart::showValueRange()
{
    // Bars stand on zero, so zero is in view for them.
    const bool bars = kind_ == ChartKind::Bars;
    qreal low = bars ? 0 : std::numeric_limits<qreal>::max();
    qreal high = bars ? 0 : std::numeric_limits<qreal>::lowest();
    bool any = false;
    for (int i = 0; i < series_.size(); ++i) {
        for (const qreal value : valuesOnShow(i)) {
            if (std::isfinite(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
                any = true;
            }
        }
    }
    const NiceScale scale = any ? niceScale(low, high) : NiceScale{0, 1, 5};
    valueAxis_->setRange(scale.low, scale.high);
    valueAxis_->setTickCount(scale.ticks);
}

qreal TelemetryChart::PenWidth() const
{
    if (kind_ == ChartKind::Bars)
        return bars_->count() > 0 ? bars_->barSets().constFirst()->pen().widthF() : kBarPenWidth;
    return lines_.isEmpty() ? kLinePenWidth : lines_.constFirst()->pen().widthF();
}

void TelemetryChart::keepRoomForRowLabels()
{
    const QFontMetricsF metrics(valueAxis_->labelsFont());
    QFont room = rowAxis_->titleFont();
    room.setPixelSize(qCeil(metrics.horizontalAdvance(kWidestLabel)));
    rowAxis_->setTitleFont(room);
    rowAxis_->setTitleBrush(Qt::transparent);
    rowAxis_->setTitleText(QStringLiteral(" "));
}

QList<int> TelemetryChart::labelledRows() const
{
    QList<int> rows;
    const int step = std::max(labelStep_, 1);
    for (int row = 0; row < RowCount(); row += step)
        rows.append(row);
    return rows;
}

QStringList TelemetryChart::ShownLabels() const
{
    QStringList labels;
    for (const int row : labelledRows())
        labels.append(rowLabels_[row]);
    return labels;
}

void TelemetryChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    const QRectF plot = chart_->mapRectToScene(chart_->plotArea());
    painter->save();
    if (kind_ == ChartKind::Bars)
        drawBars(painter, plot);
    drawRowAxis(painter, plot);
    painter->restore();
}

QPointF TelemetryChart::onPlot(const QRectF& plot, qreal x, qreal y) const
{
    const qreal across = (x - rowAxis_->min()) / (rowAxis_->max() - rowAxis_->min());
    const qreal up = (y - valueAxis_->min()) / (valueAxis_->max() - valueAxis_->min());
    return {plot.left() + across * plot.width(), plot.bottom() - up * plot.height()};
}

// The bars of a row stand side by side in the middle half of its width, as Qt Charts
// places them, in the pen and brush of their bar set; bars of zero are left out, as Qt
// Charts leaves them out.
void TelemetryChart::drawBars(QPainter* painter, const QRectF& plot) const
{
    const QList<QBarSet*> sets = bars_->barSets();
    if (sets.isEmpty())
        return;
    const qreal width = kBarWidth / static_cast<qreal>(sets.size());
    painter->setClipRect(plot);
    QList<QRectF> bars;
    for (int i = 0; i < sets.size(); ++i) {
        bars.clear();
        const QList<qreal> values = valuesOnShow(i);
        for (int row = 0; row < values.size(); ++row) {
            if (values[row] == 0 || !std::isfinite(values[row]))
                continue;
            const qreal left = row - kBarWidth / 2 + i * width;
            bars.append(QRectF(onPlot(plot, left, values[row]), onPlot(plot, left + width, 0))
                            .normalized());
        }
        painter->setPen(sets[i]->pen());
        painter->setBrush(sets[i]->brush());
        painter->drawRects(bars.constData(), static_cast<int>(bars.size()));
    }
    painter->setClipping(false);
}

// Ticks, and upright labels in the room the axis title keeps below the plot.
void TelemetryChart::drawRowAxis(QPainter* painter, const QRectF& plot) const
{
    const QFont font = valueAxis_->labelsFont();
    const QFontMetricsF metrics(font);
    // Upright digits need their cap height across; where labels stand closer (only with
    // the automatic scale), some are left out.
    const qreal across = metrics.capHeight() + 2;
    painter->setFont(font);
    painter->setPen(valueAxis_->labelsColor());
    qreal lastLabelX = -std::numeric_limits<qreal>::max();
    for (const int row : labelledRows()) {
        const qreal x = onPlot(plot, row, 0).x();
        painter->drawLine(QLineF(x, plot.bottom(), x, plot.bottom() + kTickLength));
        if (x - lastLabelX < across)
            continue;
        lastLabelX = x;
        const QString& text = rowLabels_[row];
        const qreal length = metrics.horizontalAdvance(text);
        painter->save();
        painter->translate(x, plot.bottom() + kTickLength + 1);
        painter->rotate(-90);
        painter->drawText(QRectF(-length, -metrics.height() / 2, length, metrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, text);
        painter->restore();
    }
}

QList<ChartSeries> TelemetryChart::Series() const
{
    QList<ChartSeries> shown;
    const QList<QBarSet*> sets = bars_->chart() ? bars_->barSets() : QList<QBarSet*>();
    for (int i = 0; i < sets.size(); ++i)
        shown.append({sets[i]->label(), valuesOnShow(i), sets[i]->brush().color()});
    for (const QLineSeries* line : lines_) {
        QList<qreal> values;
        for (const QPointF& point : line->points())
            values.append(point.y());
        shown.append({line->name(), values, line->pen().color()});
    }
    return shown;
}
