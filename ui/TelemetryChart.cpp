#include "ui/TelemetryChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <QWheelEvent>
#include <QtMath>

#include "ui/ChartTipLabel.h"

namespace {

constexpr qreal BAR_PEN_WIDTH = 1.0;
// The old chart control drew lines with a pen of width 30, well thicker than its bar
// outlines; Qt Charts' own lines are 2 pixels wide.
constexpr qreal LINE_PEN_WIDTH = 3.0;

// Row labels are times of day: the row axis keeps room for one, whatever the labels on
// show, so that charts of times keep their plot size.
const QString TIME_OF_DAY = QStringLiteral("00:00:00");

// One notch of the wheel, or one key press, shows this share of the rows.
constexpr double ZOOM_IN_STEP = 0.8;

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

QLabel* newTip(QWidget* parent)
{
    QLabel* tip = NewChartTipLabel(parent);
    tip->setObjectName(QStringLiteral("chartTip"));
    return tip;
}

} // namespace

TelemetryChart::TelemetryChart(QWidget* parent)
    : QChartView(parent), chart_(chart()), rowAxis_(new QValueAxis(chart_)),
      valueAxis_(new QValueAxis(chart_)), bars_(new QBarSeries(this)), tip_(newTip(this))
{
    setToolTip(QStringLiteral("graphical value"));
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setMouseTracking(true);
    // Every chart changes the whole picture: one repaint costs less than collecting the
    // changed areas.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // Qt Charts shortens axis labels to "..." once they stand closer than their width, and
    // laying them out is slow: the row axis has just its two ends, and drawForeground draws
    // the row ticks and labels, upright, in room kept for them above the legend's entries
    // (Qt Charts gives an axis title only part of a small chart's height).
    rowAxis_->setTickCount(2);
    rowAxis_->setLabelsVisible(false);
    rowAxis_->setGridLineVisible(false);
    chart_->addAxis(rowAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    chart_->legend()->getContentsMargins(nullptr, &legendTopMargin_, nullptr, nullptr);
    keepRoomForRowLabels();
    themeColours_ = themeColours(*chart_);
    showData();
}

void TelemetryChart::ShowRows(const QStringList& rowLabels, const QList<ChartSeries>& series)
{
    rowLabels_ = rowLabels;
    keepRoomForRowLabels();
    series_ = series;
    window_.SetTotal(RowCount());
    showData();
}

void TelemetryChart::SetKind(ChartKind kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    showData();
}

void TelemetryChart::ShowAllRows()
{
    if (window_.ShowsAll())
        return;
    window_.ShowAll();
    showView();
}

void TelemetryChart::ShowLimits(std::vector<LimitBand> bands)
{
    limits_ = std::move(bands);
    viewport()->update();
}

void TelemetryChart::showData()
{
    if (kind_ == ChartKind::Bars)
        showBars();
    else
        showLines();
    showView();
}

// The rows in view: their labels and ticks, the row axis and the value axis that fits them.
void TelemetryChart::showView()
{
    labelStep_ = CategoryLabelStep(window_.Count());
    rowAxis_->setRange(window_.First() - 0.5, std::max(window_.Last(), window_.First()) + 0.5);
    showValueRange();
    // The bars and row labels are drawn over the scene, which need not have changed.
    viewport()->update();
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
        sets[i]->setPen(QPen(seriesColour(i), BAR_PEN_WIDTH));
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
        const QList<qreal>& values = series_[i].values;
        QList<QPointF> points;
        points.reserve(RowCount());
        for (int row = 0; row < RowCount() && row < values.size(); ++row)
            points.append(QPointF(row, values[row]));
        QLineSeries* line = lines_[i];
        line->replace(points);
        line->setName(series_[i].name);
        line->setPen(QPen(seriesColour(i), LINE_PEN_WIDTH));
    }
}

void TelemetryChart::showValueRange()
{
    // Bars stand on zero, so zero is in view for them.
    const bool bars = kind_ == ChartKind::Bars;
    qreal low = bars ? 0 : std::numeric_limits<qreal>::max();
    qreal high = bars ? 0 : std::numeric_limits<qreal>::lowest();
    bool any = false;
    for (const ChartSeries& series : series_) {
        const int last = std::min(window_.Last(), static_cast<int>(series.values.size()) - 1);
        for (int row = window_.First(); row <= last; ++row) {
            const qreal value = series.values[row];
            if (std::isfinite(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
                any = true;
            }
        }
    }
    const NiceScale scale = any ? NiceScaleFor(low, high) : NiceScale{0, 1, 5};
    valueAxis_->setRange(scale.low, scale.high);
    valueAxis_->setTickCount(scale.ticks);
}

std::pair<qreal, qreal> TelemetryChart::ValueRange() const
{
    return {valueAxis_->min(), valueAxis_->max()};
}

qreal TelemetryChart::PenWidth() const
{
    if (kind_ == ChartKind::Bars)
        return bars_->count() > 0 ? bars_->barSets().constFirst()->pen().widthF() : BAR_PEN_WIDTH;
    return lines_.isEmpty() ? LINE_PEN_WIDTH : lines_.constFirst()->pen().widthF();
}

// The legend's entries stand below the deepest row label.
void TelemetryChart::keepRoomForRowLabels()
{
    const QFont font = valueAxis_->labelsFont();
    const qreal depth = std::max(labelRoom_.Depth(font, {TIME_OF_DAY}), labelRoom_.Depth(font, rowLabels_));
    QLegend* legend = chart_->legend();
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
    legend->getContentsMargins(&left, &top, &right, &bottom);
    const qreal room = legendTopMargin_ + qCeil(depth);
    if (top != room)
        legend->setContentsMargins(left, room, right, bottom);
}

QList<int> TelemetryChart::tickRows() const
{
    return RowCount() == 0 ? QList<int>() : TickRows(window_.First(), window_.Last(), labelStep_);
}

QList<int> TelemetryChart::labelledRows() const
{
    if (RowCount() == 0)
        return {};
    const PlotMapping plot = mapping();
    const qreal pxPerRow = plot.plot.width() / (plot.rowMax - plot.rowMin);
    return LabelledRows(window_.First(), window_.Last(), labelStep_, pxPerRow,
                        RowLabelThickness(QFontMetricsF(valueAxis_->labelsFont())));
}

QList<QRectF> TelemetryChart::ShownLabelRects() const
{
    return RowLabelRects(mapping(), labelledRows(), rowLabels_, QFontMetricsF(valueAxis_->labelsFont()));
}

QStringList TelemetryChart::ShownLabels() const
{
    QStringList labels;
    for (const int row : labelledRows())
        labels.append(rowLabels_[row]);
    return labels;
}

PlotMapping TelemetryChart::mapping() const
{
    return {chart_->mapRectToScene(chart_->plotArea()), rowAxis_->min(), rowAxis_->max(),
            valueAxis_->min(), valueAxis_->max()};
}

void TelemetryChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    const PlotMapping plot = mapping();
    DrawLimitBands(*painter, plot.plot, [&plot](double value) { return plot.At(plot.rowMin, value).y(); }, limits_);
    if (kind_ == ChartKind::Bars) {
        QList<BarsToDraw> bars;
        const QList<QBarSet*> sets = bars_->barSets();
        for (int i = 0; i < sets.size(); ++i)
            bars.append({&series_[i].values, sets[i]->pen(), sets[i]->brush().color()});
        DrawBars(*painter, plot, bars, window_.First(), window_.Last());
    }
    DrawRowAxis(*painter, plot, tickRows(), labelledRows(), rowLabels_, valueAxis_->labelsFont(), valueAxis_->labelsColor());
}

QList<ChartSeries> TelemetryChart::Series() const
{
    QList<ChartSeries> shown;
    const QList<QBarSet*> sets = bars_->chart() ? bars_->barSets() : QList<QBarSet*>();
    for (int i = 0; i < sets.size(); ++i)
        shown.append({sets[i]->label(), series_[i].values.mid(0, RowCount()), sets[i]->brush().color()});
    for (const QLineSeries* line : lines_) {
        QList<qreal> values;
        for (const QPointF& point : line->points())
            values.append(point.y());
        shown.append({line->name(), values, line->pen().color()});
    }
    return shown;
}

std::optional<int> TelemetryChart::rowAt(QPointF position) const
{
    const PlotMapping plot = mapping();
    const QPointF inScene = mapToScene(position.toPoint());
    if (window_.Count() == 0 || !plot.plot.contains(inScene))
        return std::nullopt;
    const int row = static_cast<int>(std::lround(plot.RowAt(inScene.x())));
    return std::clamp(row, window_.First(), window_.Last());
}

void TelemetryChart::zoom(double factor, double anchor)
{
    const int first = window_.First();
    const int count = window_.Count();
    window_.Zoom(factor, anchor);
    if (window_.First() != first || window_.Count() != count)
        showView();
}

// Over the data the tip tells more than the chart's tool tip.
bool TelemetryChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && tip_->isVisible())
        return true;
    return QChartView::event(event);
}

void TelemetryChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rowAt(event->position())) {
        pressedAt_ = event->position();
        firstAtPress_ = window_.First();
        dragging_ = false;
    }
    QChartView::mousePressEvent(event);
}

void TelemetryChart::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_) {
        showTip(event->position());
    } else {
        const qreal moved = pressedAt_->x() - event->position().x();
        if (!dragging_ && std::abs(moved) >= QApplication::startDragDistance()) {
            dragging_ = true;
            hideTip();
        }
        if (dragging_ && window_.Count() > 0) {
            const qreal pixelsPerRow = mapping().plot.width() / window_.Count();
            const int first = window_.First();
            window_.MoveTo(firstAtPress_ + static_cast<int>(std::lround(moved / pixelsPerRow)));
            if (window_.First() != first)
                showView();
        }
    }
    QChartView::mouseMoveEvent(event);
}

void TelemetryChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressedAt_) {
        const bool click = !dragging_;
        const std::optional<int> row = rowAt(*pressedAt_);
        pressedAt_.reset();
        dragging_ = false;
        if (click && row)
            emit RowClicked(*row);
    }
    QChartView::mouseReleaseEvent(event);
}

void TelemetryChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    ShowAllRows();
    QChartView::mouseDoubleClickEvent(event);
}

void TelemetryChart::wheelEvent(QWheelEvent* event)
{
    const QPointF inScene = mapToScene(event->position().toPoint());
    if (window_.Count() == 0 || !mapping().plot.contains(inScene) || event->angleDelta().y() == 0) {
        QChartView::wheelEvent(event);
        return;
    }
    // Forward, away from the user, zooms in.
    zoom(std::pow(ZOOM_IN_STEP, event->angleDelta().y() / 120.0), mapping().RowAt(inScene.x()));
    showTip(event->position());
    event->accept();
}

void TelemetryChart::keyPressEvent(QKeyEvent* event)
{
    const double middle = (window_.First() + window_.Last()) / 2.0;
    switch (event->key()) {
    case Qt::Key_Left: emit RecordStepRequested(-1); break;
    case Qt::Key_Right: emit RecordStepRequested(1); break;
    case Qt::Key_Home: emit RecordEndRequested(false); break;
    case Qt::Key_End: emit RecordEndRequested(true); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoom(ZOOM_IN_STEP, middle); break;
    case Qt::Key_Minus: zoom(1 / ZOOM_IN_STEP, middle); break;
    case Qt::Key_Escape: ShowAllRows(); break;
    default: QChartView::keyPressEvent(event); return;
    }
    event->accept();
}

void TelemetryChart::leaveEvent(QEvent* event)
{
    hideTip();
    QChartView::leaveEvent(event);
}

void TelemetryChart::showTip(QPointF position)
{
    const std::optional<int> row = rowAt(position);
    if (!row || !describe_) {
        hideTip();
        return;
    }
    const QString text = describe_(*row);
    if (text != tip_->text()) {
        tip_->setText(text);
        tip_->adjustSize();
    }
    ShowChartTipAt(*tip_, viewport()->mapTo(this, position.toPoint()));
}

void TelemetryChart::hideTip()
{
    tip_->hide();
}
