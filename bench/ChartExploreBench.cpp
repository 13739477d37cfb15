#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QChart>
#include <QMouseEvent>
#include <QWheelEvent>

#include "bench/FullStoreWindow.h"
#include "bench/PaintCounter.h"
#include "ui/FieldSelection.h"
#include "ui/TelemetryChart.h"

namespace {

// The window with a full store and field 1 charted as bars or lines (the benchmark's
// argument: 1 for lines).
struct ExploredChart {
    FullStoreWindow full;
    TelemetryChart& chart = *full.window.findChild<TelemetryChart*>(QStringLiteral("telemetryChart"));
    PaintCounter counter;

    explicit ExploredChart(const benchmark::State& state)
    {
        if (state.range(0) == 1)
            full.window.findChild<QCheckBox*>(QStringLiteral("barsBox"))->click();
        full.window.Selection().SelectField(1);
        chart.viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();
    }

    QWidget* surface() const { return chart.viewport(); }

    // A point on the plot, `share` of the way across it.
    QPoint across(double share) const
    {
        const QRectF plot = chart.chart()->mapRectToScene(chart.chart()->plotArea());
        return chart.mapFromScene(QPointF(plot.left() + share * plot.width(), plot.center().y()));
    }

    void send(QEvent&& event) const { QApplication::sendEvent(surface(), &event); }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) const
    {
        send(QMouseEvent(type, at, surface()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier));
    }

    void report(benchmark::State& state) const
    {
        state.counters["paints_per_step"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
        state.SetLabel(state.range(0) == 1 ? "lines" : "bars");
    }
};

// One notch of the wheel over the plot, in and out by turns, painted.
void BM_WheelZoomStep(benchmark::State& state)
{
    ExploredChart explored(state);
    const QPoint at = explored.across(0.6);
    int notch = 1;
    for (auto _ : state) {
        explored.send(QWheelEvent(at, explored.surface()->mapToGlobal(at), {}, QPoint(0, 120 * notch),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
        notch = -notch;
        QCoreApplication::processEvents();
    }
    explored.report(state);
}
BENCHMARK(BM_WheelZoomStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Dragging a view of 200 records by a few records one way and back, painted.
void BM_PanStep(benchmark::State& state)
{
    ExploredChart explored(state);
    for (int i = 0; i < 7; ++i)
        explored.send(QWheelEvent(explored.across(0.5), {}, {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false));
    const QPoint from = explored.across(0.5);
    explored.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        explored.mouse(QEvent::MouseMove, from - QPoint(step++ % 2 == 0 ? 40 : 0, 0), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    explored.mouse(QEvent::MouseButtonRelease, from, Qt::NoButton);
    explored.report(state);
}
BENCHMARK(BM_PanStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pointer moving from one record to another: the tip follows, painted.
void BM_HoverUpdate(benchmark::State& state)
{
    ExploredChart explored(state);
    int step = 0;
    for (auto _ : state) {
        explored.mouse(QEvent::MouseMove, explored.across(step++ % 2 == 0 ? 0.3 : 0.7), Qt::NoButton);
        QCoreApplication::processEvents();
    }
    explored.report(state);
}
BENCHMARK(BM_HoverUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
