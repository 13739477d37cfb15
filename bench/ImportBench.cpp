#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

QByteArray beacon(int n)
{
    return SyntheticBeacon(n, 710622224u + 30u * static_cast<quint32>(n));
}

QByteArray kissEntry(int n)
{
    const QByteArray stamp = QStringLiteral("2022-01-26 %1:%2:%3.000 UTC")
                                 .arg(n / 3600 % 24, 2, 10, QLatin1Char('0'))
                                 .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(n % 60, 2, 10, QLatin1Char('0'))
                                 .toLatin1();
    return KissFrame("\x09" + stamp) + KissFrame(QByteArray(1, '\0') + beacon(n));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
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
        csv += QStringLiteral("2022-01-26 %1:%2:%3|")
                   .arg(n / 3600 % 24, 2, 10, QLatin1Char('0'))
                   .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(n % 60, 2, 10, QLatin1Char('0'))
                   .toLatin1()
               + beacon(n).toHex().toUpper() + "\r\n";
    const QString path = folder.filePath(QStringLiteral("export.csv"));
    writeFile(path, csv);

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
        writeFile(files.back(), log);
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
        const QByteArray frame = beacon(n);
        for (int i = 0; i < 58; ++i)
            telemetry.FrameBytes.Store(i + 1, static_cast<std::uint8_t>(frame[i]));
        DecodeBeacon(telemetry, &window);
    }
    window.Selection().SelectField(1);
    QCoreApplication::processEvents();

    int n = 0;
    for (auto _ : state) {
        const QByteArray raw = QByteArray(1, '\0') + beacon(n++);
        window.Live().HandleFrame(raw);
        window.Selection().SelectField(telemetry.SelectedField);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LiveFrameWithFullStore)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
