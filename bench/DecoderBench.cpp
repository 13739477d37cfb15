// vornak-decode as a user runs it, a whole process per iteration: its time, and its peak
// resident memory (VmHWM, read while it runs: the kernel's own count after exec would
// include this process's memory at the moment it started the decoder).
#include <benchmark/benchmark.h>

#include <algorithm>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ProcessMemory.h"
#include "SyntheticBeacons.h"

namespace {

struct Finished {
    int status = -1;
    long peakKb = 0;
};

Finished run(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VORNAK_DECODE), arguments);
    Finished finished;
    if (!process.waitForStarted())
        return finished;
    do {
        finished.peakKb = std::max(finished.peakKb, ProcessMemoryKb(QString::number(process.processId()), "VmHWM:"));
    } while (!process.waitForFinished(1));
    finished.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return finished;
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    WriteBenchFile(path, bytes);
    return path;
}

// Newest first, as SatNOGS exports them.
QByteArray satnogsExport(int lines)
{
    QByteArray csv;
    for (int n = lines - 1; n >= 0; --n)
        csv += SyntheticSatnogsLine(n);
    return csv;
}

// A KISS log of at least `bytes`: a timestamp frame and a beacon, again and again.
QByteArray kissLog(qint64 bytes)
{
    QByteArray block;
    for (int n = 0; n < 1000; ++n)
        block += KissFrame("\x09" "2022-01-26 19:39:39.123 UTC") + SyntheticKissFrame(n, static_cast<quint32>(n));
    return block.repeated(static_cast<qsizetype>(bytes / block.size() + 1));
}

void decodeFile(benchmark::State& state, const QString& input)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("out"));
    Finished last;
    for (auto _ : state) {
        last = run({QStringLiteral("-o"), output, input});
        if (last.status != 0)
            state.SkipWithError("vornak-decode failed");
    }
    const double inputMb = QFileInfo(input).size() / 1048576.0;
    state.counters["input_mb"] = inputMb;
    state.counters["peak_mb"] = last.peakKb / 1024.0;
    state.counters["peak_per_input"] = last.peakKb / 1024.0 / inputMb;
}

// 100,000 SatNOGS lines to the CSV table.
void BM_DecoderSatnogsExport(benchmark::State& state)
{
    QTemporaryDir folder;
    decodeFile(state, writeFile(folder, QStringLiteral("export.csv"), satnogsExport(100000)));
}
BENCHMARK(BM_DecoderSatnogsExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 200 MB KISS log to the CSV table.
void BM_DecoderLargeKissLog(benchmark::State& state)
{
    QTemporaryDir folder;
    decodeFile(state, writeFile(folder, QStringLiteral("log.kss"), kissLog(200 * 1048576)));
}
BENCHMARK(BM_DecoderLargeKissLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// 1,000,000 SatNOGS lines of distinct frames and reception times into an empty SQLite
// archive, the table to /dev/null.
void BM_DecoderArchivesSatnogsExport(benchmark::State& state)
{
    constexpr int lines = 1000000;
    QTemporaryDir folder;
    QByteArray csv;
    csv.reserve(lines * 140);
    for (int n = 0; n < lines; ++n)
        csv += SyntheticReceptionText(n).toLatin1() + '|' + SyntheticPassBeacon(n).toHex().toUpper() + "\r\n";
    const QString input = writeFile(folder, QStringLiteral("export.csv"), csv);
    csv.clear();
    Finished last;
    int attempt = 0;
    for (auto _ : state) {
        const QString archive = folder.filePath(QStringLiteral("archive-%1.sqlite").arg(++attempt));
        last = run({QStringLiteral("--archive"), archive, QStringLiteral("-o"), QStringLiteral("/dev/null"), input});
        if (last.status != 0)
            state.SkipWithError("vornak-decode failed");
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["peak_mb"] = last.peakKb / 1024.0;
}
BENCHMARK(BM_DecoderArchivesSatnogsExport)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace
