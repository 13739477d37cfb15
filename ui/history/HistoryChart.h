#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QList>
#include <QRectF>
#include <QWidget>

#include "limits/FieldLimits.h"
#include "ui/history/AlarmTimeline.h"
#include "ui/history/ColumnReduction.h"
#include "ui/history/EclipseColumns.h"
#include "ui/history/TimeTicks.h"

class HistoryOrbit;
class HistoryRecords;
class QLabel;

// The history window's chart. Over time: one lane per field, stacked on a shared UTC time
// axis, each with its own value axis, caption and unit; every pixel column draws at most
// the minimum and maximum of its records, so a year draws as fast as a pass; word fields
// (modes, switches) draw as steps; no line crosses a gap in the receptions. The wheel
// zooms around the pointer, a drag pans, a double-click shows the whole range again, and
// a tip names the record under the pointer. Each lane shows its field's limits as bands and
// lines, its alarms as shaded intervals and the eclipses as a muted shade beneath; events are
// marked on the time axis. Against
// another field: one point per record.
class HistoryChart : public QWidget {
    Q_OBJECT
public:
    enum class Mode { OverTime, OneAgainstAnother };

    // The shortest span zooming shows.
    static constexpr qint64 SHORTEST_SPAN_MS = 10 * 1000;

    explicit HistoryChart(QWidget* parent = nullptr);

    // The records charted; they stay the window's. Call again after they change.
    void SetRecords(const HistoryRecords* records);
    // Over time: these fields, one lane each. One against another: the first across, the
    // second up.
    void ShowFields(const QList<int>& fields, Mode mode);
    // The whole range [fromMs, toMs): shown all where all was shown, else the view kept
    // within it. A double-click shows it all.
    void SetRange(qint64 fromMs, qint64 toMs);
    void ShowWholeRange();
    // The limits drawn in each field's lane.
    void SetLimits(const FieldLimitSet& limits);
    // The alarms and events drawn; they stay the window's. Call again after they change.
    void SetTimeline(const AlarmTimeline* timeline);
    // The eclipses shaded under every lane and the orbit fields' values; they stay the
    // window's. Call again after they change.
    void SetOrbit(const HistoryOrbit* orbit);
    // The view moved so that `ms` is in its middle, its span kept.
    void CentreOn(qint64 ms);
    // The tip's text for a record.
    void SetRecordDescription(std::function<QString(std::size_t record)> describe) { describe_ = std::move(describe); }

    Mode ChartMode() const { return mode_; }
    const QList<int>& Fields() const { return fields_; }
    qint64 ViewFromMs() const { return viewFrom_; }
    qint64 ViewToMs() const { return viewTo_; }
    qint64 RangeFromMs() const { return rangeFrom_; }
    qint64 RangeToMs() const { return rangeTo_; }
    // As last painted: per lane the points drawn, and the time axis's ticks.
    const std::vector<std::vector<ReducedPoint>>& DrawnPoints() const { return drawn_; }
    const std::vector<TimeTick>& DrawnTicks() const { return ticks_; }
    // The rectangles of the time axis's labels as last painted, in widget coordinates.
    const QList<QRectF>& DrawnLabelRects() const { return labelRects_; }
    // Per lane, the alarm intervals drawn in the last paint; and the events marked.
    const std::vector<std::vector<ColumnSpan>>& DrawnAlarms() const { return drawnAlarms_; }
    int DrawnEvents() const { return drawnEvents_; }
    // Per lane, the eclipses shaded in the last paint.
    const std::vector<std::vector<ShadeRun>>& DrawnEclipses() const { return drawnEclipses_; }
    // Points drawn in the last paint against another field.
    int DrawnDots() const { return dots_; }
    QRectF PlotArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintOverTime(QPainter& painter, const QRectF& plot);
    void paintLane(QPainter& painter, const QRectF& lane, int field, const QColor& colour);
    void paintAlarms(QPainter& painter, const QRectF& area, int field);
    void paintEclipses(QPainter& painter, const QRectF& area);
    // A telemetry field's values from the records, an orbit field's as worked out: one per
    // record, or none while they are not.
    std::span<const double> valuesOf(int field) const;
    void paintTimeAxis(QPainter& painter, const QRectF& plot);
    void paintEvents(QPainter& painter, const QRectF& plot);
    void paintOneAgainstAnother(QPainter& painter, const QRectF& plot);
    qint64 timeAt(qreal x) const;
    qreal valueAxisRoom() const;
    // The view moved to [fromMs, fromMs + span), kept within the range.
    void showView(qint64 fromMs, qint64 span);
    void showTip(QPointF position);

    const HistoryRecords* records_ = nullptr;
    FieldLimitSet limits_{};
    const AlarmTimeline* timeline_ = nullptr;
    const HistoryOrbit* orbit_ = nullptr;
    QList<int> fields_;
    Mode mode_ = Mode::OverTime;
    qint64 rangeFrom_ = 0;
    qint64 rangeTo_ = 1;
    qint64 viewFrom_ = 0;
    qint64 viewTo_ = 1;
    std::function<QString(std::size_t)> describe_;
    QLabel* tip_;
    std::optional<QPointF> dragFrom_;
    qint64 viewFromAtPress_ = 0;
    std::vector<std::vector<ReducedPoint>> drawn_;
    std::vector<TimeTick> ticks_;
    QList<QRectF> labelRects_;
    int dots_ = 0;
    std::vector<std::vector<ColumnSpan>> drawnAlarms_;
    int drawnEvents_ = 0;
    std::vector<std::vector<ShadeRun>> drawnEclipses_;
};
