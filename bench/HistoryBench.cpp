// The history window over an archive of 1,000,000 beacons, a year of them: opening it until
// its chart is painted (and how much of that the window's thread was busy), choosing another
// field, and one wheel notch of zoom, painted.
#include <benchmark/benchmark.h>

#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "SyntheticBeacons.h"
#include "archive/ArchiveWriter.h"
#include "archive/SqliteArchive.h"
#include "core/time/Clock.h"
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

} // namespace
