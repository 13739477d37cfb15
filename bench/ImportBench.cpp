/*
 * Times how records get from outside sources into the store. The cases are a raw KISS byte buffer
 * through a pipeline, SatNOGS and KISS file imports started from a shown main window, and single
 * live frames into a full store. One more case measures how long the event loop goes unserved
 * during a large import. The window imports are driven by a file chooser that always answers with
 * prepared files, and each one waits on the event loop until the window reports that importing has
 * ended.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QTemporaryDir>

#include "core/RecordPipeline.h"
#include "core/TlmStore.h"
#include "sources/KissFileImport.h"
#include "sources/KissFormat.h"
#include "support/EventLoop.h"
#include "ui/FieldSelection.h"
#include "ui/LiveSession.h"
#include "ui/MainWindow.h"
#include "SyntheticBeacons.h"

namespace {

// Two KISS frames per entry: a frame of byte 0x09 followed by record n's clock text, then a frame
// of a zero byte followed by beacon n.
QByteArray kissEntry(int n)
{
    const QByteArray stamp = (SyntheticClockText(n) + QStringLiteral(".000 UTC")).toLatin1();
    return KissFrame("\x09" + stamp) + KissFrame(QByteArray(1, '\0') + SyntheticPassBeacon(n));
}

void BM_KissReaderLargeFile(benchmark::State& state)
{
    QByteArray log;
    // Entries are appended until the log reaches at least 32 MiB, so the last entry may overshoot.
    for (int n = 0; log.size() < 32 * 1024 * 1024; ++n)
        log += kissEntry(n);
    const LocaleText locale = LocaleText::FromLocale(QLocale::c());
    TlmStore store;
    RecordPipeline pipeline;
    pipeline.AddSink(store);
    // The store and pipeline are reused, so later iterations import into a store that already
    // holds earlier records.
    for (auto _ : state)
        ImportKissBytes(log, pipeline, locale);
    state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK(BM_KissReaderLargeFile)->Unit(benchmark::kMillisecond);

MainWindow::FileChooser choosing(const QStringList& files)
{
    // The format is ignored and the same list is always returned, so no dialog is ever opened.
    return [files](ImportFormat) { return std::optional<QStringList>(files); };
}

// An import from the menu to its records on show: the import runs on its own thread, and
// the window's event loop turns until it has finished.
void importInWindow(MainWindow& window, ImportFormat format)
{
    window.RunImportBatch(format);
    // The wait is bounded at 600,000 ms.
    runEventLoopUntil([&window] { return !window.IsImporting(); }, 600000);
}

// A SatNOGS export of `lines` lines in `folder`; its path.
QString writeSatnogsExport(const QTemporaryDir& folder, int lines)
{
    QByteArray csv;
    for (int n = 0; n < lines; ++n)
        csv += SyntheticSatnogsLine(n);
    const QString path = folder.filePath(QStringLiteral("export.csv"));
    WriteBenchFile(path, csv);
    return path;
}

void BM_SatnogsImportInWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = writeSatnogsExport(folder, 100000);
    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    window.show();
    window.SetFileChooser(choosing({path}));
    for (auto _ : state)
        importInWindow(window, ImportFormat::Satnogs);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_SatnogsImportInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YearOfDailyLogsInWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    QStringList files;
    int n = 0;
    for (int day = 0; day < 365; ++day) {
        QByteArray log;
        // 1000 / 365 is 2 and 1000 % 365 is 270, so days 0 to 269 get 3 beacons and the other 95
        // days get 2: 810 + 190 = 1,000 in all.
        const int beacons = 1000 / 365 + (day < 1000 % 365 ? 1 : 0);
        for (int b = 0; b < beacons; ++b)
            log += kissEntry(n++);
        // Day numbers are zero-padded to three digits (day-007), so the names sort in day order.
        files << folder.filePath(QStringLiteral("day-%1_vornak.kss").arg(day, 3, 10, QLatin1Char('0')));
        WriteBenchFile(files.back(), log);
    }
    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    window.show();
    window.SetFileChooser(choosing(files));
    for (auto _ : state)
        importInWindow(window, ImportFormat::Kiss);
    // Each iteration imports the same files into the same window; this is the store's count after
    // the last one.
    state.counters["records"] = window.Store().RecordCount();
}
BENCHMARK(BM_YearOfDailyLogsInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LiveFrameWithFullStore(benchmark::State& state)
{
    QTemporaryDir folder;
    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    window.show();
    for (int n = 0; n < TlmStore::MAX_RECORDS; ++n)
        window.Live().Pipeline().Frame(SyntheticPassBeacon(n));
    window.Selection().SelectField(1);
    QCoreApplication::processEvents();

    int n = 0;
    for (auto _ : state) {
        // The leading zero byte matches the beacon frames in kissEntry. n restarts at 0, so these
        // beacons repeat ones already in the full store.
        const QByteArray raw = QByteArray(1, '\0') + SyntheticPassBeacon(n++);
        window.Live().Live().HandleFrame(raw);
        // Selecting the field that is already selected makes each step include whatever the
        // selection does with the new record.
        window.Selection().SelectField(window.Selection().SelectedField());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LiveFrameWithFullStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// A SatNOGS export of 1,000,000 lines imported in the window while a timer asks for a turn
// of the event loop every 10 ms: the largest gap between two ticks is how long the window
// could not answer a click or repaint.
void BM_EventLoopDuringLargeImport(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = writeSatnogsExport(folder, 1000000);
    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    window.show();
    window.SetFileChooser(choosing({path}));
    QElapsedTimer sinceTick;
    qint64 largestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // restart() returns the milliseconds since the previous tick and starts counting again.
        largestGap = std::max(largestGap, sinceTick.restart());
    });
    ticks.start(10);
    for (auto _ : state) {
        // Restarted before each import, so the first gap is measured from the import's start, not
        // from the end of the last run.
        sinceTick.start();
        importInWindow(window, ImportFormat::Satnogs);
    }
    state.counters["largest_gap_ms"] = static_cast<double>(largestGap);
    // Dropped records are added back, giving every record handled even where the store kept fewer.
    state.counters["records"] = window.Store().RecordCount() + static_cast<double>(window.Store().DroppedCount());
}
BENCHMARK(BM_EventLoopDuringLargeImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
