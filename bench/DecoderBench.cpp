// vornak-decode as a user runs it, a whole process per iteration: its time, and its peak
// resident memory (VmHWM, read while it runs: the kernel's own count after exec would
// include this process's memory at the moment it started the decoder).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ProcessMemory.h"
#include "OrbitStream.h"
#include "SyntheticBeacons.h"

namespace {

struct Finished {
    int status = -1;
    long peakKb = 0;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system: on a shared machine, less moved by its neighbours
    QByteArray errors;      // what it wrote to standard error
};

double childrenCpuSeconds()
{
    rusage used{};
    getrusage(RUSAGE_CHILDREN, &used);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

Finished run(const QStringList& arguments)
{
    QProcess process;
    const double cpuBefore = childrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    process.start(QStringLiteral(VORNAK_DECODE), arguments);
    Finished finished;
    if (!process.waitForStarted())
        return finished;
    do {
        finished.peakKb = std::max(finished.peakKb, ProcessMemoryKb(QString::number(process.processId()), "VmHWM:"));
    } while (!process.waitForFinished(1));
    finished.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    finished.cpuSeconds = childrenCpuSeconds() - cpuBefore;
    finished.errors = process.readAllStandardError();
    finished.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return finished;
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    WriteBenchFile(path, bytes);
    return path;
}

// Lines 0..lines-1, newest first, as SatNOGS exports them.
QByteArray satnogsExport(int lines, QByteArray (*line)(int))
{
    QByteArray csv;
    for (int n = lines - 1; n >= 0; --n)
        csv += line(n);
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
    decodeFile(state, writeFile(folder, QStringLiteral("export.csv"), satnogsExport(100000, SyntheticSatnogsLine)));
}
BENCHMARK(BM_DecoderSatnogsExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// What judging every record against limits on all 67 fields adds: 100,000 lines of the
// orbit's stream to the table in /dev/null, whole processes in turn without limits and with
// them (alarms to /dev/null). The time is the runs with limits; `ratio` the median, pair by
// pair, of their time over the run's without, and `cpu_ratio` the same of their processor
// time.
void BM_DecoderJudgesAllFields(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString input = writeFile(folder, QStringLiteral("export.csv"), satnogsExport(100000, OrbitStreamSatnogsLine));
    const QStringList decode{QStringLiteral("-o"), QStringLiteral("/dev/null"), input};
    const QStringList judge = decode + QStringList{QStringLiteral("--limits"), QStringLiteral(VORNAK_ALL_FIELDS_LIMITS),
                                                   QStringLiteral("--alarms"), QStringLiteral("/dev/null")};
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    double withoutSeconds = 0;
    for (auto _ : state) {
        const Finished without = run(decode);
        const Finished with = run(judge);
        // A limits file that could not be read whole judges less, or nothing, in silence.
        if (without.status != 0 || with.status != 0 || !with.errors.isEmpty())
            state.SkipWithError(with.errors.isEmpty() ? "vornak-decode failed" : with.errors.constData());
        state.SetIterationTime(with.seconds);
        ratios.push_back(with.seconds / without.seconds);
        cpuRatios.push_back(with.cpuSeconds / without.cpuSeconds);
        withoutSeconds += without.seconds;
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(cpuRatios.begin(), cpuRatios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["cpu_ratio"] = cpuRatios[cpuRatios.size() / 2];
    state.counters["without_limits_ms"] = benchmark::Counter(withoutSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecoderJudgesAllFields)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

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
