#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "core/Telemetry.h"
#include "sources/KissFileImport.h"
#include "sources/KissFormat.h"
#include "sources/LiveReception.h"
#include "sources/QuietHost.h"
#include "ui/FieldSelection.h"
#include "ui/MainWindow.h"
#include "SyntheticBeacons.h"

namespace {

QByteArray kissEntry(int n)
{
    const QByteArray stamp = (SyntheticClockText(n) + QStringLiteral(".000 UTC")).toLatin1();
    return KissFrame("\x09" + stamp) + KissFrame(QByteArray(1, '\0') + SyntheticPassBeacon(n));
}

void BM_KissReaderLargeFile(benchmark::State& state)
{
    QByteArray log;
    for (int n = 0; log.size() < 32 * 1024 * 1024; ++n)
        log += kissEntry(n);
    Telemetry telemetry(LocaleText::FromLocale(QLocale::c()));
    QuietHost host;
    for (auto _ : state)
        ImportKissBytes(log, telemetry, host);
    state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK(BM_KissReaderLargeFile)->Unit(benchmark::kMillisecond);

MainWindow::FileChooser choosing(const QStringList& files)
{
    return [files](ImportFormat) { return std::optional<QStringList>(files); };
}

void BM_SatnogsImportInWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    QByteArray csv;
    for (int n = 0; n < 100000; ++n)
        csv += SyntheticSatnogsLine(n);
    const QString path = folder.filePath(QStringLiteral("export.csv"));
    WriteBenchFile(path, csv);

    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    window.show();
    window.SetFileChooser(choosing({path}));
    for (auto _ : state)
        window.RunImportBatch(ImportFormat::Satnogs);
    state.SetBytesProcessed(state.iterations() * csv.size());
}
BENCHMARK(BM_SatnogsImportInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YearOfDailyLogsInWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    QStringList files;
    int n = 0;
    for (int day = 0; day < 365; ++day) {
        QByteArray log;
        const int beacons = 1000 / 365 + (day < 1000 % 365 ? 1 : 0);
        for (int b = 0; b < beacons; ++b)
            log += kissEntry(n++);
        files << folder.filePath(QStringLiteral("day-%1_vornak.kss").arg(day, 3, 10, QLatin1Char('0')));
        WriteBenchFile(files.back(), log);
    }
    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    window.show();
    window.SetFileChooser(choosing(files));
    for (auto _ : state)
        window.RunImportBatch(ImportFormat::Kiss);
    state.counters["records"] = window.State().Store.RecordCount();
}
BENCHMARK(BM_YearOfDailyLogsInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LiveFrameWithFullStore(benchmark::State& state)
{
    QTemporaryDir folder;
    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    window.show();
    Telemetry& telemetry = window.State();
    for (int n = 0; n < TlmStore::MAX_RECORDS; ++n) {
        const QByteArray frame = SyntheticPassBeacon(n);
        for (int i = 0; i < 58; ++i)
            telemetry.FrameBytes.Store(i + 1, static_cast<std::uint8_t>(frame[i]));
        DecodeBeacon(telemetry, &window);
    }
    window.Selection().SelectField(1);
    QCoreApplication::processEvents();

    int n = 0;
    for (auto _ : state) {
        const QByteArray raw = QByteArray(1, '\0') + SyntheticPassBeacon(n++);
        window.Live().HandleFrame(raw);
        window.Selection().SelectField(telemetry.SelectedField);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LiveFrameWithFullStore)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
