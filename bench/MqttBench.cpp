// Publishing to a real mosquitto broker on 127.0.0.1: vornak-decode over a 100,000-line export
// with --mqtt until the broker has taken every record (records/s, peak memory), and a live
// frame from a KISS server until a subscriber holds it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "support/LoopbackKissServer.h"
#include "support/MosquittoBroker.h"
#include "support/MqttSubscriber.h"
#include "support/ProcessMemory.h"
#include "SyntheticBeacons.h"

namespace {

void BM_DecoderPublishesSatnogsExport(benchmark::State& state)
{
    constexpr int lines = 100000;
    QTemporaryDir folder;
    QByteArray csv;
    // The export is built newest first, n from 99,999 down to 0, and written once outside the
    // timed loop.
    for (int n = lines - 1; n >= 0; --n)
        csv += SyntheticSatnogsLine(n);
    const QString input = folder.filePath(QStringLiteral("export.csv"));
    WriteBenchFile(input, csv);
    MosquittoBroker broker;
    long peakKb = 0;
    int attempt = 0;
    for (auto _ : state) {
        // Each iteration gets its own prefix, bench1, bench2 and so on, so the subscriber counts
        // only this run's messages and none left on the same broker by earlier iterations.
        const QByteArray prefix = "bench" + QByteArray::number(++attempt);
        MqttSubscriber subscriber(broker.Port(), prefix + "/telemetry");
        // The subscription must be in place before the decoder starts, or its first records would
        // be published to nobody.
        subscriber.WaitUntilSubscribed();
        QProcess decoder;
        const auto start = std::chrono::steady_clock::now();
        decoder.start(QStringLiteral(VORNAK_DECODE),
                      {QStringLiteral("--mqtt"), broker.Url(QString::fromLatin1(prefix)), QStringLiteral("-o"), QStringLiteral("/dev/null"), input});
        decoder.waitForStarted();
        // VmHWM is the child's own high-water mark, so polling it every millisecond until exit
        // misses no peak between polls.
        do {
            peakKb = std::max(peakKb, ProcessMemoryKb(QString::number(decoder.processId()), "VmHWM:"));
        } while (!decoder.waitForFinished(1));
        // The time runs from start to exit, so process start-up counts; the wait for the
        // subscriber below is not timed.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (decoder.exitCode() != 0)
            state.SkipWithError(decoder.readAllStandardError().constData());
        if (!subscriber.WaitForCount(prefix + "/telemetry", lines))
            state.SkipWithError("the subscriber did not get every record");
    }
    // Items are iterations times lines, which turns the timing into records per second.
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["peak_mb"] = peakKb / 1024.0;
}
BENCHMARK(BM_DecoderPublishesSatnogsExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// From the KISS server's write to the subscriber's message, one frame at a time.
void BM_LiveFrameToBroker(benchmark::State& state)
{
    MosquittoBroker broker;
    MqttSubscriber subscriber(broker.Port(), "vornak/telemetry");
    // The subscriber is ready before the decoder starts, so the first frame's message cannot be
    // missed.
    subscriber.WaitUntilSubscribed();
    LoopbackKissServer server;
    QProcess decoder;
    decoder.start(QStringLiteral(VORNAK_DECODE), {QStringLiteral("--connect"), QStringLiteral("127.0.0.1:%1").arg(server.Port()),
                                                  QStringLiteral("--mqtt"), broker.Url(), QStringLiteral("-o"), QStringLiteral("/dev/null")});
    // Accept waits for the decoder's connection; without it the frames would have no reader.
    if (!server.Accept()) {
        state.SkipWithError("the decoder did not connect");
        return;
    }
    std::vector<double> latenciesMs;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The frame number serves as the on-board clock, so each payload is distinct.
        server.Send(SyntheticKissFrame(n, static_cast<quint32>(n)));
        server.WaitWritten();
        ++n;
        // After n frames the subscriber must hold n payloads; events are processed so its socket
        // is read while waiting.
        while (subscriber.Payloads("vornak/telemetry").size() < static_cast<std::size_t>(n))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        latenciesMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    decoder.terminate();
    decoder.waitForFinished();
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // After the sort, size / 2 is the median: with 200 iterations, the 101st latency.
    state.counters["median_ms"] = latenciesMs[latenciesMs.size() / 2];
    state.counters["max_ms"] = latenciesMs.back();
}
BENCHMARK(BM_LiveFrameToBroker)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

} // namespace
