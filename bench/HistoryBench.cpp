// The history window over an archive of 1,000,000 beacons, a year of them: opening it until
// its chart is painted (and how much of that the window's thread was busy), choosing another
// field, one wheel notch of zoom, painted, and what a field's limits and alarms, and the
// eclipses of the year, add to its drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "SyntheticBeacons.h"
#include "archive/ArchiveWriter.h"
#include "archive/SqliteArchive.h"
#include "core/time/Clock.h"
#include "orbit/IssSet.h"
#include "ui/history/HistoryOrbit.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryWindow.h"

namespace {

constexpr int FRAMES = 1000000;
constexpr qint64 FIRST_MS = 1643155200000;  // 2022-01-26 00:00:00 UTC
constexpr qint64 STEP_MS = 31536;           // a million over 365 days

class YearArchive {
public:
    YearArchive() : file_(folder_.filePath(QStringLiteral("archive.sqlite")))
    {
        SqliteArchive archive(file_);
        QString why;
        bool ok = archive.Open(why);
        std::vector<ArchiveEntry> batch;
        ArchiveWrite added;
        for (int n = 0; ok && n < FRAMES; n += ArchiveWriter::BATCH) {
            batch.clear();
            for (int k = n; k < std::min(n + ArchiveWriter::BATCH, FRAMES); ++k) {
                ArchiveEntry entry;
                const QByteArray beacon = SyntheticPassBeacon(k);
                std::copy(beacon.begin(), beacon.end(), entry.frame.begin());
                const qint64 ms = FIRST_MS + k * STEP_MS;
                entry.reception = Reception(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate), ms);
                batch.push_back(entry);
            }
            ok = archive.Write(batch, added, why);
        }
        problem_ = ok ? QString() : why;
    }

    const QString& File() const { return file_; }
    const QString& Problem() const { return problem_; }

private:
    QTemporaryDir folder_;
    QString file_;
    QString problem_;
};

YearArchive& year()
{
    static YearArchive archive;
    return archive;
}

std::unique_ptr<HistoryWindow> openAndWait(int field)
{
    auto window = std::make_unique<HistoryWindow>(ArchiveTargetNamed(year().File()), nullptr, field, LocaleText::System(),
                                                  Clock::System());
    window->resize(1200, 700);
    window->show();
    while (window->IsReading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window->Chart().repaint();
    return window;
}

void BM_OpenHistoryOfAMillion(benchmark::State& state)
{
    if (!year().Problem().isEmpty()) {
        state.SkipWithError(qPrintable(year().Problem()));
        return;
    }
    // The processor time of the window's thread, which does not count its waits for the
    // archive's reader.
    const auto threadMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    double busyMs = 0;
    for (auto _ : state) {
        const double before = threadMs();
        benchmark::DoNotOptimize(openAndWait(1).get());
        busyMs += threadMs() - before;
    }
    state.counters["window_thread_ms"] = busyMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenHistoryOfAMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ChooseFieldOfAMillion(benchmark::State& state)
{
    const auto window = openAndWait(1);
    int field = 2;
    for (auto _ : state) {
        window->ChooseFields({field});
        window->Chart().repaint();
        field = field % 20 + 1;  // a field not yet worked out, mostly
    }
}
BENCHMARK(BM_ChooseFieldOfAMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZoomNotchOverAMillion(benchmark::State& state)
{
    const auto window = openAndWait(1);
    HistoryChart& chart = window->Chart();
    const QPointF middle = chart.PlotArea().center();
    int notch = 0;
    for (auto _ : state) {
        // In five notches, out five: the view stays within the year.
        const int delta = notch++ % 10 < 5 ? 120 : -120;
        QWheelEvent wheel(middle, chart.mapToGlobal(middle), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(&chart, &wheel);
        chart.repaint();
    }
}
BENCHMARK(BM_ZoomNotchOverAMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chart painted without something and with it, in turn, as `show` sets it: the time is
// the painting with it; the median, pair by pair, of what it adds is returned.
double medianAddedMs(benchmark::State& state, HistoryChart& chart, const std::function<void(bool with)>& show)
{
    std::vector<double> added;
    QElapsedTimer timer;
    for (auto _ : state) {
        show(false);
        timer.start();
        chart.repaint();
        const double bareMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        show(true);
        timer.start();
        chart.repaint();
        const double withMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(withMs / 1000);
        added.push_back(withMs - bareMs);
    }
    std::sort(added.begin(), added.end());
    return added[added.size() / 2];
}

// The battery's lane over the year with four limits and 50,000 alarms (one every 20
// records, red and yellow in turn) and 10,000 events, against the same lane bare: painted
// in turn, the time is the painting with them; `added_ms` the median, pair by pair, of what
// they add.
void BM_AlarmBandsOverAMillion(benchmark::State& state)
{
    const auto window = openAndWait(1);
    HistoryChart& chart = window->Chart();
    FieldLimitSet limits{};
    limits[1].redLow = 4.0;
    limits[1].yellowLow = 4.5;
    limits[1].yellowHigh = 8.0;
    limits[1].redHigh = 8.5;
    Judgements judged;
    for (int n = 0; n < FRAMES; n += 20) {
        AlarmRow alarm;
        alarm.field = 1;
        alarm.severity = n % 40 == 0 ? Severity::Red : Severity::Yellow;
        alarm.startMs = FIRST_MS + n * STEP_MS;
        alarm.endMs = FIRST_MS + (n + 5) * STEP_MS;
        judged.alarms.push_back(alarm);
    }
    for (int n = 0; n < FRAMES; n += 100) {
        TelemetryEvent event;
        event.at.rxMs = FIRST_MS + n * STEP_MS;
        judged.events.push_back(event);
    }
    AlarmTimeline timeline;
    timeline.Set(judged);
    state.counters["added_ms"] = medianAddedMs(state, chart, [&](bool with) {
        chart.SetLimits(with ? limits : FieldLimitSet{});
        chart.SetTimeline(with ? &timeline : nullptr);
    });
    state.counters["alarms_drawn"] = static_cast<double>(chart.DrawnAlarms().at(0).size());
}
BENCHMARK(BM_AlarmBandsOverAMillion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The battery's lane over the year with the year's eclipses shaded (some 5,600 of an ISS-like
// orbit, from sets a fortnight apart, worked out beforehand as the window does off its thread),
// against the same lane without: painted in turn, the time is the painting with them;
// `added_ms` the median, pair by pair, of what they add.
void BM_EclipseBandsOverAYear(benchmark::State& state)
{
    const auto window = openAndWait(1);
    std::vector<TleSet> sets;
    for (int k = 0; k < 27; ++k) {
        TleSet set = IssSet();
        set.epochMs = static_cast<double>(FIRST_MS) + k * 14 * 86400000.0;
        sets.push_back(set);
    }
    window->SetOrbit(OrbitContext{std::make_shared<const Orbit>(sets), std::nullopt}, 0);
    while (window->ShownOrbit().IsWorking())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    HistoryChart& chart = window->Chart();
    state.counters["added_ms"] = medianAddedMs(state, chart, [&](bool with) { chart.SetOrbit(with ? &window->ShownOrbit() : nullptr); });
    state.counters["eclipses"] = static_cast<double>(window->ShownOrbit().Eclipses().size());
    state.counters["shade_runs_drawn"] = static_cast<double>(chart.DrawnEclipses().at(0).size());
}
BENCHMARK(BM_EclipseBandsOverAYear)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
