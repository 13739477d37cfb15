/*
 * Paints the history chart and turns wheel, drag, double-click and hover into moves of the view.
 * The setters only store their pointer or value and call update(). paintEvent first clears every
 * "drawn" record. It then paints either stacked lanes over time or a scatter of the first field
 * against the second. Each lane paints eclipses, alarms, limit bands and then its line. The time
 * axis and event marks follow the lanes. Every lane pushes exactly one entry into drawn_,
 * drawnAlarms_ and drawnEclipses_, so all three index by lane. The view [viewFrom_, viewTo_)
 * always moves through showView, which keeps it inside [rangeFrom_, rangeTo_).
 */
#include "ui/history/HistoryChart.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "ui/ChartScale.h"
#include "ui/ChartTipLabel.h"
#include "ui/LimitPainting.h"
#include "ui/WindowLook.h"
#include "ui/history/HistoryOrbit.h"
#include "ui/history/HistoryRanges.h"
#include "ui/history/HistoryRecords.h"
#include "ui/history/OrbitFields.h"

namespace {

// The value axis's room at the least; a word field's words widen it.
constexpr qreal VALUE_AXIS_ROOM = 64;
// Distances in pixels; DRAG_DISTANCE is the Manhattan distance the pointer must move from the
// press before a drag starts panning.
constexpr qreal MARGIN = 8;
constexpr qreal LANE_GAP = 10;
constexpr qreal TICK_LENGTH = 4;
constexpr qreal LABEL_SPACING = 16;
constexpr int DRAG_DISTANCE = 3;
// The solid foot of an alarm's interval, and an event's mark on the time axis.
constexpr qreal ALARM_MARK = 4;
constexpr qreal EVENT_MARK = 8;
// A record alone in its stretch is a dot this wide, and so are the points of a field against
// another while they are few.
constexpr qreal MARKER_DIAMETER = 6;
// Above this many distinct pixels the scatter draws two-pixel points instead of filled dots.
constexpr int FEW_DOTS = 100;
// Lane n takes COLOURS[n % 5], so a sixth lane reuses the first colour; the scatter always uses
// the first.
const QList<QColor> COLOURS{QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53), QColor(0xf6, 0xa6, 0x25),
                            QColor(0x6d, 0x5f, 0xd5), QColor(0xbf, 0x59, 0x3e)};

// The caption alone when the field has no unit, else "caption (unit)".
QString titleOf(int field)
{
    const QString unit = ChartedUnit(field);
    return unit.isEmpty() ? ChartedCaption(field) : QStringLiteral("%1 (%2)").arg(ChartedCaption(field), unit);
}

// Where values land in a rectangle: low at its bottom, high at its top.
qreal yOf(double value, const NiceScale& scale, const QRectF& area)
{
    // Example: scale 0..10, area bottom 200 and height 100, value 2.5 gives 200 - 0.25 * 100 =
    // 175. scaleOf never passes equal bounds on to NiceScaleFor.
    return area.bottom() - (value - scale.low) / (scale.high - scale.low) * area.height();
}

NiceScale scaleOf(double low, double high)
{
    if (low > high)
        return {0, 1, 1};
    if (low == high)
        return NiceScaleFor(low - 1, high + 1);
    return NiceScaleFor(low, high);
}

// n must be below the size of ChartedWords(field); the word is taken as Latin-1.
QString wordOf(int field, std::size_t n)
{
    const std::string_view word = ChartedWords(field)[n];
    return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

// The value axis in the `room` at the left of `area`: numbers, or a word field's words at
// its numbers.
void paintValueAxis(QPainter& painter, const QRectF& area, qreal room, const NiceScale& scale, int field)
{
    // Each label draws a light gridline across the area at its value. It then draws right-aligned
    // text in the room to the left, ending TICK_LENGTH + 2 pixels short of the area and elided if
    // too wide.
    const QFontMetricsF metrics(painter.font());
    const auto label = [&](double value, const QString& text) {
        const qreal y = yOf(value, scale, area);
        painter.setPen(QColor(0xe0, 0xe0, 0xe0));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(Qt::black);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, room - TICK_LENGTH - 2);
        painter.drawText(QRectF(area.left() - room, y - metrics.height() / 2, room - TICK_LENGTH - 2, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, shown);
    };
    const std::span<const std::string_view> words = ChartedWords(field);
    // A word field labels each word's index that lies within the scale, and no numbers; a lane's
    // padded word scale holds every index.
    if (!words.empty()) {
        for (std::size_t n = 0; n < words.size(); ++n) {
            if (n >= scale.low && n <= scale.high)
                label(static_cast<double>(n), wordOf(field, n));
        }
        return;
    }
    // At least two ticks, so the divisor ticks - 1 is never zero; values are spaced evenly from
    // low to high, e.g. 0..10 with three ticks gives 0, 5 and 10.
    const int ticks = std::max(scale.ticks, 2);
    for (int t = 0; t < ticks; ++t) {
        const double value = scale.low + (scale.high - scale.low) * t / (ticks - 1);
        label(value, QString::number(value, 'g', 6));
    }
}

} // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent), tip_(NewChartTipLabel(this))
{
    setObjectName(QStringLiteral("historyChart"));
    // Tracking delivers moves without a pressed button, so the tip follows the pointer.
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMinimumSize(400, 240);
    tip_->setObjectName(QStringLiteral("historyTip"));
}

void HistoryChart::SetRecords(const HistoryRecords* records)
{
    records_ = records;
    update();
}

void HistoryChart::SetLimits(const FieldLimitSet& limits)
{
    limits_ = limits;
    update();
}

void HistoryChart::SetTimeline(const AlarmTimeline* timeline)
{
    timeline_ = timeline;
    update();
}

void HistoryChart::SetOrbit(const HistoryOrbit* orbit)
{
    orbit_ = orbit;
    update();
}

std::span<const double> HistoryChart::valuesOf(int field) const
{
    // Orbit fields are numbered from FIRST_ORBIT_FIELD, which maps them onto the orbit's value
    // lists; without an orbit they have no values.
    if (!IsOrbitField(field))
        return records_->Values(field);
    if (!orbit_)
        return {};
    return orbit_->FieldValues()[static_cast<std::size_t>(field - FIRST_ORBIT_FIELD)];
}

void HistoryChart::CentreOn(qint64 ms)
{
    // Example: a view of 1000..5000 centred on 10000 asks for 8000..12000, which showView may then
    // shift to stay within the range.
    const qint64 span = viewTo_ - viewFrom_;
    showView(ms - span / 2, span);
}

void HistoryChart::ShowFields(const QList<int>& fields, Mode mode)
{
    fields_ = fields;
    mode_ = mode;
    tip_->hide();
    update();
}

void HistoryChart::SetRange(qint64 fromMs, qint64 toMs)
{
    // Taken before the range changes, so a view that showed all of the old range goes on showing
    // all of the new one.
    const bool whole = viewFrom_ == rangeFrom_ && viewTo_ == rangeTo_;
    // A range shorter than the shortest span grows on both sides: what it holds stays in the middle.
    const qint64 missing = std::max<qint64>(0, SHORTEST_SPAN_MS - (toMs - fromMs));
    // Example with SHORTEST_SPAN_MS of 10000: 0..4000 lacks 6000 and becomes -3000..7000; an odd
    // lack puts the extra millisecond after.
    rangeFrom_ = fromMs - missing / 2;
    rangeTo_ = toMs + (missing - missing / 2);
    if (whole)
        ShowWholeRange();
    else
        showView(viewFrom_, viewTo_ - viewFrom_);
}

void HistoryChart::ShowWholeRange()
{
    viewFrom_ = rangeFrom_;
    viewTo_ = rangeTo_;
    update();
}

// Room for the widest word of the fields whose values are words, shown whole.
qreal HistoryChart::valueAxisRoom() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    // Over time every lane has its own value axis; against another field only the second, upright
    // field does.
    const QList<int> upright = mode_ == Mode::OverTime ? fields_ : fields_.mid(1, 1);
    for (const int field : upright) {
        for (std::size_t n = 0; n < ChartedWords(field).size(); ++n)
            widest = std::max(widest, metrics.horizontalAdvance(wordOf(field, n)));
    }
    // Never narrower than VALUE_AXIS_ROOM; otherwise the widest word plus the tick, a two-pixel
    // gap and the margin.
    return std::max(VALUE_AXIS_ROOM, std::ceil(widest) + TICK_LENGTH + 2 + MARGIN);
}

QRectF HistoryChart::PlotArea() const
{
    const QFontMetricsF metrics(font());
    // Right: half the width of a date-sized sample plus the margin. Below: the tick, a time label
    // line, a date line and the margin. The scatter adds one line on the left for its rotated
    // title.
    const qreal right = metrics.horizontalAdvance(QStringLiteral("0000-00-00")) / 2 + MARGIN;
    const qreal below = TICK_LENGTH + 2 * metrics.height() + MARGIN;
    const qreal left = valueAxisRoom() + (mode_ == Mode::OverTime ? 0 : metrics.height());
    return QRectF(left, MARGIN, width() - left - right, height() - MARGIN - below);
}

void HistoryChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Cleared before any early return, so after an empty paint the drawn records are empty rather
    // than stale.
    drawn_.clear();
    ticks_.clear();
    labelRects_.clear();
    dots_ = 0;
    drawnAlarms_.clear();
    drawnEvents_ = 0;
    drawnEclipses_.clear();
    const QRectF plot = PlotArea();
    if (!records_ || fields_.isEmpty() || plot.width() < 1 || plot.height() < 1)
        return;
    // One-against-another with fewer than two fields paints nothing.
    if (mode_ == Mode::OverTime)
        paintOverTime(painter, plot);
    else if (fields_.size() >= 2)
        paintOneAgainstAnother(painter, plot);
}

void HistoryChart::paintOverTime(QPainter& painter, const QRectF& plot)
{
    const qsizetype lanes = fields_.size();
    // Plot height less the gaps, shared equally; e.g. 300 pixels and three lanes give (300 - 20) /
    // 3, about 93.3 each.
    const qreal height = (plot.height() - LANE_GAP * static_cast<qreal>(lanes - 1)) / static_cast<qreal>(lanes);
    for (qsizetype n = 0; n < lanes; ++n) {
        const QRectF lane(plot.left(), plot.top() + static_cast<qreal>(n) * (height + LANE_GAP), plot.width(), height);
        paintLane(painter, lane, fields_[n], COLOURS[n % COLOURS.size()]);
    }
    paintTimeAxis(painter, plot);
    paintEvents(painter, plot);
}

void HistoryChart::paintLane(QPainter& painter, const QRectF& lane, int field, const QColor& colour)
{
    const QFontMetricsF metrics(painter.font());
    const std::span<const double> values = valuesOf(field);
    // Times are passed only when the values line up one per record; otherwise the reduction gets
    // no times.
    const std::span<const qint64> times = values.size() == records_->Count() ? records_->Times() : std::span<const qint64>();
    std::vector<ReducedPoint> points =
        ReduceToColumns(times, values, viewFrom_, viewTo_, static_cast<int>(lane.width()), RECEPTION_GAP_MS);
    // The caption takes the lane's top line, and the values are drawn below it.
    const QRectF area = lane.adjusted(0, metrics.height() + 2, 0, 0);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ReducedPoint& point : points) {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    const bool words = !ChartedWords(field).empty();
    // A word field's scale covers every word index, not just those seen. This keeps the axis the
    // same whatever is in view, and the quarter padding keeps the end steps off the frame.
    if (words && !points.empty()) {
        low = 0;
        high = static_cast<double>(ChartedWords(field).size() - 1);
    }
    const NiceScale scale = words ? NiceScale{low - 0.25, high + 0.25, 2} : scaleOf(low, high);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(lane.left() + 2, lane.top(), lane.width() - 4, metrics.height()), Qt::AlignLeft, titleOf(field));
    paintValueAxis(painter, area, valueAxisRoom(), scale, field);
    painter.setPen(Qt::gray);
    painter.drawRect(area);

    // Clipped to the area so shades, bands and the line stay inside it; layers drawn later lie on
    // top.
    painter.save();
    painter.setClipRect(area);
    paintEclipses(painter, area);
    paintAlarms(painter, area, field);
    if (!IsOrbitField(field))
        DrawLimitBands(painter, area, [&](double value) { return yOf(value, scale, area); },
                       LimitBands(field, limits_[static_cast<std::size_t>(field)]));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A line one pixel wide is drawn as it is; a wider one is stroked as a polygon, several
    // times slower over the two points of every pixel column.
    painter.setPen(QPen(colour, 1));
    // Example: a 60000 ms view over 600 pixels is 100 ms per pixel, so a point 15000 ms into the
    // view lands 150 pixels right of the area's left.
    const qreal msPerPx = static_cast<qreal>(viewTo_ - viewFrom_) / area.width();
    const auto at = [&](const ReducedPoint& point) {
        return QPointF(area.left() + static_cast<qreal>(point.utcMs - viewFrom_) / msPerPx, yOf(point.value, scale, area));
    };
    QPolygonF line;
    // A stretch within one pixel column (a record alone, or records at one instant) is a
    // dot a line would not show.
    const auto flush = [&] {
        // A stretch narrower than a pixel is drawn as a dot at each of its points; the polyline is
        // still drawn afterwards.
        if (line.boundingRect().width() < 1) {
            painter.setBrush(colour);
            for (const QPointF& point : line)
                painter.drawEllipse(point, MARKER_DIAMETER / 2, MARKER_DIAMETER / 2);
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawPolyline(line);
        line.clear();
    };
    for (const ReducedPoint& point : points) {
        const QPointF p = at(point);
        // A point not joined to the one before starts a new polyline, so no line bridges the
        // break.
        if (!point.joined && !line.isEmpty())
            flush();
        // Words draw as steps: the last value is held at the new x before the line rises or falls.
        // E.g. (10,50) then (20,30) becomes (10,50), (20,50), (20,30).
        if (words && !line.isEmpty())
            line << QPointF(p.x(), line.last().y());
        line << p;
    }
    if (!line.isEmpty())
        flush();
    painter.restore();
    // Pushed once per lane, in lane order, after the painting.
    drawn_.push_back(std::move(points));
}

// The field's alarms in view, shaded over the lane and marked solid along its foot.
void HistoryChart::paintAlarms(QPainter& painter, const QRectF& area, int field)
{
    // An empty entry keeps drawnAlarms_ at one per lane. The record count check also guards
    // Times().back() below.
    if (!timeline_ || records_->Count() == 0) {
        drawnAlarms_.emplace_back();
        return;
    }
    const int columns = static_cast<int>(area.width());
    std::vector<ColumnSpan> spans = SpansInColumns(timeline_->Of(field), viewFrom_, viewTo_, columns, records_->Times().back());
    // Columns come from the truncated width, so each column is slightly wider than one pixel, and
    // spans cover the full area.
    const qreal columnWidth = area.width() / columns;
    for (const ColumnSpan& span : spans) {
        const QColor colour = span.severity == Severity::Red ? WindowLook::AlarmRed : WindowLook::AlarmYellow;
        const qreal left = area.left() + span.fromColumn * columnWidth;
        const qreal width = (span.toColumn - span.fromColumn + 1) * columnWidth;
        QColor shade = colour;
        // Alpha 90 of 255 lets the eclipse shade beneath show through; the foot mark is drawn
        // opaque and darker.
        shade.setAlpha(90);
        painter.fillRect(QRectF(left, area.top(), width, area.height()), shade);
        painter.fillRect(QRectF(left, area.bottom() - ALARM_MARK, width, ALARM_MARK), colour.darker(130));
    }
    drawnAlarms_.push_back(std::move(spans));
}

// The eclipses in view, a muted shade as deep as the share of each column's time in shadow.
void HistoryChart::paintEclipses(QPainter& painter, const QRectF& area)
{
    // The same one-entry-per-lane rule holds for drawnEclipses_.
    if (!orbit_ || !orbit_->Known()) {
        drawnEclipses_.emplace_back();
        return;
    }
    const int columns = static_cast<int>(area.width());
    std::vector<ShadeRun> runs = EclipseShadeInColumns(orbit_->Eclipses(), viewFrom_, viewTo_, columns);
    const qreal columnWidth = area.width() / columns;
    // On whole pixels: runs side by side meet without a seam or an overlap shaded twice.
    const QRect pixels = area.toAlignedRect();
    for (const ShadeRun& run : runs) {
        QColor shade = WindowLook::EclipseShade;
        // The alpha scales with the share in shadow; e.g. a shade of 4 of 8 halves EclipseShade's
        // own alpha.
        shade.setAlphaF(WindowLook::EclipseShade.alphaF() * run.shade / ShadeRun::SHADE_STEPS);
        // Both edges are rounded from column boundaries, so a run ending at column 9 and one
        // starting at column 10 share one pixel edge.
        const int left = qRound(area.left() + run.fromColumn * columnWidth);
        const int right = qRound(area.left() + (run.toColumn + 1) * columnWidth);
        painter.fillRect(QRect(left, pixels.top(), right - left, pixels.height()), shade);
    }
    drawnEclipses_.push_back(std::move(runs));
}

// Each event in view as a small mark standing on the time axis, one per pixel column.
void HistoryChart::paintEvents(QPainter& painter, const QRectF& plot)
{
    if (!timeline_)
        return;
    const std::vector<EventMark>& events = timeline_->Events();
    // lower_bound needs the events sorted by atMs; marking starts at the first event at or after
    // viewFrom_.
    const auto first = std::lower_bound(events.begin(), events.end(), viewFrom_,
                                        [](const EventMark& event, qint64 ms) { return event.atMs < ms; });
    const qreal msPerPx = static_cast<qreal>(viewTo_ - viewFrom_) / plot.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WindowLook::EventMark);
    int lastColumn = -1;
    for (auto event = first; event != events.end() && event->atMs < viewTo_; ++event) {
        const qreal x = plot.left() + static_cast<qreal>(event->atMs - viewFrom_) / msPerPx;
        // Events falling in the same truncated column as the last mark are skipped; drawnEvents_
        // therefore counts marks, not events.
        if (static_cast<int>(x) == lastColumn)
            continue;
        lastColumn = static_cast<int>(x);
        const qreal y = plot.bottom();
        painter.drawPolygon(QPolygonF{QPointF(x, y - EVENT_MARK), QPointF(x - EVENT_MARK / 2, y), QPointF(x + EVENT_MARK / 2, y)});
        ++drawnEvents_;
    }
    painter.restore();
}

void HistoryChart::paintTimeAxis(QPainter& painter, const QRectF& plot)
{
    const QFontMetricsF metrics(painter.font());
    // TimeTicks gets the text width measure, so it can space labels at least LABEL_SPACING apart.
    ticks_ = TimeTicks(viewFrom_, viewTo_, plot.width(), [&](const QString& text) { return metrics.horizontalAdvance(text); },
                       LABEL_SPACING);
    painter.setPen(Qt::black);
    const qreal msPerPx = static_cast<qreal>(viewTo_ - viewFrom_) / plot.width();
    const qreal top = plot.bottom();
    // A date stands below the label where the day changes: one that would run into the
    // next gives way to it, the newer day being the one to tell.
    QList<std::pair<QRectF, QString>> dates;
    for (const TimeTick& tick : ticks_) {
        const qreal x = plot.left() + static_cast<qreal>(tick.utcMs - viewFrom_) / msPerPx;
        painter.drawLine(QPointF(x, top), QPointF(x, top + TICK_LENGTH));
        const qreal width = metrics.horizontalAdvance(tick.label);
        const QRectF label(x - width / 2, top + TICK_LENGTH, width, metrics.height());
        painter.drawText(label, Qt::AlignCenter, tick.label);
        labelRects_ << label;
        if (tick.date.isEmpty())
            continue;
        const qreal dateWidth = metrics.horizontalAdvance(tick.date);
        // Kept whole within the chart: the last date ends at its right edge.
        const qreal left = std::clamp(x - width / 2, 0.0, this->width() - dateWidth - 1);
        const QRectF date(left, label.bottom(), dateWidth, metrics.height());
        // If the previous date reaches within half a spacing of this one, the previous date is
        // dropped.
        if (!dates.isEmpty() && dates.last().first.right() + LABEL_SPACING / 2 > date.left())
            dates.removeLast();
        dates.append({date, tick.date});
    }
    for (const auto& [rect, text] : dates) {
        painter.drawText(rect, Qt::AlignLeft, text);
        labelRects_ << rect;
    }
    // Below the first label, left of where the dates start.
    const QRectF utc(0, top + TICK_LENGTH + metrics.height(), VALUE_AXIS_ROOM / 2, metrics.height());
    painter.drawText(utc, Qt::AlignRight, QStringLiteral("UTC"));
}

void HistoryChart::paintOneAgainstAnother(QPainter& painter, const QRectF& plot)
{
    const QFontMetricsF metrics(painter.font());
    const std::span<const qint64> times = records_->Times();
    // Times are searched as sorted ascending; the records in view are [first, end).
    const auto first = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), viewFrom_) - times.begin());
    const std::span<const double> across = valuesOf(fields_[0]);
    const std::span<const double> up = valuesOf(fields_[1]);
    // An orbit field not yet worked out has no points.
    const std::size_t end = across.size() == times.size() && up.size() == times.size()
                                ? static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), viewTo_) - times.begin())
                                : first;
    double xLow = std::numeric_limits<double>::infinity(), xHigh = -xLow, yLow = xLow, yHigh = -xLow;
    for (std::size_t n = first; n < end; ++n) {
        xLow = std::min(xLow, across[n]);
        xHigh = std::max(xHigh, across[n]);
        yLow = std::min(yLow, up[n]);
        yHigh = std::max(yHigh, up[n]);
    }
    const NiceScale xScale = scaleOf(xLow, xHigh);
    const NiceScale yScale = scaleOf(yLow, yHigh);
    paintValueAxis(painter, plot, valueAxisRoom(), yScale, fields_[1]);
    painter.setPen(Qt::gray);
    painter.drawRect(plot);
    painter.setPen(Qt::black);
    const int xTicks = std::max(xScale.ticks, 2);
    for (int t = 0; t < xTicks; ++t) {
        const double value = xScale.low + (xScale.high - xScale.low) * t / (xTicks - 1);
        // Tick x positions use the same mapping as yOf, but rising to the right from the plot's
        // left edge.
        const qreal x = plot.left() + (value - xScale.low) / (xScale.high - xScale.low) * plot.width();
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TICK_LENGTH));
        const QString text = QString::number(value, 'g', 6);
        const qreal width = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x - width / 2, plot.bottom() + TICK_LENGTH, width, metrics.height()), Qt::AlignCenter, text);
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + TICK_LENGTH + metrics.height(), plot.width(), metrics.height()),
                     Qt::AlignHCenter, titleOf(fields_[0]));
    painter.save();
    // Rotated a quarter turn about (0, plot centre y): the title is centred on the plot's height
    // and reads upwards along the widget's left edge.
    painter.translate(0, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), metrics.height()), Qt::AlignHCenter, titleOf(fields_[1]));
    painter.restore();

    // One dot per pixel, however many records fall on it.
    const int columns = static_cast<int>(plot.width());
    const int rows = static_cast<int>(plot.height());
    // One flag per pixel cell; row 0 is the top. Example: yScale 0..10 with 100 rows puts 7.5 in
    // row (10 - 7.5) / 10 * 100 = 25.
    std::vector<bool> taken(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    QPolygonF dots;
    for (std::size_t n = first; n < end; ++n) {
        // A record lacking either value has no point.
        if (std::isnan(across[n]) || std::isnan(up[n]))
            continue;
        // A value at the scale's high end would land one past the last column, so both indexes are
        // clamped.
        const int column = std::clamp(static_cast<int>((across[n] - xScale.low) / (xScale.high - xScale.low) * columns), 0, columns - 1);
        const int row = std::clamp(static_cast<int>((yScale.high - up[n]) / (yScale.high - yScale.low) * rows), 0, rows - 1);
        const std::size_t cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
        if (!taken[cell]) {
            taken[cell] = true;
            dots << QPointF(plot.left() + column + 0.5, plot.top() + row + 0.5);
        }
    }
    dots_ = static_cast<int>(dots.size());
    // Few distinct pixels get round dots; more get two-pixel points.
    if (dots_ <= FEW_DOTS) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(COLOURS[0]);
        for (const QPointF& dot : dots)
            painter.drawEllipse(dot, MARKER_DIAMETER / 2, MARKER_DIAMETER / 2);
        return;
    }
    painter.setPen(QPen(COLOURS[0], 2));
    painter.drawPoints(dots);
}

qint64 HistoryChart::timeAt(qreal x) const
{
    const QRectF plot = PlotArea();
    // Clamped so pointers left or right of the plot map to the view's ends. E.g. a plot from 64 of
    // width 500 maps x = 314 to the view's middle.
    const qreal share = std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
    return viewFrom_ + std::llround(share * static_cast<qreal>(viewTo_ - viewFrom_));
}

void HistoryChart::showView(qint64 fromMs, qint64 span)
{
    // std::clamp needs its low bound not above its high bound, so the range must hold at least
    // SHORTEST_SPAN_MS; SetRange widens it to that. The start is clamped so the view ends no later
    // than rangeTo_.
    span = std::clamp(span, SHORTEST_SPAN_MS, rangeTo_ - rangeFrom_);
    viewFrom_ = std::clamp(fromMs, rangeFrom_, rangeTo_ - span);
    viewTo_ = viewFrom_ + span;
    update();
}

void HistoryChart::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units; the scatter has no time view to zoom.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || mode_ != Mode::OverTime)
        return;
    const qint64 anchor = timeAt(event->position().x());
    // Each notch forward keeps 0.8 of the span, and each notch back divides it by 0.8. The anchor
    // keeps its share of the view: 0..100000 anchored at 25000 zooms to 5000..85000, with 25000
    // still a quarter in.
    const double factor = std::pow(0.8, notches);
    const qint64 span = std::llround(static_cast<double>(viewTo_ - viewFrom_) * factor);
    const double share = static_cast<double>(anchor - viewFrom_) / static_cast<double>(viewTo_ - viewFrom_);
    // The span is raised to the shortest here as showView will do, so the anchor's share is kept
    // against the span actually shown.
    showView(anchor - std::llround(share * static_cast<double>(std::max(span, SHORTEST_SPAN_MS))), span);
    event->accept();
}

void HistoryChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && mode_ == Mode::OverTime) {
        // The pan is worked out from the press each time, not added up over moves, so it cannot
        // drift.
        dragFrom_ = event->position();
        viewFromAtPress_ = viewFrom_;
    }
}

void HistoryChart::mouseMoveEvent(QMouseEvent* event)
{
    // dragFrom_ is set only by a left press over time. Example: dragging 50 pixels right at 100 ms
    // per pixel moves the view 5000 ms earlier.
    if (dragFrom_ && (event->position() - *dragFrom_).manhattanLength() >= DRAG_DISTANCE) {
        const qreal msPerPx = static_cast<qreal>(viewTo_ - viewFrom_) / PlotArea().width();
        const qint64 shift = std::llround((event->position().x() - dragFrom_->x()) * msPerPx);
        showView(viewFromAtPress_ - shift, viewTo_ - viewFrom_);
    }
    showTip(event->position());
}

void HistoryChart::mouseReleaseEvent(QMouseEvent*)
{
    // Ends the drag; moves without a press only update the tip.
    dragFrom_.reset();
}

void HistoryChart::mouseDoubleClickEvent(QMouseEvent*)
{
    ShowWholeRange();
}

void HistoryChart::leaveEvent(QEvent* event)
{
    tip_->hide();
    QWidget::leaveEvent(event);
}

void HistoryChart::showTip(QPointF position)
{
    const QRectF plot = PlotArea();
    std::optional<std::size_t> record;
    // A tip needs a description function and the pointer over the plot in time mode; Nearest may
    // still find no record in view.
    if (records_ && mode_ == Mode::OverTime && describe_ && plot.contains(position))
        record = records_->Nearest(timeAt(position.x()), viewFrom_, viewTo_);
    if (!record) {
        tip_->hide();
        return;
    }
    tip_->setText(describe_(*record));
    tip_->adjustSize();
    ShowChartTipAt(*tip_, position.toPoint());
}
