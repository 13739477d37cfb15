#include <benchmark/benchmark.h>

#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QTime>

#include "bench/PaintCounter.h"
#include "ui/TelemetryChart.h"

namespace {

constexpr int kRows = 1000;

// A full store as a live pass leaves it: one record every 30 s, values that wander.
struct Rows {
    QStringList labels;
    QList<ChartSeries> series;
};

Rows makeRows(int seriesCount, int shift)
{
    Rows rows;
    const QTime start(8, 0, 0);
    for (int row = 0; row < kRows; ++row)
        rows.labels.append(start.addSecs(30 * (row + shift)).toString(QStringLiteral("HH:mm:ss")));
    const QColor pairColours[] = {QColor(70, 130, 180), QColor(34, 139, 34)};
    for (int s = 0; s < seriesCount; ++s) {
        ChartSeries series{QStringLiteral("Series %1").arg(s + 1), {}, {}};
        for (int row = 0; row < kRows; ++row)
            series.values.append(7.4 + s + std::sin((row + shift) * 0.05)
                                 + 0.1 * ((row * 7 + s) % 5));
        if (seriesCount == 2)
            series.colour = pairColours[s];
        rows.series.append(series);
    }
    return rows;
}

// Rebuilds the chart of a full store for a newly arrived record (the rows move on by one)
// and paints it at its size in the window.
void BM_ShowRowsAndPaint(benchmark::State& state, ChartKind kind)
{
    const int seriesCount = static_cast<int>(state.range(0));
    const Rows frames[] = {makeRows(seriesCount, 0), makeRows(seriesCount, 1)};

    TelemetryChart chart;
    chart.resize(673, 305);
    chart.SetKind(kind);
    chart.show();
    PaintCounter counter;
    chart.viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();

    int next = 0;
    for (auto _ : state) {
        const Rows& rows = frames[next++ % 2];
        chart.ShowRows(rows.labels, rows.series);
        QCoreApplication::processEvents();
        chart.repaint();
    }
    state.counters["paints_per_rebuild"] =
        benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_ShowRowsAndPaint, bars, ChartKind::Bars)
    ->ArgName("series")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowRowsAndPaint, lines, ChartKind::Lines)
    ->ArgName("series")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
